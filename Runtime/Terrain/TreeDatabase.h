#pragma once
// A terrain's trees: the prototypes (a prefab and its bend factor) and the instances
// placed on the terrain (position 0..1 of the terrain size on each axis, scales, tints,
// prototype index). Stored inside the detail database's part of the file.

#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"

class GameObject;
class TerrainData;

struct TreeInstance
{
  Vector3f position = Vector3f(0, 0, 0);
  float widthScale = 1;
  float heightScale = 1;
  ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
  ColorRGBA32 lightmapColor = ColorRGBA32(255, 255, 255, 255);
  int index = 0;

  static const char* GetTypeString() { return "TreeInstance"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(position);
    TRANSFER(widthScale);
    TRANSFER(heightScale);
    TRANSFER(color);
    TRANSFER(lightmapColor);
    TRANSFER(index);
  }
};

struct TreePrototype
{
  PPtr<GameObject> prefab;
  float bendFactor = 1;

  static const char* GetTypeString() { return "TreePrototype"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(prefab);
    TRANSFER(bendFactor);
  }
};

class TreeDatabase
{
public:
  explicit TreeDatabase(TerrainData* owner) : m_TerrainData(owner) {}
  std::vector<TreeInstance>& GetInstances() { return m_Instances; }
  std::vector<TreePrototype>& GetPrototypes() { return m_Prototypes; }
  // New instances; the users hear of it (flag 2).
  void SetInstances(const std::vector<TreeInstance>& instances);

  std::vector<TreeInstance> m_Instances;
  std::vector<TreePrototype> m_Prototypes;

private:
  TerrainData* m_TerrainData;
};
