// The OpenGL ES 1.x device on Mesa's ES 1.1 through EGL (a surfaceless pbuffer):
// capabilities from driver facts, state caching, lighting, combiners, buffers,
// immediate mode batches, texture uploads and render surfaces, read back as pixels.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Edge in pixels of the square pbuffer and of every full readback. With identity matrices a clip
// coordinate c lands at (c + 1) * 32, so -0.5 to 0.5 covers pixels 16 to 47 and (32, 32) lies in
// the middle.
constexpr int kSize = 64;

// Fills the facts by hand, so the mapping from facts to capabilities runs without a context or a
// driver.
TEST(CapsGLES, FactsBecomeTheCapabilityRecord)
{
  // ApplyGLESCaps is handed the process-wide record, so a copy is kept and put back at the end.
  // The checks in between are EXPECTs, which do not return early and so cannot skip the restore.
  const GraphicsCaps saved = gGraphicsCaps;
  struct Case
  {
    const char* renderer;
    const char* extensions;
    bool hasExtensionString;
    int units;
    int expectUnits, expectNpot;
    bool expectAniso, expectPowerVR;
  };
  // The unit counts show a clamp to 1..8: 16 becomes 8, 0 becomes 1 and 4 stays 4. The NPOT level
  // is 2 with the OES extension, 1 when an extension string exists without it (even an empty one),
  // and 0 when there is no string at all.
  const Case cases[] = {
    {"Mesa llvmpipe", "GL_OES_texture_npot GL_EXT_texture_filter_anisotropic", true, 16, 8, 2, true, false},
    {"Host GL: emulator", "", true, 0, 1, 1, false, false},
    {"Host GL: emulator", "GL_OES_texture_npot", true, 4, 4, 2, false, false},
    {"PowerVR SGX", "GL_IMG_texture_npot", true, 2, 2, 1, false, true},
    // No extension string: every extension flag is off.
    {"Mesa", "GL_OES_texture_npot GL_EXT_texture_filter_anisotropic", false, 8, 8, 0, false, false},
  };
  for (const Case& c : cases)
  {
    GLESDriverFacts facts;
    facts.renderer = c.renderer;
    facts.extensions = c.extensions;
    facts.hasExtensionString = c.hasExtensionString;
    facts.maxTexUnits = c.units;
    // The same limit goes into every case, so the expected anisotropy flag depends on the
    // extension and not on this number.
    facts.maxAnisotropy = 16;
    ApplyGLESCaps(gGraphicsCaps, facts);
    EXPECT_EQ(gGraphicsCaps.maxTexUnits, c.expectUnits) << c.renderer << " / " << c.extensions;
    EXPECT_EQ(gGraphicsCaps.npotSupport, c.expectNpot) << c.renderer << " / " << c.extensions;
    EXPECT_EQ(gGraphicsCaps.hasAnisoFilter, c.expectAniso) << c.renderer;
    EXPECT_EQ(gGraphicsCaps.gles.isPowerVR, c.expectPowerVR) << c.renderer;
    // These two values hold for every row, whatever the renderer or the extensions.
    EXPECT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[0]);
    EXPECT_FLOAT_EQ(gGraphicsCaps.videoMemoryMB, 256.0f);
  }
  // The mip-range extension sets its flag; usage-2 texels are never left to the draw.
  GLESDriverFacts range;
  range.extensions = "GL_APPLE_texture_max_level";
  // Set to true beforehand, so that the false expected below shows the call clearing the flag and
  // not merely leaving it alone.
  gGraphicsCaps.hasUsage2Decoding = true;
  ApplyGLESCaps(gGraphicsCaps, range);
  EXPECT_TRUE(gGraphicsCaps.hasMipMaxLevel);
  EXPECT_FALSE(gGraphicsCaps.hasUsage2Decoding);
  // Default facts applied over the earlier result must switch the flag off again: the flag is
  // assigned on each call, not accumulated.
  ApplyGLESCaps(gGraphicsCaps, GLESDriverFacts());
  EXPECT_FALSE(gGraphicsCaps.hasMipMaxLevel);
  // Listed DXT formats that the driver refuses to take stay unsupported.
  GLESDriverFacts dxt;
  dxt.extensions = "GL_EXT_texture_compression_s3tc";
  dxt.dxtUploadWorks = false;
  ApplyGLESCaps(gGraphicsCaps, dxt);
  EXPECT_FALSE(gGraphicsCaps.supportsTextureFormat[kTexFormatDXT1]);
  EXPECT_FALSE(gGraphicsCaps.supportsTextureFormat[kTexFormatDXT5]);
  // Nothing but the upload result differs from the run above, so the extension name and a working
  // upload are both needed for DXT.
  dxt.dxtUploadWorks = true;
  ApplyGLESCaps(gGraphicsCaps, dxt);
  EXPECT_TRUE(gGraphicsCaps.supportsTextureFormat[kTexFormatDXT1]);
  EXPECT_TRUE(gGraphicsCaps.supportsTextureFormat[kTexFormatDXT5]);
  gGraphicsCaps = saved;
}

// 8192 is 2^13 and so gives 13. A size of 1 gives 0, since its first level is also its last. Exact
// powers of two are where a rounded floating-point logarithm could end up one level too low.
TEST(CapsGLES, HighestMipLevelIsAnIntegerLogarithm)
{
  EXPECT_EQ(HighestMipLevelForSize(8192), 13);
  EXPECT_EQ(HighestMipLevelForSize(1024), 10);
  EXPECT_EQ(HighestMipLevelForSize(1), 0);
}

TEST(TexturesGLES, UploadFormatChoice)
{
  // The support flags are set by hand below so that the chosen formats do not depend on the
  // driver; the copy undoes that at the end.
  const GraphicsCaps saved = gGraphicsCaps;
  gGraphicsCaps.supportsTextureFormat[kTexFormatDXT5] = false;
  gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA32] = true;
  gGraphicsCaps.supportsTextureFormat[kTexFormatARGB32] = false;
  // Both flags are outputs reused from call to call. The DXT5 call leaves decompress true, so the
  // false expected after the ARGB32 call shows that it is written each time, not just when it is
  // raised.
  bool compressed = false, decompress = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ChooseUploadFormatGLES(kTexFormatDXT5, compressed, decompress), kTexFormatRGBA32);
  EXPECT_FALSE(compressed);
  EXPECT_TRUE(decompress);
  // An unsupported uncompressed format also falls back to RGBA32, but by reordering channels, so
  // decompress must stay false. Likewise BGR24 becomes RGB24 below.
  EXPECT_EQ(ChooseUploadFormatGLES(kTexFormatARGB32, compressed, decompress), kTexFormatRGBA32);
  EXPECT_FALSE(decompress);
  EXPECT_EQ(ChooseUploadFormatGLES(kTexFormatRGBA32, compressed, decompress), kTexFormatRGBA32);
  EXPECT_EQ(ChooseUploadFormatGLES(kTexFormatBGR24, compressed, decompress), kTexFormatRGB24);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("WARNING: DXT texture format is not supported, decompressing texture"), std::string::npos) << out;
  gGraphicsCaps = saved;
}

