/*
 * Builds a terrain's physics shapes from its TerrainData and takes them down again. CreateShape
 * starts with DestroyShape, makes the height-field shape, enters the collider in the heightmap's
 * list and then makes the tree capsules; DestroyShape undoes these steps. The data linked at
 * creation is remembered apart from the m_TerrainData reference, so unlinking reaches the right
 * heightmap even after the reference has changed.
 */
#include "Runtime/Terrain/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include "Platform/Bullet/PhysicsHeightField.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainDriver.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(TerrainCollider, &TerrainCollider::InitializeClass, &TerrainCollider::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)

namespace
{
void OnTerrainChangedMessage(Object* receiver, int, MessageArgument& argument)
{
  static_cast<TerrainCollider*>(receiver)->OnTerrainChanged(argument.GetInt());
}

// Bit 0 wins over bit 1: masks 1 and 3 give 2, mask 2 gives 1, and a mask with neither bit gives
// 0.
int ActorGroupFromMessages(int mask)
{
  return (mask & 1) != 0 ? 2 : (mask & 2) != 0 ? 1 : 0;
}
}

TerrainCollider::TerrainCollider(MemoryLabel label, CreationKind kind)
  : Collider(label, kind), m_CreateTreeColliders(true), m_CachedInvSize(1, 1, 1), m_LinkedData(nullptr), m_LinkedDataID(0)
{
}

TerrainCollider::~TerrainCollider()
{
  // The base destructor can no longer reach this class's override, so the tree actors and the
  // heightmap link have to go here.
  DestroyShape();
}

void TerrainCollider::InitializeClass()
{
  RegisterMessageHandler(ClassID::TerrainCollider, kTerrainChanged, &OnTerrainChangedMessage, kMessageParameterInt);
  InstallTerrainDriver();
}

void TerrainCollider::CleanupClass()
{
  UninstallTerrainDriver();
}

void TerrainCollider::Reset()
{
  Super::Reset();
  m_CreateTreeColliders = true;
}

TerrainData* TerrainCollider::GetTerrainData() const
{
  return m_TerrainData.GetInstanceID() != 0 ? m_TerrainData.Get() : nullptr;
}

void TerrainCollider::SetTerrainData(TerrainData* data)
{
  PPtr<TerrainData> next(data);
  if (next == m_TerrainData)
    return;
  // The reference can change before the old shape is gone because DestroyShape unlinks through
  // m_LinkedData. Null data leaves the collider without a shape.
  m_TerrainData = next;
  CreateShape(nullptr);
}

void TerrainCollider::OnTerrainChanged(int flags)
{
  // The link to the data is a raw pointer, so it must be dropped while the heightmap still exists.
  if (flags == kTerrainWillBeDestroyed)
    DestroyShape();
}

void TerrainCollider::CreateShape(Rigidbody* ignoreRigidbody)
{
  DestroyShape();
  TerrainData* data = GetTerrainData();
  if (data == nullptr)
    return;
  // Drawn whether or not the physics shape can be made.
  RegisterDrivenTerrain(*this);
  Heightmap& heightmap = data->GetHeightmap();
  if (heightmap.GetPhysicsHeightField() == nullptr)
    heightmap.CreatePhysicsHeightField();
  if (heightmap.GetPhysicsHeightField() == nullptr)
    return;
  const Vector3f scale = heightmap.GetScale();
  PhysicsShapeDesc desc;
  desc.kind = kPhysicsHeightFieldShape;
  desc.heightField = heightmap.GetPhysicsHeightField();
  // One height step is scale.y / 32766, so a sample of 32766 lies at scale.y; with scale.y 600, a
  // sample of 16383 lies at 300.
  desc.heightScale = scale.y / 32766.0f;
  desc.rowScale = scale.x;
  desc.columnScale = scale.z;
  // A PhysX height-field sample has only seven bits for its material, so the rest of the index
  // travels here: index 300 gives 2, with 44 left in the low bits.
  desc.materialIndexHighBits = heightmap.GetPhysicsMaterialIndex() >> 7;
  desc.holeMaterial = 1;
  const Vector3f size = heightmap.GetSize();
  m_CachedInvSize = Vector3f(1.0f / size.x, 1.0f / size.y, 1.0f / size.z);
  FinalizeCreate(desc, true, ignoreRigidbody);
  // Without a shape the collider is neither listed by the heightmap nor given trees.
  if (m_Shape == nullptr)
    return;
  heightmap.AddCollider(this);
  m_LinkedData = data;
  m_LinkedDataID = data->GetInstanceID();
  if (m_CreateTreeColliders)
    CreateTreeColliders();
}

void TerrainCollider::DestroyShape()
{
  Collider::DestroyShape();
  ReleaseTreeColliders();
  if (m_LinkedData != nullptr)
  {
    m_LinkedData->GetHeightmap().RemoveCollider(this);
    m_LinkedData = nullptr;
    m_LinkedDataID = 0;
  }
}

