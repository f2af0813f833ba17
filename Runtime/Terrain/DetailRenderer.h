#pragma once
// Draws one terrain's grass and detail meshes around a camera: per render mode a cache
// of patch meshes built on demand, culled by distance and frustum, queued as one-frame
// renderers with the camera axes and the waving settings; a patch that a Render call
// did not ask for loses its mesh at the end of that call. A plain native object that
// the terrain script owns. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/PoolNodeAllocator.h"

class Camera;
class Material;
class Mesh;
class TerrainData;

// 24 bytes: a cache node with its key fills one 64-byte item of the pool.
struct PatchMeshEntry
{
  Mesh* mesh = nullptr;
  int meshID = 0;
  int lastUsed = 0;
  int16_t px = 0, py = 0;
  bool visible = false;
  bool empty = false;
  bool built = false;
};

// The caches' node pool "mempoolalloc", shared by every detail renderer.
NodePool& GetDetailNodePool();

class DetailRenderer
{
public:
  static constexpr int kModeCount = 3;
  using PatchMeshCache = std::map<int, PatchMeshEntry, std::less<int>, PoolNodeAllocator<std::pair<const int, PatchMeshEntry>, &GetDetailNodePool>>;

  DetailRenderer(int terrainDataID, const Vector3f& position, int lightmapIndex);
  ~DetailRenderer();
  DetailRenderer(const DetailRenderer&) = delete;
  DetailRenderer& operator=(const DetailRenderer&) = delete;

  void Render(Camera* camera, float viewDistance, int layer, float density);
  // The same from a camera's position, world-to-clip matrix and orientation (tests).
  void Render(Camera* camera, const Vector3f& cameraPosition, const class Matrix4x4f& worldToClip, const Vector3f& cameraUp,
              const Vector3f& cameraBack, float viewDistance, int layer, float density);
  void ReloadAllDetails();
  void ReloadDirtyDetails();
  PatchMeshEntry& GetPatchMesh(int px, int py, int mode, float density);

  int GetLightmapIndex() const { return m_LightmapIndex; }
  void SetLightmapIndex(int index) { m_LightmapIndex = index; }
  const PatchMeshCache& GetCache(int mode) const { return m_Caches[mode]; }
  Material* GetMaterial(int mode) const { return m_Materials[mode]; }
  int GetRenderCount() const { return m_RenderCount; }
  float GetWavePhase() const { return m_WavePhase; }
  // What the last Render queued.
  int GetQueuedCount() const { return m_QueuedCount; }

private:
  TerrainData* GetTerrainData() const;
  static void RemoveEntry(PatchMeshEntry& entry);

  Material* m_Materials[kModeCount];
  int m_MaterialIDs[kModeCount];
  int m_TerrainData;
  Vector3f m_TerrainSize;
  int m_LightmapIndex;
  PatchMeshCache m_Caches[kModeCount];
  Vector3f m_Position;
  int m_RenderCount;
  float m_WavePhase;
  int m_QueuedCount;
};
