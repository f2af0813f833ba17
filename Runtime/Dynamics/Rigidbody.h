/*
 * Keeps a body's serialized settings in plain fields beside a pointer to its PhysicsActor, and
 * defines the function that carries those settings to and from storage. Other code goes through
 * the setters and force calls, while Transfer works on the fields alone and never touches the
 * actor. The fields that Transfer leaves out, such as the actor pointer, the list nodes and the
 * interpolation info, are runtime state and are not stored. Version 2 of the stored form holds the
 * constraints as a bit mask, and version 1 data is converted while it is read.
 */
#pragma once
// A simulated body: one actor of the physics layer that the colliders of the
// GameObject and its descendants put their shapes on. Its settings are serialized;
// velocities, sleep and the mass distribution live in the actor. An inactive
// GameObject's body keeps its actor, with its state, in the inactive scene.

#include <vector>
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class PhysicsActor;
class Collider;

class Rigidbody : public Component
{
  DECLARE_ENGINE_CLASS(Rigidbody, Component, 54)
  DECLARE_OBJECT_SERIALIZE()
public:
  Rigidbody(MemoryLabel label, CreationKind kind);
  ~Rigidbody() override;

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void Reset() override;
  void CheckConsistency() override;
  int GetHandledMessages() override;
  void OnHandledMessagesChanged(int mask) override;
  void Deactivate(DeactivationKind kind) override;

  PhysicsActor* GetActor() const { return m_Actor; }
  void CreateActor(bool simulated);
  void ReleaseActor(bool recreateColliders);
  // Marks the mass distribution out of date: it is computed once, before the next
  // step or the next question about the mass.
  void UpdateMassDistribution();
  void ApplyPendingMassDistribution();
  void UpdateInterpolationInfo();
  void SyncActorPoseFromTransform();
  void AddToDepthOrder();
  void TransformChanged(int mask);
  // The stored value is an int, and any nonzero value counts as true.
  bool IsPoseFromTransform() const { return m_PoseFromTransform != 0; }
  RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_InterpolationInfo; }

  Vector3f GetVelocity() const;
  void SetVelocity(const Vector3f& v);
  Vector3f GetAngularVelocity() const;
  void SetAngularVelocity(const Vector3f& v);
  float GetDrag() const;
  void SetDrag(float drag);
  float GetAngularDrag() const;
  void SetAngularDrag(float drag);
  float GetMass() const;
  void SetMass(float mass);
  void SetDensity(float density);
  bool GetUseGravity() const;
  void SetUseGravity(bool use);
  bool GetIsKinematic() const;
  void SetIsKinematic(bool kinematic);
  int GetConstraints() const;
  void SetConstraints(int constraints);
  bool GetFreezeRotation() const;
  void SetFreezeRotation(bool freeze);
  // Answers from the serialized setting, not from m_AppliedCollisionDetection, which is held
  // separately.
  int GetCollisionDetectionMode() const { return m_CollisionDetection; }
  void SetCollisionDetectionMode(int mode);
  void AddForce(const Vector3f& force, int mode);
  void AddRelativeForce(const Vector3f& force, int mode);
  void AddTorque(const Vector3f& torque, int mode);
  void AddRelativeTorque(const Vector3f& torque, int mode);
  void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
  void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
  void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const;
  Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
  Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;
  Vector3f GetCenterOfMass() const;
  void SetCenterOfMass(const Vector3f& centre);
  Vector3f GetWorldCenterOfMass() const;
  Vector3f GetInertiaTensor() const;
  void SetInertiaTensor(const Vector3f& inertia);
  Quaternionf GetInertiaTensorRotation() const;
  void SetInertiaTensorRotation(const Quaternionf& rotation);
  bool GetDetectCollisions() const;
  void SetDetectCollisions(bool detect);
  // The actor's cone-friction flag: true without an actor.
  bool GetUseConeFriction() const;
  void SetUseConeFriction(bool use);
  Vector3f GetPosition() const;
  Quaternionf GetRotation() const;
  void SetPosition(const Vector3f& position);
  void SetRotation(const Quaternionf& rotation);
  void MovePosition(const Vector3f& position);
  void MoveRotation(const Quaternionf& rotation);
  // The setting is stored in one byte, so a mode must lie in 0 to 255 to come back unchanged.
  int GetInterpolation() const { return m_Interpolate; }
  void SetInterpolation(int mode);
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  int GetSolverIterationCount() const;
  void SetSolverIterationCount(int count);
  float GetSleepVelocity() const;
  void SetSleepVelocity(float v);
  float GetSleepAngularVelocity() const;
  void SetSleepAngularVelocity(float v);
  float GetMaxAngularVelocity() const;
  void SetMaxAngularVelocity(float v);
  bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit);
  // Returns a reference to a vector the caller does not own; copy the hits to keep them.
  const std::vector<RaycastHit>& SweepTestAll(const Vector3f& direction, float distance);

  // These settings are public, and a plain assignment to one changes the stored value only: it
  // sends nothing to the actor.
  float m_Mass;
  float m_Drag;
  float m_AngularDrag;
  bool m_UseGravity;
  bool m_IsKinematic;
  UInt8 m_Interpolate;
  int m_Constraints;
  int m_CollisionDetection;

private:
  void ApplyFieldsToActor();
  // The list is built for the caller, but the pointers in it do not own the colliders.
  std::vector<Collider*> AttachedColliders() const;

  // Intrusive nodes are part of the body itself, so it must leave both lists before its memory is
  // freed.
  IntrusiveListNode m_DepthNode;
  IntrusiveListNode m_MassDirtyNode;
  PhysicsActor* m_Actor;
  bool m_IsInSimulatedScene;
  bool m_ImplicitMassDistribution;
  int m_AppliedCollisionDetection;
  int m_PoseFromTransform;
  RigidbodyInterpolationInfo* m_InterpolationInfo;
};

// One function serves every kind of transfer. The order of the calls is part of the stored layout,
// so moving, adding or retyping a field needs a new version and a branch for the old one.
template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  transfer.Transfer(m_Mass, "m_Mass", TransferMetaFlags(0x800));
  transfer.Transfer(m_Drag, "m_Drag", TransferMetaFlags(0x800));
  transfer.Transfer(m_AngularDrag, "m_AngularDrag", TransferMetaFlags(0x800));
  transfer.Transfer(m_UseGravity, "m_UseGravity", TransferMetaFlags(0x800));
  transfer.Transfer(m_IsKinematic, "m_IsKinematic");
  transfer.Transfer(m_Interpolate, "m_Interpolate");
  // The two bools and the UInt8 above take three bytes. From an aligned start, one byte of padding
  // brings the next value back to a four-byte boundary.
  transfer.AlignTo4();
  bool converted = false;
  // Decided at compile time for each TransferFunction: a transfer without IsStoredVersion drops
  // the whole branch and goes straight to m_Constraints.
  if constexpr (requires { transfer.IsStoredVersion(1); })
  {
    if (transfer.IsStoredVersion(1))
    {
      // Starts as false, so a transfer that leaves it untouched yields no constraints.
      bool freeze = false;
      transfer.Transfer(freeze, "m_FreezeRotation");
      // Replaces the whole mask: an old value of true gives 0x70, which is bits 4, 5 and 6, and
      // false gives 0.
      m_Constraints = freeze ? 0x70 : 0;
      converted = true;
    }
  }
  // Version 1 data has the freeze flag in this place, so the mask must not be transferred after a
  // conversion.
  if (!converted)
    transfer.Transfer(m_Constraints, "m_Constraints", TransferMetaFlags(0x400001));
  transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
