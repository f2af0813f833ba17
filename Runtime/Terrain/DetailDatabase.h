#pragma once
// A terrain's grass and detail layers as stored: the patches with their layer indices
// and object counts, the detail prototypes, the waving-grass settings, and (through
// the tree database of the same terrain) the trees.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/TransferFunctions/ArchiveKinds.h"
#include "Runtime/Terrain/TreeDatabase.h"

class GameObject;
class Mesh;
class Texture2D;
class SafeBinaryRead;

// Improved gradient noise at (|x|, |y|, 0), about -1..1: detail colours and tree wind.
float PerlinNoise2D(float x, float y);

struct DetailPatch
{
  AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  std::vector<UInt8> layerIndices;
  std::vector<UInt8> numberOfObjects;
  bool dirty = false;   // run time: a count changed in the SetLayers call under way

  static const char* GetTypeString() { return "DetailPatch"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(bounds);
    TRANSFER(layerIndices);
    transfer.AlignTo4();
    TRANSFER(numberOfObjects);
    transfer.AlignTo4();
  }
};

struct DetailPrototype
{
  PPtr<GameObject> prototype;
  PPtr<Texture2D> prototypeTexture;
  float minWidth = 1, maxWidth = 2, minHeight = 1, maxHeight = 2;
  float noiseSpread = 10;
  float bendFactor = 1;
  ColorRGBAf healthyColor = ColorRGBAf(67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1);
  ColorRGBAf dryColor = ColorRGBAf(205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1);
  float lightmapFactor = 1;
  int renderMode = 2;
  int usePrototypeMesh = 0;

  // Run time: the geometry of one instance, uvs already in the atlas.
  std::vector<Vector3f> vertices;
  std::vector<Vector3f> normals;
  std::vector<Vector2f> uvs;
  std::vector<ColorRGBA32> colors;
  std::vector<UInt16> triangles;

  static const char* GetTypeString() { return "DetailPrototype"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.DeclareVersion(2);
    TRANSFER(prototype);
    TRANSFER(prototypeTexture);
    TRANSFER(minWidth);
    TRANSFER(maxWidth);
    TRANSFER(minHeight);
    TRANSFER(maxHeight);
    TRANSFER(noiseSpread);
    TRANSFER(bendFactor);
    TRANSFER(healthyColor);
    TRANSFER(dryColor);
    TRANSFER(lightmapFactor);
    TRANSFER(renderMode);
    TRANSFER(usePrototypeMesh);
    // Version 1 had no flag: a prototype that resolves is a mesh.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
      if (transfer.IsStoredVersion(1))
        usePrototypeMesh = prototype.IsValid() ? 1 : 0;
  }
};

class DetailDatabase
{
public:
  DetailDatabase(TerrainData* owner, TreeDatabase* trees);
  ~DetailDatabase();
  DetailDatabase(const DetailDatabase&) = delete;
  DetailDatabase& operator=(const DetailDatabase&) = delete;

  // Rectangles are in detail cells, buffers row-major (width ints a row); rectangles are
  // clipped to the map.
  void SetDetailResolution(int detailResolution, int resolutionPerPatch);
  int GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* indices) const;
  void GetLayer(int xBase, int yBase, int width, int height, int prototypeIndex, int* counts) const;
  void SetLayers(int xBase, int yBase, int width, int height, int prototypeIndex, const int* counts);
  void RemoveDetailPrototype(int index);
  void ResetDirtyDetails();
  bool IsPatchDirty(int px, int py) const;
  bool IsPatchEmpty(int px, int py) const;
  void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
  void RefreshPrototypes();
  void RefreshPrototypesIfDirty();
  void SetPrototypesDirty() { m_PrototypesDirty = true; }
  bool ArePrototypesDirty() const { return m_PrototypesDirty; }
  Texture2D* GetAtlasTexture() const { return m_AtlasTexture; }
  int GetResolution() const { return int(std::min<int64_t>(int64_t(m_PatchCount) * m_PatchSamples, 0x7fffffff)); }

  // Patch meshes (one per render mode: 0 grass billboards, 1 vertex-lit, 2 waving grass).
  void ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int* vertexCount, int* indexCount) const;
  void GenerateMesh(Mesh& mesh, int px, int py, const Vector3f& terrainSize, int renderMode, float density, int vertexCount, int indexCount);
  // Null when the patch has nothing of that mode; the caller owns the mesh.
  Mesh* BuildMesh(int px, int py, const Vector3f& terrainSize, int renderMode, float density);
  TerrainData* GetTerrainData() const { return m_TerrainData; }

  static const char* GetTypeString() { return "DetailDatabase"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(m_Patches);
    TRANSFER(m_DetailPrototypes);
    TRANSFER(m_PatchCount);
    TRANSFER(m_PatchSamples);
    TRANSFER(m_RandomRotations);
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    TRANSFER(m_WavingGrassStrength);
    TRANSFER(m_WavingGrassAmount);
    TRANSFER(m_WavingGrassSpeed);
    transfer.Transfer(m_TreeDatabase->m_Instances, "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase->m_Prototypes, "m_TreePrototypes");
    TRANSFER(m_PreloadTextureAtlasData);
  }
  // The stored counts must agree with the patches and each patch's layers; else false
  // and no details.
  bool ValidateAfterRead();

  std::vector<DetailPatch> m_Patches;
  std::vector<DetailPrototype> m_DetailPrototypes;
  int m_PatchCount = 0;
  int m_PatchSamples = 8;
  std::vector<Vector3f> m_RandomRotations;
  ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0);
  float m_WavingGrassStrength = 0.5f;
  float m_WavingGrassAmount = 0.5f;
  float m_WavingGrassSpeed = 0.5f;
  std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
  std::vector<Rectf> m_AtlasRects;
  Rand m_Random;

private:
  void SetupPrototypeMeshes(std::vector<Texture2D*>& textures);
  int AddLayerIndex(int prototype, DetailPatch& patch);
  template<class Visit> void ForEachPatchInRect(int xBase, int yBase, int width, int height, Visit visit) const;

  bool m_PrototypesDirty = true;
  std::vector<UInt16> m_IndexScratch;   // a patch build's indices, kept for the next build
  Texture2D* m_AtlasTexture = nullptr;
  int m_AtlasTextureID = 0;
  TerrainData* m_TerrainData;
  TreeDatabase* m_TreeDatabase;
};
