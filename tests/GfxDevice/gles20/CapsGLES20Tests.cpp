/*
 * Checks how ApplyGLES20Caps turns a record of driver facts into a GraphicsCaps record. Four of
 * the tests fill in the facts by hand and so need no GL context; the last reads them from a live
 * context through ReadGLES20DriverFacts and is skipped when none can be made. ApplyGLES20Caps
 * updates the record it is given in place, so what the record held before the call can show in the
 * result.
 */
#include <gtest/gtest.h>
#include "GfxDevice/gles20/GLES20TestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/gles20/CapsGLES20.h"
#include <EGL/egl.h>

// The capability record of the ES 2.0 device: clamps, extension flags, renderer families.
namespace
{
// One reported count feeds three limits: 192 and 16 come down to 8, 4 passes unchanged, and 0 is
// raised to 1 so that a unit is left. The shader level and light count are the same for every
// reported value.
TEST(CapsGLES20, TextureUnitsAreClampedToOneToEight)
{
  const struct
  {
    int reported, expected;
  } cases[] = {{192, 8}, {16, 8}, {4, 4}, {0, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.reported);
    GraphicsCaps caps;
    GLES20DriverFacts facts;
    facts.combinedTextureUnits = c.reported;
    ApplyGLES20Caps(caps, facts);
    EXPECT_EQ(caps.maxTexImageUnits, c.expected);
    EXPECT_EQ(caps.maxTexUnits, c.expected);
    EXPECT_EQ(caps.maxTexCoords, c.expected);
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.maxLights, 4);
    EXPECT_TRUE(caps.gles20.hasShaders);
  }
}

// Either family turns the alpha test workaround on. The upper-case name matches neither, which
// pins the match as case-sensitive.
TEST(CapsGLES20, RendererFamilies)
{
  const struct
  {
    const char* renderer;
    bool powerVR, adreno, workaround;
  } cases[] = {{"Adreno (TM) 320", false, true, true},
               {"PowerVR SGX 540", true, false, true},
               {"ADRENO POWERVR", false, false, false},
               {"llvmpipe (LLVM 15.0.6, 256 bits)", false, false, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.renderer);
    GraphicsCaps caps;
    GLES20DriverFacts facts;
    facts.renderer = c.renderer;
    ApplyGLES20Caps(caps, facts);
    EXPECT_EQ(caps.gles20.isPowerVR, c.powerVR);
    EXPECT_EQ(caps.gles20.isAdreno, c.adreno);
    EXPECT_EQ(caps.gles20.alphaTestWorkaround, c.workaround);
  }
}

TEST(CapsGLES20, ExtensionsDecideFormatsAndFlags)
{
  GraphicsCaps caps;
  GLES20DriverFacts facts;
  // Only the DXT1 extension is named, so format 10 is marked while 11 and 12 stay off.
  facts.extensions = "GL_EXT_texture_compression_dxt1 GL_EXT_blend_minmax GL_OES_packed_depth_stencil GL_OES_depth_texture GL_OES_texture_npot";
  ApplyGLES20Caps(caps, facts);
  EXPECT_TRUE(caps.supportsTextureFormat[10]);
  EXPECT_FALSE(caps.supportsTextureFormat[11]);
  EXPECT_FALSE(caps.supportsTextureFormat[12]);
  EXPECT_FALSE(caps.hasS3TCCompression);   // the formats are marked, the flag stays
  EXPECT_FALSE(caps.supportsTextureFormat[5]);
  EXPECT_TRUE(caps.hasBlendOps);
  EXPECT_TRUE(caps.hasTwoSidedStencil);
  EXPECT_TRUE(caps.hasStencilInDepthTexture);
  EXPECT_TRUE(caps.supportsRenderTextureFormat[1]);
  EXPECT_EQ(caps.npotSupport, 2);

  // Facts left at their defaults name no extension: the flags stay off, while NPOT support and
  // anisotropy rest at 1, not 0.
  GraphicsCaps plain;
  ApplyGLES20Caps(plain, GLES20DriverFacts());
  EXPECT_FALSE(plain.hasBlendOps);
  EXPECT_FALSE(plain.hasTwoSidedStencil);
  EXPECT_FALSE(plain.supportsTextureFormat[10]);
  EXPECT_EQ(plain.npotSupport, 1);
  EXPECT_EQ(plain.maxAnisoLevel, 1);
}

