// TerrainData read from damaged bytes: a heightmap whose stored sizes disagree with
// its samples, level counts that would size the patch tree, a base map resolution of
// 0 and detail counts that disagree with the patches. Each is refused or clamped with
// one error naming the asset, and the first uses after the awake stay in the map.
#include <cmath>
#include <cstring>
#include <functional>
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Support/LogCapture.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// The heightmap ends its layout with m_Width, m_Height, m_Levels and the 3-float scale.
constexpr size_t kWidthFromEnd = 24, kHeightFromEnd = 20, kLevelsFromEnd = 16;
// Without splats, the splat part's two resolutions follow the name "T" (8 bytes) and
// the two empty arrays.
constexpr size_t kAlphamapResolutionAt = 16, kBaseMapResolutionAt = 20;

void PutInt(MemoryStreamBuffer& bytes, size_t fromEnd, int32_t value)
{
  std::memcpy(bytes.data() + bytes.size() - fromEnd, &value, 4);
}

MemoryStreamBuffer Write(Object& object)
{
  MemoryStreamBuffer buffer;
  VectorCacheWriter cacher(buffer);
  DirectBinaryWrite writer(0);
  writer.GetCachedWriter().InitWrite(cacher);
  object.TransferDirectBinaryWrite(writer);
  EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
  return buffer;
}

