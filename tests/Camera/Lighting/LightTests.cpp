// Lights: their settings and derived values, the light list's main light, the
// per-object light sets of the two loops, the SH constants, and the small helpers
// of the render loop (gamma, queue clamping, sorts that meet NaN).
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"
#include "Support/GlobalStateGuard.h"

namespace
{
// Fixture for tests that need real Light objects. MakeLight records each light in m_Lights, and
// TearDown deletes them all after the test body has ended. A LightManager local to a test is
// therefore gone before its lights are, which is why the tests take their lights out of it first.
class LightTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    // The keyword set is global to the process, so it is saved here and put back in TearDown;
    // otherwise keywords switched by one test would reach the next.
    m_Keywords = GetGlobalShaderKeywords();
  }
  void TearDown() override
  {
    for (Light* light : m_Lights)
      DeleteObject(light);
    SetGlobalShaderKeywords(m_Keywords);
  }
  // Reset comes before the setters so that its defaults do not overwrite the requested values. The
  // intensity passes through the setter's clamp: asking for 9 gives a light of 8.
  Light* MakeLight(int type, float intensity, int renderMode = kLightRenderAuto)
  {
    Light* light = static_cast<Light*>(CreateObjectOfClass(ClassID::Light, 0, kMemBaseObject, kCreateObjectDefault));
    light->Reset();
    light->SetType(type);
    light->SetIntensity(intensity);
    light->SetRenderMode(renderMode);
    m_Lights.push_back(light);
    return light;
  }
  // Culling input that rejects nothing by plane: with a zero normal and a distance of 1, each
  // plane evaluates to 0x + 0y + 0z + 1 = 1 at every point, so no position lies behind one.
  static ShadowCullData SeeEverything()
  {
    ShadowCullData d;
    for (Plane& p : d.planes)
      p = Plane(0, 0, 0, 1);
    d.farDistance = 1000;
    d.shadowDistance = 100;
    return d;
  }
  // A node at the origin whose local and world boxes agree because its matrix is the identity. It
  // has no renderer, so it only suits calls that work from the transform info.
  static VisibleNode UnitNode()
  {
    VisibleNode node{};
    node.transformInfo.worldMatrix = Matrix4x4f::Identity();
    node.transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    node.transformInfo.localAABB = node.transformInfo.worldAABB;
    node.transformInfo.invScale = 1;
    node.renderer = nullptr;
    node.lodFade = 0.999f;
    return node;
  }

  std::vector<Light*> m_Lights;
  ShaderKeywordSet m_Keywords = 0;
};
}

TEST(LightAttenuation, FallsAsTheInverseSquareAndFadesToZeroAtTheRange)
{
  EXPECT_FLOAT_EQ(ComputeLightAttenuation(0.0f), 1.0f);
  // The argument is the squared distance over the squared range, so 0.64 stands for 0.8 of the
  // range. Up to there the curve is 1 / (1 + 25t), here 1 / (1 + 16) = 1/17.
  EXPECT_NEAR(ComputeLightAttenuation(0.64f), 1.0f / 17.0f, 1e-5f);
  // From 0.64 to 1 the curve is also multiplied by a linear fade. 0.82 is the midpoint of that
  // span, hence the factor 0.5.
  EXPECT_NEAR(ComputeLightAttenuation(0.82f), 1.0f / (1.0f + 25.0f * 0.82f) * 0.5f, 1e-4f);
  // Compared exactly, not with a tolerance: a light must add nothing at its range or beyond, or a
  // visible edge would appear where it is culled.
  EXPECT_EQ(ComputeLightAttenuation(1.0f), 0.0f);
  EXPECT_EQ(ComputeLightAttenuation(4.0f), 0.0f);
  // The factor is 25 over the squared range, so a range of 5 gives 25 / 25 = 1.
  EXPECT_FLOAT_EQ(LightQuadAttenuation(5.0f), 1.0f);
}

