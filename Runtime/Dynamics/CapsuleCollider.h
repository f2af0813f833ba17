#pragma once
// A capsule of m_Radius and total m_Height along the axis m_Direction (0 X, 1 Y, 2 Z)
// around m_Center. The scale is taken along the capsule's own Y: the height from the
// Y scale and the radius from the larger of |x| and |z|, whatever the direction.

#include "Runtime/Dynamics/Collider.h"

class CapsuleCollider : public Collider
{
  DECLARE_ENGINE_CLASS(CapsuleCollider, Collider, 136)
  DECLARE_OBJECT_SERIALIZE()
public:
  CapsuleCollider(MemoryLabel label, CreationKind kind);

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
  float GetHeight() const { return m_Height; }
  void SetHeight(float height);
  int GetDirection() const { return m_Direction; }
  void SetDirection(int direction);
  // Kit radius and kit height (the cylinder between the cap centres).
  void GetScaledDimensions(float& radius, float& height) const;
  ShapePose GetWorldPose() const;
  Quaternionf GetWorldRotation() const;

  float m_Radius;
  float m_Height;
  int m_Direction;
  Vector3f m_Center;
};

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Radius, "m_Radius", TransferMetaFlags(0x800));
  transfer.Transfer(m_Height, "m_Height", TransferMetaFlags(0x800));
  transfer.Transfer(m_Direction, "m_Direction");
  transfer.Transfer(m_Center, "m_Center");
}
