// The numbers worked out before a shadow map is drawn: splits, map sizes, memory budget,
// projection ranges, the stable-fit snap and the shadow keywords.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include "Camera/CameraTestSupport.h"
#include "Filters/MeshRenderers/MeshRendererTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Camera/RenderLoops/Shadows.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include <algorithm>
#include <limits>
#include <string>
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Checks the shadow setup functions against values worked out by hand, without drawing a shadow
// map. The fixture installs its own quality settings and keeps copies of the device caps and
// global shader keywords, because tests overwrite all three freely and teardown must put them
// back. Most tests fill a table of cases, adjust the current quality level or caps, build a
// ShadowCullData from a camera or by hand, and compare the results. The cascade tests call
// SetupShadowCullData, then PrepareShadowCascades, then CalculateDirectionalCascade, each step
// working on the data of the one before. The last two tests run the caster cull over real
// renderers and so bring up the shader system on a counting device.
class ShadowSetup : public CameraFixture
{
protected:
  // The base fixture comes first, then the copies of global state, so that what is saved is the
  // state before this fixture or a test changes it.
  void SetUp() override
  {
    CameraFixture::SetUp();
    m_Caps = gGraphicsCaps;
    m_Keywords = GetGlobalShaderKeywords();
    m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Quality->Reset();
    m_QualitySlot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, m_Quality);
    // The starting point of each test: soft shadows, distance 150, close fit (projection 0) and
    // one cascade. Tests state only what they change from this.
    Quality().shadows = 2;
    Quality().shadowDistance = 150.0f;
    Quality().shadowProjection = 0;
    Quality().shadowCascades = 1;
  }
  // Undoes SetUp in reverse. The slot is released before the settings object is deleted, so the
  // manager slot does not still refer to a deleted object, and the base fixture goes last.
  void TearDown() override
  {
    m_QualitySlot.reset();
    DeleteObject(m_Quality);
    gGraphicsCaps = m_Caps;
    SetGlobalShaderKeywords(m_Keywords);
    CameraFixture::TearDown();
  }
  // Returns a reference into the current level, so an assignment through it takes effect for the
  // next shadow setup call without any further step.
  QualitySetting& Quality() { return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())]; }
  // Builds the light on a game object and activates it only once rotation, type, range and angle
  // are set. The third argument is a direction, not a target point; range and spotAngle are passed
  // for every type, also where a test does not depend on them.
  Light* MakeLight(int type, const Vector3f& position, const Vector3f& forward, float range = 10.0f, float spotAngle = 30.0f)
  {
    GameObject* go = MakeObject("Light", position);
    TransformOf(go)->SetRotation(LookRotation(forward));
    Light* light = AddTestComponent<Light>(*go);
    light->SetType(type);
    light->SetRange(range);
    light->SetSpotAngle(spotAngle);
    go->Activate();
    return light;
  }
  static bool KeywordOn(const char* name)
  {
    // The keyword's index is its bit position in the global set: index 5, for example, is tested
    // with 1 << 5. The one is widened to ShaderKeywordSet before the shift so that high indices
    // are not lost in an int.
    return (GetGlobalShaderKeywords() & (ShaderKeywordSet(1) << GetShaderKeywordIndex(EngineString(name)))) != 0;
  }

  GraphicsCaps m_Caps;
  ShaderKeywordSet m_Keywords = 0;
  // A raw pointer that the fixture owns; TearDown deletes it after the slot is gone.
  QualitySettings* m_Quality = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_QualitySlot;
};

// The memory counters are plain function pointers and cannot carry state of their own, so the
// faked byte counts live in these two variables.
uint64_t s_FakeTextureBytes = 0;
uint64_t s_FakeRenderTextureBytes = 0;
uint64_t FakeTextureBytes() { return s_FakeTextureBytes; }
uint64_t FakeRenderTextureBytes() { return s_FakeRenderTextureBytes; }

// Replaces the memory counters for the length of a scope and puts the previous ones back at its
// end. The byte counts are shared, so use one at a time: an inner instance would restore the
// functions but leave its own numbers behind for the outer one.
struct FakeMemory
{
  FakeMemory(uint64_t textures, uint64_t renderTextures)
  {
    s_FakeTextureBytes = textures;
    s_FakeRenderTextureBytes = renderTextures;
    previous = SetShadowMemoryCounters(ShadowMemoryCounters{&FakeTextureBytes, &FakeRenderTextureBytes});
  }
  ~FakeMemory() { SetShadowMemoryCounters(previous); }
  ShadowMemoryCounters previous;
};
}

