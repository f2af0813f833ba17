#pragma once
// A terrain's grass and detail layers as stored: the patches with their layer indices
// and object counts, the detail prototypes, the waving-grass settings, and (through
// the tree database of the same terrain) the trees.

#include <type_traits>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/TransferFunctions/ArchiveKinds.h"
#include "Runtime/Terrain/TreeDatabase.h"

class GameObject;
class Texture2D;
class SafeBinaryRead;

struct DetailPatch
{
  AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  std::vector<UInt8> layerIndices;
  std::vector<UInt8> numberOfObjects;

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
  DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_TerrainData(owner), m_TreeDatabase(trees) {}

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

private:
  TerrainData* m_TerrainData;
  TreeDatabase* m_TreeDatabase;
};