// The device on a 64x64 pbuffer; skips where Mesa's ES 1.1 is not installed.
class GLESDeviceTest : public ::testing::Test
{
protected:
  // The order matters: the library is loaded first, then the context is made, then the driver
  // facts are read through that context, and the device comes last, when the capability record is
  // filled. A skip here keeps the test body from running, but googletest still calls TearDown.
  void SetUp() override
  {
    // Must come before any skip: TearDown copies this back even after one, and would otherwise
    // overwrite the global record with an unfilled one.
    m_SavedCaps = gGraphicsCaps;
    if (!LoadGLESLibrary() || !HasGLESEntryPoints())
      GTEST_SKIP() << "no OpenGL ES 1.x library";
    GLESNativeWindow window;
    window.width = window.height = kSize;
    testing::internal::CaptureStdout();
    const bool made = CreateContextGLES(window);
    if (made)
      ApplyGLESCaps(gGraphicsCaps, ReadGLESDriverFacts());
    // Taken before the skip below, so that the capture is closed on both paths and the skip
    // message can quote what the context creation printed.
    m_Console = testing::internal::GetCapturedStdout();
    if (!made)
      GTEST_SKIP() << "no ES 1.1 context: " << m_Console;
    m_Device = new GfxDeviceGLES();
    m_Device->SetViewport(0, 0, kSize, kSize);
  }
  void TearDown() override
  {
    // The device goes before the context, so that any GL call made in its destructor still has a
    // current context. After a skipped SetUp the pointer is null and the delete does nothing.
    delete m_Device;
    m_Device = nullptr;
    DestroyContextGLES();
    gGraphicsCaps = m_SavedCaps;
  }

  // Clears to an opaque colour and sets depth to 1, the far end of the range, so that nothing
  // drawn earlier can hide what follows.
  void ClearTo(float r, float g, float b)
  {
    const float color[4] = {r, g, b, 1};
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
  }
  // Reads the whole surface as tightly packed RGBA bytes, 64 * 64 * 4 = 16384 of them. The tests
  // that use it must have the 64x64 pbuffer as their target.
  std::vector<uint8_t> Read()
  {
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    m_Device->CaptureScreenshot(0, 0, kSize, kSize, rgba.data());
    return rgba;
  }
  // Finds the first of the four bytes of a pixel: (32, 32) is at (32 * 64 + 32) * 4 = 8320. The
  // pointer is valid just as long as the vector it came from.
  static const uint8_t* At(const std::vector<uint8_t>& rgba, int x, int y) { return &rgba[(size_t(y) * kSize + x) * 4]; }
  // Compares red, green and blue and ignores alpha. The default tolerance of 2 steps absorbs
  // rounding in the rasteriser. A temporary from Read() may be passed directly, since it lives
  // until the call ends.
  static void ExpectPixel(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b, int tolerance = 2)
  {
    const uint8_t* p = At(rgba, x, y);
    EXPECT_NEAR(p[0], r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, tolerance) << "at " << x << "," << y;
  }
  // Removes whatever could alter a plain colour: depth test, culling, blending, lighting and fog.
  // With identity view and projection matrices, vertex positions are then clip coordinates.
  // Texture combiners and the viewport are left as they were, so tests that need those set them
  // separately.
  void FlatState()
  {
    GfxDepthState depth;
    depth.depthFunc = kFuncDisabled;
    depth.depthWrite = false;
    m_Device->SetDepthState(m_Device->CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    m_Device->SetRasterState(m_Device->CreateRasterState(raster));
    m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendState()), 0.0f);
    m_Device->SetViewMatrix(Matrix4x4f::Identity());
    m_Device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
    m_Device->SetFixedFunctionLighting(false, false, kColorMatDisabled);
    m_Device->DisableFog();
  }
  // A quad over the middle half, drawn in immediate mode with the given colour.
  void ImmediateQuad(float r, float g, float b, float extent = 0.5f)
  {
    m_Device->ImmediateBegin(kPrimitiveQuads);
    // Colour and normal are set once and hold for all four vertices that follow, while the texture
    // coordinate is changed before each vertex, because a vertex takes the attributes current at
    // its call.
    m_Device->ImmediateColor(r, g, b, 1);
    m_Device->ImmediateNormal(0, 0, 1);
    // Sets the coordinate on all units, so tests with two texture stages need no further set-up.
    // The corners run from (0,0) at the lower left to (1,1) at the upper right.
    m_Device->ImmediateTexCoordAll(0, 0, 0);
    m_Device->ImmediateVertex(-extent, -extent, 0);
    m_Device->ImmediateTexCoordAll(1, 0, 0);
    m_Device->ImmediateVertex(extent, -extent, 0);
    m_Device->ImmediateTexCoordAll(1, 1, 0);
    m_Device->ImmediateVertex(extent, extent, 0);
    m_Device->ImmediateTexCoordAll(0, 1, 0);
    m_Device->ImmediateVertex(-extent, extent, 0);
    m_Device->ImmediateEnd();
  }

  // The middle pixel of a quad showing the texture alone (one replace stage), on blue.
  std::vector<uint8_t> DrawTexture(TextureID id)
  {
    PropertySheet sheet;
    // An arbitrary property number; the binding and the sheet merely have to use the same one for
    // the stage to find its texture.
    const int nameID = 78;
    sheet.SetTexture(nameID, nullptr)->SetTexture(id, kTexDim2D);
    TexEnvBinding stage;
    stage.textureName = nameID;
    stage.colorCombiner = stage.alphaCombiner = 0x01010000;   // the texture
    TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(1, &stage, &sheet, true, false);
    // An ASSERT cannot be used in a function that returns a value, so a null handle is recorded as
    // a failure and the helper carries on.
    EXPECT_NE(combiners, nullptr);
    // Blue is the background so that a quad that was not drawn can be told apart from the red
    // textures the callers expect.
    ClearTo(0, 0, 1);
    m_Device->SetTextureCombiners(combiners, &sheet);
    ImmediateQuad(1, 1, 1);
    // The draw has already been issued when the combiners are deleted, so the pixels read next
    // still show it.
    m_Device->DeleteTextureCombiners(combiners);
    return Read();
  }

  // The global record as it was before the fixture changed it, which also lets a test alter
  // gGraphicsCaps freely.
  GraphicsCaps m_SavedCaps;
  // Owned by the fixture; null until SetUp has succeeded and after TearDown.
  GfxDeviceGLES* m_Device = nullptr;
  // What creating the context and reading the driver facts printed to standard output.
  std::string m_Console;
};

