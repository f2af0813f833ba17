#pragma once
// Two bodies turning about one axis, with an optional angle range, spring and motor.

#include "Runtime/Dynamics/Joint.h"

struct PhysicsJointLimit;

class HingeJoint : public Joint
{
  DECLARE_ENGINE_CLASS(HingeJoint, Joint, 59)
  DECLARE_OBJECT_SERIALIZE()
public:
  HingeJoint(MemoryLabel label, CreationKind kind);

  JointMotor GetMotor() const { return m_Motor; }
  void SetMotor(const JointMotor& motor);
  JointLimits GetLimits() const { return m_Limits; }
  void SetLimits(const JointLimits& limits);
  JointSpring GetSpring() const { return m_Spring; }
  void SetSpring(const JointSpring& spring);
  bool GetUseMotor() const { return m_UseMotor; }
  bool GetUseLimits() const { return m_UseLimits; }
  bool GetUseSpring() const { return m_UseSpring; }
  void SetUseMotor(bool use);
  void SetUseLimits(bool use);
  void SetUseSpring(bool use);
  // Degrees and degrees per second; 0 without a joint of the layer.
  float GetAngle() const;
  float GetVelocity() const;

  // The kit's limit pair: radians, the triples exchanged whole when min > max.
  static void JointLimitsToKit(const JointLimits& limits, PhysicsJointLimit& low, PhysicsJointLimit& high);

  JointLimits m_Limits;
  JointSpring m_Spring;
  JointMotor m_Motor;
  bool m_UseLimits;
  bool m_UseMotor;
  bool m_UseSpring;

protected:
  void WriteKindSettings(PhysicsJointDesc& desc) override;

private:
  void SetFlag(uint32_t bit, bool on);
};

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
  TransferHead(transfer, true, true);
  transfer.Transfer(m_UseSpring, "m_UseSpring");
  transfer.AlignTo4();
  transfer.Transfer(m_Spring, "m_Spring");
  transfer.Transfer(m_UseMotor, "m_UseMotor");
  transfer.AlignTo4();
  transfer.Transfer(m_Motor, "m_Motor");
  transfer.Transfer(m_UseLimits, "m_UseLimits");
  transfer.AlignTo4();
  transfer.Transfer(m_Limits, "m_Limits");
  TransferTail(transfer);
}