// Intensity is held to 0..8, the range to 0 or more, and the spot angle to 1..179 degrees. Each
// assertion reads the value back through the getter, so it sees what was stored and not what was
// passed.
TEST_F(LightTest, SettersClampAsScriptsSeeThem)
{
  Light* light = MakeLight(kLightSpot, 9.0f);
  EXPECT_EQ(light->GetIntensity(), 8.0f);
  light->SetIntensity(-1.0f);
  EXPECT_EQ(light->GetIntensity(), 0.0f);
  // A NaN must not be stored, since it would spread into every colour and sort key computed from
  // the intensity. Comparisons with NaN are false, so a clamp has to be written with that in mind.
  light->SetIntensity(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(light->GetIntensity(), 0.0f);
  light->SetRange(-5.0f);
  EXPECT_EQ(light->GetRange(), 0.0f);
  light->SetSpotAngle(200.0f);
  EXPECT_EQ(light->GetSpotAngle(), 179.0f);
  light->SetSpotAngle(0.5f);
  EXPECT_EQ(light->GetSpotAngle(), 1.0f);
}

// Checks the record handed to the device for fixed-function lighting. The w of the position tells
// the kinds apart: 1 for a point light's place, 0 for a directional light's direction.
TEST_F(LightTest, VertexRecordsByType)
{
  Light* point = MakeLight(kLightPoint, 1.0f);
  point->SetRange(5.0f);
  GfxVertexLight p = point->ComputeVertexLightData();
  // A light that is not a spot carries an angle of -1 and a fixed placeholder direction, so the
  // record is fully defined for every field checked here.
  EXPECT_EQ(p.spotAngle, -1.0f);
  EXPECT_EQ(p.spotDirection, Vector4f(1, 0, 0, 0));
  EXPECT_EQ(p.position.w, 1.0f);
  // The range of 5 set above gives 25 / (5 * 5) = 1, the same factor LightQuadAttenuation returns.
  EXPECT_FLOAT_EQ(p.quadraticAttenuation, 1.0f);

  Light* sun = MakeLight(kLightDirectional, 0.5f);
  GfxVertexLight d = sun->ComputeVertexLightData();
  EXPECT_EQ(d.position, Vector4f(0, 0, 1, 0));
  // A directional light has no distance to fall off over, so its factor is 0.
  EXPECT_EQ(d.quadraticAttenuation, 0.0f);
  // The intensity is already multiplied into the colour, alpha included, so the record needs no
  // separate intensity.
  EXPECT_EQ(d.color, Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(d.type, 1);
  EXPECT_EQ(sun->GetLightKeyword(), 1);
  EXPECT_EQ(point->GetLightKeyword(), 3);
}

TEST_F(LightTest, ShadowsWeighSixteenTimesAndNotImportantLightsNeverLeadTheScene)
{
  Light* plain = MakeLight(kLightDirectional, 1.0f);
  Light* shadowed = MakeLight(kLightDirectional, 1.0f);
  shadowed->SetShadows(1);
  // The factor 16 applies to both measures, the scene-wide brightness that picks the main light
  // and the per-object importance. Equal lights are compared so that the shadow setting is the
  // only difference.
  EXPECT_FLOAT_EQ(shadowed->GetMainLightBrightness(), 16.0f * plain->GetMainLightBrightness());
  EXPECT_FLOAT_EQ(shadowed->GetImportance(Vector3f(0, 0, 0)), 16.0f * plain->GetImportance(Vector3f(0, 0, 0)));
  // An intensity of 8 is the most the setter allows, so the 0 below comes from the render mode and
  // not from a dim light.
  Light* quiet = MakeLight(kLightDirectional, 8.0f, kLightRenderNotImportant);
  EXPECT_EQ(quiet->GetMainLightBrightness(), 0.0f);
  Light* baked = MakeLight(kLightDirectional, 8.0f);
  // The baked case sets both the mode and the flag that the light really was lightmapped; with the
  // two together its brightness is 0 in spite of the intensity.
  baked->SetActuallyLightmapped(true);
  baked->SetLightmapping(kLightmappingBakedOnly);
  EXPECT_EQ(baked->GetMainLightBrightness(), 0.0f);
}

TEST_F(LightTest, TheFirstOfEqualMainLightsStaysAndItsRemovalElectsTheNext)
{
  LightManager manager;
  Light* a = MakeLight(kLightDirectional, 1.0f);
  Light* b = MakeLight(kLightDirectional, 1.0f);
  // The point light is the brightest of the three, yet is not elected at any step: only
  // directional lights compete for the main light.
  Light* point = MakeLight(kLightPoint, 8.0f);
  manager.AddLight(*a);
  manager.AddLight(*point);
  manager.AddLight(*b);
  EXPECT_EQ(manager.GetMainLight(), a);
  // Removing the main light has to elect a successor at once, or the manager would keep a pointer
  // to a light it no longer holds.
  manager.RemoveLight(*a);
  EXPECT_EQ(manager.GetMainLight(), b);
  // Removal keeps the order of the remaining lights. The order matters because it decides between
  // equally bright candidates.
  EXPECT_EQ(manager.GetLights(), (std::vector<Light*>{point, b}));
  // A brighter light takes over; dimming it to 0 re-elects over the whole list.
  manager.AddLight(*a);
  a->SetIntensity(2.0f);
  // The election is brought up to date by an explicit call after the change. Here a rises to 2
  // against b's 1 and takes over, although it now stands last in the list.
  manager.UpdateMainLight(*a);
  EXPECT_EQ(manager.GetMainLight(), a);
  a->SetIntensity(0.0f);
  manager.UpdateMainLight(*a);
  EXPECT_EQ(manager.GetMainLight(), b);
  manager.RemoveLight(*b);
  manager.RemoveLight(*a);
  manager.RemoveLight(*point);
  EXPECT_EQ(manager.GetMainLight(), nullptr);
}

// Two pixel lights are allowed for three candidates. The weaker pixel light is listed twice, as
// the last pixel light and as the first vertex light, so that it can fade from one set to the
// other instead of popping.
TEST_F(LightTest, ForwardBlockOfThreeAutoLightsAtPixelCountTwo)
{
  LightManager manager;
  Light* strong = MakeLight(kLightPoint, 0.9f);
  Light* middle = MakeLight(kLightPoint, 0.5f);
  Light* weak = MakeLight(kLightPoint, 0.1f);
  // Listed weakest first: the block's order comes from the keys.
  manager.AddLight(*weak);
  manager.AddLight(*strong);
  manager.AddLight(*middle);
  manager.StartLightCulling(SeeEverything(), false);
  MemoryBlock out(64), scratch(64);
  // Four bytes are not a multiple of a pointer's alignment on a 64-bit build, so the light array
  // has to be aligned inside the block; the check on GetLights below covers this.
  out.Allocate(4);   // the block starts where the used size stood
  const VisibleNode node = UnitNode();
  // The result is an offset into the output block, not a pointer, and is turned into one through
  // At only once the block has been filled.
  const size_t at = manager.GetForwardObjectLights(node, false, false, false, 2, false, ColorRGBAf(0, 0, 0, 1), out, scratch);
  const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(out.At(at));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block.GetLights()) % alignof(Light*), 0u);
  EXPECT_EQ(block.mainLight, nullptr);
  // The counts are asserted, not just expected, because the indexed reads below would run past the
  // array if they were smaller. The array holds the pixel lights first and the vertex lights right
  // after them.
  ASSERT_EQ(block.pixelLightCount, 2);
  ASSERT_EQ(block.vertexLightCount, 2);
  EXPECT_EQ(block.GetLights()[0], strong);
  EXPECT_EQ(block.GetLights()[1], middle);
  EXPECT_EQ(block.GetLights()[2], middle);
  EXPECT_EQ(block.GetLights()[3], weak);
  // The fade sets the last pixel light (0.5) against the first light left out (0.1) and the
  // strongest (0.9): 0.4 / 0.801, about 0.499. The 0.001 keeps the divisor above zero when all
  // keys are equal.
  EXPECT_FLOAT_EQ(block.pixelFade, (0.5f - 0.1f) / (0.9f - 0.1f + 0.001f));
  // No light was left over after the vertex set, so the last vertex light has nothing to fade
  // against and keeps its full weight.
  EXPECT_EQ(block.vertexFade, 1.0f);
  // Scratch memory is handed back by the time the call returns, so one block can serve object
  // after object without growing.
  EXPECT_EQ(scratch.GetUsed(), 0u);
  manager.ClearCulledLights();
  EXPECT_TRUE(manager.GetCulledLights().empty());
  for (Light* l : {weak, strong, middle})
    manager.RemoveLight(*l);
}

