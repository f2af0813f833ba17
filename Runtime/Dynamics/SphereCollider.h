/*
 * Stores the sphere unscaled and derives the scaled radius on demand, so a change of the
 * Transform's scale never alters the saved value. The overrides feed the base collider's shape and
 * pose handling.
 */
#pragma once
// A sphere of m_Radius around m_Center; the largest absolute scale scales the radius.

#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
  DECLARE_ENGINE_CLASS(SphereCollider, Collider, 135)
  DECLARE_OBJECT_SERIALIZE()
public:
  SphereCollider(MemoryLabel label, CreationKind kind);

  void Awake(AwakeReason reason) override;
  void Reset() override;
  void ResetFromContext() override;
  AABB GetBounds() override;
  void CreateShape(Rigidbody* ignoreRigidbody) override;
  void ScaleChanged() override;
  bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, ShapePose& out) override;
  void TransformChanged(int mask) override;
  void SyncPoseFromTransform() override;
  PhysicsCCDSkeleton* CreateCCDSkeleton(float scale) override;

  Vector3f GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& centre);
  float GetRadius() const { return m_Radius; }
  void SetRadius(float radius);
  float GetScaledRadius() const;

  // Writing this directly leaves an existing shape at its old size until SetRadius, ScaleChanged
  // or Awake runs.
  float m_Radius;
  Vector3f m_Center;
};

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
  // The base data comes first; the order of these calls is the order in which the data is stored.
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  transfer.Transfer(m_Radius, "m_Radius", TransferMetaFlags(0x800));
  transfer.Transfer(m_Center, "m_Center");
}
