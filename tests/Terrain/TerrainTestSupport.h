#pragma once
// Terrain data made as a script's "new TerrainData()" makes it, users that record the
// "OnTerrainChanged" flags they hear, and the clean-up of everything the terrain made
// (alpha maps are objects of their own).

#include <gtest/gtest.h>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"

class TerrainUserTestComponent : public Component
{
  DECLARE_ENGINE_CLASS(TerrainUserTestComponent, Component, 219)
public:
  TerrainUserTestComponent(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  std::vector<int> flags;
};

// Size (x, y, z) over a map of the given resolution, heights from f(x, y) in 0..1.
template<class F>
void FillHeights(TerrainData& data, F f)
{
  Heightmap& map = data.GetHeightmap();
  const int w = map.GetWidth(), h = map.GetHeightSamples();
  std::vector<float> heights(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      heights[size_t(y) * size_t(w) + size_t(x)] = f(x, y);
  map.SetHeights(0, 0, w, h, heights.data(), false);
}

TerrainData* MakeTerrainData(int resolution, const Vector3f& size);
// Deletes the terrain data and the alpha maps it made.
void DestroyTerrainData(TerrainData* data);

// The game's terrain shaders as the sample game ships them: the splat first and add
// passes (four layers each, "SplatCount" "4") and "Diffuse" for the base map, known to
// a name map in its slot.
extern const char* const kSplatFirstPassShaderText;
extern const char* const kSplatAddPassShaderText;
extern const char* const kDiffuseShaderText;

// The classes start before a fixture's device, so that no built-in textures are made for
// it: a base listed before the fixture's own.
struct ClassesStartedFirst
{
  ClassesStartedFirst() { EnsureMessageSystemReady(); }
};

class ScriptMapper;
class ScopedManagerSlot;
class Shader;
// A shader name map in its slot knowing the given shaders by their names.
struct TerrainShaderMapper
{
  explicit TerrainShaderMapper(std::initializer_list<const char*> texts);
  ~TerrainShaderMapper();
  ScriptMapper* mapper = nullptr;
  ScopedManagerSlot* slot = nullptr;
  std::vector<Shader*> shaders;
};
