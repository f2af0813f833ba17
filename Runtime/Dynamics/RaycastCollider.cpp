/*
 * Keeps a thin capsule in the physics layer lined up with a segment that starts at the collider's
 * centre and runs down its local Y axis. Height comes from the scaled length and pose from the
 * transform, and the two are updated separately: height when scale or length changes, pose when
 * the transform or centre does. Nearly every update is skipped while no shape exists, since
 * CreateShape reads the current fields anyway.
 */
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/GameObjectBoundsQuery.h"
#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(RaycastCollider, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)

namespace
{
// A half turn about X: the capsule's +Y runs down the collider's -Y.
const Quaternionf kHalfTurnAboutX(std::sin(1.5707964f), 0, 0, std::cos(1.5707964f));
}

RaycastCollider::RaycastCollider(MemoryLabel label, CreationKind kind)
  : Collider(label, kind), m_Center(0, 0, 0), m_Length(1)
{
}

void RaycastCollider::Reset()
{
  Super::Reset();
  m_Center = Vector3f(0, 0, 0);
  m_Length = 1;
}

float RaycastCollider::GetScaledLength() const
{
  Transform* t = GetTransformPtr();
  float s = t != nullptr ? t->GetLossyScale().y : 1.0f;
  // The absolute value keeps a mirrored scale usable (scale -2 with length 3 gives 6), and the
  // floor keeps a zero scale or length from making a capsule without height.
  return std::max(std::fabs(s * m_Length), 0.00001f);
}

ShapePose RaycastCollider::GetWorldPose() const
{
  ShapePose pose;
  Transform* t = GetTransformPtr();
  if (t == nullptr)
    return pose;
  // The offset is taken in local space so that scale stretches it too. With centre 0, length 2 and
  // a Y scale of 3 the midpoint lands 3 below the origin and the height is 6, so the line still
  // starts at the centre.
  pose.position = t->TransformPoint(m_Center - Vector3f(0, m_Length * 0.5f, 0));
  pose.rotation = t->GetRotation() * kHalfTurnAboutX;
  return pose;
}

void RaycastCollider::CreateShape(Rigidbody* ignoreRigidbody)
{
  DestroyShape();
  PhysicsShapeDesc desc;
  desc.kind = kPhysicsCapsuleShape;
  // The trigger's radius is chosen when the shape is made only.
  desc.radius = m_IsTrigger ? 0.05f : 0.00001f;
  desc.height = GetScaledLength();
  FinalizeCreate(desc, true, ignoreRigidbody);
}

void RaycastCollider::ScaleChanged()
{
  if (m_Shape != nullptr)
    m_Shape->SetHeight(GetScaledLength());
}

bool RaycastCollider::ComputeLocalPose(Transform&, Transform& bodyTransform, ShapePose& out)
{
  return ComputeLocalPoseOf(GetWorldPose(), bodyTransform, out);
}

void RaycastCollider::SyncPoseFromTransform()
{
  if (m_Shape == nullptr)
    return;
  ShapePose pose = GetWorldPose();
  PxPose p;
  p.p = PxVec3(pose.position.x, pose.position.y, pose.position.z);
  p.q = PxQuat(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
  m_Shape->GetActor().SetGlobalPose(p);
}

void RaycastCollider::TransformChanged(int mask)
{
  // No mass update and no wake: the line weighs nothing.
  if (m_Shape == nullptr)
    return;
  ApplyPoseToShape();
  if ((mask & 0x8) != 0)
    ScaleChanged();
}

void RaycastCollider::SetCenter(const Vector3f& centre)
{
  m_Center = centre;
  // Mask 3 carries the position and rotation bits without 0x8, so the pose is redone and the
  // height is left alone.
  if (m_Shape != nullptr)
    TransformChanged(3);
}

void RaycastCollider::SetLength(float length)
{
  // The pose follows at the next transform change.
  m_Length = length;
  if (m_Shape != nullptr)
    m_Shape->SetHeight(GetScaledLength());
}

void RaycastCollider::Awake(AwakeReason reason)
{
  // Loading writes the fields directly, past the setters, so a shape that already exists is
  // brought up to date here.
  if (m_Shape != nullptr)
  {
    m_Shape->SetHeight(GetScaledLength());
    SetCenter(m_Center);
  }
  Collider::Awake(reason);
}

void RaycastCollider::ResetFromContext()
{
  // Fitted to what the GameObject shows: the line reaches down its bounds.
  GameObject* go = GetGameObjectPtr();
  AABB bounds;
  const bool found = go != nullptr && QueryGameObjectLocalBounds(*go, bounds);
  // The extent is half the box, so the line runs from its middle to its bottom: bounds from y 0 to
  // 4 give centre 2 and length 2.
  const float length = found ? bounds.extent.y : 1.0f;
  const Vector3f centre = found ? bounds.center : Vector3f(0, 0, 0);
  if (length != m_Length)
    SetLength(length);
  // The centre is stored before the pose is redone, because the pose depends on both length and
  // centre and SetLength changes only the height.
  m_Center = centre;
  if (m_Shape != nullptr)
    TransformChanged(3);
}