// Distances run from the near plane 0.3 to 150, a span of 149.7. Two cascades split it at a third,
// 0.3 + 49.9 = 50.2; four have widths in the ratio 1:2:4:8, hence the fifteenths. Entries past the
// last cascade grow by a tenth each: 150, 165, 181.5, 199.65.
TEST_F(ShadowSetup, CascadeSplitsAndTheBoundariesBeyondTheLast)
{
  struct Case
  {
    int cascades;
    float distances[5];
    float fractions[5];
  };
  const Case cases[] = {
    {1, {0.3f, 150.0f, 165.0f, 181.5f, 199.65f}, {0.0f, 1.0f, 1.1f, 1.21f, 1.331f}},
    {2, {0.3f, 50.2f, 150.0f, 165.0f, 181.5f}, {0.0f, 1.0f / 3.0f, 1.0f, 1.1f, 1.21f}},
    {4, {0.3f, 0.3f + 149.7f / 15.0f, 0.3f + 149.7f * 3.0f / 15.0f, 0.3f + 149.7f * 7.0f / 15.0f, 150.0f}, {0.0f, 1.0f / 15, 3.0f / 15, 7.0f / 15, 1.0f}},
  };
  Camera* camera = MakeCamera("Eye", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
  // The near plane is the first split distance, so it is fixed here for the table's 0.3 to hold.
  camera->SetNear(0.3f);
  Light* sun = MakeLight(kLightDirectional, Vector3f(0, 5, 0), Vector3f(0, -1, 0.2f));
  for (const Case& c : cases)
  {
    Quality().shadowCascades = c.cascades;
    ShadowCullData data;
    SetupShadowCullData(*camera, camera->GetPosition(), data);
    EXPECT_FLOAT_EQ(data.shadowDistance, 150.0f);
    Matrix4x4f matrices[4];
    PrepareShadowCascades(data, *sun, matrices);
    ASSERT_EQ(data.cascadeCount, c.cascades);
    // All five boundaries are compared whatever the cascade count, since the entries past the last
    // cascade are filled too.
    for (int i = 0; i < 5; ++i)
    {
      EXPECT_NEAR(data.splitDistances[i], c.distances[i], 1e-3f) << c.cascades << " cascades, entry " << i;
      EXPECT_NEAR(data.splitFractions[i], c.fractions[i], 1e-5f) << c.cascades << " cascades, entry " << i;
    }
    // The matrices of cascades that are not in use must come back with a zero first element. With
    // four cascades the loop has nothing to check.
    for (int i = c.cascades; i < 4; ++i)
      EXPECT_EQ(matrices[i][0], 0.0f) << "matrix " << i << " of " << c.cascades;
  }
  // An orthographic camera takes one cascade whatever the quality level says.
  Quality().shadowCascades = 4;
  // The quality level asks for four cascades at this point, so a count of 1 can come only from the
  // projection type.
  camera->SetOrthographic(true);
  ShadowCullData data;
  SetupShadowCullData(*camera, camera->GetPosition(), data);
  Matrix4x4f matrices[4];
  PrepareShadowCascades(data, *sun, matrices);
  EXPECT_EQ(data.cascadeCount, 1);
}

// The shadow distance is the smaller of the quality setting and the far plane: 150 against a far
// plane of 100 gives 100, while 40 stays 40.
TEST_F(ShadowSetup, ShadowDistanceAndTheStableFitSphere)
{
  Camera* camera = MakeCamera("Eye", Vector3f(1, 2, 3), Vector3f(1, 2, 10));
  camera->SetFar(100.0f);
  struct Case
  {
    float qualityDistance;
    float expected;
  };
  for (const Case& c : {Case{150.0f, 100.0f}, Case{100.0f, 100.0f}, Case{40.0f, 40.0f}})
  {
    Quality().shadowDistance = c.qualityDistance;
    EXPECT_FLOAT_EQ(GetCameraShadowDistance(*camera), c.expected) << c.qualityDistance;
  }
  Quality().shadowDistance = 40.0f;
  // 0.26667 is the sphere centre's place along the view as a share of the shadow distance.
  // Together with the radius share 0.73333 it makes 1, so at distance 40 the centre lies 10.667
  // ahead, the radius is 29.333 and the sphere ends exactly at the shadow distance.
  EXPECT_NEAR(CalculateShadowSphereOffset(*camera), 0.26667f, 1e-5f);
  // Arbitrary values that a real result would not match, so that a write by the refused call below
  // would show in the radius.
  Vector3f centre(9, 9, 9);
  float radius = 7.0f;
  EXPECT_FALSE(CalculateShadowCullSphere(*camera, centre, radius));   // close fit: untouched
  EXPECT_EQ(radius, 7.0f);
  Quality().shadowProjection = 1;
  ASSERT_TRUE(CalculateShadowCullSphere(*camera, centre, radius));
  // The camera stands at z 3 and looks along +z, so the offset is added to z alone: 3 + 10.667 =
  // 13.667.
  EXPECT_NEAR(centre.z, 3.0f + 0.26667f * 40.0f, 1e-3f);
  EXPECT_NEAR(radius, 0.73333f * 40.0f, 1e-3f);
  // A box whose centre lies outside the sphere but which overlaps it is in range.
  ShadowCullData data;
  SetupShadowCullData(*camera, camera->GetPosition(), data);
  ASSERT_TRUE(data.useShadowSphere);
  // One unit outside the sphere's surface. With a half size of 2 the box reaches one unit back
  // into the sphere, which a test of the centre alone would miss.
  const Vector3f c = data.shadowSphereCenter + Vector3f(0, 0, data.shadowSphereRadius + 1.0f);
  EXPECT_TRUE(IsObjectInShadowRange(data, AABB(c, Vector3f(2, 2, 2))));
  // Now the centre is 3 beyond the surface and the half size 0.5, which leaves a gap of 2.5.
  EXPECT_FALSE(IsObjectInShadowRange(data, AABB(c + Vector3f(0, 0, 2), Vector3f(0.5f, 0.5f, 0.5f))));
}

TEST_F(ShadowSetup, MapSizesByCoverageLevelAndLimits)
{
  // A spot at the origin looking down +z whose cone is as wide as it is long: with an
  // identity world-to-clip it covers half the view's width and height, a quarter of the view.
  Light* spot = MakeLight(kLightSpot, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0f, 2.0f * std::atan(0.5f) * 57.29578f);
  // Stands at z -10 and shines along -z, away from the view volume, so the view sees none of its
  // cone and the map gets its smallest size in the table, 16.
  Light* behind = MakeLight(kLightSpot, Vector3f(0, 0, -10), Vector3f(0, 0, -1), 1.0f, 30.0f);
  Light* sun = MakeLight(kLightDirectional, Vector3f(0, 5, 0), Vector3f(0, -1, 0));
  // Set above the largest size in the table, so that the device's limit does not hide the limits
  // that the rows are about. It is lowered for the last check of this test.
  gGraphicsCaps.maxRenderTextureSize = 8192;
  gGraphicsCaps.maxCubeMapSize = 2048;
  struct Case
  {
    const char* what;
    Light* light;
    float width, height, videoMB;
    int level;
    int expected;
  };
  const Case cases[] = {
    {"spot, level 3", spot, 1024, 768, 256, 3, 1024},
    {"spot, level 2", spot, 1024, 768, 256, 2, 512},
    {"spot, level 1", spot, 1024, 768, 256, 1, 256},
    {"spot, level 0", spot, 1024, 768, 256, 0, 128},
    // Above level 3 the size doubles and meets the limit (a negative shift count was undefined).
    {"spot, level 5", spot, 1024, 768, 256, 5, 1024},
    {"spot behind the view", behind, 1024, 768, 256, 3, 16},
    {"directional 1280 wide", sun, 1280, 720, 512, 3, 4096},
    {"directional, little memory", sun, 1280, 720, 256, 3, 2048},
    {"directional, level 0", sun, 320, 240, 512, 0, 256},
    // A view wider than an int holds is clamped before the power-of-two step.
    {"directional, absurd view", sun, 1e30f, 720, 512, 3, 4096},
    {"directional, NaN view", sun, std::nanf(""), std::nanf(""), 512, 3, 32},
  };
  for (const Case& c : cases)
  {
    // Video memory is part of each row because it limits the size: the same 1280 wide view gets
    // 4096 with 512 MB and 2048 with 256 MB.
    gGraphicsCaps.videoMemoryMB = c.videoMB;
    ShadowCullData data;
    // The cull data is filled by hand, not from a camera, so that view size and coverage are
    // exactly the row's.
    data.worldToClip = Matrix4x4f::Identity();
    data.viewWidth = c.width;
    data.viewHeight = c.height;
    // The level becomes a count of halvings: level 3 gives 0, level 0 gives 3 and so 1024 >> 3 =
    // 128 for the spot. Level 5 gives -2, which must act as a doubling and not reach a shift
    // operator as it is.
    data.resolutionShift = 3 - c.level;
    EXPECT_EQ(CalculateShadowMapSize(data, *c.light), c.expected) << c.what;
  }
  gGraphicsCaps.videoMemoryMB = 512;
  // The same view, memory and level gave 4096 in the table, so the 2048 below is due to this limit
  // alone.
  gGraphicsCaps.maxRenderTextureSize = 2048;
  ShadowCullData data;
  data.worldToClip = Matrix4x4f::Identity();
  data.viewWidth = 1280;
  data.viewHeight = 720;
  data.resolutionShift = 0;
  EXPECT_EQ(CalculateShadowMapSize(data, *sun), 2048) << "the device's render texture limit";
}

TEST_F(ShadowSetup, TheBudgetHalvesTheMapUntilItFits)
{
  gGraphicsCaps.videoMemoryMB = 256;
  // 100 MB in use out of 256 leave 159744 KB; the expected budget of 47923 KB is three tenths of
  // that, rounded down.
  FakeMemory memory(60ull * 1024 * 1024, 40ull * 1024 * 1024);
  EXPECT_EQ(CalculateShadowMapBudgetKB(), 47923);
  struct Case
  {
    const char* what;
    int size, colorFormat;
    bool cube, native;
    int budget, expected;   // 0: no map
  };
  // Halving the side quarters the memory. A 2048 map at 6 bytes a texel takes 24576 KB, which fits
  // in 47923 but not in 24000, so it drops to 1024 and 6144 KB. The native row has one KB to
  // spare: 2048 x 2048 texels at two bytes are 8192 KB against 8193.
  const Case cases[] = {
    {"depth map, 6 bytes a texel", 2048, 1, false, false, 47923, 2048},
    {"depth map, 24576 KB over a smaller budget", 2048, 1, false, false, 24000, 1024},
    {"cube map, six faces and a depth buffer", 1024, 0, true, false, 47923, 1024},
    {"cube map, 20000 KB", 1024, 0, true, false, 20000, 512},
    {"native shadow map counts only depth", 2048, 3, false, true, 8193, 2048},
    {"no budget", 2048, 1, false, false, 0, 0},
  };
  for (const Case& c : cases)
  {
    // Set for each row, true or false, because it decides whether the colour part of the map
    // counts and would otherwise carry over from the row before.
    gGraphicsCaps.hasNativeShadowMaps = c.native;
    // Both sizes are passed by reference and shrunk in place, so each row works on its own copies.
    int width = c.size, height = c.size;
    const bool fits = FitShadowMapToBudget(width, height, c.colorFormat, c.cube, c.budget);
    EXPECT_EQ(fits, c.expected != 0) << c.what;
    // When nothing fits the call returns false, and the sizes it leaves behind are not part of
    // what is tested.
    if (fits)
    {
      EXPECT_EQ(width, c.expected) << c.what;
    }
  }
}

TEST_F(ShadowSetup, SpotAndPointProjectionRanges)
{
  static const FastPropertyName params("_ShadowProjectionParams");
  Light* spot = MakeLight(kLightSpot, Vector3f(0, 3, 0), Vector3f(0, 0, 1), 10.0f);
  ShadowCullData data;
  Matrix4x4f matrix;
  EXPECT_TRUE(SetupSpotShadowMatrices(data, *spot, matrix));
  // The setup functions leave their range in a global shader property. It is read straight after
  // each call because the next setup writes the same property. For range 10, y is 0.4, or 4
  // percent of the range, and z is the range itself.
  Vector4f p = GetGlobalProperties().GetVector(params.index);
  EXPECT_FLOAT_EQ(p.y, 0.4f);
  EXPECT_FLOAT_EQ(p.z, 10.0f);
  // The spot's own axis lands in the middle of its map.
  const Vector4f centre = matrix.MultiplyVector4(Vector4f(0, 3, 5, 1));
  // The centre is 0.5 and not 0 because this matrix goes on to texture coordinates from 0 to 1;
  // the cube face matrices below stop at clip space, where the centre is 0.
  EXPECT_NEAR(centre.x / centre.w, 0.5f, 1e-5f);
  EXPECT_NEAR(centre.y / centre.w, 0.5f, 1e-5f);

  Matrix4x4f viewProjection;
  Vector3f direction;
  SetupCubeFaceShadowMatrices(Vector3f(1, 2, 3), 0.5f, 0, viewProjection, direction);
  p = GetGlobalProperties().GetVector(params.index);
  // For a range of 0.5, y is a hundredth of the range, 0.005, and z is the range plus that same
  // amount, 0.505.
  EXPECT_FLOAT_EQ(p.y, 0.005f);
  EXPECT_FLOAT_EQ(p.z, 0.505f);
  EXPECT_EQ(direction, Vector3f(1, 0, 0));
  // Each face looks along its direction: a point there projects to the face's centre.
  const Vector3f directions[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
  for (int face = 0; face < 6; ++face)
  {
    SetupCubeFaceShadowMatrices(Vector3f(1, 2, 3), 5.0f, face, viewProjection, direction);
    EXPECT_EQ(direction, directions[face]) << face;
    const Vector3f target = Vector3f(1, 2, 3) + directions[face] * 2.0f;
    const Vector4f clip = viewProjection.MultiplyVector4(Vector4f(target.x, target.y, target.z, 1));
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-5f) << face;
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-5f) << face;
    // A face that looked the opposite way would also put the point at its centre after the divide;
    // the positive w tells that the point is in front.
    EXPECT_GT(clip.w, 0.0f) << face;
  }
  // Faces run from 0 to 5. An index past them gives a zero direction, which is what a caller can
  // recognise it by.
  SetupCubeFaceShadowMatrices(Vector3f(1, 2, 3), 5.0f, 6, viewProjection, direction);
  EXPECT_EQ(direction, Vector3f(0, 0, 0));
}

