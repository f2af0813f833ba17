#pragma once
// Base of the joints: connects the Rigidbody of its GameObject to a connected body or,
// without one, to the world, through one joint of the physics layer. It builds the
// layer's description from its settings and the two Transforms (anchor and axes in
// each body's frame, without scale), creates the joint while the GameObject is active
// and hands it changed settings. A joint that breaks is reported once
// ("OnJointBreak") and its component is destroyed by the physics manager.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/JointSettings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"

class PhysicsJoint;
class Rigidbody;
struct PhysicsJointDesc;
struct PhysicsSoftLimit;
struct PhysicsJointDrive;

// The records as the layer takes them: angles in radians; a drive with its type bits.
PhysicsSoftLimit SoftJointLimitToKit(const SoftJointLimit& limit, bool angular);
PhysicsJointDrive JointDriveToKit(const JointDrive& drive, uint32_t driveType);

class Joint : public Component
{
  DECLARE_ENGINE_CLASS(Joint, Component, 57)
  DECLARE_OBJECT_SERIALIZE()
public:
  Joint(MemoryLabel label, CreationKind kind);
  ~Joint() override;

  void Awake(AwakeReason reason) override;
  void Reset() override;
  void CheckConsistency() override;
  void Deactivate(DeactivationKind kind) override;

  PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
  void SetConnectedBody(PPtr<Rigidbody> body);
  Vector3f GetAxis() const { return m_Axis; }
  Vector3f GetAnchor() const { return m_Anchor; }
  virtual void SetAxis(const Vector3f& axis);
  virtual void SetAnchor(const Vector3f& anchor);
  float GetBreakForce() const { return m_BreakForce; }
  float GetBreakTorque() const { return m_BreakTorque; }
  void SetBreakForce(float force);
  void SetBreakTorque(float torque);
  virtual void GetWorldAnchorAndAxis(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
  // Creates the layer's joint or hands it the current settings.
  void CreateJoint();
  PhysicsJoint* GetKitJoint() const { return m_Joint; }
  // The physics manager's report: the layer's joint broke and goes now.
  void ReleaseBrokenKitJoint();
  void ReleaseKitJoint();

  Vector3f m_Anchor;
  Vector3f m_Axis;
  float m_BreakForce;
  float m_BreakTorque;
  PPtr<Rigidbody> m_ConnectedBody;

protected:
  // The kind's part: which joint of the layer, its settings, the fix-ups after a
  // read-back, what follows a creation, and whether the bodies swap slots.
  virtual void WriteKindSettings(PhysicsJointDesc&) {}
  virtual void FixUpReadBack(PhysicsJointDesc&) {}
  virtual void AfterCreate() {}
  virtual bool SwapsBodies() const { return false; }
  // The frame-setter pattern (which: 1 axes, 2 anchor).
  void ApplyFrames(int which);
  void SetupAxes(PhysicsJointDesc& desc, int which);
  // The world anchor, and the axis and normal (already orthonormal) through the
  // Transform unless they are world directions already.
  void ToWorldFrame(const Vector3f& axisIn, const Vector3f& normalIn, bool axesInWorld, Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
  // The common last step; false when the GameObject has no Rigidbody.
  bool FinalizeJointDesc(PhysicsJointDesc& desc, bool swapBodies);
  Rigidbody* ResolveConnectedBody() const;

  template<class TransferFunction> void TransferHead(TransferFunction& transfer, bool anchor, bool axis);
  template<class TransferFunction> void TransferTail(TransferFunction& transfer);

  PhysicsJoint* m_Joint;
  bool m_DidSetupAxes;
};

template<class TransferFunction>
void Joint::TransferHead(TransferFunction& transfer, bool anchor, bool axis)
{
  Component::Transfer(transfer);
  transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", TransferMetaFlags(0x800));
  if (anchor)
    transfer.Transfer(m_Anchor, "m_Anchor", TransferMetaFlags(0x800));
  if (axis)
    transfer.Transfer(m_Axis, "m_Axis", TransferMetaFlags(0x800));
}

template<class TransferFunction>
void Joint::TransferTail(TransferFunction& transfer)
{
  transfer.Transfer(m_BreakForce, "m_BreakForce");
  transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}

template<class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
  TransferHead(transfer, true, true);
  TransferTail(transfer);
}
