#pragma once
// A collider that touches the world along one line: from m_Center down the local -Y
// axis for m_Length, as a capsule of almost no radius (0.05 for a trigger).

#include "Runtime/Dynamics/Collider.h"

class RaycastCollider : public Collider
{
  DECLARE_ENGINE_CLASS(RaycastCollider, Collider, 140)
  DECLARE_OBJECT_SERIALIZE()
public:
  RaycastCollider(MemoryLabel label, CreationKind kind);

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
  float GetLength() const { return m_Length; }
  void SetLength(float length);
  float GetScaledLength() const;
  // The capsule's world pose: half a length below the centre, its +Y along local -Y.
  ShapePose GetWorldPose() const;

  Vector3f m_Center;
  float m_Length;
};

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.AlignTo4();
  transfer.Transfer(m_Center, "m_Center", TransferMetaFlags(0x800));
  transfer.Transfer(m_Length, "m_Length", TransferMetaFlags(0x800));
}