TEST_F(ShadowSetup, AStableFitCascadeMovesOnlyByWholeTexels)
{
  // Projection 1 is the stable fit, whose cascade size does not depend on where the casters and
  // receivers are; this is what lets the map move in fixed steps.
  Quality().shadowProjection = 1;
  Quality().shadowDistance = 30.0f;
  Camera* camera = MakeCamera("Eye", Vector3f(0, 3, -8), Vector3f(0, 0, 0));
  Light* sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0.3f, -1, 0.4f));
  const MinMaxBox casters(Vector3f(-3, 0, -3), Vector3f(3, 2, 3));
  const MinMaxBox receivers(Vector3f(-10, -0.1f, -10), Vector3f(10, 2, 10));
  const int tile = 1024;
  // The eye is moved along the light's own x axis because the snap works in the light's axes; a
  // move along it counts fully in the map's x and not at all in its y.
  const Vector3f axisX = NormalizeSafe(GetLightToWorldNoScale(*sun).GetAxisX());
  // Moves the camera without turning it and runs the whole setup again from fresh data, so that
  // results differ only by the eye's position.
  auto cascadeAt = [&](const Vector3f& eye) {
    TransformOf(camera->GetGameObjectPtr())->SetPosition(eye);
    ShadowCullData data;
    SetupShadowCullData(*camera, eye, data);
    Matrix4x4f matrices[4];
    PrepareShadowCascades(data, *sun, matrices);
    ShadowCascadeInfo info;
    EXPECT_TRUE(CalculateDirectionalCascade(data, *sun, 0, tile, tile, casters, receivers, info));
    return info;
  };
  const ShadowCascadeInfo start = cascadeAt(Vector3f(0, 3, -8));
  // The cascade spans its sphere's diameter, 2 * radius, over the 1024 texels of the tile. Doubles
  // keep the fractions of a texel used below from drowning in rounding.
  const double texel = 2.0 * start.splitRadius / tile;
  // Put the cascade's centre in the middle of a texel, then move by less than half a one.
  const double cell = double(Dot(start.splitCenter, axisX)) / texel;
  const Vector3f middle = Vector3f(0, 3, -8) + axisX * float((std::floor(cell) + 0.5 - cell) * texel);
  const ShadowCascadeInfo centred = cascadeAt(middle);
  for (float step : {-0.3f, 0.2f, 0.4f})
  {
    const ShadowCascadeInfo moved = cascadeAt(middle + axisX * float(step * texel));
    // Nearly the whole of a texel is covered by these steps, and the matrix must still be the same
    // one to within rounding.
    EXPECT_TRUE(MatricesNearlyEqual(moved.shadowMatrix, centred.shadowMatrix, 1e-6f)) << step;
  }
  // Moved by several texels the map follows, but a fixed world point keeps its place
  // inside its texel.
  const Vector3f point(1.234f, 0.5f, -0.77f);
  // The matrix gives 0 to 1 across the tile, so times 1024 is a position in texels. There is no
  // divide by w because a directional light projects in parallel.
  auto texelPosition = [&](const ShadowCascadeInfo& info) {
    const Vector4f p = info.shadowMatrix.MultiplyVector4(Vector4f(point.x, point.y, point.z, 1));
    return p.x * tile;
  };
  // From the middle of a texel, 3.3 further on is 3.8 past its start, so three boundaries are
  // crossed.
  const ShadowCascadeInfo far = cascadeAt(middle + axisX * float(3.3 * texel));
  const float a = texelPosition(centred), b = texelPosition(far);
  EXPECT_GT(std::fabs(a - b), 2.5f);
  // The shift may be large but must be a whole number of texels; a remainder would make shadow
  // edges crawl as the camera moves.
  EXPECT_NEAR(a - b, std::round(a - b), 0.02f);
}

