/*
 * Declares the box collider and its serialization, which also converts data stored in an older
 * form.
 */
#pragma once
// A box: m_Size along the local axes around m_Center, scaled by the Transform.

#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
  DECLARE_ENGINE_CLASS(BoxCollider, Collider, 65)
  DECLARE_OBJECT_SERIALIZE()
public:
  BoxCollider(MemoryLabel label, CreationKind kind);

  void Awake(AwakeReason reason) override;
  void Reset() override;
  void ResetFromContext() override;
  void CreateShape(Rigidbody* ignoreRigidbody) override;
  void ScaleChanged() override;
  bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, ShapePose& out) override;
  void TransformChanged(int mask) override;
  void SyncPoseFromTransform() override;
  PhysicsCCDSkeleton* CreateCCDSkeleton(float scale) override;

  Vector3f GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& centre);
  Vector3f GetSize() const { return m_Size; }
  void SetSize(const Vector3f& size);
  Vector3f GetScaledHalfExtents() const;

  Vector3f m_Center;
  Vector3f m_Size;
};

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  bool old = false;
  // Only a transfer type that offers the version query can report old data; for the others this is
  // left out at compile time and the current layout is used.
  if constexpr (requires { transfer.IsStoredVersion(1); })
    old = !transfer.IsStoredVersionCurrent();
  if (old)
  {
    // Older data holds half extents under another name, so they are read into m_Size and then
    // doubled: 0.5 becomes 1.
    transfer.Transfer(m_Size, "m_Extents");
    m_Size = m_Size * 2.0f;
  }
  else
    transfer.Transfer(m_Size, "m_Size", TransferMetaFlags(0x800));
  transfer.Transfer(m_Center, "m_Center");
}
