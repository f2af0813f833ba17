/*
 * Keeps the joint's settings as public serialized fields and offers setters that differ in how far
 * a change reaches. Motions, limits, drives and projection reload the kit joint's description,
 * targets are sent one by one, and the secondary axis renews the frames. The world-space and swap
 * settings replace the kit joint. Transfer reads and writes the fields alone and does not itself
 * touch the kit joint.
 */
#pragma once
// The six-axis joint almost field by field: each linear and angular motion locked,
// limited or free, soft limits, position and velocity drives with their targets,
// projection; axes in the body's space or the world's; the bodies may swap slots.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Math/Quaternion.h"

// Code that writes a public field directly changes the stored value only. The matching setter is
// what brings it to an existing kit joint.
class ConfigurableJoint : public Joint
{
  DECLARE_ENGINE_CLASS(ConfigurableJoint, Joint, 153)
  DECLARE_OBJECT_SERIALIZE()
public:
  ConfigurableJoint(MemoryLabel label, CreationKind kind);
  void Reset() override;
  // Returns a unit axis and a unit normal perpendicular to it, built from the main and secondary
  // axes.
  void GetWorldAnchorAndAxis(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;

  Vector3f GetSecondaryAxis() const { return m_SecondaryAxis; }
  virtual void SetSecondaryAxis(const Vector3f& axis);
  // Motions, limits, drives, projection and the rotation drive mode: stored, then
  // handed to the existing joint of the layer.
  void SetMotion(int& field, int value) { field = value; ApplySettings(); }
  // The field must be a member of this same joint, as in SetLimit(m_LinearLimit, value), because
  // ApplySettings reads the members and not the argument.
  void SetLimit(SoftJointLimit& field, const SoftJointLimit& value) { field = value; ApplySettings(); }
  void SetDrive(JointDrive& field, const JointDrive& value) { field = value; ApplySettings(); }
  void SetRotationDriveMode(int mode) { m_RotationDriveMode = mode; ApplySettings(); }
  void SetProjectionMode(int mode) { m_ProjectionMode = mode; ApplySettings(); }
  void SetProjectionDistance(float distance) { m_ProjectionDistance = distance; ApplySettings(); }
  void SetProjectionAngle(float angle) { m_ProjectionAngle = angle; ApplySettings(); }
  void SetTargetPosition(const Vector3f& p);
  void SetTargetRotation(const Quaternionf& q);
  void SetTargetVelocity(const Vector3f& v);
  void SetTargetAngularVelocity(const Vector3f& w);
  // Both rebuild the joint of the layer from scratch, also on an inactive GameObject.
  void SetConfiguredInWorldSpace(bool world);
  // There is no test for an unchanged value, so setting the same one again also replaces the kit
  // joint.
  void SetSwapBodies(bool swap);

  int m_XMotion, m_YMotion, m_ZMotion;
  int m_AngularXMotion, m_AngularYMotion, m_AngularZMotion;
  SoftJointLimit m_LinearLimit;
  // The low and high limits may be stored in reverse order. They are put in order only in the
  // description, not in these fields.
  SoftJointLimit m_LowAngularXLimit;
  SoftJointLimit m_HighAngularXLimit;
  SoftJointLimit m_AngularYLimit;
  SoftJointLimit m_AngularZLimit;
  JointDrive m_XDrive, m_YDrive, m_ZDrive;
  // One drive serves both swing axes, while m_AngularXDrive goes to the twist axis.
  JointDrive m_AngularYZDrive;
  JointDrive m_AngularXDrive;
  // Takes the place of the two drives above when m_RotationDriveMode is not 0.
  JointDrive m_SlerpDrive;
  int m_ProjectionMode;
  float m_ProjectionDistance;
  // In degrees: the default 5 reaches the kit as about 0.087 radians.
  float m_ProjectionAngle;
  int m_RotationDriveMode;
  bool m_ConfiguredInWorldSpace;
  bool m_SwapBodies;
  Vector3f m_TargetPosition;
  Quaternionf m_TargetRotation;
  Vector3f m_TargetVelocity;
  Vector3f m_TargetAngularVelocity;
  // Need not be perpendicular to the main axis, since GetWorldAnchorAndAxis straightens a copy.
  Vector3f m_SecondaryAxis;

protected:
  void WriteKindSettings(PhysicsJointDesc& desc) override;
  bool SwapsBodies() const override { return m_SwapBodies; }

private:
  void ApplySettings();
  void Rebuild();
};

template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
  // The order of these calls is the order of the data in the stream, so moving a line changes the
  // layout of saved joints.
  TransferHead(transfer, true, true);
  transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
  transfer.Transfer(m_XMotion, "m_XMotion");
  transfer.Transfer(m_YMotion, "m_YMotion");
  transfer.Transfer(m_ZMotion, "m_ZMotion");
  transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
  transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
  transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
  transfer.Transfer(m_LinearLimit, "m_LinearLimit");
  transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
  transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
  transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
  transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
  transfer.Transfer(m_TargetPosition, "m_TargetPosition");
  transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
  transfer.Transfer(m_XDrive, "m_XDrive");
  transfer.Transfer(m_YDrive, "m_YDrive");
  transfer.Transfer(m_ZDrive, "m_ZDrive");
  transfer.Transfer(m_TargetRotation, "m_TargetRotation");
  transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
  transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
  transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
  transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
  transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
  transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
  transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
  transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
  transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
  transfer.Transfer(m_SwapBodies, "m_SwapBodies");
  // The two bools before this take single bytes, so the padding brings the tail back to a
  // four-byte boundary.
  transfer.AlignTo4();
  TransferTail(transfer);
}