TEST_F(ShadowSetup, ACloseFitCascadeCoversOnlyTheSliceWhereTheReceiversAre)
{
  // With the far plane at 100 this is the smaller of the two, so the slice ends at depth 30. Close
  // fit and one cascade are left as the fixture set them.
  Quality().shadowDistance = 30.0f;
  Camera* camera = MakeCamera("Eye", Vector3f(0, 3, -8), Vector3f(0, 3, 0));
  camera->SetNear(0.3f);
  camera->SetFar(100.0f);
  Light* sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0.3f, -1, 0.4f));
  const Matrix4x4f lightMatrix = GetLightToWorldNoScale(*sun);
  // The fitted rectangle is measured along the light's axes; these are the axes on which all
  // corner points below are projected.
  const Vector3f x = NormalizeSafe(lightMatrix.GetAxisX()), y = NormalizeSafe(lightMatrix.GetAxisY()), z = NormalizeSafe(lightMatrix.GetAxisZ());
  const MinMaxBox casters(Vector3f(-3, 0, -3), Vector3f(3, 2, 3));
  const int tile = 4096;
  ShadowCullData data;
  SetupShadowCullData(*camera, camera->GetPosition(), data);
  Matrix4x4f matrices[4];
  PrepareShadowCascades(data, *sun, matrices);

  // The view looks level from 3 above a thin wide floor: its lower plane meets the
  // floor's top at depth 3 / tv and its bottom at 3.1 / tv, and the slice ends at depth 30.
  const float tv = std::tan(camera->GetFov() * 0.5f * 3.14159265f / 180.0f), th = tv * camera->GetAspect();
  // The eye is 3 above the floor's top and 3.1 above its bottom, and the lower view plane falls by
  // tv for each unit of depth. World z is the depth minus 8, so depth 30 lies at z 22.
  const float d0 = 3.0f / tv, d1 = 3.1f / tv;
  const Vector3f inside[8] = {
    Vector3f(-d0 * th, 0, d0 - 8),    Vector3f(d0 * th, 0, d0 - 8),    Vector3f(-d1 * th, -0.1f, d1 - 8),    Vector3f(d1 * th, -0.1f, d1 - 8),
    Vector3f(-30 * th, 0, 22),        Vector3f(30 * th, 0, 22),        Vector3f(-30 * th, -0.1f, 22),        Vector3f(30 * th, -0.1f, 22)};
  // The eight corners of the uncut slice, from depth 0.3 (z -7.7) to depth 30. They serve as the
  // size to beat, not as the expected result.
  const Vector3f wholeSlice[8] = {
    Vector3f(-0.3f * th, 3 - 0.3f * tv, -7.7f), Vector3f(0.3f * th, 3 - 0.3f * tv, -7.7f), Vector3f(-0.3f * th, 3 + 0.3f * tv, -7.7f),
    Vector3f(0.3f * th, 3 + 0.3f * tv, -7.7f),  Vector3f(-30 * th, 3 - 30 * tv, 22),        Vector3f(30 * th, 3 - 30 * tv, 22),
    Vector3f(-30 * th, 3 + 30 * tv, 22),        Vector3f(30 * th, 3 + 30 * tv, 22)};
  // Fills r with min x, max x, min y, max y in light space. The infinite start values make the
  // first point set all four.
  auto rectOf = [&](const Vector3f* points, float r[4]) {
    r[0] = r[2] = std::numeric_limits<float>::infinity();
    r[1] = r[3] = -r[0];
    for (int i = 0; i < 8; ++i)
    {
      r[0] = std::min(r[0], Dot(points[i], x));
      r[1] = std::max(r[1], Dot(points[i], x));
      r[2] = std::min(r[2], Dot(points[i], y));
      r[3] = std::max(r[3], Dot(points[i], y));
    }
  };
  float tight[4], loose[4];
  rectOf(inside, tight);
  rectOf(wholeSlice, loose);

  ShadowCascadeInfo info;
  ASSERT_TRUE(CalculateDirectionalCascade(data, *sun, 0, tile, tile, casters, MinMaxBox(Vector3f(-60, -0.1f, -60), Vector3f(60, 0, 60)), info));
  // In an orthographic projection elements 0 and 5 are 2 / width and 2 / height, so this turns
  // them back into the size of the fitted rectangle.
  const float ex = 2.0f / info.projection[0], ey = 2.0f / info.projection[5];
  EXPECT_NEAR(ex, tight[1] - tight[0], 1e-3f * ex);
  EXPECT_NEAR(ey, tight[3] - tight[2], 1e-3f * ey);
  // The floor's own rectangle holds the slice's, so cutting rectangles would keep all of it.
  EXPECT_LT(ex * ey, 0.9f * (loose[1] - loose[0]) * (loose[3] - loose[2]));
  // Centred on the cut slice, give or take the texel snap.
  const Vector3f position = info.lightToWorld.GetPosition();
  // The snap may shift the centre by up to one texel, which is the rectangle's width divided by
  // the tile size; the rest of the tolerance is for rounding.
  EXPECT_NEAR(Dot(position, x), (tight[0] + tight[1]) * 0.5f, ex / tile + 1e-3f);
  EXPECT_NEAR(Dot(position, y), (tight[2] + tight[3]) * 0.5f, ey / tile + 1e-3f);

  // Receivers up the light's line from the slice share its rectangle but not its room.
  const Vector3f above = Vector3f(0, 1, 10) - z * 40.0f;
  const MinMaxBox overhead(above - Vector3f(1, 1, 1), above + Vector3f(1, 1, 1));
  // Makes sure the test's own premise holds: 40 units up the light's line is a height of about
  // 36.8, well clear of the slice.
  ASSERT_GT(above.y, 30.0f);
  ShadowCascadeInfo none;
  EXPECT_FALSE(CalculateDirectionalCascade(data, *sun, 0, tile, tile, casters, overhead, none));
  // On failure the output keeps its initial identity matrix.
  EXPECT_TRUE(MatricesNearlyEqual(none.lightToWorld, Matrix4x4f::Identity(), 1e-6f));
}