TEST_F(LightTest, ForwardBlockTakesTheSunAsMainLightAndOverflowIntoSH)
{
  LightManager manager;
  Light* sun = MakeLight(kLightDirectional, 1.0f);
  Light* second = MakeLight(kLightDirectional, 0.5f);
  std::vector<Light*> points;
  // The intensities run from 0.1 to 0.5, so points[4] is the strongest and must head the vertex
  // lights, while points[0] is the weakest.
  for (int i = 0; i < 5; ++i)
    points.push_back(MakeLight(kLightPoint, 0.1f + 0.1f * float(i)));
  manager.AddLight(*sun);
  manager.AddLight(*second);
  for (Light* p : points)
    manager.AddLight(*p);
  manager.StartLightCulling(SeeEverything(), false);
  MemoryBlock out, scratch;
  const VisibleNode node = UnitNode();
  // Pixel count 0: everything else is a vertex candidate; the second sun and the fifth point go to SH.
  const size_t at = manager.GetForwardObjectLights(node, false, false, false, 0, false, ColorRGBAf(0.2f, 0.4f, 0.6f, 1), out, scratch);
  const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(out.At(at));
  EXPECT_EQ(block.mainLight, sun);
  EXPECT_EQ(block.pixelLightCount, 0);
  EXPECT_EQ(block.vertexLightCount, 4);
  EXPECT_EQ(block.GetLights()[0], points[4]);
  // The 27 floats hold nine coefficients with red, green and blue side by side. Index 3 * 2 is
  // therefore the red value of coefficient 2, the one that follows z.
  EXPECT_GT(std::fabs(block.sh[3 * 2]), 0.0f);   // the z lobe of the second sun
  // 3.5449078 is 2 * sqrt(pi), the scale at which an ambient colour is stored in the constant
  // term. Ambient alone would leave red at 0.2 times that, so a different value shows that light
  // was added.
  EXPECT_NE(block.sh[0], 0.2f * 3.5449078f);     // ambient plus what went in
  manager.ClearCulledLights();
  for (Light* l : manager.GetLights())
    manager.RemoveLight(*l);
}

