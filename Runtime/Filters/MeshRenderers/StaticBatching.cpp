/*
 * Packs renderers greedily, in the order given, into groups that stay within the vertex limit, and
 * turns each group of two or more into one combined mesh. The outer function filters and groups;
 * CombineGroup gathers the sources, builds the mesh and then rewires the renderers and their
 * filters to it. Rewiring starts only once the vertices were combined, so a group that fails keeps
 * its own meshes.
 */
#include "Runtime/Filters/MeshRenderers/StaticBatching.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"

namespace
{
  // The full range of a 16-bit index: 65536 vertices are numbered 0 to 65535.
  constexpr uint32_t kMaxCombinedVertices = 65536;

  // Combines one group whose vertices fit 16-bit indices.
  Mesh* CombineGroup(const std::vector<MeshRenderer*>& group, Transform* root)
  {
    Matrix4x4f toRoot = Matrix4x4f::Identity();
    if (root != nullptr)
      root->GetWorldToLocalMatrix(toRoot);
    std::vector<BatchVertexSource> vertices;
    std::vector<BatchSubMeshSource> submeshes;
    int offset = 0;
    for (MeshRenderer* r : group)
    {
      Mesh* mesh = r->GetCachedMesh();
      Transform* t = ComponentTransform(*r);
      const Matrix4x4f world = t != nullptr ? t->GetLocalToWorldMatrix() : Matrix4x4f::Identity();
      const Vector4f& tiling = r->GetLightmapTilingOffset();
      vertices.push_back({mesh, r, toRoot * world, {tiling.x, tiling.y, tiling.z, tiling.w}});
      Matrix4x4f unused;
      // Only the returned flags matter here; the matrix is just the call's output argument.
      const bool mirrored = t != nullptr && (t->GetLocalToWorldAndScaleFlags(unused) & kOddNegativeScaleTransform) != 0;
      const int subCount = int(mesh->GetSubMeshCount());
      // With more materials than submeshes the last submesh repeats: 2 submeshes and 3 materials
      // give 0, 1, 1.
      for (int m = 0; m < r->GetMaterialCount(); ++m)
        submeshes.push_back({mesh, offset, r->GetGameObjectPtr(), std::min(m, subCount - 1), mirrored});
      // Where the next mesh's vertices start: meshes of 100 and 50 vertices start at 0 and 100.
      // This relies on vertices being pushed in the same order.
      offset += int(mesh->GetVertexCount());
    }
    Mesh* combined = static_cast<Mesh*>(AssignRuntimeInstanceID(Mesh::Produce(kMemBaseObject, kCreateObjectDefault)));
    combined->Reset();
    combined->Awake(kAwakeNoReason);
    combined->SetHideFlags(kHideInHierarchy | kNotEditable);
    if (!CombineVerticesForBatching(vertices.data(), int(vertices.size()), "Combined Mesh", *combined))
    {
      DeleteObject(combined);
      return nullptr;
    }
    CombineIndicesForBatching(submeshes.data(), int(submeshes.size()), false, *combined);
    // Numbers run on across the group in the order the submeshes were pushed: renderers with 2 and
    // 1 materials get 0, 1 and then 2.
    int subset = 0;
    for (MeshRenderer* r : group)
    {
      for (int m = 0; m < r->GetMaterialCount(); ++m)
        r->SetSubsetIndex(m, subset++);
      r->SetStaticBatchRootInstanceID(root != nullptr ? root->GetInstanceID() : 0);
      // The filter follows, or its next hand-over would give the renderer the old mesh back.
      GameObject* go = r->GetGameObjectPtr();
      if (MeshFilter* filter = go != nullptr ? static_cast<MeshFilter*>(go->FindComponentByExactClass(MeshFilter::kClassID)) : nullptr)
        filter->SetSharedMesh(PPtr<Mesh>(combined));
      r->SetSharedMesh(PPtr<Mesh>(combined));
      r->MarkTransformAndBoundsDirty();
    }
    return combined;
  }
}

std::vector<Mesh*> CombineRenderersForStaticBatching(const std::vector<MeshRenderer*>& renderers, Transform* root)
{
  std::vector<Mesh*> made;
  std::vector<MeshRenderer*> group;
  uint32_t vertices = 0;
  auto flush = [&] {
    if (group.size() >= 2)
      if (Mesh* combined = CombineGroup(group, root))
        made.push_back(combined);
    group.clear();
    vertices = 0;
  };
  for (MeshRenderer* r : renderers)
  {
    Mesh* mesh = r != nullptr ? r->GetCachedMesh() : nullptr;
    // A mesh without submeshes must not get through, as the clamp in CombineGroup would yield
    // submesh -1. Subset indices mark a renderer that is already batched.
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetSubMeshCount() == 0 || r->GetMaterialCount() == 0 ||
        !r->GetSubsetIndices().empty())
      continue;
    // Exactly 65536 still fits; 40000 followed by 30000 closes the group and starts another.
    if (vertices + mesh->GetVertexCount() > kMaxCombinedVertices)
      flush();
    if (mesh->GetVertexCount() > kMaxCombinedVertices)
      continue;
    group.push_back(r);
    vertices += mesh->GetVertexCount();
  }
  // The last group has no successor to close it.
  flush();
  return made;
}