TEST_F(ShadowSetup, TheTexelSnapLeavesAZeroSizedTexelAlone)
{
  const Vector3f x(1, 0, 0), y(0, 1, 0);
  struct Case
  {
    Vector3f w;
    double texelX, texelY;
    Vector3f expected;
  };
  // The offset is cut to whole texels towards zero: 1.3 is 2.6 texels of 0.5 and becomes 1.0, and
  // -0.7 is -2.8 texels of 0.25 and becomes -0.5. Each axis is treated alone, so a zero size in y
  // still lets x snap.
  const Case cases[] = {
    {Vector3f(1.3f, -0.7f, 2), 0.5, 0.25, Vector3f(1.0f, -0.5f, 2)},
    {Vector3f(1.3f, -0.7f, 2), 0.0, 0.0, Vector3f(1.3f, -0.7f, 2)},
    {Vector3f(1.3f, -0.7f, 2), 0.5, 0.0, Vector3f(1.0f, -0.7f, 2)},
  };
  for (const Case& c : cases)
  {
    const Vector3f s = SnapToShadowTexels(c.w, x, y, c.texelX, c.texelY);
    // Dividing by a zero texel size would give an infinity or NaN that then spreads to the whole
    // position.
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z)) << c.texelX;
    EXPECT_NEAR(s.x, c.expected.x, 1e-5f) << c.texelX;
    EXPECT_NEAR(s.y, c.expected.y, 1e-5f) << c.texelY;
    // Compared exactly, since z lies on neither of the two snap axes and has no reason to change.
    EXPECT_EQ(s.z, c.expected.z);
  }
}

