/*
 * Holds a box's centre and size and passes them on to its physics shape while one exists. Size and
 * scale reach the shape through ScaleChanged as half extents, while centre and pose go through
 * TransformChanged and the base class helpers that take m_Center. Without a shape the setters only
 * store their value, and CreateShape reads the size when it runs.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include <cmath>
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/GameObjectBoundsQuery.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(BoxCollider, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

BoxCollider::BoxCollider(MemoryLabel label, CreationKind kind)
  : Collider(label, kind), m_Center(0, 0, 0), m_Size(1, 1, 1)
{
}

void BoxCollider::Reset()
{
  Super::Reset();
  m_Center = Vector3f(0, 0, 0);
  m_Size = Vector3f(1, 1, 1);
}

void BoxCollider::ResetFromContext()
{
  // Fitted to what the GameObject shows when it is added.
  GameObject* go = GetGameObjectPtr();
  AABB bounds;
  if (go != nullptr && QueryGameObjectLocalBounds(*go, bounds))
  {
    // The extent is half the size: an extent of (1, 2, 3) gives a size of (2, 4, 6).
    SetSize(bounds.extent * 2.0f);
    m_Center = bounds.center;
  }
  else
  {
    SetSize(Vector3f(1, 1, 1));
    m_Center = Vector3f(0, 0, 0);
  }
  // m_Center was written directly above, so the shape is told of it here, once.
  if (m_Shape != nullptr)
    TransformChanged(0x80000003);
}

// The absolute value keeps a mirrored Transform from giving a negative extent: size 2 at scale -3
// gives 3.
Vector3f BoxCollider::GetScaledHalfExtents() const
{
  Transform* t = GetTransformPtr();
  Vector3f s = t != nullptr ? t->GetLossyScale() : Vector3f(1, 1, 1);
  return Vector3f(std::fabs(m_Size.x * s.x * 0.5f), std::fabs(m_Size.y * s.y * 0.5f), std::fabs(m_Size.z * s.z * 0.5f));
}

void BoxCollider::Awake(AwakeReason reason)
{
  if (m_Shape != nullptr)
  {
    // Serialization writes the fields without the setters, so an existing shape is brought up to
    // date by setting them again.
    SetSize(m_Size);
    SetCenter(m_Center);
  }
  Collider::Awake(reason);
}

void BoxCollider::CreateShape(Rigidbody* ignoreRigidbody)
{
  DestroyShape();
  PhysicsShapeDesc desc;
  desc.kind = kPhysicsBoxShape;
  Vector3f h = GetScaledHalfExtents();
  desc.halfExtents = PxVec3(h.x, h.y, h.z);
  FinalizeCreate(desc, true, ignoreRigidbody);
}

void BoxCollider::ScaleChanged()
{
  if (m_Shape == nullptr)
    return;
  Vector3f h = GetScaledHalfExtents();
  m_Shape->SetBoxHalfExtents(PxVec3(h.x, h.y, h.z));
}

bool BoxCollider::ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, ShapePose& out)
{
  return ComputeLocalPoseAt(colliderTransform, bodyTransform, m_Center, out);
}

void BoxCollider::TransformChanged(int mask)
{
  ShapeTransformChanged(mask);
}

void BoxCollider::SyncPoseFromTransform()
{
  SyncPoseFromTransformAt(m_Center);
}

void BoxCollider::SetCenter(const Vector3f& centre)
{
  m_Center = centre;
  if (m_Shape != nullptr)
    TransformChanged(0x80000003);
}

void BoxCollider::SetSize(const Vector3f& size)
{
  m_Size = size;
  if (m_Shape != nullptr)
  {
    ScaleChanged();
    UpdateAttachedBodyMass();
  }
}

PhysicsCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
  // The eight corners of the unscaled box around its centre: x from bit 2 (set: minus),
  // y from bit 1, z from bit 0.
  Vector3f h = m_Size * (0.5f * scale);
  // Corner 5 (binary 101) has x minus, y minus and z plus.
  Vector3f points[8];
  for (int i = 0; i < 8; ++i)
    points[i] = Vector3f(i < 4 ? m_Center.x + h.x : m_Center.x - h.x, (i & 2) != 0 ? m_Center.y + h.y : m_Center.y - h.y,
                         (i & 1) != 0 ? m_Center.z + h.z : m_Center.z - h.z);
  // Three corner indices per triangle and two triangles per face, twelve in all. The indices rely
  // on the corner numbering above, so the two must change together.
  static const UInt32 kTriangles[] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3, 4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
  return MakeCCDSkeleton(points, 8, kTriangles, 12);
}