// A limit query the driver leaves unanswered keeps the record's earlier value; the
// mip-range extension sets its flag, and usage-2 texels are never left to the draw.
TEST(CapsGLES20, UnansweredLimitsKeepTheRecordsValues)
{
  GraphicsCaps caps;
  // Unusual values, so that a kept limit cannot be mistaken for a default or a clamped one.
  caps.maxTextureSize = 777;
  caps.maxCubeMapSize = 333;
  caps.maxRenderTextureSize = 555;
  caps.maxAnisoLevel = 3;
  // Starts out true to show that the call clears it, unlike the limits above, which survive.
  caps.hasUsage2Decoding = true;
  GLES20DriverFacts facts;
  // The anisotropy extension is named but maxAnisotropy is not filled in, so the level of 3 is
  // kept.
  facts.extensions = "GL_EXT_texture_filter_anisotropic GL_APPLE_texture_max_level";
  ApplyGLES20Caps(caps, facts);
  EXPECT_EQ(caps.maxTextureSize, 777);
  EXPECT_EQ(caps.maxCubeMapSize, 333);
  EXPECT_EQ(caps.maxRenderTextureSize, 555);
  EXPECT_EQ(caps.maxAnisoLevel, 3);
  EXPECT_TRUE(caps.hasMipMaxLevel);
  EXPECT_FALSE(caps.hasUsage2Decoding);

  // The same record is applied again with the limits answered, and each one replaces the kept
  // value. The render texture limit comes from the renderbuffer size, hence 1024 and not 4096.
  facts.maxTextureSize = 4096;
  facts.maxCubeMapSize = 2048;
  facts.maxRenderbufferSize = 1024;
  facts.maxAnisotropy = 16;
  ApplyGLES20Caps(caps, facts);
  EXPECT_EQ(caps.maxTextureSize, 4096);
  EXPECT_EQ(caps.maxCubeMapSize, 2048);
  EXPECT_EQ(caps.maxRenderTextureSize, 1024);
  EXPECT_EQ(caps.maxAnisoLevel, 16);

  // Without the extensions: no anisotropy whatever the record held, no mip range.
  GLES20DriverFacts plain;
  ApplyGLES20Caps(caps, plain);
  EXPECT_EQ(caps.maxAnisoLevel, 1);
  EXPECT_FALSE(caps.hasMipMaxLevel);
  // The texture size depends on no extension; it is merely unanswered here, so the 4096 of the
  // previous call remains.
  EXPECT_EQ(caps.maxTextureSize, 4096);
}

TEST(CapsGLES20, MesaContext)
{
  // Declared first so that the context lives until the driver has been queried.
  TestGLES20Context context;
  if (!context.IsValid())
    GTEST_SKIP() << context.GetError();
  // The cast is needed because EGL's lookup function returns its own generic function pointer
  // type, not GLES20Proc.
  const GLES20DriverFacts facts = ReadGLES20DriverFacts(reinterpret_cast<GLES20Proc (*)(const char*)>(&eglGetProcAddress));
  GraphicsCaps caps;
  ApplyGLES20Caps(caps, facts);
  EXPECT_FALSE(facts.renderer.empty());
  // With at least 8 units reported, the clamp must give exactly 8 below.
  EXPECT_GE(facts.combinedTextureUnits, 8);
  EXPECT_EQ(caps.maxTexImageUnits, 8);
  EXPECT_GE(caps.gles20.maxAttributes, 16);
  EXPECT_GE(caps.maxTextureSize, 2048);
  EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);   // 565 colour attachments are complete on Mesa
}
} // namespace