TEST_F(GLESDeviceTest, ReportsTheDriverAndItsLimits)
{
  EXPECT_NE(m_Console.find("Renderer: "), std::string::npos) << m_Console;
  EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES);
  // An ES 1.x driver of the common profile begins its version string this way; the minor version
  // is left open.
  EXPECT_NE(std::string(gGraphicsCaps.driverVersionString.c_str()).find("OpenGL ES-CM 1."), std::string::npos)
    << gGraphicsCaps.driverVersionString.c_str();
  EXPECT_GE(gGraphicsCaps.maxTexUnits, 1);
  EXPECT_LE(gGraphicsCaps.maxTexUnits, 8);
  EXPECT_EQ(gGraphicsCaps.shaderLevel, 6);
  EXPECT_TRUE(gGraphicsCaps.hasRenderToTexture);
  // BeginFrame does nothing here: the device never asks for it.
  EXPECT_FALSE(m_Device->IsReadyToBeginFrame());
}

TEST_F(GLESDeviceTest, ImmediateQuadWithVertexColour)
{
  FlatState();
  ClearTo(0, 0, 1);
  ImmediateQuad(1, 0, 0);
  const std::vector<uint8_t> pixels = Read();
  // The quad covers pixels 16 to 47, so (32, 32) is inside it and (4, 4) still shows the clear
  // colour.
  ExpectPixel(pixels, 32, 32, 255, 0, 0);
  ExpectPixel(pixels, 4, 4, 0, 0, 255);
}

// Looks at the stored current colour and not at pixels. 1.5 is clamped to 255 and -1 to 0, while
// 0.5 * 255 = 127.5 is cut to 127 and not rounded to 128.
TEST_F(GLESDeviceTest, ImmediateColourClampsAndTruncates)
{
  m_Device->ImmediateColor(1.5f, 0.5f, -1.0f, 1.0f);
  const uint8_t* c = m_Device->GetState().immediate.current.color;
  EXPECT_EQ(c[0], 255);
  EXPECT_EQ(c[1], 127);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(c[3], 255);
  LogCapture log;
  // Units run from 0 to 7, so 8 and -1 are the nearest values outside at either end. Each must log
  // once and be refused.
  m_Device->ImmediateTexCoord(8, 5, 5, 0);
  m_Device->ImmediateTexCoord(-1, 5, 5, 0);
  EXPECT_EQ(log.Count("Invalid unit for texcoord"), 2u);
}

TEST_F(GLESDeviceTest, DirectionalLightOnADiffuseGreenMaterial)
{
  FlatState();
  ClearTo(0, 0, 0);
  const float none[4] = {0, 0, 0, 0}, green[4] = {0, 1, 0, 1};
  // With no ambient light and a material whose only non-black colour is the diffuse one, the pixel
  // is the diffuse term alone.
  m_Device->SetAmbient(none);
  m_Device->SetFixedFunctionLighting(true, false, kColorMatDisabled);
  m_Device->SetFixedFunctionMaterial(none, green, none, none, 0.0f);
  GfxVertexLight light = {};
  // A w of 0 marks a directional light, and the vector is the way the light travels, not the way
  // towards its source.
  light.position = Vector4f(0, 0, -1, 0);   // shines along -z, onto the quad's +z normal
  light.color = Vector4f(1, 1, 1, 1);
  light.spotAngle = -1.0f;
  light.type = 1;
  m_Device->SetLight(0, light);
  m_Device->DisableLights(1);
  // The quad is white, yet the result must be green: colour material is disabled, so the vertex
  // colour takes no part in the lighting.
  ImmediateQuad(1, 1, 1);
  const std::vector<uint8_t> pixels = Read();
  ExpectPixel(pixels, 32, 32, 0, 255, 0);
  // N.L of 0.707 halves the light by the cosine.
  light.position = Vector4f(0, -std::sqrt(0.5f), -std::sqrt(0.5f), 0);
  // The light now meets the quad at 45 degrees. The cosine is 0.7071, and 0.7071 * 255 = 180.3
  // gives the 180 expected below.
  m_Device->SetLight(0, light);
  ClearTo(0, 0, 0);
  ImmediateQuad(1, 1, 1);
  ExpectPixel(Read(), 32, 32, 0, 180, 0);
}