// Read as a level's object is, then awoken as loaded.
TerrainData* ReadAndAwake(const MemoryStreamBuffer& bytes)
{
  TerrainData* data = static_cast<TerrainData*>(CreateObjectOfClass(ClassID::TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
  data->Reset();
  VectorCacheReader cacher(bytes);
  DirectBinaryRead reader(0);
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  data->TransferDirectBinaryRead(reader);
  reader.GetCachedReader().EndRead();
  data->Awake(kAwakeDidLoad);
  return data;
}

struct DamageCase
{
  const char* name;
  std::function<void(TerrainData&)> before;   // on the data written
  std::function<void(MemoryStreamBuffer&)> patch;   // on its bytes
  const char* error;   // empty: none
};

TEST(DamagedTerrainData, IsRefusedOrClampedWithOneErrorAndTheFirstUsesStayInTheMap)
{
  const char* const heights = "TerrainData 'T': the heightmap is damaged";
  const char* const details = "TerrainData 'T': the detail data is damaged";
  const auto none = [](TerrainData&) {};
  const auto keep = [](MemoryStreamBuffer&) {};
  const auto side = [](int32_t w, int32_t h) {
    return [w, h](MemoryStreamBuffer& b) {
      PutInt(b, kWidthFromEnd, w);
      PutInt(b, kHeightFromEnd, h);
    };
  };
  // A value at a known place of the layout, checked before it is replaced.
  const auto at = [](size_t offset, int32_t stored, int32_t value) {
    return [=](MemoryStreamBuffer& b) {
      int32_t was = 0;
      std::memcpy(&was, b.data() + offset, 4);
      EXPECT_EQ(was, stored);
      std::memcpy(b.data() + offset, &value, 4);
    };
  };
  const auto levels = [](int32_t l) { return [l](MemoryStreamBuffer& b) { PutInt(b, kLevelsFromEnd, l); }; };
  const DamageCase cases[] = {
      {"whole", none, keep, ""},
      {"33 stored as 65", none, side(65, 65), heights},
      {"33000 wide", none, side(33000, 33), heights},
      {"negative height", none, side(33, -33), heights},
      {"levels 12", none, levels(12), heights},
      {"levels 13", none, levels(13), heights},
      {"levels 20", none, levels(20), heights},
      {"levels 40", none, levels(40), heights},
      {"levels 0", none, levels(0), heights},
      {"samples short", [](TerrainData& d) { d.GetHeightmap().m_Heights.resize(1000); }, keep, heights},
      {"errors short", [](TerrainData& d) { d.GetHeightmap().m_PrecomputedError.pop_back(); }, keep, heights},
      {"ranges long", [](TerrainData& d) { d.GetHeightmap().m_MinMaxPatchHeights.push_back(0); }, keep, heights},
      {"a small patch count without patches (an older layout)", [](TerrainData& d) { d.GetDetailDatabase().m_PatchCount = 3; }, keep, ""},
      {"a large patch count without patches", [](TerrainData& d) { d.GetDetailDatabase().m_PatchCount = 46341; }, keep, details},
      {"patch count past its patches",
       [](TerrainData& d) {
         d.GetDetailDatabase().SetDetailResolution(16, 8);
         d.GetDetailDatabase().m_PatchCount = 3;
       },
       keep, details},
      {"patch count far past the patches",
       [](TerrainData& d) {
         d.GetDetailDatabase().SetDetailResolution(16, 8);
         d.GetDetailDatabase().m_PatchCount = 46341;
       },
       keep, details},
      {"patch samples 0",
       [](TerrainData& d) {
         d.GetDetailDatabase().SetDetailResolution(16, 8);
         d.GetDetailDatabase().m_PatchSamples = 0;
       },
       keep, details},
      {"a layer without its counts",
       [](TerrainData& d) {
         d.GetDetailDatabase().SetDetailResolution(16, 8);
         d.GetDetailDatabase().m_Patches[3].layerIndices = {0};
         d.GetDetailDatabase().m_Patches[3].numberOfObjects.assign(10, 1);
       },
       keep, details},
      {"alphamap resolution 0", none, at(kAlphamapResolutionAt, 512, 0), ""},
      {"base map resolution 0", none, at(kBaseMapResolutionAt, 512, 0), ""},
      {"base map resolution -7", none, at(kBaseMapResolutionAt, 512, -7), ""},
  };
  for (const DamageCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    TerrainData* source = MakeTerrainData(33, Vector3f(32, 10, 32));
    source->SetName("T");
    FillHeights(*source, [](int x, int y) { return float(x + y) / 64.0f; });
    c.before(*source);
    MemoryStreamBuffer bytes = Write(*source);
    c.patch(bytes);
    DestroyTerrainData(source);

    LogCapture log;
    TerrainData* data = ReadAndAwake(bytes);
    if (*c.error != 0)
      EXPECT_EQ(log.Count(c.error), 1u) << log.Text();
    else
      EXPECT_EQ(log.Count("is damaged"), 0u) << log.Text();
    Heightmap& map = data->GetHeightmap();
    EXPECT_EQ(map.GetLevels(), 1);
    ASSERT_EQ(map.GetWidth(), 33);
    ASSERT_EQ(map.GetHeightSamples(), 33);
    ASSERT_EQ(map.m_Heights.size(), 33u * 33u);
    // The first uses: heights at and past the corners, every patch, a script's block.
    EXPECT_TRUE(std::isfinite(map.GetHeight(32, 32)));
    EXPECT_TRUE(std::isfinite(map.GetHeight(40000, -5)));
    std::vector<float> block(33 * 33);
    map.GetHeights(0, 0, 33, 33, block.data());
    for (int level = 0; level <= map.GetLevels(); ++level)
      for (int p = 0; p < map.GetPatchCountAtLevel(level) * map.GetPatchCountAtLevel(level); ++p)
        EXPECT_TRUE(std::isfinite(map.GetPatchError(p % map.GetPatchCountAtLevel(level), p / map.GetPatchCountAtLevel(level), level)));
    const float one = 1.0f;
    map.SetHeights(32, 32, 1, 1, &one, false);
    EXPECT_EQ(map.GetRawSample(32, 32), 32766);
    DetailDatabase& detail = data->GetDetailDatabase();
    EXPECT_EQ(detail.m_Patches.size(), size_t(detail.m_PatchCount) * size_t(detail.m_PatchCount));
    const int r = detail.GetResolution();
    std::vector<int> counts(size_t(r) * size_t(r) + 4);
    detail.GetSupportedLayers(0, 0, r, r, nullptr);
    if (r > 0)
      detail.GetLayer(0, 0, r, r, 0, counts.data());
    SplatDatabase& splats = data->GetSplatDatabase();
    EXPECT_GE(splats.GetAlphamapResolution(), 16);
    EXPECT_GE(splats.GetBaseMapResolution(), 16);
    DestroyTerrainData(data);
  }
}
}
