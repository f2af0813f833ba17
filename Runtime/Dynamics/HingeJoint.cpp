/*
 * Translates the hinge's limits, motor and spring from degrees into the kit's radians and hands
 * them to a revolute joint. WriteKindSettings fills a whole description, while the setters store a
 * value and update just that part of a live joint. Both paths use the same conversion helpers, so
 * they give the kit equal values. The angle and velocity getters convert the other way.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include <utility>
#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(HingeJoint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

namespace
{
PhysicsJointMotor MotorToKit(const JointMotor& m)
{
  PhysicsJointMotor k;
  // Only the speed is an angle: 180 degrees per second becomes about 3.14, while the force passes
  // unchanged.
  k.velocityTarget = JointDegreesToRadians(m.targetVelocity);
  k.maxForce = m.force;
  k.freeSpin = m.freeSpin;
  return k;
}

PhysicsJointSpring SpringToKit(const JointSpring& s)
{
  PhysicsJointSpring k;
  k.spring = s.spring;
  k.damper = s.damper;
  k.targetValue = JointDegreesToRadians(s.targetPosition);
  return k;
}
}

HingeJoint::HingeJoint(MemoryLabel label, CreationKind kind)
  : Joint(label, kind), m_UseLimits(false), m_UseMotor(false), m_UseSpring(false)
{
}

void HingeJoint::JointLimitsToKit(const JointLimits& limits, PhysicsJointLimit& low, PhysicsJointLimit& high)
{
  low.value = JointDegreesToRadians(limits.min);
  low.restitution = limits.minBounce;
  low.hardness = limits.minHardness;
  high.value = JointDegreesToRadians(limits.max);
  high.restitution = limits.maxBounce;
  high.hardness = limits.maxHardness;
  // With min 90 and max -45 the low limit becomes about -0.79 and the high one 1.57. Bounce and
  // hardness move along with their angle, and the stored limits keep their order.
  if (low.value > high.value)
    std::swap(low, high);
}

void HingeJoint::WriteKindSettings(PhysicsJointDesc& desc)
{
  desc.kind = kJointRevolute;
  desc.revolute.motor = MotorToKit(m_Motor);
  JointLimitsToKit(m_Limits, desc.revolute.low, desc.revolute.high);
  desc.revolute.spring = SpringToKit(m_Spring);
  // Limits, motor and spring are written even when switched off; these bits alone decide which of
  // them act.
  desc.revolute.flags = (m_UseLimits ? kRevoluteLimit : 0u) | (m_UseMotor ? kRevoluteMotor : 0u) | (m_UseSpring ? kRevoluteSpring : 0u);
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
  m_Motor = motor;
  if (m_Joint != nullptr)
    m_Joint->SetRevoluteMotor(MotorToKit(m_Motor));
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
  m_Limits = limits;
  if (m_Joint == nullptr)
    return;
  PhysicsJointLimit low, high;
  JointLimitsToKit(m_Limits, low, high);
  m_Joint->SetRevoluteLimits(low, high);
  m_Joint->SetRevoluteMotor(MotorToKit(m_Motor));
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
  m_Spring = spring;
  if (m_Joint != nullptr)
    m_Joint->SetRevoluteSpring(SpringToKit(m_Spring));
}

void HingeJoint::SetFlag(uint32_t bit, bool on)
{
  // The caller has already stored its m_Use field, from which WriteKindSettings builds the same
  // bit, so nothing is lost without a joint.
  if (m_Joint == nullptr)
    return;
  // Starts from the live joint's flags and changes one bit, leaving the other two features as they
  // are.
  uint32_t flags = m_Joint->GetDesc().revolute.flags;
  m_Joint->SetRevoluteFlags(on ? (flags | bit) : (flags & ~bit));
}

void HingeJoint::SetUseMotor(bool use) { m_UseMotor = use; SetFlag(kRevoluteMotor, use); }
void HingeJoint::SetUseLimits(bool use) { m_UseLimits = use; SetFlag(kRevoluteLimit, use); }
void HingeJoint::SetUseSpring(bool use) { m_UseSpring = use; SetFlag(kRevoluteSpring, use); }

float HingeJoint::GetAngle() const
{
  return m_Joint != nullptr ? JointRadiansToDegrees(m_Joint->GetRevoluteAngle()) : 0.0f;
}

float HingeJoint::GetVelocity() const
{
  return m_Joint != nullptr ? JointRadiansToDegrees(m_Joint->GetRevoluteVelocity()) : 0.0f;
}
