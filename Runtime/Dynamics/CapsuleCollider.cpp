/*
 * Holds a capsule's radius, total height, axis and centre and passes them on to its physics shape.
 * GetScaledDimensions turns the first two into the shape's radius and cylinder height, for
 * creation, resizing and bounds. GetWorldPose joins the Transform with the chosen axis, for bounds
 * and for placing the shape. The setters store their value before anything is recomputed, because
 * the recomputation reads the fields.
 */
#include "Runtime/Dynamics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/GameObjectBoundsQuery.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(CapsuleCollider, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

namespace
{
// Turns the capsule's own Y axis onto the chosen one.
Quaternionf DirectionRotation(int direction)
{
  // Quaternions take half the angle, so 0.7853982 makes a quarter turn. About Z it carries Y onto
  // minus X, which serves as well as plus X because both ends of a capsule are alike.
  if (direction == 0)
    return Quaternionf(0, 0, std::sin(0.7853982f), std::cos(0.7853982f));
  if (direction == 2)
    return Quaternionf(std::sin(0.7853982f), 0, 0, std::cos(0.7853982f));
  // Any value but 0 and 2 lands here: a half turn about X, which leaves the capsule along Y.
  return Quaternionf(std::sin(1.5707964f), 0, 0, std::cos(1.5707964f));
}
}

CapsuleCollider::CapsuleCollider(MemoryLabel label, CreationKind kind)
  : Collider(label, kind), m_Radius(0.5f), m_Height(1), m_Direction(1), m_Center(0, 0, 0)
{
}

void CapsuleCollider::Reset()
{
  Super::Reset();
  m_Radius = 0.5f;
  m_Height = 1;
  m_Direction = 1;
  m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::ResetFromContext()
{
  // Fitted to what the GameObject shows, along Y whatever the direction.
  GameObject* go = GetGameObjectPtr();
  AABB bounds;
  if (go != nullptr && QueryGameObjectLocalBounds(*go, bounds))
  {
    // Extents of (1, 2, 0.5) give radius 1 and height 4.
    const Vector3f e = bounds.extent;
    SetRadius(e.z > e.x ? e.z : e.x);
    SetHeight(2 * e.y);
    m_Center = bounds.center;
  }
  else
  {
    SetRadius(0.5f);
    SetHeight(1);
    m_Center = Vector3f(0, 0, 0);
  }
  if (m_Shape != nullptr)
    TransformChanged(0x80000003);
}

void CapsuleCollider::GetScaledDimensions(float& radius, float& height) const
{
  Transform* t = GetTransformPtr();
  Vector3f s = t != nullptr ? t->GetLossyScale() : Vector3f(1, 1, 1);
  // Radius 0.5 and height 2 at scale (1, 3, 2) give h = 6 and r = 1, so the cylinder is 4 high. A
  // capsule no taller than its two caps gets the tiny minimum instead of zero or less, which makes
  // it practically a sphere.
  float h = std::max(std::fabs(s.y * m_Height), 0.00001f);
  float r = m_Radius * (std::fabs(s.z) > std::fabs(s.x) ? std::fabs(s.z) : std::fabs(s.x));
  height = std::max(h - 2 * r, 0.00001f);
  radius = std::max(r, 0.00001f);
}

Quaternionf CapsuleCollider::GetWorldRotation() const
{
  Transform* t = GetTransformPtr();
  Quaternionf q = t != nullptr ? t->GetRotation() : Quaternionf(0, 0, 0, 1);
  // The right-hand factor acts first: the capsule is turned onto its axis in local space, then
  // rotated with the Transform.
  return q * DirectionRotation(m_Direction);
}

ShapePose CapsuleCollider::GetWorldPose() const
{
  Transform* t = GetTransformPtr();
  ShapePose pose;
  pose.position = t != nullptr ? t->TransformPoint(m_Center) : m_Center;
  pose.rotation = GetWorldRotation();
  return pose;
}

void CapsuleCollider::Awake(AwakeReason reason)
{
  if (m_Shape != nullptr)
  {
    SetRadius(m_Radius);
    SetHeight(m_Height);
    SetCenter(m_Center);
    // The direction is not among the values set above; this is the same notice that SetDirection
    // sends for it.
    TransformChanged(kColliderSettingsChanged);
  }
  Collider::Awake(reason);
}

AABB CapsuleCollider::GetBounds()
{
  if (m_Shape == nullptr)
    return Collider::GetBounds();
  float radius = 0, height = 0;
  GetScaledDimensions(radius, height);
  ShapePose pose = GetWorldPose();
  // The bounds are the box around the two cap centres, grown by the radius on each side. An
  // upright capsule with radius 0.5 and cylinder height 1 gets extents of (0.5, 1, 0.5).
  float half = float(double(height) * 0.5);
  Vector3f p0 = pose.position + RotateVectorByQuat(pose.rotation, Vector3f(0, half, 0));
  Vector3f p1 = pose.position + RotateVectorByQuat(pose.rotation, Vector3f(0, -half, 0));
  Vector3f mn = Min(p0, p1), mx = Max(p0, p1);
  return AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f + Vector3f(radius, radius, radius));
}