TEST_F(GLESDeviceTest, TwoStageCombinerModulateThenAddConstant)
{
  FlatState();
  ClearTo(0, 0, 0);
  // A white texture on both units; stage 0 modulates by the vertex colour, stage 1
  // adds its constant colour.
  const TextureID white = m_Device->CreateTextureID();
  const uint8_t texel[4] = {255, 255, 255, 255};
  // One texel of four bytes. Being white, it leaves the vertex colour unchanged when stage 0
  // multiplies the two.
  m_Device->UploadTexture2D(white, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  m_Device->SetTextureParams(white, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  PropertySheet sheet;
  const int nameID = 77;
  TexEnv* env = sheet.SetTexture(nameID, nullptr);
  ASSERT_NE(env, nullptr);
  env->SetTexture(white, kTexDim2D);
  // Stage 1 uses no texture in its sum but still names the same one, so both units have a texture
  // bound.
  TexEnvBinding stages[2];
  stages[0].textureName = nameID;
  stages[0].colorCombiner = 0x01010103;   // texture * primary
  stages[0].alphaCombiner = 0x01010103;
  stages[1].textureName = nameID;
  stages[1].colorCombiner = 0x01000202;   // previous + constant
  stages[1].alphaCombiner = 0x01000202;
  const float constant[4] = {0.392f, 0.196f, 0.098f, 0.0f};
  for (int i = 0; i < 4; ++i)
    stages[1].constantColor.components[i].value = constant[i];
  stages[1].hasConstantColor = true;
  // Two stages need two units. Creation returns null for more stages than maxTexUnits, so with a
  // single unit the assertion below would end the test.
  TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(2, stages, &sheet, true, false);
  ASSERT_NE(combiners, nullptr);
  m_Device->SetTextureCombiners(combiners, &sheet);
  ImmediateQuad(0.2f, 0.2f, 0.2f);
  // Stage 0 gives 0.2 * 255 = 51. The constant adds 100, 50 and 25 (0.392, 0.196 and 0.098 of
  // 255), which makes 151, 101 and 76. The tolerance is 3 because two stages can each round.
  ExpectPixel(Read(), 32, 32, 151, 101, 76, 3);
  m_Device->DeleteTextureCombiners(combiners);
  m_Device->DeleteTexture(white);
}

TEST_F(GLESDeviceTest, CombinersRefuseWhatTheDeviceCannotDo)
{
  // Nine entries, because maxTexUnits is at most 8 and the first call asks for one stage more than
  // that.
  TexEnvBinding stages[9];
  EXPECT_EQ(m_Device->CreateTextureCombiners(gGraphicsCaps.maxTexUnits + 1, stages, nullptr, true, false), nullptr);
  // A three-argument function other than the lerp.
  stages[0].colorCombiner = 0x01000000u | 0x8000u | (1u << 13);
  EXPECT_EQ(m_Device->CreateTextureCombiners(1, stages, nullptr, true, false), nullptr);
}

TEST_F(GLESDeviceTest, BlendFactorsTheAPICannotTake)
{
  struct Case
  {
    int src, dst;
    const char* message;
  };
  // ES 1.x does not accept the source colour as a source factor, nor the destination colour as a
  // destination factor. The second row breaks both rules and looks for the destination message;
  // the third breaks just the second rule.
  const Case cases[] = {
    {kBlendSrcColor, kBlendOne, "Check source factor"},
    {kBlendSrcColor, kBlendDstColor, "Check destination factor"},
    {kBlendOne, kBlendDstColor, "Check destination factor"},
  };
  for (const Case& c : cases)
  {
    GfxBlendState blend;
    blend.srcBlend = blend.srcBlendAlpha = c.src;
    blend.dstBlend = blend.dstBlendAlpha = c.dst;
    // Created anew in each round, so the count of one covers the message of this pair alone.
    LogCapture log;
    m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0.0f);
    EXPECT_EQ(log.Count(c.message), 1u) << c.src << "/" << c.dst << ": " << log.Text();
    // Besides the message, a refused pair must leave blending switched off.
    EXPECT_EQ(m_Device->GetState().blending, 0);
    m_Device->SetBlendState(nullptr, -2.0f);
  }
}

TEST_F(GLESDeviceTest, PowerVRDropsTheFaintestAlphaTest)
{
  // Raised by hand, so the branch runs on any driver; TearDown restores the record.
  gGraphicsCaps.gles.isPowerVR = true;
  GfxBlendState blend;
  blend.alphaTest = kFuncGreater;
  DeviceBlendState* state = m_Device->CreateBlendState(blend);
  // The same state object is applied with two reference values. 0.005 switches the alpha test off
  // and 0.02 keeps it, so the decision is taken when the state is set, not when it is created.
  m_Device->SetBlendState(state, 0.005f);
  EXPECT_EQ(m_Device->GetState().alphaFunc, kFuncDisabled);
  m_Device->SetBlendState(state, 0.02f);
  EXPECT_EQ(m_Device->GetState().alphaFunc, kFuncGreater);
}

// Reads the light values back from GL itself, to check the conversion between the engine's
// conventions and those of the API.
TEST_F(GLESDeviceTest, LightsAndMaterialAsSent)
{
  GfxVertexLight spot = {};
  spot.position = Vector4f(0, 0, 0, 1);
  spot.spotDirection = Vector4f(0, 0, 1, 0);
  spot.color = Vector4f(1, 1, 1, 1);
  // This is the full angle of the cone. GL wants the angle from the axis to the edge, hence the
  // cutoff of 15 below. GL's own defaults are a cutoff of 180 and an exponent of 0, so neither
  // expected value can be a leftover.
  spot.spotAngle = 30.0f;
  m_Device->SetLight(0, spot);
  GLfloat cutoff = 0, exponent = 0;
  // The ES 1.1 getter for light values.
  auto getLightfv = reinterpret_cast<void (*)(GLenum, GLenum, GLfloat*)>(gGLES.eglGetProcAddress("glGetLightfv"));
  // Asserted, not merely expected, because the pointer is called on the next line.
  ASSERT_NE(getLightfv, nullptr);
  getLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
  getLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &exponent);
  EXPECT_FLOAT_EQ(cutoff, 15.0f);
  EXPECT_FLOAT_EQ(exponent, 15.0f);
  GfxVertexLight sun = {};
  // This light travels downwards. GL stores the direction towards a directional light, so y comes
  // back as +1, and w stays 0.
  sun.position = Vector4f(0, -1, 0, 0);
  sun.color = Vector4f(1, 1, 1, 1);
  sun.spotAngle = -1.0f;
  m_Device->SetLight(1, sun);
  GLfloat position[4] = {};
  // GL keeps light positions in eye space; with an identity view the components read back are the
  // world ones.
  m_Device->SetViewMatrix(Matrix4x4f::Identity());
  getLightfv(GL_LIGHT1, GL_POSITION, position);
  EXPECT_FLOAT_EQ(position[1], 1.0f);
  EXPECT_FLOAT_EQ(position[3], 0.0f);
}

TEST_F(GLESDeviceTest, MatricesAndTheModelViewProduct)
{
  Matrix4x4f view = Matrix4x4f::Identity();
  view.SetPosition(Vector3f(1, 2, 3));
  m_Device->SetViewMatrix(view);
  Matrix4x4f out;
  m_Device->GetWorldViewMatrix(out);
  // The matrices are stored by columns, so elements 12, 13 and 14 hold the translation. The world
  // matrix has not been set yet, so the product is the view alone.
  EXPECT_FLOAT_EQ(out.GetPtr()[12], 1.0f);
  EXPECT_FLOAT_EQ(out.GetPtr()[14], 3.0f);
  EXPECT_FLOAT_EQ(m_Device->GetWorldMatrix().GetPtr()[12], 0.0f);
  // Setting the projection just before the world matrix would expose a matrix mode left on the
  // projection stack. The translations then add up: 1 from the view and 10 from the world make 11.
  m_Device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
  Matrix4x4f world = Matrix4x4f::Identity();
  world.SetPosition(Vector3f(10, 0, 0));
  m_Device->SetWorldMatrix(world);
  m_Device->GetWorldViewMatrix(out);
  EXPECT_FLOAT_EQ(out.GetPtr()[12], 11.0f) << "the world matrix reaches the model-view, not the projection";
}

