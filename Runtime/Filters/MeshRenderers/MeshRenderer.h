#pragma once
// Draws its GameObject's mesh, one submesh per material; draws a pre-scaled hidden
// copy under non-uniform scale; joins runs of queued draws that share a pass into
// one static or dynamic batch. Also the mesh draw routines every mesh path uses.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class Mesh;
class VBO;
struct SubMesh;

class MeshRenderer : public Renderer
{
  DECLARE_ENGINE_CLASS(MeshRenderer, Renderer, 23)
public:
  MeshRenderer(MemoryLabel label, CreationKind kind);
  ~MeshRenderer() override;

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void UpdateLocalAABB() override;
  void Render(int subsetIndex, const ChannelAssignments& channels) override;
  int GetStaticBatchMeshID() const final;

  void SetSharedMesh(PPtr<Mesh> mesh);
  PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
  Mesh* GetCachedMesh() const { return m_CachedMesh; }
  void UpdateCachedMesh();
  // The cached mesh, or its pre-scaled copy under non-uniform scale. Inline while the
  // scale needs no check: the batcher asks it of each queued item twice.
  Mesh* GetMeshForRendering()
  {
    if (!m_CheckScale && m_CachedMesh != nullptr)
      return m_Scaled != nullptr ? m_Scaled->mesh : m_CachedMesh;
    return GetMeshForRenderingChecked();
  }
  bool HasScaledCopy() const { return m_Scaled != nullptr; }

  // Draws two or more queued items sharing one pass, batching what may be joined;
  // every item's renderer is a MeshRenderer.
  static void RenderMultiple(const DrawBatchItem* items, int count, const ChannelAssignments& channels);

  // Message handling.
  void OnTransformChanged(int mask);
  void OnMeshModified();
  void OnMeshBoundsModified() { MarkTransformAndBoundsDirty(); }
  void OnMeshDeleted() { m_CachedMesh = nullptr; }

private:
  struct ScaledMeshCache
  {
    Matrix4x4f scale;
    Mesh* mesh;
  };
  void DestroyScaledCopy();
  Mesh* GetMeshForRenderingChecked();
  static bool RenderStaticBatch(Mesh& mesh, VBO& vbo, const DrawBatchItem* items, int count, const ChannelAssignments& channels,
                                uint32_t missing);
  // sharedMesh: every item draws sharedSub of it (else null, each item's own).
  static bool RenderDynamicBatch(const DrawBatchItem* items, int count, int vertexTotal, int indexTotal, uint32_t channelMask,
                                 const ChannelAssignments& channels, bool strips, Mesh* sharedMesh, const SubMesh* sharedSub);

  // What GetMeshForRendering reads first, side by side (one cache line when the batch
  // runs over many renderers).
  Mesh* m_CachedMesh;
  ScaledMeshCache* m_Scaled;
  bool m_CheckScale;
  bool m_MeshChanged;
  IntrusiveListNode m_MeshNode;
  PPtr<Mesh> m_Mesh;
};

// The submesh at min(index, count - 1), compared unsigned; null for a mesh without submeshes.
const SubMesh* GetClampedSubMesh(const Mesh& mesh, int index);
void DrawVBOSubmesh(VBO& vbo, const Mesh& mesh, const ChannelAssignments& channels, int subsetIndex, uint32_t missing,
                    uint32_t available);
void DrawMeshSubmesh(const ChannelAssignments& channels, Mesh& mesh, int subsetIndex);
// Draws with the given world matrix (and the current camera's view); subset -1 draws
// every submesh. The device's view and world matrices are restored afterwards.
void DrawMeshNowMatrix(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex, int transformType);
