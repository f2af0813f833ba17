/*
 * Drives the Direct3D 9 back end's immediate drawing, render textures and read-back, and judges
 * them by pixels, logged calls or counters. The fixture opens a plain frame on a 64x32 back
 * buffer; a test then draws between ImmediateBegin and ImmediateEnd and reads the result through
 * Capture. Tests that sample a render texture clear it first, go back to the back buffer and only
 * then draw a quad with it, so that it is not read while it is the target. The surface format test
 * needs no device.
 */
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "D3D9TestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// The back end on the reference device drawing through its GL executor.
class D3D9ImmediatePixels : public D3D9BackEndTest
{
protected:
  // A non-empty string from MakeBackEndOnGLExecutor gives the reason the executor cannot be used;
  // the test is then skipped, not failed, and its body does not run. An assertion in the base
  // SetUp leaves only that function, hence the check before going on.
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    if (HasFatalFailure())
      return;
    const std::string missing = MakeBackEndOnGLExecutor(64, 32);
    if (!missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_NE(device, nullptr);
    BeginPlainFrame();
  }

  // The back buffer read back as ARGB32, bottom row first.
  std::vector<uint8_t> Capture()
  {
    std::vector<uint8_t> pixels(64 * 32 * 4);
    ImageView image(64, 32, 64 * 4, kTexFormatARGB32, pixels.data());
    EXPECT_TRUE(device->ReadbackImage(image, 0, 0, 64, 32, 0, 0));
    return pixels;
  }
  // Points into the caller's vector, so the vector must stay alive while the pointer is used. x
  // runs from 0 to 63 and yFromBottom from 0 to 31; (10, 16) is byte (16 * 64 + 10) * 4 = 4136.
  static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int yFromBottom) { return &pixels[(size_t(yFromBottom) * 64 + x) * 4]; }
};

