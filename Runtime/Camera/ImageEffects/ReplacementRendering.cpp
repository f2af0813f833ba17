/*
 * Draws objects with a replacement shader in place of their own, choosing its subshader by a tag
 * on each object's material. The two list functions turn culled nodes or render queue entries into
 * ReplacementEntry records, and DrawReplacementEntries sorts and draws them. Both need a current
 * camera, whose view matrix is used, and draw nothing without one. The records hold plain pointers
 * into the caller's list, so that list must stay unchanged until drawing ends.
 */
#include "Runtime/Camera/ImageEffects/ReplacementRendering.h"
#include <algorithm>
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
// An empty material slot is drawn with the fallback material. The result can still be null, which
// the callers check.
Material* ResolveMaterial(const BaseRenderer& renderer, int index)
{
  Material* material = renderer.GetMaterial(index).Get();
  return material != nullptr ? material : GetFallbackMaterial();
}

Camera* CurrentCamera()
{
  RenderManager* manager = GetRenderManagerPtr();
  return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}
}

// A negative result means the material is left out. Without a tag, every material gets subshader
// 0; with one, a material whose first subshader lacks the tag is skipped.
int FindReplacementSubShader(Material& material, Shader& replacement, const char* tag)
{
  if (tag == nullptr || tag[0] == 0)
    return 0;
  const int key = GetShaderTagID(tag);
  Shader* own = material.GetShader();
  IntShader* runtime = own != nullptr ? own->GetRuntimeShader() : nullptr;
  if (runtime == nullptr)
    return -1;
  // Only the first subshader's tag counts, whatever later ones say.
  const int value = runtime->GetTag(key, true);
  if (value == -1)
    return -1;
  return replacement.GetSubShaderWithTag(key, value);
}

void RenderVisibleListWithReplacement(const VisibleNodes& nodes, Shader* replacement, const char* tag)
{
  Camera* camera = CurrentCamera();
  if (camera == nullptr || replacement == nullptr)
    return;
  const Matrix4x4f m = camera->GetWorldToCameraMatrix();
  std::vector<ReplacementEntry> entries;
  // Only a starting size: 100 nodes reserve 25 entries, and the vector grows if more are needed.
  entries.reserve(nodes.size() / 4);
  for (const VisibleNode& node : nodes)
  {
    if (node.renderer == nullptr)
      continue;
    const Vector3f c = node.transformInfo.worldAABB.center;
    // The third row of the column-major view matrix gives the view-space z of the bounds' centre.
    // With no rotation and a z translation of -10, a centre at z 4 gives -6.
    const float key = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
    for (int i = 0; i < node.renderer->GetMaterialCount(); ++i)
    {
      Material* material = ResolveMaterial(*node.renderer, i);
      if (material == nullptr)
        continue;
      const int sub = FindReplacementSubShader(*material, *replacement, tag);
      if (sub >= 0)
        entries.push_back(ReplacementEntry{key, sub, material, &node, replacement, i});
    }
  }
  DrawReplacementEntries(*camera, m, entries);
}

void RenderQueueListWithReplacement(const std::vector<RenderQueueEntry>& list, Shader* replacement, const char* tag)
{
  Camera* camera = CurrentCamera();
  if (camera == nullptr || replacement == nullptr)
    return;
  const Matrix4x4f m = camera->GetWorldToCameraMatrix();
  std::vector<ReplacementEntry> entries;
  entries.reserve(list.size() / 4);
  for (const RenderQueueEntry& e : list)
  {
    if (e.node == nullptr || e.node->renderer == nullptr)
      continue;
    Material* material = ResolveMaterial(*e.node->renderer, e.materialIndex);
    if (material == nullptr)
      continue;
    const int sub = FindReplacementSubShader(*material, *replacement, tag);
    // Takes the sort distance already stored in the queue entry instead of computing a view-space
    // z.
    if (sub >= 0)
      entries.push_back(ReplacementEntry{e.sortDistance, sub, material, e.node, replacement, e.materialIndex});
  }
  DrawReplacementEntries(*camera, m, entries);
}

void DrawReplacementEntries(Camera&, const Matrix4x4f& worldToCamera, std::vector<ReplacementEntry>& entries)
{
  // Grouping by subshader comes first, then larger keys, so -3 is drawn before -8. The sort is not
  // stable: entries equal in both have no fixed order.
  std::sort(entries.begin(), entries.end(), [](const ReplacementEntry& a, const ReplacementEntry& b) {
    if (a.subShader != b.subShader)
      return a.subShader < b.subShader;
    return a.sortKey > b.sortKey;
  });
  GfxDevice& device = GetGfxDevice();
  device.SetViewMatrix(worldToCamera);
  for (const ReplacementEntry& e : entries)
  {
    IntShader* runtime = e.shader->GetRuntimeShader();
    // Skips an entry whose index does not fit the shader's current subshaders, as it is used for
    // the lookup below.
    if (runtime == nullptr || e.subShader >= runtime->GetSubShaderCount())
      continue;
    // The replacement pass sees no object scale and no LOD fade of its own.
    device.SetInverseScale(1.0f);
    const int passes = runtime->GetSubShader(e.subShader).GetPassCount();
    for (int p = 0; p < passes; ++p)
      if (const ShaderChannelAssigns* channels = e.material->SetPassWithShader(p, e.shader, e.subShader))
      {
        device.SetWorldMatrixAndType(e.node->transformInfo.worldMatrix, e.node->transformInfo.transformType);
        e.node->renderer->Render(e.node->renderer->GetSubsetIndex(e.materialIndex), channels->ToDeviceChannels());
      }
  }
}
