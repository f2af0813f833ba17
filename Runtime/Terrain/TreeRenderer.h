#pragma once
// Draws one terrain's trees for one camera at a time: near trees as their prefab's
// mesh, bent by the wind and squashed flat across a cross-fade band, far ones as
// camera-facing billboards from the imposter pictures, batched per leaf of the spatial
// index; and the shadow casters outside the view. A plain native object that the
// terrain script owns. Main thread only.

#include <memory>
#include <vector>
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Camera;
class ImposterRenderTexture;
class Light;
class Material;
class Mesh;
struct TreeBinaryTree;

constexpr int kTreeLeafLimit = 500;

// The wind's bend of a tree in the box at time t (turbulence from the noise); the wind
// comes back in wind.
Matrix4x4f ComputeTreeBendMatrix(const AABB& box, float bendFactor, float time, Vector4f& wind);
// Fade of a mesh tree at distance: 1 inside the mesh distance, down to 0 at its end.
float ComputeTreeCrossFade(float meshDistance, float crossFadeLength, float distance);

class TreeRenderer
{
public:
  TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex);
  ~TreeRenderer();
  TreeRenderer(const TreeRenderer&) = delete;
  TreeRenderer& operator=(const TreeRenderer&) = delete;

  void Render(Camera& camera, const Light* const* lights, int lightCount, float meshTreeDistance, float treeDistance, float crossFadeLength,
              int maxMeshTrees, int layer);
  void RenderShadowCasters(const Light& light, Camera& camera, float shadowDistance, int maxCasters, int layer);
  void ReloadTrees();
  void InjectTree(const TreeInstance& tree);
  void InvalidateImposters();
  int GetLightmapIndex() const { return m_LightmapIndex; }
  void SetLightmapIndex(int index) { m_LightmapIndex = index; }

  bool IsInert() const { return m_Database == nullptr; }
  TreeBinaryTree* GetRoot() const { return m_Root.get(); }
  ImposterRenderTexture* GetImposter() const { return m_Imposter.get(); }
  // What the last Render or RenderShadowCasters chose.
  const std::vector<TreeInstance>& GetMeshTrees() const { return m_MeshTrees; }
  const std::vector<TreeInstance>& GetNearBillboards() const { return m_NearBillboards; }
  const std::vector<TreeBinaryTree*>& GetBillboardLeaves() const { return m_BillboardLeaves; }
  float GetSquaredTreeDistance() const { return m_TreeDistanceSq; }
  float GetSquaredMeshDistance() const { return m_MeshDistanceSq; }
  float GetCrossFadeLength() const { return m_CrossFadeLength; }
  int GetQueuedCount() const { return m_QueuedCount; }
  // Whether billboards can be drawn: render textures and vertex programs (tests may force it).
  static bool BillboardsPossible();

  // The distances of a Render call, and its choice for a camera: the walk over the index
  // (billboard leaves, mesh trees, near billboards) and the mesh-tree limit.
  void SetupDistances(float meshTreeDistance, float treeDistance, float crossFadeLength);
  void ChooseTrees(const Plane planes[6], const Vector3f& camera, int maxMeshTrees);
  // The drawing walk and the shadow walk (world-space planes and camera position).
  void CullTrees(TreeBinaryTree& node, const Plane planes[6], const Vector3f& camera);
  void CullShadowCasterTrees(TreeBinaryTree& node, const Plane* casterPlanes, int casterPlaneCount, const Plane frustum[6], const Vector3f& camera);
  void BuildBillboardMesh(Mesh& mesh, const std::vector<TreeInstance>& trees, bool buildIndices) const;

private:
  void UseBillboardLeaf(TreeBinaryTree& leaf);
  void SetBillboardCameraProperties(Camera& camera);
  void DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera);
  void DrawMeshTrees(Camera& camera, int layer, const Vector3f& forward, bool shadowPass);
  void ReleaseBillboardLeaves();

  MaterialPropertyBlock m_Properties;
  TreeDatabase* m_Database;
  Material* m_BillboardMaterial;
  int m_BillboardMaterialID;
  Vector3f m_TerrainSize;
  Vector3f m_Position;
  std::unique_ptr<TreeBinaryTree> m_Root;
  float m_TreeDistanceSq;
  float m_MeshDistanceSq;   // the shadow distance during RenderShadowCasters
  float m_CrossFadeLength;
  float m_MeshFadeDistanceSq;
  float m_MeshDistance;
  int m_LightmapIndex;
  Mesh* m_NearBillboardMesh;
  int m_NearBillboardMeshID;
  std::vector<TreeInstance> m_MeshTrees;
  std::vector<TreeInstance> m_NearBillboards;
  std::vector<TreeBinaryTree*> m_BillboardLeaves;
  std::unique_ptr<ImposterRenderTexture> m_Imposter;
  int m_QueuedCount;
};