TEST_F(GLESDeviceTest, VertexArraysFromTheDynamicBufferWithTheCurrentColour)
{
  FlatState();
  ClearTo(0, 0, 0);
  const float orange[4] = {1, 0.5f, 0, 1};
  // The chunk below has positions but no colour channel, so its vertices take this current colour.
  // 0.5 * 255 = 127.5 shows as 128 within the tolerance.
  m_Device->SetColor(orange);
  DynamicVBO& vbo = m_Device->GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  ASSERT_TRUE(vbo.GetChunk(1u << kShaderChannelVertex, 3, 3, kDrawIndexedTriangles, &vertices, &indices));
  // One oversized triangle: its long edge passes through (1, 1), so it covers the whole viewport.
  const float triangle[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
  std::memcpy(vertices, triangle, sizeof(triangle));
  const uint16_t order[3] = {0, 1, 2};
  std::memcpy(indices, order, sizeof(order));
  // The chunk is filled between GetChunk and ReleaseChunk; releasing it states how many vertices
  // and indices were really written, and drawing comes after that.
  vbo.ReleaseChunk(3, 3);
  ChannelAssignments channels;
  channels.channelMask = 1u << kShaderChannelVertex;
  vbo.DrawChunk(channels, 1);
  ExpectPixel(Read(), 32, 32, 255, 128, 0);
}

TEST_F(GLESDeviceTest, DynamicChunkEdges)
{
  DynamicGLESVBO& vbo = static_cast<DynamicGLESVBO&>(m_Device->GetDynamicVBO());
  void* vertices = nullptr;
  void* indices = nullptr;
  // 400 quad vertices draw 600 indices.
  ASSERT_TRUE(vbo.GetChunk(1u << kShaderChannelVertex, 400, 0, kDrawQuads, &vertices, &indices));
  // A position alone is three floats, or 12 bytes. All vertices fall on one point because this
  // test counts indices and looks at no pixels.
  std::memset(vertices, 0, 400 * 12);
  vbo.ReleaseChunk(400, 0);
  ChannelAssignments channels;
  channels.channelMask = 1u << kShaderChannelVertex;
  // 400 vertices make 100 quads, or 200 triangles, and 200 * 3 = 600 indices, although the caller
  // supplied none.
  vbo.DrawChunk(channels, 200);
  EXPECT_EQ(vbo.GetLastDrawIndexCount(), 600u);
  // An indexed chunk released with no indices draws nothing.
  ASSERT_TRUE(vbo.GetChunk(1u << kShaderChannelVertex, 0, 3, kDrawIndexedTriangles, &vertices, &indices));
  vbo.ReleaseChunk(3, 0);
  // Counters are reset before collecting starts, so that the earlier quad draw does not count.
  m_Device->GetFrameStats().ResetCounters();
  m_Device->GetFrameStats().collecting = true;
  vbo.DrawChunk(channels, 1);
  EXPECT_EQ(m_Device->GetFrameStats().drawCalls, 0);
  m_Device->GetFrameStats().collecting = false;
}

// 252 divides by 2, 3 and 4, so a full batch ends on a whole line, triangle or quad. 300 vertices
// split into 252 and 48, which is two draws.
TEST_F(GLESDeviceTest, ImmediateBatchesOf252Vertices)
{
  FlatState();
  struct Case
  {
    int mode, vertices, draws;
  };
  const Case cases[] = {{kPrimitiveQuads, 300, 2}, {kPrimitiveTriangles, 300, 2}, {kPrimitiveLines, 300, 2}};
  for (const Case& c : cases)
  {
    GfxFrameStats& stats = m_Device->GetFrameStats();
    stats.ResetCounters();
    stats.collecting = true;
    m_Device->ImmediateBegin(c.mode);
    // Positions merely cycle through four corners; the counts are what matters. The total must be
    // exactly 300, so no vertex is sent twice for these separate primitives.
    for (int i = 0; i < c.vertices; ++i)
      m_Device->ImmediateVertex(float(i % 2), float((i / 2) % 2), 0);
    m_Device->ImmediateEnd();
    EXPECT_EQ(stats.drawCalls, c.draws) << "mode " << c.mode;
    EXPECT_EQ(stats.vertices, c.vertices) << "mode " << c.mode;
    stats.collecting = false;
  }
}

TEST_F(GLESDeviceTest, LongStripKeepsTheTrianglesThatJoinItsBatches)
{
  FlatState();
  ClearTo(0, 0, 1);
  // A strip of 300 vertices across the frame from left to right: vertices 250-253 sit
  // around x = 0, where a cut batch would leave a gap.
  m_Device->ImmediateBegin(kPrimitiveTriangleStripDeprecated);
  m_Device->ImmediateColor(0, 1, 0, 1);
  for (int i = 0; i < 300; ++i)
  {
    // The integer division puts two vertices, one at the bottom and one at the top, on each of 150
    // columns. i / 2 runs from 0 to 149, so x runs from -1 to 1. A strip triangle needs the two
    // vertices before it, so a new batch has to start with the last two of the batch before.
    const float x = -1.0f + 2.0f * float(i / 2) / 149.0f;
    m_Device->ImmediateVertex(x, (i % 2) == 0 ? -1.0f : 1.0f, 0);
  }
  m_Device->ImmediateEnd();
  const std::vector<uint8_t> pixels = Read();
  // The strip spans the full height, so row 32 must be green at every x; blue would be the
  // background showing through.
  for (int x = 0; x < kSize; ++x)
    ExpectPixel(pixels, x, 32, 0, 255, 0);
}

TEST_F(GLESDeviceTest, DXTTexturesDrawTheirColours)
{
  FlatState();
  // One 4x4 DXT1 block of pure red, as an 4x4 texture with one level.
  uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  const TextureID id = m_Device->CreateTextureID();
  testing::internal::CaptureStdout();
  // One DXT1 block is 8 bytes and covers 4x4 texels, so it is the whole of this single level.
  m_Device->UploadTexture2D(id, kTexDim2D, block, 8, 4, 4, kTexFormatDXT1, 1, 0, 0, 0, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The warning is expected just where the driver lacks DXT1. The pixel check further down holds
  // on both paths, compressed or decompressed.
  if (!gGraphicsCaps.supportsTextureFormat[kTexFormatDXT1])
  {
    EXPECT_NE(out.find("WARNING: DXT texture format is not supported, decompressing texture"), std::string::npos);
  }
  m_Device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  EXPECT_EQ(gGLES.glGetError(), GLenum(GL_NO_ERROR));
  ExpectPixel(DrawTexture(id), 32, 32, 255, 0, 0);
  m_Device->DeleteTexture(id);
}

TEST_F(GLESDeviceTest, RenderSurfacesBindOnceAndGrabNonPowerOfTwo)
{
  const TextureID colorID = m_Device->CreateTextureID();
  // Much larger than the 64x64 pbuffer, and not a power of two in either direction.
  RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(colorID, 300, 200, 0, 0);
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 300, 200, 1, 0);
  ASSERT_NE(color, nullptr);
  ASSERT_NE(depth, nullptr);
  GfxFrameStats& stats = m_Device->GetFrameStats();
  stats.ResetCounters();
  stats.collecting = true;
  // The return value says whether the targets changed. Binding the same pair again returns false
  // and leaves the switch counter at 1.
  EXPECT_TRUE(m_Device->SetRenderTargets(1, &color, depth, 0));
  EXPECT_FALSE(m_Device->SetRenderTargets(1, &color, depth, 0));
  EXPECT_EQ(stats.renderTextureSwitches, 1);
  stats.collecting = false;
  // SetUp's viewport covers 64x64; it has to be widened to the size of the new target.
  m_Device->SetViewport(0, 0, 300, 200);
  FlatState();
  ClearTo(1, 1, 0);
  std::vector<uint8_t> rgba(4 * 4);
  // The point (150, 100) lies outside the pbuffer, so a yellow pixel here has to come from the
  // render surface.
  m_Device->CaptureScreenshot(150, 100, 2, 2, rgba.data());
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[1], 255);
  EXPECT_EQ(rgba[2], 0);
  {
    LogCapture log;
    // Destroying the surface while it is bound logs the warning, makes the main context the target
    // again and sets the caller's handle to null, as the checks below show.
    m_Device->DestroyRenderSurface(color);
    EXPECT_EQ(log.Count("RenderTexture warning: Destroying active render texture. Switching to main context."), 1u);
  }
  EXPECT_EQ(color, nullptr);
  EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), nullptr);
  m_Device->DestroyRenderSurface(depth);
  // A grab into an NPOT ARGB32 surface re-specifies the texture at the grabbed size.
  const TextureID grabID = m_Device->CreateTextureID();
  RenderSurfaceHandle grab = m_Device->CreateRenderColorSurface(grabID, 100, 60, 0, 0);
  ASSERT_NE(grab, nullptr);
  // No render surface is bound any more, so the grab reads from the main context. Its 30x20
  // rectangle replaces the 100x60 size the surface was created with.
  m_Device->GrabIntoRenderTexture(grab, nullptr, 0, 0, 30, 20);
  // The handle is opaque to callers; behind it is a RenderSurfaceGLES, whose stored width must
  // follow the new texture size.
  EXPECT_EQ(reinterpret_cast<RenderSurfaceGLES*>(grab)->width, 30);
  EXPECT_EQ(gGLES.glGetError(), GLenum(GL_NO_ERROR));
  m_Device->DestroyRenderSurface(grab);
}

