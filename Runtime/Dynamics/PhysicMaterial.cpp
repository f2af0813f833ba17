/*
 * Keeps a material's surface values in step with a material slot of the simulated scene. Awake and
 * the setters lead into ApplyToKit, which fills a descriptor, checks it and then creates, updates
 * or gives up the slot. The material that the physics manager uses as its default is also copied
 * into slot 0, where GetMaterialIndex sends a material without a slot. GetInstantiatedMaterial
 * makes a separate copy for an owner, so that editing the copy leaves the shared material alone.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Utilities/EngineString.h"

IMPLEMENT_ENGINE_CLASS(PhysicMaterial, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

PhysicMaterial::PhysicMaterial(MemoryLabel label, CreationKind kind)
  : NamedObject(label, kind), m_FrictionDirection2(0, 0, 0), m_FrictionCombine(0), m_BounceCombine(0), m_DynamicFriction(0.4f),
    m_StaticFriction(0.4f), m_Bounciness(0), m_DynamicFriction2(0), m_StaticFriction2(0), m_KitMaterialIndex(-1), m_InstanceOwnerID(0)
{
}

PhysicMaterial::~PhysicMaterial()
{
  // With no scene there is nothing to release. Slot 0 belongs to the default material, so only an
  // index above 0 is given back.
  if (PhysicsScene* scene = GetDynamicsScene())
    if (m_KitMaterialIndex > 0)
      scene->ReleaseMaterial(m_KitMaterialIndex);
}

// Resets the serialized values only. The slot index and the owner ID stay, and the scene sees the
// new values at the next ApplyToKit.
void PhysicMaterial::Reset()
{
  Super::Reset();
  m_FrictionDirection2 = Vector3f(0, 0, 0);
  m_FrictionCombine = m_BounceCombine = 0;
  m_DynamicFriction = m_StaticFriction = 0.4f;
  m_Bounciness = 0;
  m_DynamicFriction2 = m_StaticFriction2 = 0;
}

void PhysicMaterial::FillDesc(PhysicsMaterialDesc& desc) const
{
  desc.dynamicFriction = m_DynamicFriction;
  desc.staticFriction = m_StaticFriction;
  // The clamp is applied here and not in the field: a stored 1.5 reaches the scene as 1, while
  // GetBounciness still returns 1.5.
  desc.restitution = std::clamp(m_Bounciness, 0.0f, 1.0f);
  desc.dynamicFrictionV = m_DynamicFriction2;
  desc.staticFrictionV = m_StaticFriction2;
  desc.frictionCombineMode = m_FrictionCombine;
  desc.restitutionCombineMode = m_BounceCombine;
  // A direction shorter than 0.1 counts as none and clears the lowest flag bit, which also keeps
  // the division below away from zero. A longer one is normalized: (0, 0, 2) goes in as (0, 0, 1)
  // with the bit set.
  float length = Magnitude(m_FrictionDirection2);
  if (length < 0.1f)
  {
    desc.dirOfAnisotropy = PxVec3(0, 0, 0);
    desc.flags &= ~1u;
  }
  else
  {
    Vector3f d = m_FrictionDirection2 / length;
    desc.dirOfAnisotropy = PxVec3(d.x, d.y, d.z);
    desc.flags |= 1u;
  }
}

void PhysicMaterial::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  ApplyToKit(true);
}

void PhysicMaterial::ApplyToKit(bool refreshDefault)
{
  PhysicsScene* scene = GetDynamicsScene();
  if (scene == nullptr)
    return;
  PhysicsMaterialDesc desc;
  FillDesc(desc);
  // The kit refuses what it cannot combine; the material then stays on the default.
  bool valid = desc.dynamicFriction >= 0 && desc.staticFriction >= 0 && desc.frictionCombineMode >= 0 && desc.frictionCombineMode <= 3 &&
               desc.restitutionCombineMode >= 0 && desc.restitutionCombineMode <= 3;
  if (!valid)
  {
    if (m_KitMaterialIndex > 0)
      scene->ReleaseMaterial(m_KitMaterialIndex);
    // Returning here also skips the default refresh, so slot 0 keeps the values it had.
    m_KitMaterialIndex = -1;
    return;
  }
  // An existing slot is overwritten in place, so shapes that refer to the index see the new values
  // without being touched.
  if (m_KitMaterialIndex > 0 && scene->HasMaterial(m_KitMaterialIndex))
    scene->SetMaterial(m_KitMaterialIndex, desc);
  else
    m_KitMaterialIndex = scene->CreateMaterial(desc);
  if (refreshDefault)
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
      if (manager->GetDefaultMaterialObject() == this)
        ApplyToDefaultMaterial();
}

void PhysicMaterial::ApplyToDefaultMaterial()
{
  PhysicsScene* scene = GetDynamicsScene();
  if (scene == nullptr)
    return;
  PhysicsMaterialDesc desc;
  if (HasKitMaterial())
    desc = scene->GetMaterial(m_KitMaterialIndex);
  else
    FillDesc(desc);
  scene->SetMaterial(0, desc);
}

PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, Object* owner)
{
  // A null owner gives ID 0, which an uninstanced material also carries, so that material is
  // returned as it is. For owner 42 a shared material is copied, and passing that copy in again
  // returns it without another copy.
  int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
  if (material != nullptr && material->m_InstanceOwnerID == ownerID)
    return material;
  PhysicMaterial* copy = static_cast<PhysicMaterial*>(CreateObjectOfClass(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
  copy->Reset();
  if (material != nullptr)
  {
    copy->SetName((EngineString(material->GetName()) + " (Instance)").c_str());
    copy->m_FrictionCombine = material->m_FrictionCombine;
    copy->m_BounceCombine = material->m_BounceCombine;
    copy->m_DynamicFriction = material->m_DynamicFriction;
    copy->m_StaticFriction = material->m_StaticFriction;
    copy->m_Bounciness = material->m_Bounciness;
    copy->m_DynamicFriction2 = material->m_DynamicFriction2;
    copy->m_StaticFriction2 = material->m_StaticFriction2;
    copy->m_FrictionDirection2 = material->m_FrictionDirection2;
  }
  else
    copy->SetName("Default (Instance)");
  copy->m_InstanceOwnerID = ownerID;
  // The fields above are set directly, not through the setters, so the slot is created once, here,
  // from the finished values.
  copy->Awake(kAwakeNoReason);
  return copy;
}

// The setters store first because ApplyToKit rebuilds the descriptor from the fields. A negative
// friction or a combine mode outside 0 to 3 stays in its field, but the material has no slot until
// a valid value arrives.
void PhysicMaterial::SetDynamicFriction(float value) { m_DynamicFriction = value; ApplyToKit(false); }
void PhysicMaterial::SetStaticFriction(float value) { m_StaticFriction = value; ApplyToKit(false); }
void PhysicMaterial::SetBounciness(float value) { m_Bounciness = value; ApplyToKit(true); }
void PhysicMaterial::SetFrictionDirection2(const Vector3f& value) { m_FrictionDirection2 = value; ApplyToKit(true); }
void PhysicMaterial::SetDynamicFriction2(float value) { m_DynamicFriction2 = value; ApplyToKit(true); }
void PhysicMaterial::SetStaticFriction2(float value) { m_StaticFriction2 = value; ApplyToKit(true); }
void PhysicMaterial::SetFrictionCombine(int value) { m_FrictionCombine = value; ApplyToKit(true); }
void PhysicMaterial::SetBounceCombine(int value) { m_BounceCombine = value; ApplyToKit(true); }
