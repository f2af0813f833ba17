#pragma once
// A terrain's trees: the prototypes (a prefab and its bend factor) and the instances
// placed on the terrain (position 0..1 of the terrain size on each axis, scales, tints,
// prototype index). Stored inside the detail database's part of the file.

#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Serialize/SerializeMacros.h"

class GameObject;
class Material;
class TerrainData;

struct TreeInstance
{
  Vector3f position = Vector3f(0, 0, 0);
  float widthScale = 1;
  float heightScale = 1;
  ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
  ColorRGBA32 lightmapColor = ColorRGBA32(255, 255, 255, 255);
  int index = 0;
  float cameraDistanceSq = 0;   // run time: the culling's sort key, not stored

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

static_assert(sizeof(TreeInstance) == 36, "scripts copy tree instances as 36-byte blocks");

class TreeDatabase
{
public:
  // What the renderer needs of one prototype: its mesh, material copies (mesh and
  // billboard), per material a colour and cutoff factor, and the tree's measurements.
  struct Prototype
  {
    Prototype() = default;
    ~Prototype();
    Prototype(const Prototype&) = delete;
    Prototype& operator=(const Prototype&) = delete;
    void Set(const TreePrototype& source);
    bool SetMaterial(int index, Material* material);

    int prefab = 0;
    int mesh = 0;
    std::vector<float> cutoffFactors;
    std::vector<Material*> materials;
    std::vector<ColorRGBAf> colors;
    std::vector<Material*> billboardMaterials;
    std::vector<int> materialIDs, billboardMaterialIDs;
    float treeHeight = 0;
    float treeVisibleHeight = 0;
    float treeWidth = 0;
    float treeAspectRatio = 0;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    float bendFactor = 0;
  };

  explicit TreeDatabase(TerrainData* owner) : m_TerrainData(owner) {}
  ~TreeDatabase();
  TreeDatabase(const TreeDatabase&) = delete;
  TreeDatabase& operator=(const TreeDatabase&) = delete;
  std::vector<TreeInstance>& GetInstances() { return m_Instances; }
  std::vector<TreePrototype>& GetPrototypes() { return m_Prototypes; }
  const std::vector<Prototype*>& GetRenderPrototypes() const { return m_RenderPrototypes; }
  TerrainData* GetTerrainData() const { return m_TerrainData; }
  // New instances; the users hear of it (flag 2).
  void SetInstances(const std::vector<TreeInstance>& instances);

  // Positions into 0..1, prototype indices into range (-1 with no prototypes).
  void ValidateTrees();
  void UpdateTreeInstances();
  void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
  void RefreshPrototypes();
  void AddTree(const TreeInstance& tree);
  // Trees within radius of (x, z) in terrain space, of one prototype or all (-1).
  int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
  void RecalculateTreePositions();
  void RemoveTreePrototype(int index);

  std::vector<TreeInstance> m_Instances;
  std::vector<TreePrototype> m_Prototypes;

private:
  void ClearRenderPrototypes();
  float GroundHeight(const TreeInstance& tree) const;
  void Notify(int flags);

  TerrainData* m_TerrainData;
  std::vector<Prototype*> m_RenderPrototypes;
};
