#pragma once
// A collision shape made from a Mesh: its triangles, or their convex hull. Unscaled
// colliders share the mesh's own cooked data; a scaled collider (or one on a mesh
// whose shared data is out of date) owns a copy cooked with the scale, released with
// its shape. The collider sits in the mesh's user list while it has a shape, so a
// deleted mesh takes the shape first.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class Mesh;

class MeshCollider : public Collider
{
  DECLARE_ENGINE_CLASS(MeshCollider, Collider, 64)
  DECLARE_OBJECT_SERIALIZE()
public:
  MeshCollider(MemoryLabel label, CreationKind kind);
  ~MeshCollider() override;

  static void InitializeClass();

  void Awake(AwakeReason reason) override;
  void Reset() override;
  void CreateShape(Rigidbody* ignoreRigidbody) override;
  void ScaleChanged() override { CreateShape(nullptr); }
  void DestroyShape() override;
  void TransformChanged(int mask) override;
  // Rebuilds the shape on the kit mesh it has: nothing is cooked again.
  void RecreateShape() override;

  PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
  void SetSharedMesh(PPtr<Mesh> mesh);
  bool GetConvex() const { return m_Convex; }
  void SetConvex(bool convex);
  bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
  void SetSmoothSphereCollisions(bool smooth);
  bool UsesSharedPhysicsMesh() const { return m_UsesSharedPhysicsMesh != 0; }
  // The cooked mesh the shape stands on (shared or owned), null without a shape.
  void* GetKitMesh() const;

  bool m_SmoothSphereCollisions;
  bool m_Convex;
  PPtr<Mesh> m_Mesh;

private:
  void CreateShapeWithMesh(void* kitMesh, bool convex, Rigidbody* ignoreRigidbody);
  void ReleaseOwnedMesh(void* kitMesh, bool convex);

  UInt8 m_UsesSharedPhysicsMesh;
  int m_AppliedMeshID;
  IntrusiveListNode m_MeshUserNode;
};

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
  transfer.Transfer(m_Convex, "m_Convex");
  transfer.AlignTo4();
  transfer.Transfer(m_Mesh, "m_Mesh");
}
