// A TerrainData's object data as a level or bundle holds it, read by the direct
// readers and awoken as loaded, then used as a game's first frame and scripts use it:
// heights at and past the corners, the whole block, interpolated heights and normals,
// every patch's error and bounds, the delayed LOD, a one-sample edit; the detail
// layers over the whole map and rectangles past its edges; the alpha maps.
// Input: [mode][data]; mode bit 0: the byte-swapping reader. Seeds: a 33 x 33 map with
// a slope, detail layers and a splat, and a 65 x 65 map.
#include <vector>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
TerrainData* NewTerrainData()
{
  TerrainData* data = static_cast<TerrainData*>(MakeFuzzObject(TerrainData::kClassID));
  if (data != nullptr)
    data->Reset();
  return data;
}

void AddSeed(FuzzSeeds& seeds, TerrainData& data)
{
  const FuzzBytes bytes = WriteFuzzObjectData(data);
  FuzzBytes seed = {0};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  seeds.Add(seed);
}

void WriteSeeds(FuzzSeeds& seeds)
{
  EnsureFuzzNullDeviceAndMessages();
  for (int resolution : {33, 65})
  {
    TerrainData* data = NewTerrainData();
    if (data == nullptr)
      return;
    data->SetName("T");
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(resolution);
    map.SetSize(Vector3f(32, 10, 32));
    const int w = map.GetWidth();
    std::vector<float> heights(size_t(w) * size_t(w));
    for (size_t i = 0; i < heights.size(); ++i)
      heights[i] = float(i % size_t(w)) / float(w);
    map.SetHeights(0, 0, w, w, heights.data(), false);
    if (resolution == 33)
    {
      DetailDatabase& details = data->GetDetailDatabase();
      details.m_DetailPrototypes.push_back(DetailPrototype());
      details.SetDetailResolution(16, 8);
      std::vector<int> counts(16 * 16, 3);
      details.SetLayers(0, 0, 16, 16, 0, counts.data());
      data->GetSplatDatabase().m_Splats.push_back(SplatPrototype());
    }
    AddSeed(seeds, *data);
    DeleteFuzzObject(data);
  }
}

void Use(TerrainData& data)
{
  Heightmap& map = data.GetHeightmap();
  const int w = map.GetWidth(), h = map.GetHeightSamples();
  float sink = map.GetHeight(0, 0) + map.GetHeight(w - 1, h - 1) + map.GetHeight(w + 5, -5);
  if (w > 0 && h > 0 && size_t(w) * size_t(h) <= (size_t(1) << 20))
  {
    std::vector<float> block(size_t(w) * size_t(h));
    map.GetHeights(0, 0, w, h, block.data());
    sink += block.back();
  }
  sink += map.GetInterpolatedHeight(0.5f, 0.5f) + map.GetInterpolatedNormal(0.25f, 0.75f).y + map.GetSteepness(1.0f, 0.0f);
  for (int level = 0; level <= map.GetLevels(); ++level)
  {
    const int n = map.GetPatchCountAtLevel(level);
    for (int py = 0; py < n && py < 64; ++py)
      for (int px = 0; px < n && px < 64; ++px)
        sink += map.GetPatchError(px, py, level) + map.GetPatchBounds(px, py, level).center.y;
  }
  map.ComputeDelayedLod();
  const float one = 1.0f;
  if (w > 0 && h > 0)
    map.SetHeights(w - 1, h - 1, 1, 1, &one, true);
  map.ComputeDelayedLod();

  DetailDatabase& details = data.GetDetailDatabase();
  const int r = details.GetResolution();
  const int side = r < 64 ? r : 64;
  std::vector<int> counts(size_t(side) * size_t(side) + 4, 1);
  details.GetSupportedLayers(0, 0, r, r, nullptr);
  const int rectangles[][4] = {{0, 0, side, side}, {r, 0, 2, 2}, {r - 1, r - 1, 2, 2}, {-1, -1, 2, 2}};
  for (const auto& rect : rectangles)
    if (rect[2] * rect[3] <= int(counts.size()))
    {
      details.GetLayer(rect[0], rect[1], rect[2], rect[3], 0, counts.data());
      if (!details.m_DetailPrototypes.empty())
        details.SetLayers(rect[0], rect[1], rect[2], rect[3], 0, counts.data());
    }
  SplatDatabase& splats = data.GetSplatDatabase();
  if (splats.GetDepth() > 0 && splats.GetAlphamapResolution() > 0)
  {
    std::vector<float> alphas(size_t(splats.GetDepth()));
    splats.GetAlphamaps(0, 0, 1, 1, alphas.data());
  }
  (void)sink;
}
}

ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  EnsureFuzzNullDeviceAndMessages();
  TerrainData* terrain = NewTerrainData();
  if (terrain == nullptr)
    return 0;
  ReadFuzzObjectData(*terrain, FuzzBytes(data + 1, data + size), (data[0] & 1) != 0);
  terrain->Awake(kAwakeDidLoad);
  Use(*terrain);
  // A loaded terrain makes no alpha maps of its own (its base map it deletes itself).
  DeleteFuzzObject(terrain);
  return 0;
}
