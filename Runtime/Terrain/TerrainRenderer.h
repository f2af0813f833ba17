#pragma once
// Draws one terrain's heightmap as a quadtree of 17 x 17-vertex patches with a
// continuous level of detail, per camera in three steps: (1) each region takes the
// coarsest level whose error stays under the pixel tolerance, (2) neighbouring leaves,
// across neighbouring terrains too, are kept within one level, (3) each leaf gets a mesh
// stitched to its coarser neighbours and is queued as one-frame renderers: splat passes
// near the camera, the base map farther away. A plain native object that the terrain
// script drives; step 1 must run on every neighbouring terrain before step 2.

#include <vector>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Material;
class Mesh;
class SplatMaterials;
class TerrainData;
class Heightmap;

enum TerrainNeighbour
{
  kTerrainNeighbourTop = 0,     // +y, world +Z
  kTerrainNeighbourRight = 1,   // +x, world +X
  kTerrainNeighbourBottom = 2,
  kTerrainNeighbourLeft = 3
};

enum TerrainPatchState
{
  kPatchHidden = 0,
  kPatchSplit = 1,
  kPatchLeaf = 2
};

struct TerrainPatch
{
  Mesh* mesh = nullptr;
  int meshID = 0;   // the engine may destroy the mesh first (at shutdown)
  int edgeMask = -1;
  float error = 1;
  int state = kPatchHidden;
  int previousState = kPatchHidden;
  int x = 0, y = 0, level = 0;
  AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  bool nearCamera = false;
};

class TerrainRenderer
{
public:
  TerrainRenderer(int instanceID, TerrainData* data, const Vector3f& position, int lightmapIndex);
  ~TerrainRenderer();
  TerrainRenderer(const TerrainRenderer&) = delete;
  TerrainRenderer& operator=(const TerrainRenderer&) = delete;

  // "Dispose": meshes and materials released.
  void Dispose();
  void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
  TerrainRenderer* GetNeighbour(int side) const { return m_Neighbours[side]; }
  TerrainData* GetNeighbourData(int side) const;
  TerrainData* GetTerrainData() const;
  int GetTerrainDataID() const { return m_TerrainData; }
  void SetTerrainDataID(int id) { m_TerrainData = id; }
  int GetLightmapIndex() const { return m_LightmapIndex; }
  void SetLightmapIndex(int index) { m_LightmapIndex = index; }

  void ReloadPrecomputedError();
  void ReloadBounds();
  void ReloadAll();

  void RenderStep1(Camera& camera, int maxLodLevel, float pixelError, float baseMapDistance);
  // The same from the camera's values (tests, benchmarks, and cameras without pixels).
  void RenderStep1(const Vector3f& cameraPosition, float pixelHeight, float fovDegrees, float nearClip, int maxLodLevel, float pixelError,
                   float baseMapDistance);
  void RenderStep2();
  void RenderStep3(Camera* camera, int layer, bool castShadows);

  TerrainPatch* GetPatch(int x, int y, int level);
  int GetEdgeMask(const TerrainPatch& patch);
  const std::vector<TerrainPatch>& GetPatches() const { return m_Patches; }
  int GetLevels() const { return m_Levels; }
  float GetLodFactor() const { return m_LodFactor; }
  // What step 3 queued last: (patch index, material) pairs.
  int GetQueuedRendererCount() const { return m_QueuedCount; }

private:
  void BuildPatches();
  void ReleaseAllMeshes();
  int RootIndex() const { return int(m_Patches.size()) - 1; }
  TerrainPatch& Node(int x, int y, int level);
  void SelectLevels(TerrainPatch& node);
  void HideDescendants(const TerrainPatch& node);
  void RestrictLevelDifference(TerrainPatch& node);
  void ForceSplitAbove(TerrainPatch& node);
  void RenderPatches(TerrainPatch& node, Heightmap& heightmap);
  void ReleaseMeshes(TerrainPatch& node);
  void CreatePatchMesh(TerrainPatch& node, int mask, Heightmap& heightmap);
  void QueuePatch(TerrainPatch& node);
  static void DeleteMesh(TerrainPatch& node);
  float SquaredDistance(const AABB& bounds) const;

  TerrainRenderer* m_Neighbours[4];
  int m_Levels;
  std::vector<TerrainPatch> m_Patches;
  SplatMaterials* m_SplatMaterials;
  Vector3f m_Position;
  int m_TerrainData;
  int m_LightmapIndex;

  // Per frame.
  bool m_CastShadows;
  Vector3f m_CameraPosition;
  int m_MaxLodLevel;
  float m_LodFactor;
  float m_BaseMapDistanceSquared;
  int m_Layer;
  Camera* m_Camera;
  Material* m_BaseMaterial;
  Material** m_SplatPassMaterials;
  int m_SplatPassCount;
  int m_QueuedCount;
};
