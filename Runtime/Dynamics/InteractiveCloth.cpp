/*
 * Runs a cloth that is simulated in world space and can carry pressure, push back on bodies, tear
 * and hang on colliders. CreateCloth builds the kit cloth from the mesh and the current settings,
 * and the setters then update it in place or rebuild it where a setting is fixed at creation.
 * Awake replays the stored settings through those same setters. Tearing is noticed from the vertex
 * count during the fixed step and the mesh update, and it ends the pressure until the next build.
 */
#include "Runtime/Dynamics/InteractiveCloth.h"

#include "Platform/Bullet/PhysicsCloth.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameCode/BehaviourUpdateList.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

IMPLEMENT_ENGINE_CLASS(InteractiveCloth, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)

namespace
{
constexpr LogSite kRangeSite = {"Runtime/Dynamics/Cloth", 140};
constexpr float kWakeCounter = 0.39999998f;

// Gives a collider its shape on demand. The result can still be null, so callers must test it.
PhysicsShape* GetOrCreateShape(Collider& collider)
{
  if (collider.GetShape() == nullptr)
    collider.CreateShapeIfActive(nullptr);
  return collider.GetShape();
}

uint32_t AttachmentFlags(bool tearable, bool twoWay)
{
  return (twoWay ? kClothAttachmentTwoWay : 0u) | (tearable ? kClothAttachmentTearable : 0u);
}
}

InteractiveCloth::InteractiveCloth(MemoryLabel label, CreationKind kind)
  : Cloth(label, kind), m_Friction(0.5f), m_Density(1), m_Pressure(0), m_CollisionResponse(0), m_TearFactor(0), m_AttachmentTearFactor(0.5f),
    m_AttachmentResponse(0.2f), m_IsTeared(false), m_CreatedMeshID(0)
{
  InitUpdateListNode(m_FixedUpdateNode);
}

InteractiveCloth::~InteractiveCloth()
{
  // Unlinks the member node before its memory goes, then gives up the kit cloth, which would
  // otherwise outlive its component.
  m_FixedUpdateNode.RemoveFromList();
  DestroyCloth();
}

void InteractiveCloth::Reset()
{
  Super::Reset();
  m_Friction = 0.5f;
  m_Density = 1;
  m_AttachmentTearFactor = 0.5f;
  m_Pressure = 0;
  m_CollisionResponse = 0;
  m_TearFactor = 0;
  m_AttachmentResponse = 0.2f;
}

void InteractiveCloth::AddToUpdateLists() { GetFixedUpdateBehaviours().Add(m_FixedUpdateNode, -1); }

void InteractiveCloth::RemoveFromUpdateLists() { BehaviourUpdateList::Remove(m_FixedUpdateNode); }

void InteractiveCloth::SetMesh(int meshInstanceID)
{
  // Compared with the mesh of the last build, not with m_Mesh, so that setting the same mesh again
  // does not restart the simulation.
  if (meshInstanceID == m_CreatedMeshID)
    return;
  m_Mesh.SetInstanceID(meshInstanceID);
  CreateCloth();
}

// ---------------------------------------------------------------- settings

void InteractiveCloth::SetFriction(float value)
{
  value = ClampSetting(value, true, true, kRangeSite);
  StoreSetting(m_Friction, value);
  if (m_KitCloth != nullptr)
    m_KitCloth->SetFriction(value);
}

void InteractiveCloth::SetDensity(float value)
{
  value = ClampSetting(value, false, false, kRangeSite);
  StoreSetting(m_Density, value);
  // The density is given only when the kit cloth is made.
  if (m_KitCloth != nullptr && m_KitCloth->GetDensity() != m_Density)
    CreateCloth();
}

