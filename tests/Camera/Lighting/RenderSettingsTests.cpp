// The scene's render settings and lightmap settings: what they hand the device
// (ambient, fog values, lightmap keywords and textures), their clamps and limits.
#include <gtest/gtest.h>
#include <cmath>
#include "BaseClasses/MessageTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"

namespace
{
// Keeps the last ambient colour as numbers and still passes the call to the base class, so the
// trace stays complete.
class AmbientDevice : public TraceGfxDevice
{
public:
  void SetAmbient(const float color[4]) override
  {
    ambient = Vector4f(color[0], color[1], color[2], color[3]);
    TraceGfxDevice::SetAmbient(color);
  }
  // Starts at -1, which none of the tested colours produce, so a call that does not arrive cannot
  // look like a match.
  Vector4f ambient = Vector4f(-1, -1, -1, -1);
};

// Each test gets its own device and freshly reset settings. Further objects go into m_Made, which
// TearDown empties of its objects while the device is still there.
class RenderSettingsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // The classes start before the device, so that no built-in textures are made for it.
    EnsureMessageSystemReady();
    m_Device = std::make_unique<ScopedCurrentDevice<AmbientDevice> >();
    m_Keywords = GetGlobalShaderKeywords();
    m_Settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_Settings->Reset();
  }
  void TearDown() override
  {
    // Objects are deleted before the device is released, since a texture may still hold an ID from
    // it. Keywords and colour space are global and are set back for the next test.
    DeleteObject(m_Settings);
    for (Object* o : m_Made)
      DeleteObject(o);
    SetGlobalShaderKeywords(m_Keywords);
    SetActiveColorSpace(0);
    m_Device.reset();
  }
  LightmapSettings* MakeLightmaps()
  {
    LightmapSettings* s = static_cast<LightmapSettings*>(CreateObjectOfClass(ClassID::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
    s->Reset();
    m_Made.push_back(s);
    return s;
  }
  // Reads a value back from the device's table by its shader name, so the tests check what shaders
  // would receive and not what the settings object stores.
  static Vector4f Builtin(const char* name)
  {
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
  }

  std::unique_ptr<ScopedCurrentDevice<AmbientDevice> > m_Device;
  RenderSettings* m_Settings = nullptr;
  std::vector<Object*> m_Made;
  ShaderKeywordSet m_Keywords = 0;
};
}

TEST_F(RenderSettingsTest, AmbientReachesTheDeviceHalvedAndLinearisedInLinearSpace)
{
  m_Settings->SetAmbientLight(ColorRGBAf(0.5f, 0.2f, 1.0f, 1.0f));
  m_Settings->SetupAmbient();
  // All four components are halved, alpha too.
  EXPECT_EQ(m_Device->device().ambient, Vector4f(0.25f, 0.1f, 0.5f, 0.5f));
  SetActiveColorSpace(1);
  if (GetActiveColorSpace() != 1)
    return;   // the device keeps gamma space
  m_Settings->SetupAmbient();
  // The colour is linearised first and halved afterwards: 0.5 becomes about 0.214 and then 0.107.
  // Halving first would give about 0.051.
  EXPECT_NEAR(m_Device->device().ambient.x, 0.5f * std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1e-6f);
  EXPECT_EQ(m_Settings->GetAmbientLight().r, 0.5f);   // the stored colour stays gamma
}

TEST_F(RenderSettingsTest, FogValuesArePublishedAndTheModeFollowsTheSwitch)
{
  m_Settings->SetFogMode(1);
  m_Settings->SetLinearFogStart(5);
  m_Settings->SetLinearFogEnd(50);
  // The fog is still switched off here. The chosen mode is held back, but start and end already
  // reach the device, each copied into all four components.
  EXPECT_EQ(GetAppliedFogMode(), 0);
  EXPECT_EQ(Builtin("zentu_FogStart"), Vector4f(5, 5, 5, 5));
  EXPECT_EQ(Builtin("zentu_FogEnd"), Vector4f(50, 50, 50, 50));
  EXPECT_EQ(m_Settings->CalcFogFactor(100), 0.0f);
  m_Settings->SetUseFog(true);
  EXPECT_EQ(GetAppliedFogMode(), 1);
  // Mode 1 is exponential, so start and end play no part, although 100 lies past the end of 50.
  // The density left by Reset makes the exponent 1 at this distance, giving about 0.632.
  EXPECT_NEAR(m_Settings->CalcFogFactor(100), 1.0f - std::exp(-1.0f), 1e-6f);
  // The applied mode is read through a free function and outlives this settings object, so the fog
  // is switched off again.
  m_Settings->SetUseFog(false);
}

