/*
 * Turns the patches around a camera into queued renderers, in one pass per Render call. The call
 * first picks a rectangle of patches, then fetches or builds their meshes through the per-mode
 * caches and marks which are visible, then queues the marked ones with shared shader values, and
 * last drops entries not fetched in this call. A render counter stamped on the entries links the
 * fetch with that last step. The terrain data is held by ID and looked up again for each use,
 * while meshes and materials belong to the renderer.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/BaseClasses/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"
#include "Runtime/Utilities/EngineString.h"

namespace
{
// Indexed by render mode, so the order has to match the mode numbers that the prototypes carry.
const char* const kDetailShaders[DetailRenderer::kModeCount] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                                                 "Hidden/TerrainEngine/Details/Vertexlit",
                                                                 "Hidden/TerrainEngine/Details/WavingDoublePass"};

// Lengths up to 1e-5 give a zero vector instead of a division by almost nothing.
Vector3f NormalizeOrZero(const Vector3f& v)
{
  const float length = Magnitude(v);
  return length > 1e-5f ? v / length : Vector3f(0, 0, 0);
}
}

// Destroyed at exit; every renderer is gone by then.
NodePool& GetDetailNodePool()
{
  static NodePool pool;
  return pool;
}

DetailRenderer::DetailRenderer(int terrainDataID, const Vector3f& position, int lightmapIndex)
  : m_TerrainData(terrainDataID), m_TerrainSize(0, 0, 0), m_LightmapIndex(lightmapIndex), m_Position(position), m_RenderCount(0),
    m_WavePhase(0), m_QueuedCount(0)
{
  ScriptMapper* mapper = GetScriptMapper();
  static FastPropertyName cutoff("_Cutoff");
  for (int i = 0; i < kModeCount; ++i)
  {
    Shader* shader = mapper != nullptr ? mapper->FindShader(EngineString(kDetailShaders[i])) : nullptr;
    m_Materials[i] = Material::CreateWithShader(shader, kHideRemovedComponent);
    // The ID is kept beside the pointer because the destructor passes both to DeleteIfAlive.
    m_MaterialIDs[i] = InstanceIDOf(m_Materials[i]);
    if (m_Materials[i] != nullptr)
      m_Materials[i]->SetFloat(cutoff.index, 0.375f);
  }
}

DetailRenderer::~DetailRenderer()
{
  for (int i = 0; i < kModeCount; ++i)
    DeleteIfAlive(m_Materials[i], m_MaterialIDs[i]);
  ReloadAllDetails();
}

TerrainData* DetailRenderer::GetTerrainData() const
{
  return dynamic_instanceID_cast<TerrainData>(m_TerrainData);
}

// Leaves the entry with its old pointer, so the caller must erase the node or clear the cache
// straight after.
void DetailRenderer::RemoveEntry(PatchMeshEntry& entry)
{
  DeleteIfAlive(entry.mesh, entry.meshID);
}

void DetailRenderer::ReloadAllDetails()
{
  for (PatchMeshCache& cache : m_Caches)
  {
    for (auto& e : cache)
      RemoveEntry(e.second);
    cache.clear();
  }
}

// Drops just the meshes of dirty patches; the next Render builds again those it asks for.
void DetailRenderer::ReloadDirtyDetails()
{
  TerrainData* data = GetTerrainData();
  if (data == nullptr)
    return;
  const DetailDatabase& details = data->GetDetailDatabase();
  for (PatchMeshCache& cache : m_Caches)
    for (auto it = cache.begin(); it != cache.end();)
    {
      if (details.IsPatchDirty(it->second.px, it->second.py))
      {
        RemoveEntry(it->second);
        it = cache.erase(it);
      }
      else
        ++it;
    }
}

// The terrain data must exist, as no null test is made here. Density matters only when the mesh is
// built: a cached patch keeps its old density until its entry is removed.
PatchMeshEntry& DetailRenderer::GetPatchMesh(int px, int py, int mode, float density)
{
  TerrainData* data = GetTerrainData();
  DetailDatabase& details = data->GetDetailDatabase();
  // Creates a blank entry on first use. With 16 patches a side, patch (3, 2) has key 35.
  PatchMeshEntry& entry = m_Caches[mode][px + py * details.m_PatchCount];
  if (!entry.built)
  {
    entry.mesh = details.BuildMesh(px, py, m_TerrainSize, mode, density);
    entry.meshID = InstanceIDOf(entry.mesh);
    entry.px = int16_t(px);
    entry.py = int16_t(py);
    // Set even when no mesh came back, so a patch with nothing in this mode is not built again on
    // each call.
    entry.built = true;
    entry.empty = entry.mesh == nullptr;
  }
  entry.lastUsed = m_RenderCount;
  return entry;
}

void DetailRenderer::Render(Camera* camera, float viewDistance, int layer, float density)
{
  Transform* transform = camera != nullptr ? ComponentTransform(camera) : nullptr;
  if (transform == nullptr)
    return;
  // World up without its part along the view: billboards lean toward a camera that looks
  // down or up.
  Vector3f local = transform->InverseTransformDirection(Vector3f(0, 1, 0));
  local.z = 0;
  // When the camera looks straight up or down nothing is left after dropping z, and the up axis
  // becomes zero.
  const Vector3f up = transform->TransformDirection(NormalizeOrZero(local));
  const Vector3f back = transform->TransformDirection(Vector3f(0, 0, -1));
  Render(camera, transform->GetPosition(), camera->GetWorldToClipMatrix(), up, back, viewDistance, layer, density);
}

void DetailRenderer::Render(Camera* camera, const Vector3f& cameraPosition, const Matrix4x4f& worldToClip, const Vector3f& cameraUp,
                            const Vector3f& cameraBack, float viewDistance, int layer, float density)
{
  m_QueuedCount = 0;
  density = std::clamp(density, 0.0f, 1.0f);
  TerrainData* data = GetTerrainData();
  TimeManager* time = GetTimeManagerPtr();
  const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
  if (data != nullptr)
    m_WavePhase += deltaTime * data->GetDetailDatabase().m_WavingGrassStrength * 0.05f;
  // Raised before any patch is fetched, so entries fetched in this call carry the new number.
  ++m_RenderCount;
  if (data == nullptr)
    return;
  m_TerrainSize = data->GetHeightmap().GetSize();
  DetailDatabase& details = data->GetDetailDatabase();
  const int c = details.m_PatchCount;
  // Without patches the clamps below would get the range 0 to -1, which std::clamp does not allow.
  if (c == 0)
    return;
  details.RefreshPrototypesIfDirty();
  static FastPropertyName mainTex("_MainTex");
  for (Material* material : m_Materials)
    if (material != nullptr && material->HasProperty(mainTex.index))
      material->SetTexture(mainTex.index, details.GetAtlasTexture());

  // Camera position relative to the terrain's corner, the space in which the patch meshes are
  // built.
  const Vector3f rel = cameraPosition - m_Position;
  const Vector3f size = m_TerrainSize;
  // Nearest patch border to the camera. With 16 patches over 500 units and the camera at 100, 3.2
  // rounds to 3; a view distance of 80 gives a radius of 3 + 1 = 4, so patches -1 to 7 are clamped
  // to 0 to 7. The extra patch makes up for the rounding.
  const int cx = int(std::floor(float(c) * rel.x / size.x + 0.5f)), cz = int(std::floor(float(c) * rel.z / size.z + 0.5f));
  const int rx = int(std::ceil(float(c) * viewDistance / size.x) + 1), rz = int(std::ceil(float(c) * viewDistance / size.z) + 1);
  const int x0 = std::clamp(cx - rx, 0, c - 1), x1 = std::clamp(cx + rx, 0, c - 1);
  const int z0 = std::clamp(cz - rz, 0, c - 1), z1 = std::clamp(cz + rz, 0, c - 1);
  const float d2 = viewDistance * viewDistance;
  Plane planes[6];
  ExtractPlanesFromMatrix(worldToClip, planes);
  const bool billboards = m_Materials[0] != nullptr && m_Materials[0]->GetShader() != nullptr && m_Materials[0]->GetShader()->IsSupported();

  for (int pz = z0; pz <= z1; ++pz)
    for (int px = x0; px <= x1; ++px)
    {
      if (details.IsPatchEmpty(px, pz))
        continue;
      for (int mode = billboards ? 0 : 1; mode < kModeCount; ++mode)
      {
        // Fetched before culling, so patches in range but out of view keep their meshes and need
        // no rebuild when the camera turns.
        PatchMeshEntry& entry = GetPatchMesh(px, pz, mode, density);
        if (entry.mesh == nullptr)
        {
          entry.visible = false;
          continue;
        }
        const AABB local = entry.mesh->GetBounds();
        // The distance is measured in terrain space and compared squared; the frustum planes are
        // in world space, so the box is shifted for them.
        entry.visible = AABBSqrDistance(rel, local) <= d2 && TestAABBAgainstFrustum(AABB(local.center + m_Position, local.extent), planes);
      }
    }

  const Vector3f up = NormalizeOrZero(cameraUp);
  const Vector3f right = NormalizeOrZero(Cross(cameraBack, up));
  Matrix4x4f matrix = Matrix4x4f::Identity();
  matrix.SetPosition(m_Position);

  static FastPropertyName maxDistanceSqr("_maxDistanceSqr"), cameraPositionName("_CameraPosition"), waveAndDistance("_WaveAndDistance"),
    wavingTint("_WavingTint"), cameraRight("_CameraRight"), cameraUpName("_CameraUp");
  MaterialPropertyBlock block;
  const ColorRGBAf tint = details.m_WavingGrassTint;
  for (int mode = 0; mode < kModeCount; ++mode)
  {
    // The block is filled afresh for each mode because the waving amount differs: mode 1 gets zero
    // and stands still.
    block.Clear();
    block.AddFloat(maxDistanceSqr.index, d2);
    block.AddVector(cameraPositionName.index, Vector4f(rel.x, rel.y, rel.z, 1.0f / d2));
    block.AddVector(waveAndDistance.index,
                    Vector4f(m_WavePhase, details.m_WavingGrassSpeed * 0.4f, mode == 1 ? 0.0f : details.m_WavingGrassAmount * 6.0f, d2));
    block.AddVector(wavingTint.index, Vector4f(tint.r, tint.g, tint.b, tint.a));
    block.AddVector(cameraRight.index, Vector4f(right.x, right.y, right.z, 0));
    block.AddVector(cameraUpName.index, Vector4f(up.x, up.y, up.z, 0));
    for (auto& e : m_Caches[mode])
    {
      if (!e.second.visible || e.second.mesh == nullptr)
        continue;
      IntermediateRenderer* r =
        new IntermediateRenderer(matrix, e.second.mesh, m_Materials[mode] != nullptr ? m_Materials[mode]->GetInstanceID() : 0, layer, false, true, 0);
      r->SetPropertyBlock(block);
      r->SetLightmapIndex(m_LightmapIndex);
      AddIntermediateRenderer(r, camera);
      ++m_QueuedCount;
    }
  }

  for (PatchMeshCache& cache : m_Caches)
    for (auto it = cache.begin(); it != cache.end();)
    {
      // Entries last fetched in an earlier call hold a smaller number. This runs after queueing
      // because deleting needs the mesh no longer.
      if (it->second.lastUsed < m_RenderCount)
      {
        RemoveEntry(it->second);
        it = cache.erase(it);
      }
      else
        ++it;
    }
}