TEST_F(ShadowSetup, KeywordsForMapsAndReceivers)
{
  // With the stable fit the directional rows expect split spheres; the point and spot rows show
  // that the other light types do not get them.
  Quality().shadowProjection = 1;
  struct Case
  {
    const char* what;
    int lightType, shadowType;
    bool screenSpace, soft, native;
    std::vector<const char*> on;
  };
  const std::vector<const char*> all = {"SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
  // Soft needs both a shadow type of 2 and the soft argument: the hard spot passes true with type
  // 1 and gets no soft keyword. The native flag alone is not enough either, as the point light's
  // row shows.
  const Case cases[] = {
    {"soft sun collected on screen", kLightDirectional, 2, true, true, false, {"SHADOWS_SCREEN", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES"}},
    {"soft sun's map", kLightDirectional, 2, false, true, false, {"SHADOWS_DEPTH", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES"}},
    {"soft sun's map, native maps", kLightDirectional, 2, false, false, true, {"SHADOWS_DEPTH", "SHADOWS_NATIVE", "SHADOWS_SPLIT_SPHERES"}},
    {"point light", kLightPoint, 1, false, true, true, {"SHADOWS_CUBE"}},
    {"hard spot", kLightSpot, 1, false, true, false, {"SHADOWS_DEPTH"}},
  };
  for (const Case& c : cases)
  {
    gGraphicsCaps.hasNativeShadowMaps = c.native;
    // Starts each row from the state without shadows, so keywords of the row before cannot make
    // this one pass.
    SetNoShadowKeywords();
    SetShadowKeywords(c.lightType, c.shadowType, c.screenSpace, c.soft);
    // Goes through the whole list and not just the expected names, so that a keyword left on by
    // mistake fails as well.
    for (const char* k : all)
      EXPECT_EQ(KeywordOn(k), std::find(c.on.begin(), c.on.end(), std::string_view(k)) != c.on.end()) << c.what << ": " << k;
  }
  SetNoShadowKeywords();
  for (const char* k : all)
    EXPECT_EQ(KeywordOn(k), std::string_view(k) == "SHADOWS_OFF") << k;
}

TEST_F(ShadowSetup, TheBlurReachGrowsWithTheWindowUpToTwice)
{
  struct Case
  {
    float width, height, expected;
  };
  // The factor follows the pixel count against 640 x 480: 800 x 600 has 480000 / 307200 = 1.5625
  // times as many. It stays between 1 and 2, and a zero or NaN size gives 1.
  for (const Case& c : {Case{640, 480, 1.0f}, Case{800, 600, 1.5625f}, Case{1920, 1080, 2.0f}, Case{320, 240, 1.0f}, Case{0, 0, 1.0f},
                        Case{std::nanf(""), 480, 1.0f}})
    EXPECT_FLOAT_EQ(ShadowBlurScreenFactor(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST_F(ShadowSetup, ALightsShadowIsBeyondTheDistanceOnlyWhenItsWholeSphereIs)
{
  // The camera looks down +z from the origin; shadow distance 20 along the view axis.
  Matrix4x4f worldToCamera;
  // View space looks down -z, so world z is negated: a light at z 25 gets view z -25, a depth of
  // 25.
  worldToCamera.MakeScale(Vector3f(1, 1, -1));
  struct Case
  {
    int type;
    Vector3f position;
    float range;
    bool beyond;
  };
  // Depth minus range is compared with 20: 25 - 4 = 21 is beyond, 23 - 4 = 19 is not. The
  // directional light never counts as beyond, however far away its object stands.
  const Case cases[] = {
    {kLightPoint, Vector3f(0, 0, 25), 4.0f, true},      // nearest point at 21
    {kLightPoint, Vector3f(0, 0, 23), 4.0f, false},     // reaches 19
    {kLightSpot, Vector3f(3, 0, 30), 9.0f, true},       // side offsets do not count
    {kLightSpot, Vector3f(0, 0, -5), 2.0f, false},      // behind the camera
    {kLightDirectional, Vector3f(0, 0, 500), 1.0f, false},
  };
  for (const Case& c : cases)
  {
    Light* light = MakeLight(c.type, c.position, Vector3f(0, 0, 1), c.range);
    EXPECT_EQ(IsLightShadowBeyondDistance(*light, worldToCamera, 20.0f), c.beyond) << c.type << " at z " << c.position.z;
  }
}

TEST_F(ShadowSetup, TheCasterCullKeepsOnlyRenderersThatMayShadowTheView)
{
  // Declared first so that it is destroyed last: the shader system is started and cleaned up while
  // this device is current.
  ScopedCurrentDevice<CountingDevice> device;
  InitializeShaderSystem();
  CreateDefaultShader();
  Material* caster = Material::CreateWithShaderText(
    EngineString("Shader \"Test/Caster\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } ZWrite On } } }"), 0);
  Material* plain = Material::CreateWithShaderText(EngineString("Shader \"Test/Plain\" { SubShader { Pass { } } }"), 0);
  ASSERT_NE(caster, nullptr);
  ASSERT_NE(plain, nullptr);
  // The camera looks down +z from the origin; the sun shines straight down.
  Camera* camera = MakeCamera("Eye", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
  Light* sun = MakeLight(kLightDirectional, Vector3f(0, 50, 0), Vector3f(0, -1, 0.001f));
  // Every layer but 5, the layer of one renderer in the table.
  sun->SetCullingMask(~(1u << 5));
  struct Case
  {
    const char* name;
    Vector3f position;
    int layer;
    bool castsShadows, lightmapped, casterPass;
    bool drawn, growsBounds;
  };
  // Each rejected row differs from the first in one property besides its place, so a failure
  // points at the rule that broke. Being drawn and growing the bounds are separate: the caster
  // above the view is kept, but the bounds cover only those in view.
  const Case cases[] = {
    {"in view", Vector3f(0, 0, 10), 0, true, false, true, true, true},
    {"casts none", Vector3f(1, 0, 10), 0, false, false, true, false, false},
    {"layer the light leaves out", Vector3f(-1, 0, 10), 5, true, false, true, false, false},
    {"lightmapped", Vector3f(2, 0, 10), 0, true, true, true, false, false},
    {"no caster pass", Vector3f(-2, 0, 10), 0, true, false, false, false, false},
    // Above the view, where the sun's shadow of it falls into it.
    {"above the view", Vector3f(0, 30, 10), 0, true, false, true, true, false},
  };
  // Filled in the order of the table, so index i below means the same object in both.
  std::vector<BaseRenderer*> renderers;
  for (const Case& c : cases)
  {
    BoxTestRenderer* r = MakeRenderer(c.name, c.position, Vector3f(0.5f, 0.5f, 0.5f), c.layer);
    renderers.push_back(r);
    r->SetMaterialCount(1);
    r->SetMaterial(PPtr<Material>(c.casterPass ? caster : plain), 0);
    r->SetCastShadows(c.castsShadows);
    if (c.lightmapped)
      r->SetLightmapIndex(0);
  }
  UpdateAllRenderersOnUpdateList();
  ShadowCullData data;
  SetupShadowCullData(*camera, camera->GetPosition(), data);
  MinMaxBox bounds;
  std::vector<ShadowCaster> casters;
  std::vector<ShadowCasterPart> parts;
  CullShadowCasters(*sun, bounds, casters, parts, data, true);
  MinMaxBox expected;
  for (size_t i = 0; i < std::size(cases); ++i)
  {
    const Case& c = cases[i];
    // Looked up by renderer because the order of the cull's result is not part of what is tested.
    const auto it = std::find_if(casters.begin(), casters.end(), [&](const ShadowCaster& s) { return s.node->renderer == renderers[i]; });
    EXPECT_EQ(it != casters.end(), c.drawn) << c.name;
    if (it != casters.end())
    {
      // A caster does not hold its materials itself; firstPart is an index into the separate list
      // of parts.
      EXPECT_EQ(parts[size_t(it->firstPart)].material, caster) << c.name;
    }
    if (c.growsBounds)
    {
      // MakeRenderer takes half sizes, so each box spans 0.5 to either side of its position.
      expected.ExtendToPoint(c.position - Vector3f(0.5f, 0.5f, 0.5f));
      expected.ExtendToPoint(c.position + Vector3f(0.5f, 0.5f, 0.5f));
    }
  }
  EXPECT_TRUE(CompareApproximately(bounds.min, expected.min) && CompareApproximately(bounds.max, expected.max))
    << bounds.min.x << "," << bounds.min.y << "," << bounds.min.z << " .. " << bounds.max.x << "," << bounds.max.y << "," << bounds.max.z;
  // The shader is reached through its material and so has to be deleted before it. All this comes
  // before the shader system is cleaned up.
  DeleteObject(caster->GetShader());
  DeleteObject(caster);
  DeleteObject(plain->GetShader());
  DeleteObject(plain);
  CleanupShaderSystem();
}

TEST_F(ShadowSetup, ASpotLightsCastersAreTestedByTheirOwnBoxes)
{
  ScopedCurrentDevice<CountingDevice> device;
  InitializeShaderSystem();
  CreateDefaultShader();
  Material* caster = Material::CreateWithShaderText(
    EngineString("Shader \"Test/Caster\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } ZWrite On } } }"), 0);
  ASSERT_NE(caster, nullptr);
  Camera* camera = MakeCamera("Eye", Vector3f(0, 20, -12), Vector3f(2, 0, 2));
  // Straight down from 10 up with a 30 degree cone: a square of half width 2.68 on the ground.
  Light* spot = MakeLight(kLightSpot, Vector3f(0, 10, 0), Vector3f(0, -1, 0.001f), 20.0f, 30.0f);
  BoxTestRenderer* under = MakeRenderer("Under", Vector3f(0, 0, 0));
  // A pole leaning 15 degrees like the cone's side, half a unit outside it: its world box
  // reaches into the cone, the pole itself stays wholly outside.
  BoxTestRenderer* plank = MakeRenderer("Pole", Vector3f(1.84f, 5, 0), Vector3f(0.05f, 3, 0.05f));
  // Swings the top by 3 * sin 15 = 0.78 towards the axis, so the pole follows the narrowing cone
  // and the gap stays the same along its length.
  TransformOf(plank->GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(0, 0, 15));
  for (BoxTestRenderer* r : {under, plank})
  {
    r->SetMaterialCount(1);
    r->SetMaterial(PPtr<Material>(caster), 0);
  }
  UpdateAllRenderersOnUpdateList();
  // The world box's upper inner corner lies inside the cone (half width 0.268 per unit below the light).
  const AABB& world = plank->GetTransformInfo().worldAABB;
  // Guards the setup: the box's inner side is near x 1.02 and its lowest point near y 2.09, where
  // the cone reaches 0.268 * 7.91 = 2.12. A cull by world boxes would therefore keep the pole, and
  // the test can tell the two methods apart.
  ASSERT_LT(world.GetMin().x, 0.268f * (10.0f - world.GetMin().y));
  ShadowCullData data;
  SetupShadowCullData(*camera, camera->GetPosition(), data);
  MinMaxBox bounds;
  std::vector<ShadowCaster> casters;
  std::vector<ShadowCasterPart> parts;
  CullShadowCasters(*spot, bounds, casters, parts, data, true);
  // Stops here unless exactly one caster is left, because the next line reads the first element.
  ASSERT_EQ(casters.size(), 1u);
  EXPECT_EQ(casters[0].node->renderer, under);
  DeleteObject(caster->GetShader());
  DeleteObject(caster);
  CleanupShaderSystem();
}
