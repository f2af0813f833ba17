/*
 * Keeps one collision shape in step with a Mesh, the convex and smooth flags and the Transform's
 * scale. Setters, Awake and scale changes lead to CreateShape, which drops the old shape, picks
 * the mesh's shared cooked data or a private copy, and hands it to CreateShapeWithMesh.
 * m_UsesSharedPhysicsMesh records that choice, and DestroyShape and RecreateShape read it to know
 * whether the cooked data is theirs to release. m_AppliedMeshID holds the mesh last used for an
 * attempt, so that a change can be noticed.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "Platform/Bullet/CollisionCooking.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/GameObjectBoundsQuery.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(MeshCollider, &MeshCollider::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

namespace
{
void OnMeshDeleted(Object* receiver, int, MessageArgument&)
{
  static_cast<MeshCollider*>(receiver)->DestroyShape();
}

Mesh* ResolveMesh(const PPtr<Mesh>& mesh)
{
  return mesh.GetInstanceID() != 0 ? mesh.Get() : nullptr;
}
}

MeshCollider::MeshCollider(MemoryLabel label, CreationKind kind)
  : Collider(label, kind), m_SmoothSphereCollisions(false), m_Convex(false), m_UsesSharedPhysicsMesh(0), m_AppliedMeshID(0),
    m_MeshUserNode(this)
{
}

MeshCollider::~MeshCollider()
{
  // The base destructor would release only the shape, not an owned cooked copy.
  DestroyShape();
  m_MeshUserNode.RemoveFromList();
}

void MeshCollider::InitializeClass()
{
  RegisterMessageHandler(ClassID::MeshCollider, kDidDeleteMesh, &OnMeshDeleted, 0);
}

void MeshCollider::Reset()
{
  Super::Reset();
  // Added beside a mesh filter: the filter's mesh, made into a shape at once.
  GameObject* go = GetGameObjectPtr();
  // A mesh that is already assigned is kept; the filter's mesh only fills an empty reference.
  if (go != nullptr && m_Mesh.GetInstanceID() == 0)
    if (Mesh* mesh = QueryGameObjectFilterMesh(*go))
    {
      m_Mesh = PPtr<Mesh>(mesh);
      if (IsActive())
        CreateShape(nullptr);
    }
  m_SmoothSphereCollisions = false;
  m_Convex = false;
}

void* MeshCollider::GetKitMesh() const
{
  if (m_Shape == nullptr)
    return nullptr;
  const PhysicsShapeDesc& d = m_Shape->GetDesc();
  // The description has a separate pointer for each kind, so the shape's kind tells which one to
  // read.
  return d.kind == kPhysicsConvexMeshShape ? static_cast<void*>(d.convexMesh) : static_cast<void*>(d.triangleMesh);
}

void MeshCollider::CreateShape(Rigidbody* ignoreRigidbody)
{
  // Must come before m_UsesSharedPhysicsMesh is set below: DestroyShape reads it to decide whether
  // the old shape's cooked data is released.
  if (m_Shape != nullptr)
    DestroyShape();
  Mesh* mesh = ResolveMesh(m_Mesh);
  if (mesh == nullptr)
  {
    m_AppliedMeshID = 0;
    return;
  }
  // Noted before the checks that can still end without a shape, so a mesh without vertices or
  // indices also counts as applied.
  m_AppliedMeshID = mesh->GetInstanceID();
  if (mesh->GetVertexCount() == 0 || mesh->GetIndexCount() == 0)
    return;
  Transform* t = GetTransformPtr();
  if (t == nullptr)
    return;
  Matrix4x4f scale;
  TransformScaleFlags flags = t->GetWorldScaleMatrix(scale);
  void* kitMesh = nullptr;
  // A scale of (2, 2, 2) needs its own copy, because the scale is cooked into the data. At scale 1
  // with current data, the mesh's shared data is used and nothing is cooked here.
  if ((flags & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0 || mesh->IsCollisionDataStale())
  {
    m_UsesSharedPhysicsMesh = 0;
    kitMesh = mesh->CreateCollisionMesh(m_Convex, scale, flags);
  }
  else
  {
    m_UsesSharedPhysicsMesh = 1;
    kitMesh = m_Convex ? static_cast<void*>(mesh->GetSharedConvexMesh()) : static_cast<void*>(mesh->GetSharedTriangleMesh());
  }
  if (kitMesh == nullptr)
    return;
  mesh->AddObjectUser(m_MeshUserNode);
  CreateShapeWithMesh(kitMesh, m_Convex, ignoreRigidbody);
  // A copy no shape took is released at once.
  if (m_Shape == nullptr && m_UsesSharedPhysicsMesh == 0)
    ReleaseOwnedMesh(kitMesh, m_Convex);
}

void MeshCollider::CreateShapeWithMesh(void* kitMesh, bool convex, Rigidbody* ignoreRigidbody)
{
  if (kitMesh == nullptr)
    return;
  PhysicsShapeDesc desc;
  desc.kind = convex ? kPhysicsConvexMeshShape : kPhysicsTriangleMeshShape;
  if (convex)
    desc.convexMesh = static_cast<PhysicsConvexMesh*>(kitMesh);
  else
    desc.triangleMesh = static_cast<PhysicsTriangleMesh*>(kitMesh);
  // Bit 0 carries the smooth setting; Awake compares the same bit to see whether the shape is out
  // of date.
  desc.meshFlags = m_SmoothSphereCollisions ? 1 : 0;
  FinalizeCreate(desc, true, ignoreRigidbody);
}

void MeshCollider::ReleaseOwnedMesh(void* kitMesh, bool convex)
{
  if (convex)
    ReleaseConvexMesh(static_cast<PhysicsConvexMesh*>(kitMesh));
  else
    ReleaseTriangleMesh(static_cast<PhysicsTriangleMesh*>(kitMesh));
}

void MeshCollider::DestroyShape()
{
  m_MeshUserNode.RemoveFromList();
  if (m_Shape == nullptr)
    return;
  // The kind is taken from the shape, not from m_Convex, which SetConvex has already changed by
  // now. Going from convex to triangles, the old data is still a convex mesh and must be released
  // as one.
  bool convex = m_Shape->GetDesc().kind == kPhysicsConvexMeshShape;
  void* kitMesh = GetKitMesh();
  // The kit mesh had to be fetched first, since it is reached through the shape. The shape then
  // goes before the cooked data it stands on.
  Collider::DestroyShape();
  if (m_UsesSharedPhysicsMesh == 0)
    ReleaseOwnedMesh(kitMesh, convex);
}

void MeshCollider::RecreateShape()
{
  if (m_Shape == nullptr)
    return;
  bool convex = m_Shape->GetDesc().kind == kPhysicsConvexMeshShape;
  void* kitMesh = GetKitMesh();
  // The base version is called on purpose: this class's own DestroyShape would release an owned
  // copy that the next line needs.
  Collider::DestroyShape();
  CreateShapeWithMesh(kitMesh, convex, nullptr);
  // With no new shape, no later DestroyShape would reach the cooked copy, so it is released here
  // and the collider leaves the mesh's user list.
  if (m_Shape == nullptr)
  {
    m_MeshUserNode.RemoveFromList();
    if (m_UsesSharedPhysicsMesh == 0)
      ReleaseOwnedMesh(kitMesh, convex);
  }
}

void MeshCollider::TransformChanged(int mask)
{
  Collider::TransformChanged(mask);
  if (m_Shape == nullptr)
    return;
  // Moving a collider that sits on another GameObject than its body shifts it relative to that
  // body, so the mass data changes. On the body's own GameObject only a scale change (0x8) does
  // that.
  if (Rigidbody* body = ApplyPoseToShape())
    if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & 0x8) != 0)
      UpdateAttachedBodyMass();
  // A new scale cooks a new copy, or goes back to the shared data at scale 1.
  if (m_Shape != nullptr && (mask & 0x8) != 0)
    ScaleChanged();
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
  if (mesh.GetInstanceID() == m_AppliedMeshID)
    return;
  m_Mesh = mesh;
  if (IsActive())
    CreateShape(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
  m_Convex = convex;
  // Without a shape the flag is only stored, and the next CreateShape picks it up.
  if (m_Shape != nullptr)
    CreateShape(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
  m_SmoothSphereCollisions = smooth;
  if (m_Shape != nullptr)
    CreateShape(nullptr);
}

void MeshCollider::Awake(AwakeReason reason)
{
  if (m_Shape != nullptr)
  {
    // Settings may have changed without the setters, so the shape itself is compared with the
    // fields. Each rebuild applies all current settings, and the later tests look at m_Shape again
    // because a rebuild can leave it null.
    if ((m_Shape->GetDesc().kind == kPhysicsConvexMeshShape) != m_Convex)
      CreateShape(nullptr);
    if (m_Shape != nullptr && ((m_Shape->GetDesc().meshFlags & 1) != 0) != m_SmoothSphereCollisions)
      CreateShape(nullptr);
    if (m_Shape != nullptr && m_Mesh.GetInstanceID() != m_AppliedMeshID && IsActive())
      CreateShape(nullptr);
  }
  Collider::Awake(reason);
}