TEST_F(LightTest, VertexLitListsKeepKeyOrderUpToTheDeviceLights)
{
  ScopedCurrentDevice<TraceGfxDevice> device;
  // Five lights against a device limit of three: the list must keep the strongest, 0.5, 0.4 and
  // 0.3, and drop the rest.
  gGraphicsCaps.maxLights = 3;
  LightManager manager;
  for (int i = 0; i < 5; ++i)
    manager.AddLight(*MakeLight(kLightPoint, 0.1f * float(i + 1)));
  manager.StartLightCulling(SeeEverything(), false);
  MemoryBlock out, scratch;
  const size_t at = manager.GetVertexLitObjectLights(UnitNode(), false, out, scratch);
  const VertexLitLightList& list = *reinterpret_cast<const VertexLitLightList*>(out.At(at));
  ASSERT_EQ(list.count, 3u);
  EXPECT_FLOAT_EQ(list.GetLights()[0]->GetIntensity(), 0.5f);
  EXPECT_FLOAT_EQ(list.GetLights()[2]->GetIntensity(), 0.3f);
  // All five lights are passed on purpose. SetupVertexLights applies the device limit itself, so
  // the trace holds three SetLight calls and not five.
  SetupVertexLights(5, m_Lights.data());
  EXPECT_EQ(std::count_if(device.device().entries.begin(), device.device().entries.end(), [](const auto& e) { return e.name == "SetLight"; }), 3);
  manager.ClearCulledLights();
  for (Light* l : manager.GetLights())
    manager.RemoveLight(*l);
}

// NaN compares false with everything, which breaks the ordering std::sort relies on and can send
// it outside the array. The sort must therefore replace such keys before it compares them.
TEST(LightSort, NaNKeysSortAsTheLargestWithoutLeavingTheRange)
{
  std::vector<ObjectLightEntry> entries;
  // Every third key is NaN and the others repeat 0 to 16, so there are many ties. 200 entries are
  // enough to get past the short-range insertion step common in std::sort implementations.
  for (int i = 0; i < 200; ++i)
    entries.push_back(ObjectLightEntry{nullptr, (i % 3 == 0) ? std::numeric_limits<float>::quiet_NaN() : float(i % 17), true});
  SortObjectLights(entries.data(), int(entries.size()));
  // This check also fails if any NaN is left in a key, as >= is false for it. The keys are
  // rewritten in place, so the front entry reads infinity.
  for (size_t i = 1; i < entries.size(); ++i)
    EXPECT_GE(entries[i - 1].key, entries[i].key);
  EXPECT_EQ(entries.front().key, std::numeric_limits<float>::infinity());
}