// One value is too high and one too low, so both ends of the clamp to 0..1 are touched, the upper
// by the density and the lower by the halo strength.
TEST_F(RenderSettingsTest, DensityAndHaloStrengthAreClampedOnLoad)
{
  m_Settings->SetFogDensity(1.5f);
  m_Settings->SetHaloStrength(-0.2f);
  m_Settings->CheckConsistency();
  EXPECT_EQ(m_Settings->GetFogDensity(), 1.0f);
  EXPECT_EQ(m_Settings->GetHaloStrength(), 0.0f);
}

TEST_F(RenderSettingsTest, LightmapIndicesWithoutAFirstTextureSwitchLightmapsOff)
{
  LightmapSettings* lightmaps = MakeLightmaps();
  Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
  // Put in front of the lightmap settings, so TearDown deletes the texture before them.
  m_Made.insert(m_Made.begin(), texture);
  texture->Reset();
  texture->InitTexture(4, 4, 4, 0, 1);   // gives the texture a device ID
  LightmapData withFirst, withoutFirst;
  withFirst.m_Lightmap = texture;
  withoutFirst.m_IndirectLightmap = texture;
  lightmaps->SetLightmaps({withFirst, withoutFirst});
  const int off = GetShaderKeywordIndex(EngineString("LIGHTMAP_OFF"));
  const int on = GetShaderKeywordIndex(EngineString("LIGHTMAP_ON"));
  struct Case { int index; bool bound; };
  // Only index 0 has a first texture. Index 1 has just the indirect one, 2 is one past the two
  // entries, and the rest are far outside or negative; all of these must count as no lightmap.
  const Case cases[] = {{0, texture->GetTextureID() != 0}, {1, false}, {2, false}, {254, false}, {255, false}, {-1, false}};
  // The order of the cases matters: index 0 switches the ON keyword on, so the next case has to
  // switch it off again. The two keywords must be opposite after each call.
  for (const Case& c : cases)
  {
    EXPECT_EQ(lightmaps->SetupLightmapForRenderer(c.index, Vector4f(1, 1, 0, 0), true), c.bound) << c.index;
    EXPECT_EQ(IsGlobalShaderKeywordEnabled(on), c.bound) << c.index;
    EXPECT_EQ(IsGlobalShaderKeywordEnabled(off), !c.bound) << c.index;
  }
  // Mode 1 without the forward flag is not enough, and neither is the flag in mode 2.
  lightmaps->SetLightmapsMode(1);
  lightmaps->SetUseDualLightmapsInForward(false);
  EXPECT_FALSE(lightmaps->IsDualLightmapsInForward());
  lightmaps->SetLightmapsMode(2);
  lightmaps->SetUseDualLightmapsInForward(true);
  EXPECT_FALSE(lightmaps->IsDualLightmapsInForward());
}

TEST_F(RenderSettingsTest, AppendingPastTwoHundredFiftyFourKeepsEmptyEntries)
{
  LightmapSettings* lightmaps = MakeLightmaps();
  lightmaps->SetLightmaps(std::vector<LightmapData>(250));
  std::vector<LightmapData> incoming(10);
  // Only the instance ID is compared, so no texture needs to exist behind 12345. It tells a filled
  // entry from an empty one, whose ID is 0.
  for (LightmapData& d : incoming)
    d.m_Lightmap = PPtr<Texture2D>::FromInstanceID(12345);
  LogCapture log;
  lightmaps->AppendLightmaps(incoming);
  EXPECT_EQ(log.Count("Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps."), 1u);
  // With 250 entries in place only 4 of the 10 fit under 254, yet the list still grows by 10.
  // Entries 250 to 253 are filled and 254 to 259 stay empty, which keeps the index offset of an
  // append equal to the old size.
  ASSERT_EQ(lightmaps->GetLightmaps().size(), 260u);
  EXPECT_EQ(lightmaps->GetLightmaps()[253].m_Lightmap.GetInstanceID(), 12345);
  EXPECT_EQ(lightmaps->GetLightmaps()[254].m_Lightmap.GetInstanceID(), 0);
  // The list is now at 260, already past the limit, so the room left must come out as 0 and not as
  // -6. The size still grows by 10.
  lightmaps->AppendLightmaps(incoming);
  EXPECT_EQ(log.Count("Appending only 0 lightmaps."), 1u);
  EXPECT_EQ(lightmaps->GetLightmaps().size(), 270u);
}