void TerrainCollider::ReleaseTreeColliders()
{
  // Each tree shape sits on an actor of its own, so one release per shape releases no actor twice.
  for (PhysicsShape* shape : m_TreeShapes)
  {
    PhysicsActor& actor = shape->GetActor();
    actor.GetScene().ReleaseActor(&actor);
  }
  m_TreeShapes.clear();
}

void TerrainCollider::TransformChanged(int mask)
{
  Collider::TransformChanged(mask);
  if (m_Shape != nullptr)
    SyncPoseFromTransform();
}

void TerrainCollider::SyncPoseFromTransform()
{
  Transform* t = GetTransformPtr();
  // An actor that carries user data is not moved from here.
  if (m_Shape == nullptr || t == nullptr || m_Shape->GetActor().GetUserData() != nullptr)
    return;
  const Vector3f p = t->GetPosition();
  PxPose pose;
  pose.p = PxVec3(p.x, p.y, p.z);
  m_Shape->GetActor().SetGlobalPose(pose);
}

void TerrainCollider::CreateTreeColliders()
{
  TerrainData* data = GetTerrainData();
  PhysicsScene* scene = GetDynamicsScene();
  Transform* transform = GetTransformPtr();
  GameObject* go = GetGameObjectPtr();
  if (data == nullptr || scene == nullptr || transform == nullptr || go == nullptr)
    return;
  const Heightmap& heightmap = data->GetHeightmap();
  const Vector3f scale = heightmap.GetScale();
  const Vector3f origin = transform->GetPosition();
  const int group = ActorGroupFromMessages(go->GetSupportedMessages());
  std::vector<TreeInstance>& instances = data->GetTreeDatabase().GetInstances();
  std::vector<TreePrototype>& prototypes = data->GetTreeDatabase().GetPrototypes();
  for (const TreeInstance& tree : instances)
  {
    // A negative index is as missing as one past the end.
    if (tree.index < 0 || tree.index >= int(prototypes.size()))
    {
      ErrorString("Prototype for tree missing.");
      continue;
    }
    GameObject* prefab = prototypes[size_t(tree.index)].prefab.GetInstanceID() != 0 ? prototypes[size_t(tree.index)].prefab.Get() : nullptr;
    CapsuleCollider* capsule = prefab != nullptr ? prefab->QueryComponent<CapsuleCollider>() : nullptr;
    if (capsule == nullptr)
      continue;
    // The absolute value keeps a negative scale from giving a negative radius. The shape's height
    // excludes the two round caps: radius 0.5, height 4, widthScale 2 and heightScale 1.5 give r =
    // 1, h = 6 and a height of 4. A capsule wider than tall would go negative there, so it is held
    // at 0.00001 and is nearly a sphere.
    const float r = std::fabs(tree.widthScale) * capsule->GetRadius();
    const float h = std::max(std::fabs(capsule->GetHeight() * tree.heightScale), 0.00001f);
    PhysicsShapeDesc desc;
    desc.kind = kPhysicsCapsuleShape;
    desc.radius = std::max(r, 0.00001f);
    desc.height = std::max(h - 2 * r, 0.00001f);
    desc.group = prefab->GetLayer();
    desc.material = GetMaterialIndex();
    desc.userData = this;
    const Vector3f c = capsule->GetCenter();
    // Tree positions are fractions of the terrain, and a row of N samples has N - 1 gaps: with
    // width 513, scale.x 2 and position.x 0.5 the tree stands 0.5 * 512 * 2 = 512 from the origin.
    // The capsule's centre is then added, scaled like the tree.
    Vector3f p = origin + Vector3f(tree.position.x * float(heightmap.GetWidth() - 1) * scale.x, tree.position.y * scale.y,
                                   tree.position.z * float(heightmap.GetHeightSamples() - 1) * scale.z)
               + Vector3f(c.x * tree.widthScale, c.y * tree.heightScale, c.z * tree.widthScale);
    PxPose pose;
    pose.p = PxVec3(p.x, p.y, p.z);
    PhysicsActor* actor = scene->CreateActor(pose, nullptr, nullptr);
    PhysicsShape* shape = actor != nullptr ? scene->CreateShape(*actor, desc) : nullptr;
    if (shape == nullptr)
    {
      // This actor is not in m_TreeShapes yet, so ReleaseTreeColliders would miss it.
      if (actor != nullptr)
        scene->ReleaseActor(actor);
      ErrorString("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?");
      // Trees are all or nothing: one failure removes those already made, while the height-field
      // shape stays.
      ReleaseTreeColliders();
      return;
    }
    actor->SetContactReportGroup(group);
    m_TreeShapes.push_back(shape);
  }
}