TEST(SphericalHarmonics, AmbientAloneGivesTheColourInTheConstantTerms)
{
  float sh[27] = {};
  const double r = 0.25, g = 0.5, b = 0.75;
  // The constant basis function is 1 / (2 * sqrt(pi)), so storing the colour times 2 * sqrt(pi)
  // makes the product the colour again: 0.25 is stored as about 0.886 and returns as 0.25.
  sh[0] = float(r * 2.0 * std::sqrt(3.14159265358979323846));
  sh[1] = float(g * 2.0 * std::sqrt(3.14159265358979323846));
  sh[2] = float(b * 2.0 * std::sqrt(3.14159265358979323846));
  float v[7][4];
  ComputeSHShaderConstants(sh, v);
  EXPECT_NEAR(v[0][3], r, 1e-6);
  EXPECT_NEAR(v[1][3], g, 1e-6);
  EXPECT_NEAR(v[2][3], b, 1e-6);
  // With only the constant terms filled, every other output must be exactly 0. The skipped slots
  // are the three constants checked above and v[6][3], which is a fixed 1.
  for (int i = 0; i < 7; ++i)
    for (int c = 0; c < 4; ++c)
      if (!(i < 3 && c == 3) && !(i == 6 && c == 3))
        EXPECT_EQ(v[i][c], 0.0f) << i << "," << c;
  EXPECT_EQ(v[6][3], 1.0f);
}

TEST(SphericalHarmonics, ADirectionalLobeReconstructsAgainstADoubleReference)
{
  // The shader's sum SHA.(n,1) + SHB.(xy, yz, zz, xz) + SHC.(x²-y²) for a unit lobe
  // along d, evaluated at n = d, against the clamped-cosine convolution in doubles.
  const double pi = 3.14159265358979323846;
  // A unit vector: 0.2304 + 0.36 + 0.4096 = 1. Its components are all different and none is 0, so
  // swapped axes or a lost term change the sum.
  const Vector3f d(0.48f, 0.6f, 0.64f);
  float sh[27] = {};
  ProjectDirectionalLightToSH(sh, d, ColorRGBAf(1, 1, 1, 1));
  float v[7][4];
  ComputeSHShaderConstants(sh, v);
  const double x = d.x, y = d.y, z = d.z;
  // Only the red rows v[0], v[3] and v[6] are summed; the light is white, so red stands for its
  // full strength.
  const double shader = v[0][0] * x + v[0][1] * y + v[0][2] * z + v[0][3] + v[3][0] * x * y + v[3][1] * y * z + v[3][2] * z * z + v[3][3] * x * z +
                        v[6][0] * (x * x - y * y);
  const double Y[9] = {0.282094791773878, -0.488602511902920 * y, 0.488602511902920 * z, -0.488602511902920 * x, 1.092548430592079 * x * y,
                       -1.092548430592079 * y * z, 0.946174695757560 * (z * z - 1.0 / 3.0), -1.092548430592079 * x * z,
                       0.546274215296039 * (x * x - y * y)};
  // The clamped cosine scales each band by its own factor: pi for the constant, 2 * pi / 3 for the
  // linear and pi / 4 for the quadratic terms.
  const double band[9] = {pi, 2 * pi / 3, 2 * pi / 3, 2 * pi / 3, pi / 4, pi / 4, pi / 4, pi / 4, pi / 4};
  double reference = 0;
  for (int c = 0; c < 9; ++c)
    reference += 16.0 * pi / 17.0 * Y[c] * Y[c] * band[c] / pi;
  EXPECT_NEAR(shader, reference, 1e-4);
}