void InteractiveCloth::SetPressure(float value)
{
  value = ClampSetting(value, true, false, kRangeSite);
  StoreSetting(m_Pressure, value);
  if (m_KitCloth == nullptr)
    return;
  // A torn cloth has lost its pressure for good.
  if (value > 0 && !m_IsTeared)
    m_KitCloth->SetPressure(value);
  // At 0, or once torn, no new pressure is sent and clearing the flag is what turns it off.
  SetKitFlag(kClothPressure, value > 0 && !m_IsTeared);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
  value = ClampSetting(value, true, false, kRangeSite);
  StoreSetting(m_CollisionResponse, value);
  if (m_KitCloth == nullptr)
    return;
  if (value > 0)
    m_KitCloth->SetCollisionResponseCoefficient(value);
  // A response of 0 is likewise expressed by the flag, not by sending a coefficient of 0.
  SetKitFlag(kClothCollisionTwoWay, value > 0);
}

void InteractiveCloth::SetTearFactor(float value)
{
  value = ClampSetting(value, true, false, kRangeSite);
  StoreSetting(m_TearFactor, value);
  if (m_KitCloth == nullptr)
    return;
  // Tearing decides how BuildMeshData is called and which flag the cloth is made with, so crossing
  // zero needs a new cloth. Going from 0 to 0.5 rebuilds, while 0.5 to 0.8 only sends 1.8.
  if ((m_TearFactor > 0) != HasKitFlag(kClothTearable))
    CreateCloth();
  else if (m_TearFactor > 0)
    m_KitCloth->SetTearFactor(m_TearFactor + 1);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
  value = ClampSetting(value, true, false, kRangeSite);
  StoreSetting(m_AttachmentTearFactor, value);
  // The kit's factor is the setting plus one, as in CreateCloth: the default 0.5 is sent as 1.5.
  if (m_KitCloth != nullptr && value > 0)
    m_KitCloth->SetAttachmentTearFactor(value + 1);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
  value = ClampSetting(value, true, true, kRangeSite);
  StoreSetting(m_AttachmentResponse, value);
  if (m_KitCloth != nullptr)
    m_KitCloth->SetAttachmentResponseCoefficient(value);
}

// ---------------------------------------------------------------- the kit cloth

void InteractiveCloth::CreateCloth()
{
  // The old cloth goes first, so with no mesh, or after a failure further down, the component is
  // left without a cloth.
  DestroyCloth();
  m_CreatedMeshID = m_Mesh.GetInstanceID();
  if (m_CreatedMeshID == 0 || ResolveMesh() == nullptr)
    return;
  // A new cloth starts whole, and this is the point where the mark of an earlier tear is removed
  // and pressure can act again.
  m_IsTeared = false;
  // The cloth lives in world space from here on.
  if (!BuildMeshData(true, false, m_TearFactor > 0 ? 2 : 1))
    return;
  PhysicsClothDesc desc;
  // The cloth mesh is always cooked tearable here.
  if (!FillClothDesc(desc, true))
    return;
  desc.density = m_Density;
  desc.pressure = m_Pressure;
  desc.friction = m_Friction;
  // Without tearing the factor keeps the description's own default.
  if (m_TearFactor > 0)
    desc.tearFactor = m_TearFactor + 1;
  desc.collisionResponseCoefficient = m_CollisionResponse;
  desc.attachmentTearFactor = m_AttachmentTearFactor + 1;
  desc.attachmentResponseCoefficient = m_AttachmentResponse;
  if (m_Pressure > 0)
    desc.flags |= kClothPressure;
  if (m_CollisionResponse > 0)
    desc.flags |= kClothCollisionTwoWay;
  // Must follow the same test as SetTearFactor, which compares this flag with the setting to
  // decide on a rebuild.
  if (m_TearFactor > 0)
    desc.flags |= kClothTearable;
  m_ClothScene = GetDynamicsScene();
  m_KitCloth = m_ClothScene != nullptr ? m_ClothScene->CreateCloth(desc) : nullptr;
  if (m_KitCloth == nullptr)
  {
    // No kit cloth took over the mesh, so it is released here. Clearing the pointers matters
    // because the other methods read a null m_KitCloth as having no cloth.
    ReleaseClothMesh(m_KitClothMesh);
    m_KitClothMesh = nullptr;
    m_ClothScene = nullptr;
    return;
  }
  // A new kit cloth has no attachments, so the stored list is applied again after each successful
  // build. Entries whose collider is unset or gone are skipped.
  for (const ClothAttachment& a : m_AttachedColliders)
  {
    Collider* collider = a.m_Collider.GetInstanceID() != 0 ? a.m_Collider.Get() : nullptr;
    if (collider == nullptr)
      continue;
    if (PhysicsShape* shape = GetOrCreateShape(*collider))
    {
      m_KitCloth->AttachToShape(*shape, AttachmentFlags(a.m_Tearable, a.m_TwoWayInteraction));
      m_SettingsChanged = true;
    }
  }
}

