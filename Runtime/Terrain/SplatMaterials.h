#pragma once
// The materials a terrain renderer draws with: near patches through pass materials of
// four splat layers each (an alpha map as "_Control", "_Splat0".."_Splat3" with the
// layers' tiling), far patches through one "Diffuse" material showing the base map.
// Made on first request, dropped by Cleanup.

class Material;
class Shader;
class TerrainData;

constexpr int kMaxSplatPasses = 32;

class SplatMaterials
{
public:
  explicit SplatMaterials(int terrainDataInstanceID);
  ~SplatMaterials();
  SplatMaterials(const SplatMaterials&) = delete;
  SplatMaterials& operator=(const SplatMaterials&) = delete;

  Material** GetMaterials(int* passCount);
  Material* GetSplatBaseMaterial();
  void Cleanup();

private:
  void LoadSplatShaders();
  void SetupSplat(Material& material, int propertyIndex, int layer, TerrainData* data);
  TerrainData* GetTerrainData() const;

  int m_TerrainData;
  Shader* m_BaseShader;
  Shader* m_FirstPassShader;
  Shader* m_AddPassShader;

  Material* m_Materials[kMaxSplatPasses];
  int m_MaterialIDs[kMaxSplatPasses];
  Material* m_BaseMaterial;
  int m_BaseMaterialID;
};