TEST_F(GLESDeviceTest, ReadbackIntoAnARGBImage)
{
  FlatState();
  ClearTo(1, 0, 0);
  // Filled with 7, a value that neither the red clear nor its opaque alpha can produce, so bytes
  // left unwritten would fail the checks.
  std::vector<uint8_t> argb(8 * 8 * 4, 7);
  ImageView image(8, 8, 8 * 4, kTexFormatARGB32, argb.data());
  // Copies an 8x8 corner to the image origin. The last two arguments are the destination offset:
  // at (4, 4) in the call further down, just 4x4 pixels of the 64x64 request fit, and the call
  // still returns true.
  ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
  // ARGB32: alpha first.
  EXPECT_EQ(argb[0], 255);
  EXPECT_EQ(argb[1], 255);
  EXPECT_EQ(argb[2], 0);
  EXPECT_EQ(argb[3], 0);
  // A rectangle past the image is cut, never written beyond it.
  EXPECT_TRUE(m_Device->ReadbackImage(image, 0, 0, 64, 64, 4, 4));
}

TEST(ContextGLES, AFailedStepPrintsItsMessageAndKeepsNothing)
{
  if (!LoadGLESLibrary() || !HasGLESEntryPoints())
    GTEST_SKIP() << "no OpenGL ES 1.x library";
  struct Case
  {
    int step;
    const char* message;
  };
  // The numbers follow the order of the EGL set-up, so a higher step fails with more already
  // created and more to undo.
  const Case cases[] = {{1, "eglGetDisplay failed"}, {2, "eglInitialize failed"}, {3, "eglChooseConfig failed"},
                        {4, "eglCreateWindowSurface failed"}, {5, "eglCreateContext failed"}, {6, "eglMakeCurrent failed"}};
  for (const Case& c : cases)
  {
    InjectContextGLESFailure(c.step);
    GLESNativeWindow window;
    window.width = window.height = 16;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CreateContextGLES(window));
    const std::string out = testing::internal::GetCapturedStdout();
    // The added line break checks that the message ends its line, with nothing printed after it.
    EXPECT_NE(out.find(std::string(c.message) + "\n"), std::string::npos) << out;
    EXPECT_FALSE(HasContextGLES());
  }
  // The injected failure is global state; 0 turns it off so that later tests can create contexts
  // again.
  InjectContextGLESFailure(0);
  // Called twice with no context held: destroying must be repeatable.
  DestroyContextGLES();
  DestroyContextGLES();
}
}