void InteractiveCloth::Awake(AwakeReason reason)
{
  // Before the first build there is nothing to update, and only the base class runs.
  if (m_KitCloth != nullptr)
  {
    if (m_Mesh.GetInstanceID() != m_CreatedMeshID)
      CreateCloth();
    // Going through the setters clamps the stored values again and hands them to the kit. Each
    // setter copes with a null kit cloth, which a failed CreateCloth above can leave.
    SetFriction(m_Friction);
    SetPressure(m_Pressure);
    SetCollisionResponse(m_CollisionResponse);
    SetAttachmentTearFactor(m_AttachmentTearFactor);
    SetAttachmentResponse(m_AttachmentResponse);
    // These two may rebuild the cloth. Coming last, they do so from settings the calls above have
    // already clamped.
    SetTearFactor(m_TearFactor);
    SetDensity(m_Density);
  }
  Cloth::Awake(reason);
}

void InteractiveCloth::NoteTearing()
{
  // Tearing splits vertices, so more results than source vertices means a tear: 101 for a mesh of
  // 100 is enough. The mark then stays until CreateCloth, even if the pressure is set again.
  if (m_KitCloth != nullptr && m_ResultVertexCount > m_VertexCount)
  {
    m_IsTeared = true;
    SetKitFlag(kClothPressure, false);
  }
}

void InteractiveCloth::FixedUpdate()
{
  Cloth::FixedUpdate();
  NoteTearing();
}

void InteractiveCloth::UpdateMeshData()
{
  NoteTearing();
  Cloth::UpdateMeshData();
}

void InteractiveCloth::PauseCloth()
{
  Cloth::PauseCloth();
  // ResumeCloth clears exactly these two flags, so a flag added here must be added there too.
  SetKitFlag(kClothStatic | kClothDisableCollision, true);
}

void InteractiveCloth::ResumeCloth()
{
  Cloth::ResumeCloth();
  SetKitFlag(kClothStatic | kClothDisableCollision, false);
}

void InteractiveCloth::AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode)
{
  if (m_KitCloth == nullptr)
    return;
  // A cloth the engine itself has put to sleep is not woken, though the force is still handed
  // over.
  if (!m_SleepingByEngine)
    m_KitCloth->WakeUp(kWakeCounter);
  // The kit takes the position first and the force second, the reverse of this method's own order.
  m_KitCloth->AddDirectedForceAtPos(PxVec3(position.x, position.y, position.z), PxVec3(force.x, force.y, force.z), radius, mode);
}

void InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWayInteraction)
{
  if (collider == nullptr || m_KitCloth == nullptr)
    return;
  if (PhysicsShape* shape = GetOrCreateShape(*collider))
  {
    // The attachment is made in the kit cloth only. It is not added to m_AttachedColliders, so a
    // later rebuild does not bring it back, and a call without a kit cloth is not remembered.
    m_KitCloth->AttachToShape(*shape, AttachmentFlags(tearable, twoWayInteraction));
    m_SettingsChanged = true;
  }
}

void InteractiveCloth::DetachFromCollider(Collider* collider)
{
  // Unlike attaching, this does not create a shape: a collider without one has nothing to detach.
  if (collider == nullptr || m_KitCloth == nullptr || !collider->IsActive() || collider->GetShape() == nullptr)
    return;
  m_KitCloth->DetachFromShape(*collider->GetShape());
  m_SettingsChanged = true;
}
