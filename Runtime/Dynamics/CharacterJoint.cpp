/*
 * Drives a six-axis physics joint whose linear axes are locked, whose three rotations are limited
 * and which carries a rotation drive. WriteKindSettings turns the stored limits and drive into a
 * description, and ApplyLimitsAndDrives sends that to a live joint after a setter changed
 * something. GetWorldAnchorAndAxis also records m_JointFrameRotation, which ApplyTargetRotation
 * reads, so the frame has to be computed before a target is sent. Only SetTargetRotation needs a
 * live joint to store its value.
 */
#include "Runtime/Dynamics/CharacterJoint.h"

#include <algorithm>
#include <utility>
#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(CharacterJoint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)

namespace
{
// Shared by WriteKindSettings and FixUpReadBack, so a description read back has the same three
// motions limited as one written here.
void LimitedAngles(PhysicsJointDesc& desc)
{
  desc.sixAxis.twistMotion = desc.sixAxis.swing1Motion = desc.sixAxis.swing2Motion = kMotionLimited;
}

Quaternionf Normalized(const Quaternionf& q)
{
  Quaternionf out;
  NormalizeQuaternionOrIdentity(out, q);
  return out;
}
}

CharacterJoint::CharacterJoint(MemoryLabel label, CreationKind kind)
  : Joint(label, kind), m_SwingAxis(0, 1, 0), m_TargetRotation(0, 0, 0, 1), m_TargetAngularVelocity(0, 0, 0),
    m_JointFrameRotation(0, 0, 0, 1)
{
  // Not stored: a loaded joint starts with the values of a new one.
  m_RotationDrive.positionSpring = 50;
  m_RotationDrive.positionDamper = 5;
  m_RotationDrive.maximumForce = 20;
  m_LowTwistLimit.limit = -20;
  m_HighTwistLimit.limit = 70;
  m_Swing1Limit.limit = 40;
}

void CharacterJoint::Reset()
{
  Super::Reset();
  m_RotationDrive.positionSpring = 50;
  m_RotationDrive.positionDamper = 5;
  m_RotationDrive.maximumForce = 20;
  // Whole structs are replaced first so that the other members of a limit return to their defaults
  // too; the angles must follow, or the replacement would overwrite them.
  m_LowTwistLimit = SoftJointLimit();
  m_HighTwistLimit = SoftJointLimit();
  m_Swing1Limit = SoftJointLimit();
  m_Swing2Limit = SoftJointLimit();
  m_LowTwistLimit.limit = -20;
  m_HighTwistLimit.limit = 70;
  m_Swing1Limit.limit = 40;
  m_Swing2Limit.limit = 0;
}

