/*
 * Separates what a wheel saves from what exists only while its shape does. Centre, radius,
 * suspension, mass and friction are fields that survive the shape being destroyed and are written
 * again into the next one. The scaled getters derive their result from the Transform at each call,
 * and contact and speed come from the wheel itself.
 */
#pragma once
// A vehicle wheel under a Rigidbody: a suspension spring, a radius, a wheel mass, two
// tire friction curves turning slip into force; motor torque, brake torque and steer
// angle live only in the layer's wheel (a new wheel starts them at 0).

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointSettings.h"

class PhysicsWheel;

// Describes tire force by two points, the extremum and the asymptote, each a slip with its value.
// The defaults are what Reset and ResetFromContext restore; the constructor of WheelCollider uses
// other values.
struct WheelFrictionCurve
{
  float extremumSlip = 1;
  float extremumValue = 20000;
  float asymptoteSlip = 2;
  float asymptoteValue = 10000;
  float stiffnessFactor = 1;

  static const char* GetTypeString() { return "WheelFrictionCurve"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(extremumSlip, "extremumSlip", TransferMetaFlags(0x800));
    transfer.Transfer(extremumValue, "extremumValue", TransferMetaFlags(0x800));
    transfer.Transfer(asymptoteSlip, "asymptoteSlip", TransferMetaFlags(0x800));
    transfer.Transfer(asymptoteValue, "asymptoteValue", TransferMetaFlags(0x800));
    transfer.Transfer(stiffnessFactor, "stiffnessFactor", TransferMetaFlags(0x800));
  }
};

// Filled by GetGroundHit and meaningful only when that returned true, because the fields have no
// initial values.
struct WheelGroundHit
{
  Vector3f point, normal, forwardDirection, sidewaysDirection;
  float force, forwardSlip, sidewaysSlip;
  // The collider under the wheel, not owned here; the pointer must not outlive that collider.
  Collider* collider;
};

class WheelCollider : public Collider
{
  DECLARE_ENGINE_CLASS(WheelCollider, Collider, 146)
  DECLARE_OBJECT_SERIALIZE()
public:
  WheelCollider(MemoryLabel label, CreationKind kind);

  void Awake(AwakeReason reason) override;
  void Reset() override;
  void ResetFromContext() override;
  void CreateShape(Rigidbody* ignoreRigidbody) override;
  void ScaleChanged() override;
  bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, ShapePose& out) override;
  void TransformChanged(int mask) override;
  void SyncPoseFromTransform() override;

  Vector3f GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& centre);
  float GetRadius() const { return m_Radius; }
  void SetRadius(float radius);
  float GetSuspensionDistance() const { return m_SuspensionDistance; }
  void SetSuspensionDistance(float distance);
  JointSpring GetSuspensionSpring() const { return m_SuspensionSpring; }
  void SetSuspensionSpring(const JointSpring& spring);
  float GetMass() const { return m_Mass; }
  // Raises a new mass to at least 0.00001, so zero and negative values are never stored by this
  // call.
  void SetMass(float mass);
  WheelFrictionCurve GetForwardFriction() const { return m_ForwardFriction; }
  void SetForwardFriction(const WheelFrictionCurve& curve);
  WheelFrictionCurve GetSidewaysFriction() const { return m_SidewaysFriction; }
  void SetSidewaysFriction(const WheelFrictionCurve& curve);
  float GetMotorTorque() const;
  // Has an effect only while a wheel exists, and must be called again after the shape is
  // recreated.
  void SetMotorTorque(float torque);
  float GetBrakeTorque() const;
  void SetBrakeTorque(float torque);
  float GetSteerAngle() const;
  void SetSteerAngle(float degrees);
  bool GetIsGrounded() const;
  // Returns false, leaving hit unchanged, when there is no wheel or it touches nothing.
  bool GetGroundHit(WheelGroundHit& hit) const;
  float GetRpm() const;
  float GetScaledRadius() const;
  float GetScaledSuspensionDistance() const;
  PhysicsWheel* GetWheel() const;

  Vector3f m_Center;
  JointSpring m_SuspensionSpring;
  WheelFrictionCurve m_ForwardFriction;
  WheelFrictionCurve m_SidewaysFriction;
  // Unscaled, like m_SuspensionDistance; the y scale is applied when the values go to the shape.
  float m_Radius;
  float m_SuspensionDistance;
  float m_Mass;

private:
  void Wake();
  // Call after changing any stored field that feeds the wheel's desc, followed by Wake so that a
  // sleeping body reacts.
  void ApplyToWheel();
};

// Unlike the other colliders the wheel stores the Component base, not the Collider's
// material and trigger flag; the enabled flag comes last.
template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
  // Calls Component directly and skips Collider's Transfer, so a field added to Collider's
  // Transfer is not saved for wheels.
  Component::Transfer(transfer);
  transfer.Transfer(m_Center, "m_Center");
  transfer.Transfer(m_Radius, "m_Radius", TransferMetaFlags(0x800));
  transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", TransferMetaFlags(0x800));
  transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", TransferMetaFlags(0x800));
  transfer.Transfer(m_Mass, "m_Mass", TransferMetaFlags(0x800));
  transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
  transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
  transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(0x101));
  // The enabled flag may end off a four-byte boundary; this pads so that whatever follows starts
  // aligned.
  transfer.AlignTo4();
}
