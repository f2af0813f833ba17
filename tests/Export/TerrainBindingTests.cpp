// The terrain bindings seen from C#, through the probes of
// tests/Mono/Scripts/TerrainBindingScripts.cs.
#include <gtest/gtest.h>
#include <algorithm>
#include "BaseClasses/MessageTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/Wind.h"
#include "Support/LogCapture.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// Exercises terrain data, its renderers and wind zones from C#, with most of the weight on
// rectangles and sizes at or past their limits. SetUp makes one small terrain and one small
// texture, which the probes use as target and second argument. TearDown destroys both and then
// removes shaders that were not there at the start. The returned text packs several results
// together, so its order follows the order of calls in the probe.
class TerrainBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    // Read before the terrain and texture are made, so shaders that come with them count as new.
    Object::FindAllDerivedObjects(ClassID::Shader, &shadersBefore, false);
    // The heightmap has 33 samples a side, which the resolution test expects to find unchanged.
    data = MakeTerrainData(33, Vector3f(100, 20, 100));
    texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
  }
  void TearDown() override
  {
    // The terrain goes before the texture, since the detail and splat probes give it that texture
    // to use.
    DestroyTerrainData(data);
    DeleteObject(texture);
    // The renderers' materials without their shaders made the default one.
    InstanceIDList shaders;
    Object::FindAllDerivedObjects(ClassID::Shader, &shaders, false);
    for (int id : shaders)
      if (std::find(shadersBefore.begin(), shadersBefore.end(), id) == shadersBefore.end())
        DestroyObjectImmediate(FindObjectByInstanceID(id));
    MonoManagerFixture::TearDown();
  }
  // The target may be null, as it is for the probe that makes its own terrain data.
  std::string Probe(const char* probe, Object* target, Object* other = nullptr) { return RunProbe("TerrainBindingProbe", probe, {target, other}); }
  InstanceIDList shadersBefore;
  TerrainData* data = nullptr;
  Texture2D* texture = nullptr;
};

TEST_F(TerrainBindingTest, HeightRectanglesOutsideTheMapRaiseAndReachingTheEdgeIsAllowed)
{
  const std::string bounds = "ZentuException:Trying to access out-of-bounds terrain height information.";
  EXPECT_EQ(Probe("Heights", data), "ok|" + bounds + "|" + bounds + "|ok|" + bounds + "|0.50|True|" +
                                      "ArgumentException:The array holds fewer values than its rectangle");
}

TEST_F(TerrainBindingTest, HeightmapAndDetailResolutionsTooLargeToMakeAreRefused)
{
  LogCapture log;
  // Refused sizes leave the old ones standing: the heightmap stays at 33 and the detail map at 64.
  EXPECT_EQ(Probe("HugeResolutions", data), "33 33 64");
  EXPECT_EQ(log.Count("Heightmap resolution 1140850705 is too large; the largest is 32769."), 1u) << log.Text();
  // This is the largest signed 32-bit value, where any further addition would overflow, so it must
  // be refused before sizes are computed from it.
  EXPECT_EQ(log.Count("Heightmap resolution 2147483647 is too large; the largest is 32769."), 1u) << log.Text();
  EXPECT_EQ(log.Count("Detail resolution 2147483647 of 1 per patch needs 10000 x 10000 patches, too many to make; the resolution stays 64."), 1u)
    << log.Text();
}

TEST_F(TerrainBindingTest, DetailLayersArePaintedClampedAndReadBack)
{
  EXPECT_EQ(Probe("Details", data, texture), "32 32 255 3 1 1 True|NullReferenceException:(null)|NullReferenceException:(null)");
}

// In the expected text, the size of the array comes before the colon and the sum of its cells
// after it. The whole map of ones gives 64 * 64 = 4096. Two cells going from 1 to 7 add 6 each,
// which makes 4108.
TEST_F(TerrainBindingTest, DetailRectanglesAtAndPastEveryEdgeAreClippedToTheMap)
{
  // Reads: each array has the rectangle's size and holds the cells inside the map. Writes
  // of 3 x 3 sevens change the corner cell (63, 63), nothing past the right edge, the
  // 1 x 1 overlap (0, 0) of (-2, -2) and nothing far right: 4096 - 2 + 14.
  EXPECT_EQ(Probe("DetailEdges", data, texture),
            "2x2:0 2x2:0 2x2:1 2x2:1 1x4:2 2x2:0 3x3:0 2x2:0 2x2:0 64x64:4096 | 7 7 1 1 4108");
}

TEST_F(TerrainBindingTest, TreesAreAddedOnTheGroundClampedAndRemoved)
{
  LogCapture log;
  EXPECT_EQ(Probe("Trees", data), "1 0 0.00 1 False");
}

TEST_F(TerrainBindingTest, SplatsArePaintedThroughTheAlphamaps)
{
  // A rectangle outside the alphamap raises an ArgumentException, while one outside the heightmap
  // raises a ZentuException; scripts can tell them apart by type.
  EXPECT_EQ(Probe("Splats", data, texture), "2 0.0 1.0 4|ArgumentException:Trying to access out-of-bounds alphamap information.|"
                                            "ArgumentException:The array holds fewer values than its rectangle");
}

TEST_F(TerrainBindingTest, RenderersAreHeldUntilDisposedAndRefuseMissingArguments)
{
  // The refused calls raise exceptions with no text after the colon, and the numbers between them
  // show that the probe carries on after each.
  EXPECT_EQ(Probe("Renderers", data), "3 NullReferenceException: 5 NullReferenceException: NullReferenceException: 2 True");
}

TEST_F(TerrainBindingTest, WindZoneFieldsAreReadAndWrittenUnchecked)
{
  // This object is on no list that TearDown clears, so the test destroys it itself.
  GameObject* go = MakeTransformObject("wind");
  WindZone* zone = AddTestComponent<WindZone>(*go);
  EXPECT_EQ(Probe("Wind", zone), "Directional 20 1 0.01|Spherical -3 2");
  // A negative radius is stored as it was given, with no clamping to zero.
  EXPECT_EQ(zone->m_Radius, -3.0f);
  DestroyHierarchy(go);
}

TEST_F(TerrainBindingTest, AScriptsNewTerrainDataIsAFlatSmallMap)
{
  EXPECT_EQ(Probe("Made", nullptr), "33 1 0 0");
}
}