TEST(RenderLoopHelpers, GammaCurveQueueClampAndTemporaryTextureSlots)
{
  const ColorRGBAf c = GammaToLinearSpaceColor(ColorRGBAf(0.04045f, 0.5f, 1.0f, 0.3f));
  // 0.04045 is the last input on the straight part of the sRGB curve, which is a plain division by
  // 12.92; 0.5 below takes the power branch and gives about 0.214. Alpha is not a colour and stays
  // unchanged.
  EXPECT_FLOAT_EQ(c.r, 0.04045f / 12.92f);
  EXPECT_NEAR(c.g, std::pow(0.555 / 1.055, 2.4), 1e-6);
  EXPECT_EQ(c.b, 1.0f);
  EXPECT_EQ(c.a, 0.3f);
  // Queues are stored as int16_t in RenderQueueEntry. Without the clamp 40000 would wrap to -25536
  // and be drawn first instead of last.
  EXPECT_EQ(ClampRenderQueue(40000), 32767);
  EXPECT_EQ(ClampRenderQueue(-40000), -32768);
  EXPECT_EQ(ClampRenderQueue(2501), 2501);
}

TEST(RenderLoopHelpers, ForwardOrderSortsNaNDistancesAsNearest)
{
  std::vector<RenderQueueEntry> entries;
  // Even entries get queue 2000 and odd ones 3000, 32 of each. Distances are negative, so a larger
  // value is nearer, and every fifth one is NaN.
  for (int i = 0; i < 64; ++i)
    entries.push_back(RenderQueueEntry{nullptr, int16_t(i % 2 == 0 ? 2000 : 3000), 0, 0, 0,
                                       (i % 5 == 0) ? std::numeric_limits<float>::quiet_NaN() : float(-i), 0, nullptr, nullptr});
  std::vector<RenderPassEntry> passes;
  for (int i = 0; i < 64; ++i)
    passes.push_back(RenderPassEntry{i, kForwardFirstPass});
  SortForwardPasses(passes, entries, true);
  ASSERT_EQ(passes.size(), 64u);
  EXPECT_EQ(entries[size_t(passes.front().entryIndex)].queue, 2000);
  // The opaque order runs from near to far within a queue, so a NaN taken as infinitely near comes
  // out at the front.
  EXPECT_TRUE(std::isnan(entries[size_t(passes.front().entryIndex)].sortDistance));
  for (size_t i = 1; i < 32; ++i)
    EXPECT_EQ(entries[size_t(passes[i].entryIndex)].queue, 2000);
  SortVertexLitPasses(passes, entries, false);
  EXPECT_EQ(entries[size_t(passes.back().entryIndex)].queue, 3000);
}