namespace
{
TEST_F(GLESDeviceTest, SphereMapCoordinatesIgnoreTheWorldScale)
{
  const TextureID id = m_Device->CreateTextureID();
  const uint8_t texel[4] = {255, 255, 255, 255};
  m_Device->UploadTexture2D(id, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  m_Device->SetViewMatrix(Matrix4x4f::Identity());
  m_Device->SetTexture(0, id, kTexDim2D);
  m_Device->SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, nullptr);
  // The coordinates are generated from normals through the texture matrix, so the unit asks for
  // normals and no positions.
  EXPECT_TRUE(m_Device->IsNormalRequiredForTexGenUnit(0));
  EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen());
  float matrices[2][16];
  for (int i = 0; i < 2; ++i)
  {
    Matrix4x4f world = Matrix4x4f::Identity();
    const float scale = i == 0 ? 1.0f : 2.0f;
    // Elements 0, 5 and 10 are the diagonal, so this is a uniform scale of 1 in the first round
    // and 2 in the second.
    world.GetPtr()[0] = world.GetPtr()[5] = world.GetPtr()[10] = scale;
    m_Device->SetWorldMatrix(world);
    // Has to follow SetWorldMatrix, because the texture matrix it loads is derived from the world
    // and view matrices.
    m_Device->ApplyTextureMatrices();
    gGLES.glMatrixMode(GL_TEXTURE);
    gGLES.glGetFloatv(GL_TEXTURE_MATRIX, matrices[i]);
    // Puts the mode back to model-view; left on texture, later matrix calls could go to the wrong
    // stack.
    gGLES.glMatrixMode(GL_MODELVIEW);
  }
  for (int k = 0; k < 16; ++k)
    EXPECT_NEAR(matrices[0][k], matrices[1][k], 1e-6f) << k;
  // A normal facing the eye lands in the middle of the map.
  EXPECT_FLOAT_EQ(matrices[0][12], 0.5f);
  // A scale of 0.5 with an offset of 0.5 maps normal components from -1..1 to 0..1; a component of
  // 0 gives 0.5.
  EXPECT_FLOAT_EQ(matrices[0][0], 0.5f);
  m_Device->DeleteTexture(id);
}

TEST_F(GLESDeviceTest, SkippedMipLevelsMakeTheThirdLevelTheFirst)
{
  FlatState();
  // Ten levels from 512x512: level 2 (128x128) red, every other level green.
  std::vector<uint8_t> data;
  // Sizes halve from 512 down to 1, which is ten levels. They are stored one after another,
  // largest first, as the upload expects.
  for (int level = 0, size = 512; level < 10; ++level, size /= 2)
    for (int p = 0; p < size * size; ++p)
    {
      const bool red = level == 2;
      data.insert(data.end(), {uint8_t(red ? 255 : 0), uint8_t(red ? 0 : 255), 0, 255});
    }
  const TextureID id = m_Device->CreateTextureID();
  // The size and level count describe the full chain; the 2 is the number of levels to skip. Since
  // level 2 alone is red, a red pixel means that it was the level drawn.
  m_Device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 512, 512, kTexFormatRGBA32, 10, 0, 2, 0, 0);
  m_Device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  EXPECT_EQ(gGLES.glGetError(), GLenum(GL_NO_ERROR));
  ExpectPixel(DrawTexture(id), 32, 32, 255, 0, 0);
  m_Device->DeleteTexture(id);
}

// Records every value passed to SetClosing in order, so a test can check the sequence of calls and
// not just the final state.
std::vector<bool> s_ClosingSets;
bool s_Closing = false;
bool GetClosing() { return s_Closing; }
// Plain functions are needed for the callback table, so the flag and its record live at namespace
// scope.
void SetClosing(bool closing)
{
  s_ClosingSets.push_back(closing);
  s_Closing = closing;
}

// The shell's window-closing flag is raised from eglInitialize on and put back to what
// it was however creation ends; a display that cannot be had raises nothing.
TEST(ContextGLES, TheWindowClosingFlagIsRaisedWhileTheContextIsMade)
{
  if (!LoadGLESLibrary() || !HasGLESEntryPoints())
    GTEST_SKIP() << "no OpenGL ES 1.x library";
  // Static, so the table outlives the test body while its address is registered. The earlier
  // registration is kept and put back at the end.
  static const GLESWindowClosingFlag kFlag = {GetClosing, SetClosing};
  const GLESWindowClosingFlag* previous = SetGLESWindowClosingFlag(&kFlag);
  // Step 0 means that creation succeeds. With the flag already true, the second set must be true
  // again: the old value is restored, not simply cleared. Step 1 fails before the flag is touched,
  // so its list is empty.
  const struct
  {
    int failingStep;
    bool before;
    std::vector<bool> sets;
  } cases[] = {{0, false, {true, false}}, {0, true, {true, true}}, {2, false, {true, false}},
               {6, false, {true, false}}, {1, false, {}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.failingStep);
    InjectContextGLESFailure(c.failingStep);
    // Assigned directly and not through SetClosing, so the starting value does not appear in the
    // record.
    s_Closing = c.before;
    s_ClosingSets.clear();
    GLESNativeWindow window;
    window.width = window.height = 16;
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateContextGLES(window), c.failingStep == 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(s_ClosingSets, c.sets);
    EXPECT_EQ(s_Closing, c.before);
  }
  InjectContextGLESFailure(0);
  DestroyContextGLES();
  SetGLESWindowClosingFlag(previous);
}

// Checks that a failed context reaches the caller as a null device, with the reason printed and no
// line announcing a device.
TEST(ContextGLES, TheCreatorGivesNoDeviceWithoutAContext)
{
  if (!LoadGLESLibrary() || !HasGLESEntryPoints())
    GTEST_SKIP() << "no OpenGL ES 1.x library";
  // The creator may write to the global capability record, so it is restored afterwards.
  const GraphicsCaps saved = gGraphicsCaps;
  InjectContextGLESFailure(2);
  testing::internal::CaptureStdout();
  GfxDevice* device = CreateGfxDeviceGLESBackend(false);
  const std::string out = testing::internal::GetCapturedStdout();
  InjectContextGLESFailure(0);
  EXPECT_EQ(device, nullptr);
  EXPECT_NE(out.find("eglInitialize failed\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Creating OpenGLES1.x graphics device"), std::string::npos) << out;
  // Does nothing for the expected null, but frees the device should the check above have failed.
  delete device;
  gGraphicsCaps = saved;
}
}

namespace
{
// A mesh in a buffer object: its position sits at offset 0 of the vertex, which the
// arrays must still read.
TEST_F(GLESDeviceTest, AMeshBufferDrawsItsTriangles)
{
  FlatState();
  ClearTo(0, 0, 1);
  const float positions[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
  const uint8_t colors[12] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  const uint16_t indices[3] = {0, 1, 2};
  VertexUploadData vertices;
  // The upload struct takes non-const pointers, hence the casts. Channels not set here are absent
  // from the mesh, which the second draw relies on.
  vertices.channelData[kShaderChannelVertex] = const_cast<float*>(positions);
  vertices.channelData[kShaderChannelColor] = const_cast<uint8_t*>(colors);
  vertices.vertexCount = 3;
  IndexUploadData index;
  index.indices = indices;
  index.indexCount = 3;
  VBO* vbo = m_Device->CreateVBO();
  vbo->UpdateVertexData(vertices);
  vbo->UpdateIndexData(index);
  ChannelAssignments channels;
  channels.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  // The arguments after the channels are the first index and the index count. The last draw starts
  // at 2 and asks for 3, which runs past the three stored indices, so the blue background must
  // remain.
  vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3, 0, 0, 0);
  ExpectPixel(Read(), 32, 32, 0, 255, 0);
  // A pass that wants normals the mesh lacks still draws, from what the mesh has.
  ClearTo(0, 0, 1);
  channels.channelMask |= 1u << kShaderChannelNormal;
  vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3, 0, 0, 0);
  ExpectPixel(Read(), 32, 32, 0, 255, 0);
  // Indices past the stored ones are not drawn.
  ClearTo(0, 0, 1);
  vbo->DrawVBO(channels, 2, 3, kPrimitiveTriangles, 0, 3, 0, 0, 0);
  ExpectPixel(Read(), 32, 32, 0, 0, 255);
  m_Device->DeleteVBO(vbo);
}
}

