#pragma once
// A terrain's heights: a square grid of 16-bit samples (0..32766 for 0..1 of the height
// range) at x * height + y, organised into a quadtree of 17 x 17-sample patches with a
// geometric error and a height range per patch, the physics height field built from
// the samples and the terrain colliders that use it. Main thread only.

#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Terrain/HeightmapSampler.h"

class Mesh;
class PhysicMaterial;
class PhysicsHeightField;
class TerrainCollider;
class TerrainData;
class TerrainRenderer;

// The largest level count whose sample count fits 32 bits (2^11 * 16 + 1 = 32769).
constexpr int kMaxHeightmapLevels = 11;
constexpr int kPatchVertexCount = 17 * 17;

class Heightmap
{
public:
  explicit Heightmap(TerrainData* owner);
  ~Heightmap();
  Heightmap(const Heightmap&) = delete;
  Heightmap& operator=(const Heightmap&) = delete;

  static const char* GetTypeString() { return "Heightmap"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
  // A read map must be 2^levels * 16 + 1 a side with every array of that size; else
  // false and a flat 33 x 33 map.
  bool ValidateAfterRead();

  float GetHeight(int x, int y) const;
  float GetInterpolatedHeight(float u, float v) const;
  void GetHeights(int xBase, int yBase, int width, int height, float* out) const;
  void SetHeights(int xBase, int yBase, int width, int height, const float* heights, bool delayLod);
  std::vector<int> ComputeDelayedLod();
  Vector3f GetSize() const;
  void SetSize(const Vector3f& size);
  // 0 to 50 give 33, 1000 gives 1025 (2^levels * 16 + 1); above 32769 refused (false, logged).
  bool SetResolution(int resolution);
  static int GetAdjustedSize(int resolution);
  Vector3f GetInterpolatedNormal(float u, float v) const;
  float GetSteepness(float u, float v) const;
  Vector3f ComputeNormal(int x, int y) const;

  int GetWidth() const { return m_Width; }
  int GetHeightSamples() const { return m_Height; }
  int GetLevels() const { return m_Levels; }
  Vector3f GetScale() const { return m_Scale; }
  int GetRawSample(int x, int y) const { return m_Heights[size_t(x) * size_t(m_Height) + size_t(y)]; }
  // Valid until the samples or the size change.
  HeightmapSampler GetSampler() const { return HeightmapSampler(m_Heights.empty() ? nullptr : m_Heights.data(), m_Width, m_Height, m_Scale); }

  // Patches of every level, level 0 first.
  int GetTotalPatchCount() const;
  int GetPatchCountAtLevel(int level) const { return 1 << (m_Levels - level); }
  int GetPatchIndex(int px, int py, int level) const;
  float GetPatchError(int px, int py, int level) const;
  AABB GetPatchBounds(int px, int py, int level) const;
  void GetPatchHeightGrid(int px, int py, int level, float* out) const;

  // Patch meshes (17 x 17 vertices; normals see into the renderer's neighbours).
  void FillPatchMesh(Mesh& mesh, int px, int py, int level, const TerrainRenderer* renderer) const;
  static void SetPatchMeshIndices(Mesh& mesh, int mask);
  float GetHeightAcrossNeighbours(int x, int y, const TerrainRenderer* renderer) const;
  Vector3f ComputeNormalAcrossNeighbours(int x, int y, const TerrainRenderer* renderer) const;

  // The physics height field and its colliders.
  void Awake();
  void CreatePhysicsHeightField();
  void RebuildPhysicsHeightField();
  PhysicsHeightField* GetPhysicsHeightField() const { return m_HeightField; }
  int GetPhysicsMaterialIndex() const;
  void AddCollider(TerrainCollider* collider);
  void RemoveCollider(TerrainCollider* collider);
  const std::vector<TerrainCollider*>& GetColliders() const { return m_Colliders; }
  PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
  void SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material) { m_DefaultPhysicMaterial = material; }

  std::vector<SInt16> m_Heights;
  std::vector<float> m_PrecomputedError;
  std::vector<float> m_MinMaxPatchHeights;

private:
  void UpdatePatches(int x, int y, int w, int h, bool delay);
  float ComputePatchError(int px, int py, int level) const;
  void ComputePatchMinMax(int px, int py, int level);
  uint32_t PhysicsSample(int x, int y, int material) const;
  std::vector<uint32_t> PhysicsSamples() const;
  void RecreateColliderShapes();
  void NotifyUsers(int flags);
  int ClampedSample(int x, int y) const;

  TerrainData* m_TerrainData;
  PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
  int m_Width;
  int m_Height;
  int m_Levels;
  Vector3f m_Scale;
  PhysicsHeightField* m_HeightField;
  std::vector<TerrainCollider*> m_Colliders;   // the newest first
};

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
  transfer.Transfer(m_Heights, "m_Heights");
  transfer.AlignTo4();
  transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
  transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
  transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
  transfer.Transfer(m_Width, "m_Width");
  transfer.Transfer(m_Height, "m_Height");
  transfer.Transfer(m_Levels, "m_Levels");
  transfer.Transfer(m_Scale, "m_Scale");
}