TEST_F(LightTest, TheRenderLoopKeepsAtMostEightTemporaryTextures)
{
  Camera* camera = static_cast<Camera*>(CreateObjectOfClass(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
  CameraRenderLoop& loop = camera->GetRenderLoop();
  RenderTexture* textures[9] = {};
  // The pointers are null, yet each takes a slot: the limit counts additions, not textures. The
  // ninth is refused with false and must leave the count at 8.
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(loop.AddTemporaryTexture(textures[i]));
  EXPECT_FALSE(loop.AddTemporaryTexture(textures[8]));
  EXPECT_EQ(loop.GetTemporaryTextureCount(), 8);
  loop.ReleaseTemporaryTextures();
  EXPECT_EQ(loop.GetTemporaryTextureCount(), 0);
  // The camera is not in m_Lights, so TearDown would not delete it. It goes last because the loop
  // reference points into it.
  DeleteObject(camera);
}

// The sorts against the order written out field by field, on passes with many ties:
// in entry order (the loops' own, one word a pass) and shuffled (the wide keys).
TEST(RenderLoopHelpers, PassSortsFollowTheFieldOrderWhateverTheInputOrder)
{
  // The fixed seed makes each run draw the same entries, so a failure can be repeated.
  std::mt19937 random(5);
  std::vector<RenderQueueEntry> entries;
  // The repeated -3 makes ties on distance, 0 and -0 must count as equal, and the NaN must count
  // as nearest.
  const float distances[] = {-3.0f, -3.0f, 0.0f, -0.0f, -1.5f, std::numeric_limits<float>::quiet_NaN(), -7.25f};
  // The queues are 2000, 2450 or 2900. Braced initialisers are evaluated from left to right, so
  // the random draws are taken in the order written.
  for (int i = 0; i < 300; ++i)
    entries.push_back(RenderQueueEntry{nullptr, int16_t(2000 + 450 * int(random() % 3)), 0, int32_t(random() % 3), int32_t(random() % 3),
                                       distances[random() % 7], 0, nullptr, nullptr});
  std::vector<RenderPassEntry> passes;
  // Entry i gets 1 + i % 3 passes, 600 in all. The low byte of the flags is the pass number, and
  // only pass 0 carries the first-pass bit.
  for (int i = 0; i < 300; ++i)
    for (uint32_t p = 0; p < 1 + uint32_t(i % 3); ++p)
      passes.push_back(RenderPassEntry{i, p | (p == 0 ? kForwardFirstPass : 0u)});
  // Spells out the order as a tuple compared from left to right. Transparent passes put distance
  // right after the queue, far to near; opaque ones put it after the state fields, near to far.
  // The pass number and entry index leave no two passes equal, so exactly one result is right.
  auto key = [&](const RenderPassEntry& p, bool forward, bool opaque) {
    const RenderQueueEntry& e = entries[size_t(p.entryIndex)];
    const float d = std::isnan(e.sortDistance) ? std::numeric_limits<float>::infinity() : (e.sortDistance == 0.0f ? 0.0f : e.sortDistance);
    const int first = (p.flags & kForwardFirstPass) != 0 ? 0 : 1;
    // The forward order puts higher batch indices first, the vertex-lit order lower ones.
    const int batch = forward ? -e.staticBatchIndex : e.staticBatchIndex;
    // The material index only counts for entries with batch index 0; for the others it is levelled
    // to 0 so that it cannot split a batch.
    const int materialIndex = e.staticBatchIndex == 0 ? e.materialIndex : 0;
    return std::make_tuple(int(e.queue), opaque ? 0.0f : d, first, batch, materialIndex, int(p.flags & 0xFF), opaque ? -d : 0.0f, p.entryIndex);
  };
  for (bool forward : {true, false})
    for (bool opaque : {true, false})
      for (bool shuffled : {false, true})
      {
        SCOPED_TRACE(std::string(forward ? "forward" : "vertex lit") + (opaque ? " opaque" : " transparent") + (shuffled ? " shuffled" : ""));
        std::vector<RenderPassEntry> sorted = passes;
        if (shuffled)
          std::shuffle(sorted.begin(), sorted.end(), random);
        // The vertex-lit sort has no first-pass bit of the forward kind: mark it its own way.
        if (!forward)
          for (RenderPassEntry& p : sorted)
            p.flags = (p.flags & ~kForwardFirstPass) | ((p.flags & 0xFF) == 0 ? kVertexLitFirstPass : 0u);
        // Copied after the shuffle and the re-marking, so both sorts start from the same passes
        // and the flags can be compared directly at the end.
        std::vector<RenderPassEntry> expected = sorted;
        // The key reads only the forward first-pass bit, so for the vertex-lit case the bit is
        // translated on copies. The passes being sorted keep their own flags.
        auto reference = [&](const RenderPassEntry& a, const RenderPassEntry& b) {
          RenderPassEntry x = a, y = b;
          if (!forward)
          {
            x.flags = (x.flags & ~kVertexLitFirstPass) | ((x.flags & kVertexLitFirstPass) != 0 ? kForwardFirstPass : 0u);
            y.flags = (y.flags & ~kVertexLitFirstPass) | ((y.flags & kVertexLitFirstPass) != 0 ? kForwardFirstPass : 0u);
          }
          return key(x, forward, opaque) < key(y, forward, opaque);
        };
        std::sort(expected.begin(), expected.end(), reference);
        if (forward)
          SortForwardPasses(sorted, entries, opaque);
        else
          SortVertexLitPasses(sorted, entries, opaque);
        ASSERT_EQ(sorted.size(), expected.size());
        for (size_t i = 0; i < sorted.size(); ++i)
        {
          // Asserted so that the first difference ends the test: one misplaced pass would shift
          // many of those after it.
          ASSERT_EQ(sorted[i].entryIndex, expected[i].entryIndex) << i;
          ASSERT_EQ(sorted[i].flags, expected[i].flags) << i;
        }
      }
}
