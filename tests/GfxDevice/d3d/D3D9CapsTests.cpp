/*
 * Runs the capability rules and reads the result: most tests make a back end on a named profile of
 * the reference library, then look at gGraphicsCaps and the console text. ApplyD3D9Workarounds is
 * also called directly on local records, with no back end. Making a back end writes to the global
 * record and DestroyDevice leaves it as it is; the fixture puts the saved record back in TearDown.
 */
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/d3d/D3D9Caps.h"

namespace
{
class D3D9Caps : public D3D9BackEndTest {};

TEST_F(D3D9Caps, IdentityAndShaderLevel)
{
  struct Case
  {
    const char* profile;
    bool reference;
    const char* renderer;
    const char* vendor;
    int shaderLevel;
    float videoMemory;
  };
  // The sm3 profile appears twice: the reference flag puts "REF on " before the renderer name and
  // lowers the memory from 256 to 128 MB, while the shader level stays 30.
  const Case cases[] = {
    {"sm3", false, "Reference Direct3D 9 device", "REFERENCE", 30, 256.0f},
    {"sm2", false, "Reference Direct3D 9 device (shader model 2)", "REFERENCE", 20, 256.0f},
    {"sm3", true, "REF on Reference Direct3D 9 device", "REFERENCE", 30, 128.0f},
    {"unknown-vendor", false, "Card of an unlisted vendor", "Unknown (ID=1234)", 30, 256.0f},
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(MakeBackEnd(c.profile, 0, 0, c.reference), nullptr) << c.profile;
    EXPECT_STREQ(gGraphicsCaps.rendererString.c_str(), c.renderer);
    EXPECT_STREQ(gGraphicsCaps.vendorString.c_str(), c.vendor);
    EXPECT_EQ(gGraphicsCaps.shaderLevel, c.shaderLevel) << c.profile;
    EXPECT_EQ(gGraphicsCaps.videoMemoryMB, c.videoMemory);
    EXPECT_STREQ(gGraphicsCaps.apiVersionString.c_str(), "Direct3D 9.0c [d3d9ref.so 6.14.10.9999]");
    // MakeBackEnd overwrites the device pointer without deleting the old device, so each pass has
    // to destroy its own.
    DestroyDevice();
  }
}

TEST_F(D3D9Caps, NvidiaPreGeForce6DriverRules)
{
  {
    // The capture starts before the back end is made, because the messages are printed during
    // creation. Its block also matters: googletest allows one stdout capture at a time, so this
    // one must be over before the next begins.
    ConsoleCapture log;
    ASSERT_NE(MakeBackEnd("ps2-nv-9147"), nullptr);
    EXPECT_NE(log.Text().find("D3D: disabling fullscreen AA (buggy pre-GeForce6 driver)\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("D3D: disabling shadows on pre-GeForce6\n"), std::string::npos);
    EXPECT_TRUE(gGraphicsCaps.noFullscreenAA);
    EXPECT_TRUE(gGraphicsCaps.noRenderToCubemap);
    EXPECT_FALSE(gGraphicsCaps.hasNativeShadowMaps);
    EXPECT_FALSE(gGraphicsCaps.supportsRenderTextureFormat[1]);
    DestroyDevice();
  }
  ConsoleCapture log;
  ASSERT_NE(MakeBackEnd("ps2-nv-9148"), nullptr);
  EXPECT_EQ(log.Text().find("fullscreen AA"), std::string::npos);
  EXPECT_FALSE(gGraphicsCaps.noFullscreenAA);
  EXPECT_TRUE(gGraphicsCaps.noRenderToCubemap);
}

TEST_F(D3D9Caps, FullscreenSwitchOnNoFullscreenAAHardwareDropsMultisampling)
{
  ASSERT_NE(MakeBackEnd("ps2-nv-9147"), nullptr);
  // Sets a known amount of memory, so the sample counts below do not depend on what the profile
  // reports.
  gGraphicsCaps.videoMemoryMB = 256.0f;
  int colorBytes, desktopBytes, depthBytes, samples;
  ASSERT_TRUE(device->InitializeOrResetD3DDevice(reinterpret_cast<void*>(1), 640, 480, 60, true, 1, 4, colorBytes, desktopBytes, depthBytes, samples));
  EXPECT_EQ(samples, 0);
  EXPECT_EQ(GetD3D9PresentParams().Windowed, 0);
  // Only the fullscreen flag differs from the first call. The same request for 4 samples gave 0 in
  // fullscreen and gives 4 in a window.
  ASSERT_TRUE(device->InitializeOrResetD3DDevice(reinterpret_cast<void*>(1), 640, 480, 60, false, 1, 4, colorBytes, desktopBytes, depthBytes, samples));
  EXPECT_EQ(samples, 4);
}

TEST_F(D3D9Caps, FixedFunctionShadersFollowTheVertexShaderVersionTheRulesLeave)
{
  // No pixel shaders on NVIDIA: the vertex shader version is zeroed, so fixed
  // function must not be done with generated vertex shaders.
  ASSERT_NE(MakeBackEnd("nv-ps1"), nullptr);
  EXPECT_EQ(gGraphicsCaps.d3d.d3dCaps.VertexShaderVersion, 0u);
  EXPECT_FALSE(gGraphicsCaps.d3d.shadersForFixedFunction);
  EXPECT_TRUE(gGraphicsCaps.texgenNeedsSoftwareVertexProcessing);
  DestroyDevice();
  ASSERT_NE(MakeBackEnd("sm2"), nullptr);
  // The flag was false in the global record a moment ago and DestroyDevice does not reset it, so
  // true here shows that making a back end works it out anew.
  EXPECT_TRUE(gGraphicsCaps.d3d.shadersForFixedFunction);
}

TEST_F(D3D9Caps, VendorRules)
{
  struct Case
  {
    const char* profile;
    const char* message;   // null: none of the vendor messages
    int maxTextureSize, maxRenderTextureSize;
  };
  // The two limits are separate: 3750 keeps textures at 1024 and cuts render textures to 512,
  // while 3751 ends with 1024 for both.
  const Case cases[] = {
    {"intel-ps1-3750", "D3D: forcing max. render texture size of 512 on buggy Intel driver\n", 1024, 512},
    {"intel-ps1-3751", "D3D: forcing max. texture size of 1024 on old Intel cards\n", 1024, 1024},
    {"s3-2tex", "D3D: disable render textures on old S3 card\n", 1024, 1024},
    {"sis-ps2", "D3D: disabling ps2.0 due to SiS bugs\n", 2048, 2048},
  };
  for (const Case& c : cases)
  {
    ConsoleCapture log;
    ASSERT_NE(MakeBackEnd(c.profile), nullptr) << c.profile;
    EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.profile << log.Text();
    EXPECT_EQ(gGraphicsCaps.maxTextureSize, c.maxTextureSize) << c.profile;
    EXPECT_EQ(gGraphicsCaps.maxRenderTextureSize, c.maxRenderTextureSize) << c.profile;
    DestroyDevice();
  }
  ASSERT_NE(MakeBackEnd("ati-3tex"), nullptr);
  EXPECT_TRUE(gGraphicsCaps.noProjectiveTextureMatrices);
  EXPECT_TRUE(gGraphicsCaps.slowINTZ);
}

TEST_F(D3D9Caps, LowVideoMemoryRules)
{
  GraphicsCaps caps;
  caps.hasFragmentPrograms = true;
  caps.videoMemoryMB = 0.0f;
  caps.maxTextureSize = caps.maxRenderTextureSize = 4096;
  ApplyD3D9Workarounds(caps, 0x0000, 0x6000E, 0);
  // A card reporting 0 MB is taken to have 32.
  EXPECT_EQ(caps.videoMemoryMB, 32.0f);
  EXPECT_EQ(caps.maxTextureSize, 4096);   // the 32 MB clamp is for cards without pixel shader 2.0
  EXPECT_TRUE(caps.noTangentBatching);

  GraphicsCaps old;
  old.hasFragmentPrograms = false;
  old.videoMemoryMB = 16.0f;
  // Starts as true so that false afterwards can only come from the rules; likewise the texture
  // limit starts at 2048 and must come down to 1024.
  old.hasRenderToTexture = true;
  old.maxTextureSize = 2048;
  ApplyD3D9Workarounds(old, 0x0000, 0x6000E, 0);
  EXPECT_FALSE(old.hasRenderToTexture);
  EXPECT_FALSE(old.hasMultiSample);
  EXPECT_EQ(old.maxTextureSize, 1024);
}
}
