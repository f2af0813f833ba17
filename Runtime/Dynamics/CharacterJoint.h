/*
 * Declares the joint and serializes its swing axis and four limits between the base class's head
 * and tail. The limit and drive setters store a value and pass it to the live joint if there is
 * one. The drive, both targets and the frame rotation are run-time state that Transfer leaves out.
 */
#pragma once
// A ball-and-socket joint with a limited twist about its axis and two limited swings
// (about the swing axis and about their cross), with a rotation drive towards a
// target rotation that scripts set at run time.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Math/Quaternion.h"

class CharacterJoint : public Joint
{
  DECLARE_ENGINE_CLASS(CharacterJoint, Joint, 144)
  DECLARE_OBJECT_SERIALIZE()
public:
  CharacterJoint(MemoryLabel label, CreationKind kind);
  void Reset() override;
  void CheckConsistency() override;
  // More than a query: it also refreshes m_JointFrameRotation.
  void GetWorldAnchorAndAxis(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;

  Vector3f GetSwingAxis() const { return m_SwingAxis; }
  virtual void SetSwingAxis(const Vector3f& axis);
  SoftJointLimit GetLowTwistLimit() const { return m_LowTwistLimit; }
  SoftJointLimit GetHighTwistLimit() const { return m_HighTwistLimit; }
  SoftJointLimit GetSwing1Limit() const { return m_Swing1Limit; }
  SoftJointLimit GetSwing2Limit() const { return m_Swing2Limit; }
  void SetLowTwistLimit(const SoftJointLimit& limit);
  void SetHighTwistLimit(const SoftJointLimit& limit);
  void SetSwing1Limit(const SoftJointLimit& limit);
  void SetSwing2Limit(const SoftJointLimit& limit);
  JointDrive GetRotationDrive() const { return m_RotationDrive; }
  void SetRotationDrive(const JointDrive& drive);
  Quaternionf GetTargetRotation() const { return m_TargetRotation; }
  void SetTargetRotation(const Quaternionf& rotation);
  Vector3f GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
  void SetTargetAngularVelocity(const Vector3f& velocity);

  Vector3f m_SwingAxis;
  // CheckConsistency keeps the twist pair within -180 to 180 and the swings within 0 to 180. A low
  // limit above the high one is accepted and exchanged on the way to the physics layer.
  SoftJointLimit m_LowTwistLimit;
  SoftJointLimit m_HighTwistLimit;
  SoftJointLimit m_Swing1Limit;
  SoftJointLimit m_Swing2Limit;

protected:
  void WriteKindSettings(PhysicsJointDesc& desc) override;
  void FixUpReadBack(PhysicsJointDesc& desc) override;
  void AfterCreate() override;

private:
  void ApplyTargetRotation();
  void ApplyLimitsAndDrives();

  Quaternionf m_TargetRotation;
  Vector3f m_TargetAngularVelocity;
  // Derived from the joint axes and the Transform's rotation; identity until GetWorldAnchorAndAxis
  // first finds a Transform.
  Quaternionf m_JointFrameRotation;
  JointDrive m_RotationDrive;
};

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
  TransferHead(transfer, true, true);
  // The strings name the stored values, so renaming a member must leave its string alone.
  transfer.Transfer(m_SwingAxis, "m_SwingAxis");
  transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
  transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
  transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
  transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
  TransferTail(transfer);
}
