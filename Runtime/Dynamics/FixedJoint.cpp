/*
 * Describes the fixed joint to the physics layer as a six-axis joint with its three linear and
 * three angular motions locked.
 */
#include "Runtime/Dynamics/FixedJoint.h"

#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(FixedJoint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)

FixedJoint::FixedJoint(MemoryLabel label, CreationKind kind) : Joint(label, kind)
{
}

void FixedJoint::WriteKindSettings(PhysicsJointDesc& desc)
{
  desc.kind = kJointSixAxis;
  PhysicsJointDesc::SixAxis& s = desc.sixAxis;
  // Limits, drives and projection are not written here and keep the values desc came with.
  s.xMotion = s.yMotion = s.zMotion = kMotionLocked;
  s.twistMotion = s.swing1Motion = s.swing2Motion = kMotionLocked;
}