TEST_F(D3D9ImmediatePixels, QuadsAndTrianglesLandWithTheirColours)
{
  device->ImmediateBegin(kPrimitiveQuads);
  device->ImmediateColor(1, 0, 0, 1);
  device->ImmediateVertex(-1, -1, 0.5f);
  device->ImmediateVertex(-1, 1, 0.5f);
  device->ImmediateVertex(0, 1, 0.5f);
  device->ImmediateVertex(0, -1, 0.5f);
  device->ImmediateEnd();
  device->ImmediateBegin(kPrimitiveTriangles);
  device->ImmediateColor(0, 0, 1, 1);
  device->ImmediateVertex(0, -1, 0.5f);
  device->ImmediateVertex(0, 1, 0.5f);
  device->ImmediateVertex(1, 1, 0.5f);
  device->ImmediateEnd();
  std::vector<uint8_t> pixels = Capture();
  // ARGB32 bytes: alpha, red, green, blue.
  EXPECT_EQ(std::vector<uint8_t>(At(pixels, 10, 16), At(pixels, 10, 16) + 4), (std::vector<uint8_t>{255, 255, 0, 0}));
  // Pixel (40, 28) is about (0.27, 0.78) in clip space, above the triangle's edge y = 2x - 1; (62,
  // 2) lies below it and shows the black clear.
  EXPECT_EQ(std::vector<uint8_t>(At(pixels, 40, 28), At(pixels, 40, 28) + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(std::vector<uint8_t>(At(pixels, 62, 2), At(pixels, 62, 2) + 4), (std::vector<uint8_t>{255, 0, 0, 0}));
}

// Immediate draws go through Direct3D 9's own pipeline, mesh draws through generated
// shaders: after a lit immediate draw and a mesh draw, an unlit immediate draw still
// shows its vertex colours (the pipeline's lighting is not left on from before).
TEST_F(D3D9ImmediatePixels, VertexColoursSurviveALitDrawAndAShaderPathDraw)
{
  ASSERT_TRUE(gGraphicsCaps.d3d.shadersForFixedFunction);
  auto quad = [this](float r, float g, float b) {
    device->ImmediateBegin(kPrimitiveQuads);
    device->ImmediateColor(r, g, b, 1);
    device->ImmediateNormal(0, 0, -1);
    device->ImmediateVertex(-1, -1, 0.5f);
    device->ImmediateVertex(-1, 1, 0.5f);
    device->ImmediateVertex(1, 1, 0.5f);
    device->ImmediateVertex(1, -1, 0.5f);
    device->ImmediateEnd();
  };
  device->SetFixedFunctionLighting(true, false, 0);
  quad(0, 0, 1);
  device->SetFixedFunctionLighting(false, false, 0);
  device->BeforeDrawCall(false);   // a mesh's draw preparation
  quad(1, 0, 0);
  std::vector<uint8_t> pixels = Capture();
  EXPECT_EQ(std::vector<uint8_t>(At(pixels, 32, 16), At(pixels, 32, 16) + 4), (std::vector<uint8_t>{255, 255, 0, 0}));
}

// A strip longer than one batch: the batch after the cut starts from the last two
// vertices, so the triangles joining the two batches are drawn.
TEST_F(D3D9ImmediatePixels, AStripCutAtTheBatchLimitKeepsItsJoiningTriangles)
{
  device->ImmediateBegin(kPrimitiveTriangleStripDeprecated);
  device->ImmediateColor(0, 1, 0, 1);
  // 8184 is 8188 - 4: the repeated points make triangles of no area, which draw nothing and only
  // move the cut to just after columns 0 and 1.
  const int degenerate = 8184;
  for (int i = 0; i < degenerate; ++i)
    device->ImmediateVertex(-1, -1, 0.5f);
  // Eight columns of a band; the cut at 8188 vertices falls between columns 1 and 2.
  for (int column = 0; column < 8; ++column)
  {
    float x = -1.0f + float(column) * 2.0f / 7.0f;
    device->ImmediateVertex(x, 0.5f, 0.5f);
    device->ImmediateVertex(x, -0.5f, 0.5f);
  }
  device->ImmediateEnd();
  std::vector<uint8_t> pixels = Capture();
  // Columns stand 64 / 7, about 9.1 pixels apart, so the stretch between columns 1 and 2 runs from
  // pixel 9 to 18. Of these samples x = 16 lies in it and would show a hole at the cut; the others
  // check the band on either side. Byte 2 is green.
  for (int x : {4, 16, 23, 32, 60})
  {
    SCOPED_TRACE(x);
    EXPECT_EQ(At(pixels, x, 16)[2], 255) << "the band has a hole";
  }
}

struct BatchCase
{
  int mode;
  int vertices;
  std::vector<std::string> draws;
};

// Where long primitives are cut into batches, as the device's call log shows.
TEST_F(D3D9ImmediatePixels, LongPrimitivesAreDrawnInBatchesOfWholePrimitives)
{
  // 8188 vertices hold 2047 whole quads or 4094 whole lines, but no whole number of triangles, so
  // triangles run on to 8190 = 2730 * 3. A quad becomes two indexed triangles, so 8192 vertices
  // give 4094 + 2. The short line strip expects no draw call at all.
  const BatchCase cases[] = {
    {kPrimitiveTriangles, 8193, {"DrawPrimitive(4, 0, 2730)", "DrawPrimitive(4, 0, 1)"}},
    {kPrimitiveQuads, 8192, {"DrawIndexedPrimitive(4, 0, 0, 8188, 0, 4094)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)"}},
    {kPrimitiveLines, 8190, {"DrawPrimitive(2, 0, 4094)", "DrawPrimitive(2, 0, 1)"}},
    {kPrimitiveLineStrip, 10, {}},
  };
  for (const BatchCase& test : cases)
  {
    SCOPED_TRACE(test.mode);
    // Logging is switched on and cleared for each case, so one case's draws cannot show up in the
    // next.
    control->SetCallLogging(true);
    control->ClearCallLog();
    device->ImmediateBegin(test.mode);
    for (int i = 0; i < test.vertices; ++i)
      device->ImmediateVertex(float(i % 2), float(i % 3) * 0.5f, 0.5f);
    device->ImmediateEnd();
    std::vector<std::string> draws;
    for (const std::string& line : TakeCalls())
      if (line.rfind("Draw", 0) == 0)
        draws.push_back(line);
    control->SetCallLogging(false);
    EXPECT_EQ(draws, test.draws);
  }
}

TEST_F(D3D9ImmediatePixels, AnImmediateQuadCountsOneDrawTwoTrianglesFourVertices)
{
  // Held by reference, because the reset and the collecting flag must reach the device's own
  // counters.
  GfxFrameStats& stats = device->GetFrameStats();
  stats.ResetCounters();
  stats.collecting = true;
  device->ImmediateBegin(kPrimitiveQuads);
  for (int i = 0; i < 4; ++i)
    device->ImmediateVertex(float(i & 1), float(i >> 1), 0.5f);
  device->ImmediateEnd();
  stats.collecting = false;
  // Quads are drawn indexed, so the four vertices are counted once each although the two triangles
  // use six corners.
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.triangles, 2);
  EXPECT_EQ(stats.vertices, 4);
}

TEST_F(D3D9ImmediatePixels, AStripOfFewerThanThreeVerticesDrawsNothing)
{
  // A strip of n vertices has n - 2 triangles, which is -1 and 0 here; neither may reach Direct3D
  // as a primitive count, and the message count shows that no error was reported.
  for (int count : {1, 2})
  {
    device->ImmediateBegin(kPrimitiveTriangleStripDeprecated);
    for (int i = 0; i < count; ++i)
      device->ImmediateVertex(float(i), 0, 0.5f);
    device->ImmediateEnd();
  }
  EXPECT_EQ(control->GetMessageCount(), 0u);
  std::vector<uint8_t> pixels = Capture();
  EXPECT_EQ(At(pixels, 32, 16)[1], 0);
}

TEST_F(D3D9ImmediatePixels, ReadingOutsideTheTargetIsRefused)
{
  // Columns 56 to 71 are asked for while the target ends at 63. The read is refused, not clipped
  // to the eight columns that exist, and the first byte keeps its 7.
  std::vector<uint8_t> pixels(16 * 16 * 4, 7);
  ImageView image(16, 16, 16 * 4, kTexFormatARGB32, pixels.data());
  LogCapture log;
  EXPECT_FALSE(device->ReadbackImage(image, 56, 0, 16, 16, 0, 0));
  EXPECT_EQ(log.Count("Trying to read pixel out of bounds"), 1u);
  EXPECT_EQ(pixels[0], 7);
}

struct PixelCase
{
  D3DFORMAT format;
  uint32_t bits;
  uint8_t rgba[4];
};

// The surface formats read-back converts: the ones without alpha read 255.
TEST(D3D9Readback, SurfacePixelsBecomeRGBA)
{
  // Narrow channels are shifted up without filling the low bits: 31 becomes 31 << 3 = 0xF8 and 63
  // becomes 63 << 2 = 0xFC, not 255. A single alpha bit gives 128 or 0. The 0x7F in an X8R8G8B8
  // pixel's unused byte must not come through as alpha.
  const PixelCase cases[] = {
    {D3DFMT_A8R8G8B8, 0x80112233u, {0x11, 0x22, 0x33, 0x80}},
    {D3DFMT_X8R8G8B8, 0x00112233u, {0x11, 0x22, 0x33, 255}},
    {D3DFMT_X8R8G8B8, 0x7F112233u, {0x11, 0x22, 0x33, 255}},
    {D3DFMT_R5G6B5, 0xF800u, {0xF8, 0, 0, 255}},
    {D3DFMT_R5G6B5, 0x07E0u, {0, 0xFC, 0, 255}},
    {D3DFMT_A1R5G5B5, 0x801Fu, {0, 0, 0xF8, 128}},
    {D3DFMT_A1R5G5B5, 0x7C00u, {0xF8, 0, 0, 0}},
    {D3DFMT_X1R5G5B5, 0x03E0u, {0, 0xF8, 0, 255}},
  };
  for (const PixelCase& test : cases)
  {
    SCOPED_TRACE(test.format);
    uint8_t row[8] = {};
    // The pixel goes into column 1, at byte 4 or 2, with column 0 left zero, so a wrong pixel size
    // would read the wrong bytes. Copying two bytes takes the low half of bits on a little-endian
    // machine.
    memcpy(row + (test.format == D3DFMT_A8R8G8B8 || test.format == D3DFMT_X8R8G8B8 ? 4 : 2), &test.bits,
           test.format == D3DFMT_A8R8G8B8 || test.format == D3DFMT_X8R8G8B8 ? 4 : 2);
    uint8_t rgba[4];
    ReadD3D9Pixel(test.format, row, 1, rgba);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), std::vector<uint8_t>(test.rgba, test.rgba + 4));
  }
}
}