namespace
{
// Makes an opaque 1x1 texture that gives the same colour at every coordinate. The caller owns the
// ID and has to delete it while the device exists.
TextureID OneTexel(GfxDevice& device, uint8_t r, uint8_t g, uint8_t b)
{
  const TextureID id = device.CreateTextureID();
  const uint8_t texel[4] = {r, g, b, 255};
  device.UploadTexture2D(id, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  device.SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  return id;
}
} // namespace

// One pass and one sheet applied again and again, the sheet's matrix and texture changed
// in between (a projector following its object, two Blits with one material): each draw
// shows the sheet's values of its time.
TEST_F(GLESDeviceTest, SameCombinersAndSheetAppliedAgainTakeTheSheetsNewValues)
{
  FlatState();
  const TextureID halves = m_Device->CreateTextureID();
  const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};   // red, blue
  m_Device->UploadTexture2D(halves, kTexDim2D, texels, 8, 2, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  m_Device->SetTextureParams(halves, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  const TextureID green = OneTexel(*m_Device, 0, 255, 0);
  PropertySheet sheet;
  const int nameID = 79, matrixID = 80;
  sheet.SetTexture(nameID, nullptr)->SetTexture(halves, kTexDim2D);
  // Ties the texture to a matrix property: its coordinates are transformed by whatever the sheet
  // holds under this number when the combiners are applied.
  sheet.GetTexEnv(nameID)->SetMatrixPropertyID(matrixID);
  sheet.SetMatrix(matrixID, Matrix4x4f::Identity());
  TexEnvBinding stage;
  stage.textureName = nameID;
  stage.colorCombiner = stage.alphaCombiner = 0x01010000;   // the texture
  TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(1, &stage, &sheet, true, false);
  ASSERT_NE(combiners, nullptr);
  // Passes the same handle and the same sheet each time, so a device that compared just those two
  // would miss the changes made between the draws.
  auto draw = [&] {
    ClearTo(0, 0, 0);
    m_Device->SetTextureCombiners(combiners, &sheet);
    // An extent of 1 fills the viewport, so the texture coordinate at pixel x is (x + 0.5) / 64.
    ImmediateQuad(1, 1, 1, 1.0f);
    return Read();
  };
  // The quad's left quarter samples the left texel.
  ExpectPixel(draw(), 16, 32, 255, 0, 0);
  Matrix4x4f moved = Matrix4x4f::Identity();
  // Moves the coordinates half a texture to the right. Pixel 16 samples 0.26 without the shift, in
  // the red texel, and 0.76 with it, in the blue one.
  moved(0, 3) = 0.5f;
  sheet.SetMatrix(matrixID, moved);
  ExpectPixel(draw(), 16, 32, 0, 0, 255);
  sheet.GetTexEnv(nameID)->SetTexture(green, kTexDim2D);
  ExpectPixel(draw(), 16, 32, 0, 255, 0);
  m_Device->DeleteTextureCombiners(combiners);
  m_Device->DeleteTexture(halves);
  m_Device->DeleteTexture(green);
}

// While the vertex-lit loop draws, the same pass and sheet applied again keep the set-up
// already made (the loop resets the cache where the values change: another lightmap, a
// renderer's own properties); after the reset, or with the loop not drawing, the sheet's
// new values are taken.
TEST_F(GLESDeviceTest, RepeatedCombinersAreSkippedWhileTheVertexLitLoopDraws)
{
  FlatState();
  const TextureID red = OneTexel(*m_Device, 255, 0, 0);
  const TextureID green = OneTexel(*m_Device, 0, 255, 0);
  PropertySheet sheet;
  const int nameID = 79;
  sheet.SetTexture(nameID, nullptr)->SetTexture(red, kTexDim2D);
  TexEnvBinding stage;
  stage.textureName = nameID;
  stage.colorCombiner = stage.alphaCombiner = 0x01010000;   // the texture
  TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(1, &stage, &sheet, true, false);
  ASSERT_NE(combiners, nullptr);
  auto draw = [&] {
    ClearTo(0, 0, 0);
    m_Device->SetTextureCombiners(combiners, &sheet);
    ImmediateQuad(1, 1, 1, 1.0f);
    return Read();
  };
  // A global switch, not a member of the device, so the test has to turn it off again before it
  // ends.
  SetVertexLitLoopDrawing(true);
  ExpectPixel(draw(), 32, 32, 255, 0, 0);
  sheet.GetTexEnv(nameID)->SetTexture(green, kTexDim2D);
  ExpectPixel(draw(), 32, 32, 255, 0, 0);   // the repeat is skipped
  // Forgets which pass and sheet were applied last, so the next call sets everything up again and
  // picks up green.
  m_Device->ResetTextureCombinerCache();
  ExpectPixel(draw(), 32, 32, 0, 255, 0);
  sheet.GetTexEnv(nameID)->SetTexture(red, kTexDim2D);
  // The frame last showed green, and the cache is not reset this time, so red below proves that
  // the sheet is read again once the loop has stopped drawing.
  SetVertexLitLoopDrawing(false);
  ExpectPixel(draw(), 32, 32, 255, 0, 0);
  m_Device->DeleteTextureCombiners(combiners);
  m_Device->DeleteTexture(red);
  m_Device->DeleteTexture(green);
}

// ES 1.x renders into no half-float format: the HDR default is the plain default.
TEST_F(GLESDeviceTest, DefaultHDRFormatIsTheDefaultFormat)
{
  const int format = m_Device->GetDefaultHDRRTFormat();
  EXPECT_EQ(format, m_Device->GetDefaultRTFormat());
  // Asserted because the format is used as an array index on the next line.
  ASSERT_GE(format, 0);
  EXPECT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[format]);
}
