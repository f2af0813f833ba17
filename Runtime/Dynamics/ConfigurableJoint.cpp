/*
 * Turns the joint's stored settings into a six-axis description for the physics layer and keeps an
 * existing kit joint in step with them. WriteKindSettings is the one place where the fields are
 * translated, and ApplySettings runs it over the live joint's own description. Drive targets take
 * a shorter path through direct calls on the kit joint. The secondary axis goes through the
 * frames, and the world-space and swap settings through a full rebuild. Without a kit joint the
 * setters still store their value.
 */
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include <utility>
#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(ConfigurableJoint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)

namespace
{
PxVec3 ToPx(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
}

ConfigurableJoint::ConfigurableJoint(MemoryLabel label, CreationKind kind)
  : Joint(label, kind), m_XMotion(2), m_YMotion(2), m_ZMotion(2), m_AngularXMotion(2), m_AngularYMotion(2), m_AngularZMotion(2),
    m_ProjectionMode(0), m_ProjectionDistance(0.1f), m_ProjectionAngle(5), m_RotationDriveMode(0), m_ConfiguredInWorldSpace(false),
    m_SwapBodies(false), m_TargetPosition(0, 0, 0), m_TargetRotation(0, 0, 0, 1), m_TargetVelocity(0, 0, 0),
    m_TargetAngularVelocity(0, 0, 0), m_SecondaryAxis(0, 1, 0)
{
}

// The values repeat the constructor's defaults, so a default changed in one place must change in
// the other. No setter is called here, only fields are written.
void ConfigurableJoint::Reset()
{
  Super::Reset();
  m_XMotion = m_YMotion = m_ZMotion = 2;
  m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
  m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
  m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
  m_ProjectionMode = 0;
  m_ProjectionDistance = 0.1f;
  m_ProjectionAngle = 5;
  m_RotationDriveMode = 0;
  m_ConfiguredInWorldSpace = false;
  m_SwapBodies = false;
  m_TargetPosition = Vector3f(0, 0, 0);
  m_TargetRotation = Quaternionf(0, 0, 0, 1);
  m_TargetVelocity = Vector3f(0, 0, 0);
  m_TargetAngularVelocity = Vector3f(0, 0, 0);
  m_SecondaryAxis = Vector3f(0, 1, 0);
}

void ConfigurableJoint::GetWorldAnchorAndAxis(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
  // The test is on the squared length, so an axis shorter than about 0.003 counts as zero: (0.001,
  // 0, 0) gives 1e-6 and is replaced by the X axis.
  Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
  Vector3f secondary = m_SecondaryAxis;
  // Works on local copies, so the stored axes stay as they were entered even when they are not
  // perpendicular or not of unit length.
  OrthoNormalizePair(&a, &secondary);
  // The anchor follows the body in every mode.
  ToWorldFrame(a, secondary, m_ConfiguredInWorldSpace, anchor, axis, normal);
}

void ConfigurableJoint::WriteKindSettings(PhysicsJointDesc& desc)
{
  desc.kind = kJointSixAxis;
  PhysicsJointDesc::SixAxis& s = desc.sixAxis;
  // Motions are copied as plain integers, so the stored numbers must be the kit's own motion
  // values.
  s.xMotion = m_XMotion;
  s.yMotion = m_YMotion;
  s.zMotion = m_ZMotion;
  s.twistMotion = m_AngularXMotion;
  s.swing1Motion = m_AngularYMotion;
  s.swing2Motion = m_AngularZMotion;
  s.linearLimit = SoftJointLimitToKit(m_LinearLimit, false);
  s.swing1Limit = SoftJointLimitToKit(m_AngularYLimit, true);
  s.swing2Limit = SoftJointLimitToKit(m_AngularZLimit, true);
  s.twistLow = SoftJointLimitToKit(m_LowAngularXLimit, true);
  s.twistHigh = SoftJointLimitToKit(m_HighAngularXLimit, true);
  // Compared after conversion and exchanged as whole records, so each limit value keeps the other
  // settings that were converted with it.
  if (s.twistLow.value > s.twistHigh.value)
    std::swap(s.twistLow, s.twistHigh);
  s.xDrive = JointDriveToKit(m_XDrive, uint32_t(m_XDrive.mode));
  s.yDrive = JointDriveToKit(m_YDrive, uint32_t(m_YDrive.mode));
  s.zDrive = JointDriveToKit(m_ZDrive, uint32_t(m_ZDrive.mode));
  s.twistDrive = JointDriveToKit(m_AngularXDrive, uint32_t(m_AngularXDrive.mode));
  s.swingDrive = JointDriveToKit(m_AngularYZDrive, uint32_t(m_AngularYZDrive.mode));
  s.slerpDrive = JointDriveToKit(m_SlerpDrive, uint32_t(m_SlerpDrive.mode));
  s.projectionMode = m_ProjectionMode;
  s.projectionDistance = m_ProjectionDistance;
  s.projectionAngle = JointDegreesToRadians(m_ProjectionAngle);
  // Any mode other than 0 selects the slerp drive. The twist, swing and slerp drives are all
  // written in either case, so changing the mode loses none of them.
  s.flags = m_RotationDriveMode != 0 ? kSixAxisSlerpDrive : 0u;
  s.driveAngularVelocity = ToPx(m_TargetAngularVelocity);
  s.driveOrientation = PxQuat(m_TargetRotation.x, m_TargetRotation.y, m_TargetRotation.z, m_TargetRotation.w);
  s.driveLinearVelocity = ToPx(m_TargetVelocity);
  s.drivePosition = ToPx(m_TargetPosition);
}

void ConfigurableJoint::ApplySettings()
{
  // In any other state the kit joint is left alone and the new value stays in the fields only.
  if (m_Joint == nullptr || (m_Joint->GetState() != kJointInactive && m_Joint->GetState() != kJointSimulating))
    return;
  // Starting from the joint's current description preserves what WriteKindSettings does not write,
  // since LoadFromDesc is given the whole description.
  PhysicsJointDesc desc = m_Joint->GetDesc();
  WriteKindSettings(desc);
  m_Joint->LoadFromDesc(desc);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
  m_SecondaryAxis = axis;
  // The secondary axis is part of the joint's frame, which WriteKindSettings does not write, so
  // ApplySettings would not carry it over.
  ApplyFrames(1);
}

void ConfigurableJoint::SetTargetPosition(const Vector3f& p)
{
  m_TargetPosition = p;
  // A target goes to the kit alone, without reloading the description. ApplySettings also writes
  // the stored target, so later setting changes do not undo it.
  if (m_Joint != nullptr)
    m_Joint->SetDrivePosition(ToPx(p));
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& q)
{
  // Handed over as it is, not normalised.
  m_TargetRotation = q;
  if (m_Joint != nullptr)
    m_Joint->SetDriveOrientation(PxQuat(q.x, q.y, q.z, q.w));
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& v)
{
  m_TargetVelocity = v;
  if (m_Joint != nullptr)
    m_Joint->SetDriveLinearVelocity(ToPx(v));
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& w)
{
  m_TargetAngularVelocity = w;
  if (m_Joint != nullptr)
    m_Joint->SetDriveAngularVelocity(ToPx(w));
}

void ConfigurableJoint::Rebuild()
{
  // The old kit joint must go first, because CreateJoint makes a new one for the same component.
  ReleaseKitJoint();
  CreateJoint();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool world)
{
  m_ConfiguredInWorldSpace = world;
  Rebuild();
}

void ConfigurableJoint::SetSwapBodies(bool swap)
{
  m_SwapBodies = swap;
  Rebuild();
}
