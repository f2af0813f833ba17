/*
 * Turns the terrain fields of a game description into engine objects: a TerrainData with generated
 * heights and a painted alpha map, and a collider that refers to it. The heights are set before
 * the alpha map is painted, since the paint follows their steepness. Assets are found by name in a
 * shared map, so a texture must be made before its terrain, and the terrain before the object
 * using it. Failures set problem and return null or false.
 */
#include "SampleGame/Builder/TerrainDescription.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
constexpr int kAlphamapResolution = 32;

// A low middle rising to a ring of hills, with a ripple so the slopes are not smooth.
float BowlHeight(float u, float v)
{
  // r is 0 in the centre, 1 at the middle of an edge and about 1.41 in a corner. The ground is
  // flat up to 0.35 and fully risen from 0.85. At u = 0.8, v = 0.5, r is 0.6 and rise 0.5, so the
  // smooth part gives 0.45. The ripple is scaled by rise, which keeps the middle flat.
  const float du = u - 0.5f, dv = v - 0.5f;
  const float r = std::sqrt(du * du + dv * dv) * 2;
  const float rise = std::clamp((r - 0.35f) / 0.5f, 0.0f, 1.0f);
  return 0.9f * rise * rise * (3 - 2 * rise) + 0.04f * std::sin(u * 23.0f) * std::cos(v * 17.0f) * rise;
}
}

bool IsTerrainObjectField(const std::string& key)
{
  return key == "terrain";
}

Object* MakeDescribedTerrainData(const DescribedAsset& described, const std::map<std::string, Object*>& named, const MakeObjectFunction& make,
                                 std::vector<Object*>& companions, std::string& problem)
{
  TerrainData* data = static_cast<TerrainData*>(make(ClassID::TerrainData));
  data->SetName(described.name.c_str());
  // Fields left out keep these defaults: 33 samples a side, 32 by 32 with a height of 4, and no
  // splat layers. The bowl is generated even without a hills field.
  int resolution = 33;
  Vector3f size(32, 4, 32);
  std::vector<SplatPrototype> splats;
  for (const auto& field : described.fields)
  {
    std::istringstream words(field.second);
    if (field.first == "resolution")
    {
      // The comma operator sets the message and then returns null; the other failures here do the
      // same.
      if (!(words >> resolution))
        return problem = "resolution takes a sample count", nullptr;
    }
    else if (field.first == "size")
    {
      if (!(words >> size.x >> size.y >> size.z))
        return problem = "size takes x height z", nullptr;
    }
    else if (field.first == "hills")
    {
      if (field.second != "bowl")
        return problem = "hills takes bowl", nullptr;
    }
    else if (field.first == "splat0" || field.first == "splat1")
    {
      std::string texture;
      SplatPrototype splat;
      if (!(words >> texture >> splat.tileSize.x >> splat.tileSize.y))
        return problem = field.first + " takes a Texture2D asset and a tile size", nullptr;
      auto found = named.find(texture);
      if (found == named.end() || found->second->GetClassID() != ClassID::Texture2D)
        return problem = field.first + ": \"" + texture + "\" is no Texture2D asset of this level", nullptr;
      // The base map is blended from its pixels at load.
      static_cast<Texture2D*>(found->second)->SetIsReadable(true);
      splat.texture = PPtr<Texture2D>(static_cast<Texture2D*>(found->second));
      // The list only grows, so the layers may come in either order: splat1 first makes room for
      // both, and a later splat0 does not cut it off.
      splats.resize(std::max(splats.size(), size_t(field.first == "splat0" ? 1 : 2)));
      splats[field.first == "splat0" ? 0 : 1] = splat;
    }
    else
      return problem = "a TerrainData has no field \"" + field.first + "\"", nullptr;
  }
  Heightmap& heightmap = data->GetHeightmap();
  if (!heightmap.SetResolution(resolution))
    return problem = "resolution " + std::to_string(resolution) + " is too large", nullptr;
  heightmap.SetSize(size);
  // The heightmap's own width, not the requested number, sizes the array passed to SetHeights.
  const int n = heightmap.GetWidth();
  std::vector<float> heights(size_t(n) * size_t(n));
  // Dividing by n - 1 puts the last sample exactly on the edge: with 33 samples, x = 16 gives 0.5
  // and x = 32 gives 1.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      heights[size_t(y * n + x)] = BowlHeight(float(x) / float(n - 1), float(y) / float(n - 1));
  heightmap.SetHeights(0, 0, n, n, heights.data(), false);

  // The alpha map by hand (stored with the level): earth on the slopes, grass elsewhere.
  SplatDatabase& database = data->GetSplatDatabase();
  database.m_Splats = splats;
  if (!splats.empty())
  {
    Texture2D* alpha = static_cast<Texture2D*>(make(ClassID::Texture2D));
    alpha->SetName("SplatAlpha 0");
    alpha->Resize(kAlphamapResolution, kAlphamapResolution, kTexFormatARGB32, true);
    alpha->SetWrapMode(kTexWrapClamp);
    alpha->SetIsReadable(true);
    std::vector<ColorRGBAf> weights(size_t(kAlphamapResolution * kAlphamapResolution));
    for (int y = 0; y < kAlphamapResolution; ++y)
      for (int x = 0; x < kAlphamapResolution; ++x)
      {
        // Sampled at texel centres: the first is 0.5 / 32 = 0.015625, the last 0.984375.
        const float u = (float(x) + 0.5f) / kAlphamapResolution, v = (float(y) + 0.5f) / kAlphamapResolution;
        // Steepness 10 gives 0.4 earth and 0.6 grass; from 25 up it is all earth. The two weights
        // add up to 1, and a single layer gets everything.
        const float earth = splats.size() > 1 ? std::clamp(heightmap.GetSteepness(u, v) / 25.0f, 0.0f, 1.0f) : 0.0f;
        weights[size_t(y * kAlphamapResolution + x)] = ColorRGBAf(1 - earth, earth, 0, 0);
      }
    alpha->SetPixels(0, 0, kAlphamapResolution, kAlphamapResolution, int(weights.size()), weights.data(), 0, 0);
    // The smaller levels are derived from the pixels just set, so this has to come after
    // SetPixels.
    alpha->RebuildMipMaps();
    // Handed back separately because the caller has to store the alpha map as an object of its
    // own, which the terrain data only refers to.
    companions.push_back(alpha);
    database.m_AlphaTextures.push_back(PPtr<Texture2D>(alpha));
  }
  // The stored resolutions; the base map itself is made again at load.
  database.SetAlphamapResolutionField(kAlphamapResolution);
  database.SetBaseMapResolution(64);
  return data;
}

// An object without a terrain field is no error: nothing is made and the result is true.
bool MakeTerrainComponents(const DescribedObject& described, const std::map<std::string, Object*>& named, const MakeObjectFunction& make,
                           GameObject& gameObject, std::vector<Component*>& components, std::string& problem)
{
  auto field = described.fields.find("terrain");
  if (field == described.fields.end())
    return true;
  auto data = named.find(field->second);
  // The class is checked before the cast below, which would not notice an asset of another type.
  if (data == named.end() || data->second->GetClassID() != ClassID::TerrainData)
    return problem = "terrain: \"" + field->second + "\" is no TerrainData asset of this level", false;
  TerrainCollider* collider = static_cast<TerrainCollider*>(make(ClassID::TerrainCollider));
  collider->SetTerrainDataReference(PPtr<TerrainData>(static_cast<TerrainData*>(data->second)));
  gameObject.AddComponentInternal(collider);
  components.push_back(collider);
  return true;
}