void CapsuleCollider::CreateShape(Rigidbody* ignoreRigidbody)
{
  DestroyShape();
  PhysicsShapeDesc desc;
  desc.kind = kPhysicsCapsuleShape;
  GetScaledDimensions(desc.radius, desc.height);
  FinalizeCreate(desc, true, ignoreRigidbody);
}

void CapsuleCollider::ScaleChanged()
{
  if (m_Shape == nullptr)
    return;
  float radius = 0, height = 0;
  GetScaledDimensions(radius, height);
  m_Shape->SetRadius(radius);
  m_Shape->SetHeight(height);
}

bool CapsuleCollider::ComputeLocalPose(Transform&, Transform& bodyTransform, ShapePose& out)
{
  // The collider's Transform goes unused as a parameter because GetWorldPose fetches it itself.
  return ComputeLocalPoseOf(GetWorldPose(), bodyTransform, out);
}

void CapsuleCollider::TransformChanged(int mask)
{
  ShapeTransformChanged(mask);
}

void CapsuleCollider::SyncPoseFromTransform()
{
  if (m_Shape == nullptr)
    return;
  ShapePose pose = GetWorldPose();
  // A pose that fails this test is not given to the actor. The shape is destroyed, so later calls
  // find m_Shape null and return early.
  if (!IsFinite(pose.position) || !std::isfinite(pose.rotation.x) || !std::isfinite(pose.rotation.w))
  {
    ErrorString(kInvalidParameterMessage);
    DestroyShape();
    return;
  }
  PxPose p;
  p.p = PxVec3(pose.position.x, pose.position.y, pose.position.z);
  p.q = PxQuat(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
  m_Shape->GetActor().SetGlobalPose(p);
}

void CapsuleCollider::SetCenter(const Vector3f& centre)
{
  m_Center = centre;
  if (m_Shape != nullptr)
    TransformChanged(0x80000003);
}

void CapsuleCollider::SetRadius(float radius)
{
  m_Radius = radius;
  if (m_Shape != nullptr)
  {
    // Sends both dimensions again, since the cylinder height depends on the radius as well.
    ScaleChanged();
    UpdateAttachedBodyMass();
  }
}

void CapsuleCollider::SetHeight(float height)
{
  m_Height = height;
  if (m_Shape != nullptr)
  {
    ScaleChanged();
    UpdateAttachedBodyMass();
  }
}

void CapsuleCollider::SetDirection(int direction)
{
  // The dimensions do not depend on the direction, so only the pose needs to follow.
  m_Direction = direction;
  TransformChanged(kColliderSettingsChanged);
}

PhysicsCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
  // In the shape's own frame (along Y, centred): a tip, two rings of four and a tip.
  float k = m_Radius * scale, b = m_Height * 0.5f * scale;
  // Point 0 is the lower tip, 1 to 4 the lower ring, 5 to 8 the upper ring and 9 the upper tip.
  Vector3f points[10] = {Vector3f(0, -k - b, 0), Vector3f(-k, -b, 0), Vector3f(0, -b, -k), Vector3f(k, -b, 0), Vector3f(0, -b, k),
                         Vector3f(-k, b, 0), Vector3f(0, b, -k), Vector3f(k, b, 0), Vector3f(0, b, k), Vector3f(0, b + k, 0)};
  // Four triangles close the lower end, eight form the sides and four close the upper end, which
  // makes the 16 passed below.
  static const UInt32 kTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                                      3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
  return MakeCCDSkeleton(points, 10, kTriangles, 16);
}
