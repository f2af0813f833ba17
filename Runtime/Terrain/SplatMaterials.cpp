/*
 * Makes and caches the pass materials and the far material of one terrain, which it keeps by
 * instance ID and looks up on each request. GetMaterials creates a pass material once but writes
 * its alpha map, splat textures and tiling again on each call, so layer edits show at the next
 * one; the base map is set only at creation. The returned pointers stay owned by this object.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/BaseClasses/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/EngineString.h"

namespace
{
constexpr int kHideFlags = kHideRemovedComponent;

int PropertyID(int which)
{
  // The order matters: slots 0 to 3 are the splat textures, so a layer's i % 4 indexes them
  // directly, and kControl and kMainTex must match the last two.
  static FastPropertyName names[] = {FastPropertyName("_Splat0"), FastPropertyName("_Splat1"), FastPropertyName("_Splat2"),
                                     FastPropertyName("_Splat3"), FastPropertyName("_Control"), FastPropertyName("_MainTex")};
  return names[which].index;
}
constexpr int kControl = 4, kMainTex = 5;

Shader* Find(const char* name)
{
  ScriptMapper* mapper = GetScriptMapper();
  return mapper != nullptr ? mapper->FindShader(EngineString(name)) : nullptr;
}
}

SplatMaterials::SplatMaterials(int terrainDataInstanceID)
  : m_TerrainData(terrainDataInstanceID), m_BaseShader(nullptr), m_FirstPassShader(nullptr), m_AddPassShader(nullptr), m_BaseMaterial(nullptr), m_BaseMaterialID(0)
{
  std::fill(m_Materials, m_Materials + kMaxSplatPasses, nullptr);
  std::fill(m_MaterialIDs, m_MaterialIDs + kMaxSplatPasses, 0);
}

SplatMaterials::~SplatMaterials()
{
  Cleanup();
}

TerrainData* SplatMaterials::GetTerrainData() const
{
  return m_TerrainData != 0 ? dynamic_instanceID_cast<TerrainData>(m_TerrainData) : nullptr;
}

void SplatMaterials::Cleanup()
{
  for (int p = 0; p < kMaxSplatPasses; ++p)
    DeleteIfAlive(m_Materials[p], m_MaterialIDs[p]);
  DeleteIfAlive(m_BaseMaterial, m_BaseMaterialID);
}

void SplatMaterials::LoadSplatShaders()
{
  // The base shader stands for all three: until it is found each call searches again, and
  // afterwards the other two are not looked up any more.
  if (m_BaseShader != nullptr)
    return;
  m_BaseShader = Find("Diffuse");
  m_FirstPassShader = Find("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
  m_AddPassShader = Find("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
}

Material** SplatMaterials::GetMaterials(int* passCount)
{
  LoadSplatShaders();
  TerrainData* data = GetTerrainData();
  const int layers = data != nullptr ? data->GetSplatDatabase().GetDepth() : 0;
  // At least one layer is walked, so a terrain without layers still gets pass 0. Six layers run i
  // from 0 to 5, p from 0 to 1, and give a pass count of 2.
  const int count = std::max(layers, 1);
  int lastPass = 0;
  for (int i = 0; i < count; ++i)
  {
    const int p = i / 4;
    lastPass = p;
    if (i % 4 == 0)
    {
      if (m_Materials[p] == nullptr)
      {
        Shader* shader = p == 0 ? m_FirstPassShader : m_AddPassShader;
        m_Materials[p] = Material::CreateWithShader(shader, kHideFlags);
        m_MaterialIDs[p] = m_Materials[p]->GetInstanceID();
        const int queue = shader != nullptr ? shader->GetRenderQueue() : int(Material::kDefaultRenderQueue);
        // Pass 3 gets its shader's queue plus 3, so add passes, which share a shader, draw in
        // layer order.
        m_Materials[p]->SetCustomRenderQueue(queue + p);
        if (m_Materials[p]->HasProperty(PropertyID(kMainTex)) && data != nullptr)
          m_Materials[p]->SetTexture(PropertyID(kMainTex), data->GetSplatDatabase().GetBasemap());
      }
      // A shader not tagged for four splats ends the walk before its textures are set; the pass
      // still counts, as lastPass already holds p.
      if (m_Materials[p]->GetTag(EngineString("SplatCount"), false, EngineString()) != EngineString("4"))
        break;
      Texture2D* control = p < layers && data != nullptr ? data->GetSplatDatabase().GetAlphamapTexture(p) : nullptr;
      m_Materials[p]->SetTexture(PropertyID(kControl), control);
    }
    SetupSplat(*m_Materials[p], i % 4, i, data);
  }
  *passCount = lastPass + 1;
  return m_Materials;
}

void SplatMaterials::SetupSplat(Material& material, int propertyIndex, int layer, TerrainData* data)
{
  const int layers = data != nullptr ? data->GetSplatDatabase().GetDepth() : 0;
  const int id = PropertyID(propertyIndex);
  if (layer >= layers)
  {
    material.SetTexture(id, nullptr);
    return;
  }
  const SplatPrototype& splat = data->GetSplatDatabase().GetSplatPrototypes()[size_t(layer)];
  material.SetTexture(id, splat.texture.GetInstanceID() != 0 ? splat.texture.Get() : nullptr);
  const Vector3f size = data->GetHeightmap().GetSize();
  // The scale is how often the texture repeats across the terrain, with the tile's y running along
  // z. For size.x 600, tileSize.x 15 and tileOffset.x 3 it is 40, and the offset is 3 / 600 * 40 =
  // 0.2 of a tile.
  const Vector2f scale(size.x / splat.tileSize.x, size.z / splat.tileSize.y);
  material.SetTextureScale(id, scale);
  material.SetTextureOffset(id, Vector2f(splat.tileOffset.x / size.x * scale.x, splat.tileOffset.y / size.z * scale.y));
}

Material* SplatMaterials::GetSplatBaseMaterial()
{
  LoadSplatShaders();
  if (m_BaseMaterial != nullptr)
  {
    // A material without a base map is made again, to pick up one that has appeared since. A
    // pointer returned earlier may therefore be dead after this call.
    if (m_BaseMaterial->GetTexture(PropertyID(kMainTex)) != nullptr)
      return m_BaseMaterial;
    DeleteIfAlive(m_BaseMaterial, m_BaseMaterialID);
  }
  TerrainData* data = GetTerrainData();
  m_BaseMaterial = Material::CreateWithShader(m_BaseShader, kHideFlags);
  m_BaseMaterialID = m_BaseMaterial->GetInstanceID();
  m_BaseMaterial->SetTexture(PropertyID(kMainTex), data != nullptr ? data->GetSplatDatabase().GetBasemap() : nullptr);
  return m_BaseMaterial;
}