// Twist limits may lie on either side of zero, swing limits may not: a low twist of -200 becomes
// -180, a swing of -10 becomes 0. Low and high are not put in order here; WriteKindSettings does
// that.
void CharacterJoint::CheckConsistency()
{
  Super::CheckConsistency();
  m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
  m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
  m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
  m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::GetWorldAnchorAndAxis(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  // An axis shorter than about 0.003 gives no usable direction, so X replaces it. The work is done
  // on copies; the stored axes stay as they were set.
  Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
  Vector3f swing = m_SwingAxis;
  OrthoNormalizePair(&a, &swing);
  ToWorldFrame(a, swing, false, anchor, axis, normal);
  // Without a Transform the outputs are still filled, but m_JointFrameRotation keeps its previous
  // value.
  if (t == nullptr)
    return;
  // The joint's axes become the rows, so the matrix turns a world direction into its components
  // along them: the axis itself becomes (1, 0, 0).
  Vector3f third = Cross(axis, normal);
  Matrix3x3f m;
  const Vector3f rows[3] = {axis, normal, third};
  for (int r = 0; r < 3; ++r)
  {
    m(r, 0) = rows[r].x;
    m(r, 1) = rows[r].y;
    m(r, 2) = rows[r].z;
  }
  Quaternionf qw;
  QuaternionFromRotationMatrix(m, qw);
  m_JointFrameRotation = qw * Conjugate(t->GetRotation());
}

void CharacterJoint::ApplyLimitsAndDrives()
{
  // Written into a description by WriteKindSettings; here for the setters.
  if (m_Joint == nullptr)
    return;
  // Starting from the joint's own description carries over whatever WriteKindSettings does not
  // set.
  PhysicsJointDesc desc = m_Joint->GetDesc();
  WriteKindSettings(desc);
  m_Joint->LoadFromDesc(desc);
}

void CharacterJoint::WriteKindSettings(PhysicsJointDesc& desc)
{
  desc.kind = kJointSixAxis;
  PhysicsJointDesc::SixAxis& s = desc.sixAxis;
  s.xMotion = s.yMotion = s.zMotion = kMotionLocked;
  LimitedAngles(desc);
  s.twistLow = SoftJointLimitToKit(m_LowTwistLimit, true);
  s.twistHigh = SoftJointLimitToKit(m_HighTwistLimit, true);
  // Only the description is reordered: limits set as 30 and -10 go out as -10 and 30 while the
  // fields stay as they are.
  if (s.twistLow.value > s.twistHigh.value)
    std::swap(s.twistLow, s.twistHigh);
  s.swing1Limit = SoftJointLimitToKit(m_Swing1Limit, true);
  s.swing2Limit = SoftJointLimitToKit(m_Swing2Limit, true);
  s.flags = kSixAxisSlerpDrive;
  // Drive type 0: the springs are handed over but no drive is switched on.
  s.slerpDrive = s.twistDrive = s.swingDrive = JointDriveToKit(m_RotationDrive, 0);
  s.driveAngularVelocity = PxVec3(m_TargetAngularVelocity.x, m_TargetAngularVelocity.y, m_TargetAngularVelocity.z);
}

void CharacterJoint::FixUpReadBack(PhysicsJointDesc& desc)
{
  LimitedAngles(desc);
}

void CharacterJoint::AfterCreate()
{
  if (m_Joint == nullptr)
    return;
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  // The pose at creation replaces any earlier target, so a new joint starts with its target at the
  // rotation it already has.
  if (t != nullptr)
    m_TargetRotation = Normalized(t->GetRotation());
  ApplyTargetRotation();
}

void CharacterJoint::ApplyTargetRotation()
{
  if (m_Joint == nullptr)
    return;
  const Quaternionf& f = m_JointFrameRotation;
  // The inverse target is re-expressed in the recorded frame. With f the identity, a target of 90
  // degrees about Y is sent as -90 degrees about Y.
  Quaternionf q = f * Conjugate(m_TargetRotation) * Conjugate(f);
  m_Joint->SetDriveOrientation(PxQuat(q.x, q.y, q.z, q.w));
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
  m_SwingAxis = axis;
  ApplyFrames(1);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit) { m_LowTwistLimit = limit; ApplyLimitsAndDrives(); }
void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit) { m_HighTwistLimit = limit; ApplyLimitsAndDrives(); }
void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit) { m_Swing1Limit = limit; ApplyLimitsAndDrives(); }
void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit) { m_Swing2Limit = limit; ApplyLimitsAndDrives(); }
void CharacterJoint::SetRotationDrive(const JointDrive& drive) { m_RotationDrive = drive; ApplyLimitsAndDrives(); }

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
  if (m_Joint == nullptr)
    return;
  m_TargetRotation = Normalized(rotation);
  ApplyTargetRotation();
}

void CharacterJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
  // Kept even without a joint, because WriteKindSettings puts it into the next description.
  m_TargetAngularVelocity = velocity;
  if (m_Joint != nullptr)
    m_Joint->SetDriveAngularVelocity(PxVec3(velocity.x, velocity.y, velocity.z));
}
