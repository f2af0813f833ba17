#pragma once
// Draws a skinned mesh deformed by a list of bone Transforms. The mesh itself never
// changes: every frame each visible renderer is skinned on the CPU (one job each)
// into a device buffer it owns, and drawn from it with the root bone's position and
// rotation as its world matrix. Bounds come from the bones or from a stored box in
// the root's space. Main thread only, apart from the skinning jobs.

#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/IntrusiveListNode.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class VBO;
class SkinnedCloth;
struct SkinMeshInfo;

class SkinnedMeshRenderer : public Renderer
{
  DECLARE_ENGINE_CLASS(SkinnedMeshRenderer, Renderer, 137)
  DECLARE_OBJECT_SERIALIZE()
public:
  SkinnedMeshRenderer(MemoryLabel label, CreationKind kind);
  ~SkinnedMeshRenderer() override;

  static void InitializeClass();
  static void CleanupClass();

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void Deactivate(DeactivationKind kind) override;
  void UpdateLocalAABB() override {}
  void UpdateSceneRegistration() override;
  void UpdateTransformInfo() override;
  void BecameVisible() override;
  void BecameInvisible() override;
  void Render(int subsetIndex, const ChannelAssignments& channels) override;
  int GetStaticBatchMeshID() const override { return 0; }

  Transform* GetRootBoneTransform() const;
  Mesh* GetMesh() const { return m_CachedMesh; }
  void SetMesh(Mesh* mesh);
  PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
  void UpdateCachedMesh();
  void SetBones(const std::vector<int>& instanceIDs);
  const dynamic_array<PPtr<Transform> >& GetBones() const { return m_Bones; }
  void SetRootBone(PPtr<Transform> root);
  int GetQuality() const { return m_Quality; }
  void SetQuality(int quality) { m_Quality = quality; }
  bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
  void SetUpdateWhenOffscreen(bool value);
  AABB GetLocalAABB();
  void SetLocalAABB(const AABB& box);
  bool IsLocalAABBDirty() const { return m_DirtyAABB; }
  int GetBonesPerVertex() const;
  bool IsInSkinList() const { return m_SkinNode.IsInList(); }
  VBO* GetDestinationVBO() const { return m_DestinationVBO; }

  // The cloth of the same GameObject: while one is linked the renderer is skinned in
  // the physics step into its main-memory buffer instead of the frame's pass.
  void SetCloth(SkinnedCloth* cloth);
  SkinnedCloth* GetCloth() const { return m_Cloth; }
  dynamic_array<uint8_t>& GetCPUSkinBuffer() { return m_CPUSkinBuffer; }

  enum PrepareOptions
  {
    kPrepareNone = 0,
    kPrepareToCPUBuffer = 1,      // the destination is the main-memory buffer
    kPrepareRootTranslationOnly = 2
  };
  bool PrepareSkin(SkinMeshInfo& info, uint32_t requestedChannels, int options);
  bool SkinForDrawing(uint32_t requestedChannels);
  // The frame's pass (true: renderers without cloth) or the physics step's (false).
  static void SkinAll(bool nonClothPass);
  // Copies the cloth's results of the last cloth pass into the device buffers.
  static void UploadClothResults();

  // Message handling.
  void OnMeshModified() { m_MeshChanged = true; }
  void OnMeshDeleted() { m_CachedMesh = nullptr; }

private:
  void UpdateSkinListMembership();
  // Each bone's local-to-world matrix; false when no bone resolves.
  bool GetBoneMatrices(Matrix4x4f* out) const;
  bool ComputeBoundsFromBones(const Matrix4x4f* matrices, MinMaxBox& out);
  bool ComputeSkinMatrices(const Matrix4x4f& root, SkinMeshInfo& info) const;

  PPtr<Mesh> m_Mesh;
  Mesh* m_CachedMesh;
  dynamic_array<PPtr<Transform> > m_Bones;
  PPtr<Transform> m_RootBone;
  AABB m_AABB;
  AABB m_BoneLocalAABB;          // the bones' box in the root's space (update when offscreen)
  int m_Quality;
  bool m_UpdateWhenOffscreen;
  bool m_DirtyAABB;
  bool m_Visible;
  bool m_MeshChanged;
  bool m_SkinAtDraw;
  VBO* m_DestinationVBO;
  dynamic_array<uint8_t> m_CPUSkinBuffer;
  uint32_t m_SkinnedChannels;
  uint32_t m_MissingChannels;
  SkinnedCloth* m_Cloth;
  IntrusiveListNode m_MeshNode;
  IntrusiveListNode m_SkinNode;
};
