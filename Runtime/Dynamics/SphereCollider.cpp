/*
 * Keeps a sphere shape of the physics layer in step with the component's radius and centre.
 * CreateShape hands a desc with the scaled radius to FinalizeCreate; once a shape exists,
 * SetRadius pushes the new size straight to it, while SetCenter goes through TransformChanged. The
 * centre is part of the pose and not of the shape's size, so the pose methods pass m_Center to the
 * base helpers. Without a shape the setters only store their value.
 */
#include "Runtime/Dynamics/SphereCollider.h"

#include <algorithm>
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

IMPLEMENT_ENGINE_CLASS(SphereCollider, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

SphereCollider::SphereCollider(MemoryLabel label, CreationKind kind)
  : Collider(label, kind), m_Radius(0.5f), m_Center(0, 0, 0)
{
}

void SphereCollider::Reset()
{
  Super::Reset();
  m_Radius = 0.5f;
  m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::ResetFromContext()
{
  // Fitted to what the GameObject shows: the radius reaches its widest side.
  GameObject* go = GetGameObjectPtr();
  AABB bounds;
  if (go != nullptr && QueryGameObjectLocalBounds(*go, bounds))
  {
    const Vector3f e = bounds.extent;
    // The extents are half sizes, so (1, 2, 0.5) gives a radius of 2; the corners of the box may
    // still stick out.
    SetRadius(std::max(e.x, std::max(e.y, e.z)));
    m_Center = bounds.center;
  }
  else
  {
    SetRadius(0.5f);
    m_Center = Vector3f(0, 0, 0);
  }
  // m_Center was written directly above, so an existing shape gets its new pose here, once for
  // both branches.
  if (m_Shape != nullptr)
    TransformChanged(0x80000003);
}

float SphereCollider::GetScaledRadius() const
{
  Transform* t = GetTransformPtr();
  Vector3f s = t != nullptr ? t->GetLossyScale() : Vector3f(1, 1, 1);
  // Signs are dropped, so mirrored objects work: radius 0.5 under scale (1, -3, 2) gives 1.5. The
  // floor below keeps the radius above zero.
  float m = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
  return std::max(std::fabs(m_Radius * m), 0.00001f);
}

void SphereCollider::Awake(AwakeReason reason)
{
  if (m_Shape != nullptr)
  {
    // Goes through the setters so that a shape that already exists picks up values Transfer wrote
    // straight into the fields.
    SetRadius(m_Radius);
    SetCenter(m_Center);
  }
  Collider::Awake(reason);
}

AABB SphereCollider::GetBounds()
{
  if (m_Shape == nullptr)
    return Collider::GetBounds();
  Transform* t = GetTransformPtr();
  float r = GetScaledRadius();
  // A sphere looks the same under any rotation, so only the centre needs transforming.
  return AABB(t != nullptr ? t->TransformPoint(m_Center) : m_Center, Vector3f(r, r, r));
}

void SphereCollider::CreateShape(Rigidbody* ignoreRigidbody)
{
  DestroyShape();
  PhysicsShapeDesc desc;
  desc.kind = kPhysicsSphereShape;
  desc.radius = GetScaledRadius();
  FinalizeCreate(desc, true, ignoreRigidbody);
}

void SphereCollider::ScaleChanged()
{
  if (m_Shape != nullptr)
    m_Shape->SetRadius(GetScaledRadius());
}

bool SphereCollider::ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, ShapePose& out)
{
  return ComputeLocalPoseAt(colliderTransform, bodyTransform, m_Center, out);
}

void SphereCollider::TransformChanged(int mask)
{
  ShapeTransformChanged(mask);
}

void SphereCollider::SyncPoseFromTransform()
{
  SyncPoseFromTransformAt(m_Center);
}

void SphereCollider::SetCenter(const Vector3f& centre)
{
  m_Center = centre;
  if (m_Shape != nullptr)
    TransformChanged(0x80000003);
}

void SphereCollider::SetRadius(float radius)
{
  m_Radius = radius;
  if (m_Shape != nullptr)
  {
    m_Shape->SetRadius(GetScaledRadius());
    UpdateAttachedBodyMass();
  }
}

PhysicsCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
  // An octahedron of the unscaled radius around the centre.
  float k = m_Radius * scale;
  const Vector3f& c = m_Center;
  Vector3f points[6] = {c - Vector3f(0, k, 0), c - Vector3f(k, 0, 0), c - Vector3f(0, 0, k), c + Vector3f(k, 0, 0), c + Vector3f(0, 0, k), c + Vector3f(0, k, 0)};
  // Point 0 is the bottom, 5 the top and 1 to 4 the ring between them. The upper four triangles
  // list the ring in reverse so that all eight face outwards.
  static const UInt32 kTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
  return MakeCCDSkeleton(points, 6, kTriangles, 8);
}