namespace
{
struct RenderTextureCase
{
  int format;
  float clear[4];
  uint8_t argb[4];   // as read back
};

// A render texture cleared, then sampled onto the back buffer by its texture id.
TEST_F(D3D9ImmediatePixels, RenderTexturesRoundTripThroughTheirFormats)
{
  // The expected bytes include rounding. In 5 bits 0.2 * 31 rounds to 6, and 6 / 31 * 255 is 49;
  // 0.4 is 25 / 63 in 6 bits, read as 101, but 12 / 31 in 5 bits, read as 99. Format 1 keeps just
  // red, and green and blue are sampled as 1.
  const RenderTextureCase cases[] = {
    {0, {0.2f, 0.4f, 0.8f, 1.0f}, {255, 51, 102, 204}},
    {2, {0.2f, 0.4f, 0.8f, 1.0f}, {255, 51, 102, 204}},
    {4, {0.2f, 0.4f, 0.8f, 1.0f}, {255, 49, 101, 206}},
    {6, {0.2f, 0.4f, 0.8f, 1.0f}, {255, 49, 99, 206}},
    {1, {0.2f, 0.4f, 0.8f, 1.0f}, {255, 51, 255, 255}},
  };
  const TextureID id = 4711;
  for (const RenderTextureCase& test : cases)
  {
    SCOPED_TRACE(test.format);
    RenderSurfaceHandle color = device->CreateRenderColorSurface(id, 16, 16, test.format, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 0, 0);
    ASSERT_NE(color, nullptr);
    device->SetRenderTargets(1, &color, depth, 0);
    EXPECT_EQ(device->GetCurrentTargetHeight(), 16);
    device->Clear(1, test.clear, 1.0f, 0);
    RenderSurfaceHandle backBuffer = nullptr;
    device->SetRenderTargets(1, &backBuffer, nullptr, 0);
    device->SetTexture(0, id, 2);
    device->ImmediateBegin(kPrimitiveQuads);
    device->ImmediateColor(1, 1, 1, 1);
    device->ImmediateTexCoordAll(0.5f, 0.5f, 0);
    device->ImmediateVertex(-1, -1, 0.5f);
    device->ImmediateVertex(-1, 1, 0.5f);
    device->ImmediateVertex(1, 1, 0.5f);
    device->ImmediateVertex(1, -1, 0.5f);
    device->ImmediateEnd();
    std::vector<uint8_t> pixels = Capture();
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(At(pixels, 32, 16)[i], test.argb[i], 2) << "byte " << i;
    // The texture is unbound before its surface goes, and the next case creates a new surface
    // under the same id. DestroyRenderSurface also sets the caller's handle to null.
    device->SetTexture(0, 0, 2);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    EXPECT_EQ(color, nullptr);
  }
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// A cube render texture: each face is drawn into on its own, and sampling the cube
// in a face's direction gives what that face got.
TEST_F(D3D9ImmediatePixels, ACubeRenderTexturesFacesAreDrawnIntoAndSampled)
{
  const TextureID id = 4712;
  RenderSurfaceHandle color = device->CreateRenderColorSurface(id, 16, 16, 0, 1);
  RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 0, 0);
  ASSERT_NE(color, nullptr);
  const float faceColors[6][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
  for (int face = 0; face < 6; ++face)
  {
    // The return value tells whether the target changed, and another face of the same surface
    // counts as a change.
    EXPECT_TRUE(device->SetRenderTargets(1, &color, depth, face)) << face;
    EXPECT_EQ(device->GetCurrentTargetHeight(), 16);
    device->Clear(1, faceColors[face], 1.0f, 0);
  }
  // The same face again changes nothing.
  EXPECT_FALSE(device->SetRenderTargets(1, &color, depth, 5));
  // A face read back alone holds its own clear (the cube's image holds all six).
  IDirect3DSurface9* face3 = nullptr;
  // GetCubeMapSurface adds a reference, which face3->Release gives back. GetRenderTargetData needs
  // a system memory surface of the same size and format, so one is made to match.
  ASSERT_EQ(reinterpret_cast<RenderSurfaceD3D9*>(color)->cube->GetCubeMapSurface(3, 0, &face3), D3D_OK);
  IDirect3DSurface9* copy = nullptr;
  ASSERT_EQ(GetD3DDevice()->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  EXPECT_EQ(GetD3DDevice()->GetRenderTargetData(face3, copy), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint32_t texel;
  // Rows are Pitch bytes apart, which may be more than 16 * 4. The value reads as 0xAARRGGBB, so
  // 0xFFFFFF00 is the opaque yellow of faceColors[3].
  memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + 5 * locked.Pitch + 5 * 4, 4);
  EXPECT_EQ(texel, 0xFFFFFF00u);
  copy->UnlockRect();
  copy->Release();
  face3->Release();
  RenderSurfaceHandle backBuffer = nullptr;
  device->SetRenderTargets(1, &backBuffer, nullptr, 0);
  device->SetTexture(0, id, kTexDimCUBE);
  // Face 3 is -Y, face 0 +X.
  const struct
  {
    float direction[3];
    uint8_t argb[4];
  } looks[] = {{{0, -1, 0}, {255, 255, 255, 0}}, {{1, 0, 0}, {255, 255, 0, 0}}};
  for (const auto& look : looks)
  {
    device->ImmediateBegin(kPrimitiveQuads);
    device->ImmediateColor(1, 1, 1, 1);
    // A cube is looked up by direction, so one direction at all four corners fills the quad from a
    // single spot on one face.
    device->ImmediateTexCoordAll(look.direction[0], look.direction[1], look.direction[2]);
    device->ImmediateVertex(-1, -1, 0.5f);
    device->ImmediateVertex(-1, 1, 0.5f);
    device->ImmediateVertex(1, 1, 0.5f);
    device->ImmediateVertex(1, -1, 0.5f);
    device->ImmediateEnd();
    std::vector<uint8_t> pixels = Capture();
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(At(pixels, 32, 16)[i], look.argb[i], 2) << "byte " << i << " looking along " << look.direction[0] << "," << look.direction[1];
  }
  device->SetTexture(0, 0, 2);
  device->DestroyRenderSurface(color);
  device->DestroyRenderSurface(depth);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

TEST_F(D3D9ImmediatePixels, DestroyingTheActiveRenderTextureGoesBackToTheBackBuffer)
{
  RenderSurfaceHandle color = device->CreateRenderColorSurface(99, 8, 8, 0, 0);
  RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 16, 0);
  ASSERT_NE(color, nullptr);
  ASSERT_NE(depth, nullptr);
  device->SetRenderTargets(1, &color, depth, 0);
  LogCapture log;
  // The colour surface is still the target when destroyed, so the device warns and returns to the
  // back buffer, whose height is 32, not 8. Destroying the depth surface after that adds no second
  // warning.
  device->DestroyRenderSurface(color);
  EXPECT_EQ(log.Count("RenderTexture warning: Destroying active render texture. Switching to main context."), 1u);
  EXPECT_EQ(device->GetCurrentTargetHeight(), 32);
  device->DestroyRenderSurface(depth);
  EXPECT_EQ(log.Count("RenderTexture warning"), 1u);
  // The back buffer is drawn into again.
  const float red[4] = {1, 0, 0, 1};
  device->Clear(1, red, 1.0f, 0);
  EXPECT_EQ(Capture()[4 * (16 * 64 + 32) + 1], 255);
}

// A depth render texture is an INTZ texture on a shader model 3 device: its depth
// is what sampling it gives.
TEST_F(D3D9ImmediatePixels, ADepthRenderTextureIsSampledAsItsDepth)
{
  ASSERT_TRUE(gGraphicsCaps.d3d.hasINTZ);
  RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 16, 16, 0, 0);
  RenderSurfaceHandle depth = device->CreateRenderDepthSurface(812, 16, 16, 24, 0);
  ASSERT_NE(depth, nullptr);
  device->SetRenderTargets(1, &color, depth, 0);
  const float black[4] = {0, 0, 0, 1};
  // Colour is cleared to black and depth to 0.25 in one call. The red expected below, 64, is 0.25
  // * 255, so it cannot have come from the colour surface.
  device->Clear(1 | 2, black, 0.25f, 0);
  RenderSurfaceHandle backBuffer = nullptr;
  device->SetRenderTargets(1, &backBuffer, nullptr, 0);
  device->SetTexture(0, 812, 2);
  device->ImmediateBegin(kPrimitiveQuads);
  device->ImmediateColor(1, 1, 1, 1);
  device->ImmediateTexCoordAll(0.5f, 0.5f, 0);
  device->ImmediateVertex(-1, -1, 0.5f);
  device->ImmediateVertex(-1, 1, 0.5f);
  device->ImmediateVertex(1, 1, 0.5f);
  device->ImmediateVertex(1, -1, 0.5f);
  device->ImmediateEnd();
  std::vector<uint8_t> pixels = Capture();
  EXPECT_NEAR(At(pixels, 32, 16)[1], 64, 2);
  device->SetTexture(0, 0, 2);
  device->DestroyRenderSurface(color);
  device->DestroyRenderSurface(depth);
}
}
