#pragma once
// The collider of a terrain (class 154): a height-field shape of its TerrainData's
// heightmap, posed by the Transform's position only (rotation and scale do nothing),
// and one static capsule actor per tree whose prototype carries a CapsuleCollider.
// Every heightmap edit makes the shape again, trees included.

#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3.h"

class TerrainData;

class TerrainCollider : public Collider
{
  DECLARE_ENGINE_CLASS(TerrainCollider, Collider, 154)
  DECLARE_OBJECT_SERIALIZE()
public:
  TerrainCollider(MemoryLabel label, CreationKind kind);
  ~TerrainCollider() override;
  static void InitializeClass();
  static void CleanupClass();

  void Reset() override;
  void CreateShape(Rigidbody* ignoreRigidbody) override;
  void ScaleChanged() override {}
  void DestroyShape() override;
  void TransformChanged(int mask) override;
  void SyncPoseFromTransform() override;

  TerrainData* GetTerrainData() const;
  void SetTerrainData(TerrainData* data);
  // Only the reference, no shape made: tools writing a scene.
  void SetTerrainDataReference(PPtr<TerrainData> data) { m_TerrainData = data; }
  bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
  void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
  const std::vector<PhysicsShape*>& GetTreeShapes() const { return m_TreeShapes; }
  Vector3f GetCachedInvSize() const { return m_CachedInvSize; }
  void OnTerrainChanged(int flags);

private:
  void CreateTreeColliders();
  void ReleaseTreeColliders();

  PPtr<TerrainData> m_TerrainData;
  bool m_CreateTreeColliders;
  Vector3f m_CachedInvSize;
  std::vector<PhysicsShape*> m_TreeShapes;
  TerrainData* m_LinkedData;   // the terrain data whose heightmap lists this collider
  int m_LinkedDataID;
};

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_TerrainData, "m_TerrainData");
  transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}
