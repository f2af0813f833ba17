#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "D3D9TestSupport.h"
#include "Support/LogCapture.h"
#include "Runtime/GfxDevice/DeviceUtil.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D9.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Render textures of the back end on the reference device drawing through its GL
// executor (the call log on, so a test can see what reached the device).
class D3D9RenderTextures : public D3D9BackEndTest
{
protected:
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
    control->SetCallLogging(true);
    control->ClearCallLog();
    control->ClearMessages();
  }
  void TearDown() override
  {
    if (device != nullptr)
    {
      RenderSurfaceHandle backBuffer = nullptr;
      device->SetRenderTargets(1, &backBuffer, nullptr, 0);
      for (RenderSurfaceHandle& made : m_Made)
        device->DestroyRenderSurface(made);
    }
    D3D9BackEndTest::TearDown();
  }
  RenderSurfaceHandle Keep(RenderSurfaceHandle surface)
  {
    m_Made.push_back(surface);
    return surface;
  }
  // The format of render target slot i (0: none bound).
  static D3DFORMAT TargetFormat(uint32_t slot)
  {
    IDirect3DSurface9* surface = nullptr;
    GetD3DDevice()->GetRenderTarget(slot, &surface);
    if (surface == nullptr)
      return 0;
    D3DSURFACE_DESC desc = {};
    surface->GetDesc(&desc);
    surface->Release();
    return desc.Format;
  }
  static D3DFORMAT SurfaceFormat(RenderSurfaceHandle handle)
  {
    D3DSURFACE_DESC desc = {};
    reinterpret_cast<RenderSurfaceD3D9*>(handle)->surface->GetDesc(&desc);
    return desc.Format;
  }
  // Draws texture unit 0 over the whole back buffer and reads its centre (ARGB).
  std::vector<uint8_t> SampleUnit0At(float u, float v, float w = 0)
  {
    device->ImmediateBegin(kPrimitiveQuads);
    device->ImmediateColor(1, 1, 1, 1);
    device->ImmediateTexCoordAll(u, v, w);
    device->ImmediateVertex(-1, -1, 0.5f);
    device->ImmediateVertex(-1, 1, 0.5f);
    device->ImmediateVertex(1, 1, 0.5f);
    device->ImmediateVertex(1, -1, 0.5f);
    device->ImmediateEnd();
    std::vector<uint8_t> pixels(64 * 32 * 4);
    ImageView image(64, 32, 64 * 4, kTexFormatARGB32, pixels.data());
    EXPECT_TRUE(device->ReadbackImage(image, 0, 0, 64, 32, 0, 0));
    return std::vector<uint8_t>(pixels.begin() + (16 * 64 + 32) * 4, pixels.begin() + (16 * 64 + 32) * 4 + 4);
  }
  size_t CountCalls(const std::string& prefix) const
  {
    size_t count = 0;
    for (const std::string& line : Calls())
      count += line.rfind(prefix, 0) == 0;
    return count;
  }

private:
  std::vector<RenderSurfaceHandle> m_Made;
};

// A camera clears colour, depth and stencil at once. Direct3D 9 refuses such a clear
// whole when the bound depth surface has no stencil, so the colour stays as it was;
// the device clears stencil only where the bound surface has it.
TEST_F(D3D9RenderTextures, AFullClearReachesEveryDepthFormat)
{
  const struct
  {
    int depthFormat;
    D3DFORMAT expected;
  } cases[] = {{1, D3DFMT_D16}, {2, D3DFMT_D24S8}};
  TextureID id = 5101;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.depthFormat);
    RenderSurfaceHandle color = Keep(device->CreateRenderColorSurface(id, 16, 16, 0, 0));
    RenderSurfaceHandle depth = Keep(device->CreateRenderDepthSurface(0, 16, 16, c.depthFormat, 0));
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(SurfaceFormat(depth), c.expected);
    EXPECT_TRUE(device->SetRenderTargets(1, &color, depth, 0));
    const float green[4] = {0, 1, 0, 1};
    device->Clear(kGfxClearAll, green, 1.0f, 0);
    RenderSurfaceHandle backBuffer = nullptr;
    device->SetRenderTargets(1, &backBuffer, nullptr, 0);
    device->SetTexture(0, id, kTexDim2D);
    EXPECT_EQ(SampleUnit0At(0.5f, 0.5f), (std::vector<uint8_t>{255, 0, 255, 0}));
    device->SetTexture(0, 0, kTexDim2D);
    ++id;
  }
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// Several colour targets are bound up to what the caps claim; slots the next targets
// leave out are unbound.
TEST_F(D3D9RenderTextures, ColourTargetsAreBoundUpToTheCapsCount)
{
  ASSERT_EQ(gGraphicsCaps.maxMRTs, 4);
  RenderSurfaceHandle colors[3] = {Keep(device->CreateRenderColorSurface(5201, 16, 16, 0, 0)),
                                   Keep(device->CreateRenderColorSurface(5202, 16, 16, 2, 0)),
                                   Keep(device->CreateRenderColorSurface(5203, 16, 16, 4, 0))};
  RenderSurfaceHandle depth = Keep(device->CreateRenderDepthSurface(0, 16, 16, 2, 0));
  EXPECT_TRUE(device->SetRenderTargets(3, colors, depth, 0));
  EXPECT_EQ(TargetFormat(0), D3DFMT_A8R8G8B8);
  EXPECT_EQ(TargetFormat(1), D3DFMT_A16B16G16R16F);
  EXPECT_EQ(TargetFormat(2), D3DFMT_R5G6B5);
  EXPECT_EQ(device->GetActiveRenderColorSurface(2), colors[2]);
  EXPECT_FALSE(device->SetRenderTargets(3, colors, depth, 0));
  EXPECT_TRUE(device->SetRenderTargets(1, colors, depth, 0));
  EXPECT_EQ(TargetFormat(0), D3DFMT_A8R8G8B8);
  EXPECT_EQ(TargetFormat(1), 0u);
  EXPECT_EQ(TargetFormat(2), 0u);
  EXPECT_EQ(device->GetActiveRenderColorSurface(1), nullptr);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// Each switch to a render texture counts in the frame statistics (the back buffer and a
// repeated bind do not); a colour surface the device cannot make is logged as an error.
TEST_F(D3D9RenderTextures, SwitchesToATextureAreCountedAndCreationFailuresLogged)
{
  RenderSurfaceHandle color = Keep(device->CreateRenderColorSurface(5211, 16, 16, 0, 0));
  RenderSurfaceHandle depth = Keep(device->CreateRenderDepthSurface(0, 16, 16, 2, 0));
  RenderSurfaceHandle backBuffer = nullptr;
  GfxFrameStats& stats = device->GetFrameStats();
  const bool collecting = stats.collecting;
  stats.collecting = true;
  stats.renderTextureSwitches = 0;
  EXPECT_TRUE(device->SetRenderTargets(1, &color, depth, 0));
  EXPECT_FALSE(device->SetRenderTargets(1, &color, depth, 0));
  EXPECT_TRUE(device->SetRenderTargets(1, &backBuffer, nullptr, 0));
  EXPECT_TRUE(device->SetRenderTargets(1, &color, depth, 0));
  EXPECT_EQ(stats.renderTextureSwitches, 2);
  stats.collecting = collecting;

  LogCapture log;
  EXPECT_EQ(device->CreateRenderColorSurface(5212, 1 << 20, 16, 0, 0), nullptr);
  EXPECT_EQ(device->CreateRenderColorSurface(5213, 1 << 20, 1 << 20, 0, 1), nullptr);
  EXPECT_EQ(log.Count("RenderTexture creation error: CreateTexture failed ["), 1u) << log.Text();
  EXPECT_EQ(log.Count("RenderTexture creation error: CreateCubeTexture failed ["), 1u) << log.Text();
  control->ClearMessages();
}

// A render texture still on a sampler is let go of before it is drawn into (Direct3D 9
// leaves a texture that is both read and written undefined).
TEST_F(D3D9RenderTextures, ATargetIsUnboundFromTheSamplersThatHoldIt)
{
  RenderSurfaceHandle color = Keep(device->CreateRenderColorSurface(5301, 16, 16, 0, 0));
  RenderSurfaceHandle depth = Keep(device->CreateRenderDepthSurface(5302, 16, 16, 2, 0));
  device->SetTexture(2, 5301, kTexDim2D);
  device->SetTexture(5, 5302, kTexDim2D);
  device->SetTexture(3, 0, kTexDim2D);
  control->ClearCallLog();
  device->SetRenderTargets(1, &color, depth, 0);
  EXPECT_EQ(CountCalls("SetTexture(2, (nil))"), 1u);
  EXPECT_EQ(CountCalls("SetTexture(5, (nil))"), 1u);
  EXPECT_EQ(CountCalls("SetTexture("), 2u);
  // The unit binds the texture again when asked.
  control->ClearCallLog();
  RenderSurfaceHandle backBuffer = nullptr;
  device->SetRenderTargets(1, &backBuffer, nullptr, 0);
  device->SetTexture(2, 5301, kTexDim2D);
  EXPECT_EQ(CountCalls("SetTexture(2, "), 1u);
}

// A Blit draws the unit square with the half-texel offset of the bound target; drawn
// with the back buffer's, every row moved a whole pixel and the target's first row
// stayed as it was.
TEST_F(D3D9RenderTextures, AUnitSquareWithTheHalfTexelOffsetCoversEveryTexelOfATarget)
{
  RenderSurfaceHandle white = Keep(device->CreateRenderColorSurface(5401, 16, 16, 0, 0));
  RenderSurfaceHandle target = Keep(device->CreateRenderColorSurface(5402, 16, 16, 0, 0));
  const float whiteColor[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
  device->SetRenderTargets(1, &white, nullptr, 0);
  EXPECT_EQ(device->GetActiveRenderSurface(), white);
  device->Clear(kGfxClearColor, whiteColor, 1.0f, 0);
  device->SetRenderTargets(1, &target, nullptr, 0);
  EXPECT_EQ(device->GetActiveRenderSurface(), target);
  device->SetViewport(0, 0, 16, 16);
  device->Clear(kGfxClearColor, black, 1.0f, 0);
  // As RenderTexture::SetActive and ImageFilters::Blit do.
  device->SetInvertProjectionMatrix(true);
  LoadOrtho(-1.0f, 100.0f);
  device->SetTexture(0, 5401, kTexDim2D);
  device->ImmediateBegin(kPrimitiveQuads);
  device->ImmediateColor(1, 1, 1, 1);
  const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (const auto& c : corners)
  {
    device->ImmediateTexCoordAll(c[0], c[1], 0);
    device->ImmediateVertex(c[0], c[1], 0.5f);
  }
  device->ImmediateEnd();
  RenderSurfaceHandle backBuffer = nullptr;
  device->SetRenderTargets(1, &backBuffer, nullptr, 0);
  EXPECT_EQ(device->GetActiveRenderSurface(), nullptr);
  device->SetInvertProjectionMatrix(false);
  device->SetViewport(0, 0, 64, 32);
  device->SetViewMatrix(Matrix4x4f::Identity());
  device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
  device->SetTexture(0, 5402, kTexDim2D);
  for (float u : {0.5f / 16, 15.5f / 16})
    for (float v : {0.5f / 16, 15.5f / 16})
      EXPECT_EQ(SampleUnit0At(u, v), (std::vector<uint8_t>{255, 255, 255, 255})) << u << " " << v;
  device->SetTexture(0, 0, kTexDim2D);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// A shadow map is colour format 3 with a native depth texture: its colour surface is a
// stand-in nothing samples (its colour never written) and its depth a D16 texture.
TEST_F(D3D9RenderTextures, AShadowMapTargetTakesFormatThreeAndADepthTextureOfD16)
{
  ASSERT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[3]);
  RenderSurfaceHandle color = Keep(device->CreateRenderColorSurface(0, 32, 32, 3, 0));
  RenderSurfaceHandle depth = Keep(device->CreateRenderDepthSurface(5401, 32, 32, 1, 8));
  ASSERT_NE(color, nullptr);
  ASSERT_NE(depth, nullptr);
  EXPECT_FALSE(reinterpret_cast<RenderSurfaceD3D9*>(color)->color);
  EXPECT_EQ(SurfaceFormat(depth), D3DFMT_D16);
  const D3D9TextureEntry* entry = device->GetTextures().Find(5401);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->format, D3DFMT_D16);
  // Without the flag a sampled depth texture is INTZ.
  RenderSurfaceHandle plain = Keep(device->CreateRenderDepthSurface(5402, 32, 32, 2, 0));
  EXPECT_EQ(SurfaceFormat(plain), D3DFMT_INTZ);
  EXPECT_TRUE(device->SetRenderTargets(1, &color, depth, 0));
  const float white[4] = {1, 1, 1, 1};
  device->Clear(kGfxClearAll, white, 1.0f, 0);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
  // A format the caps refuse makes nothing.
  gGraphicsCaps.supportsRenderTextureFormat[5] = false;
  EXPECT_EQ(device->CreateRenderColorSurface(5403, 16, 16, 5, 0), nullptr);
}

// A screen grab copies the rectangle of the bound target into the render texture, as
// screen-grab passes read it.
TEST_F(D3D9RenderTextures, GrabIntoRenderTextureCopiesTheScreenRectangle)
{
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  device->Clear(kGfxClearColor, red, 1.0f, 0);
  // The left half blue: a rectangle from x 0 to 32 over the whole height.
  device->SetScissorRect(0, 0, 32, 32);
  GetD3DDevice()->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
  device->Clear(kGfxClearColor, blue, 1.0f, 0);
  device->DisableScissor();
  RenderSurfaceHandle grabbed = Keep(device->CreateRenderColorSurface(5501, 16, 16, 0, 0));
  // The 16 x 16 square from x 24: a third of it blue, the rest red.
  device->GrabIntoRenderTexture(grabbed, nullptr, 24, 8, 16, 16);
  device->Clear(kGfxClearColor, blue, 1.0f, 0);
  device->SetTexture(0, 5501, kTexDim2D);
  EXPECT_EQ(SampleUnit0At(0.2f, 0.5f), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(SampleUnit0At(0.8f, 0.5f), (std::vector<uint8_t>{255, 255, 0, 0}));
  device->SetTexture(0, 0, kTexDim2D);
  // No surface, no texture: nothing happens.
  device->GrabIntoRenderTexture(nullptr, nullptr, 0, 0, 8, 8);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// The depth resolve is the RESZ sequence: a point with the depth texture on sampler 0,
// then the resolve code as the point size.
TEST_F(D3D9RenderTextures, ResolveDepthIntoTextureSendsTheResolveCode)
{
  ASSERT_TRUE(gGraphicsCaps.d3d.hasRESZ);
  ASSERT_NE(Keep(device->CreateRenderDepthSurface(5601, 16, 16, 2, 0)), nullptr);
  control->ClearCallLog();
  device->ResolveDepthIntoTexture(5601);
  std::vector<std::string> calls = Calls();
  const auto at = [&calls](const std::string& line) { return std::find(calls.begin(), calls.end(), line) - calls.begin(); };
  const std::string code = "SetRenderState(" + std::to_string(D3DRS_POINTSIZE) + ", " + std::to_string(0x7FA05000u) + ")";
  ASSERT_LT(size_t(at(code)), calls.size());
  EXPECT_LT(at("SetRenderState(" + std::to_string(D3DRS_POINTSIZE) + ", 0)"), at(code));
  EXPECT_LT(at("DrawPrimitive(1, 0, 1)"), at(code));
  EXPECT_EQ(CountCalls("SetTexture(0, (nil))"), 0u);
  EXPECT_EQ(CountCalls("SetTexture(0, "), 1u);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// A shadow map's D16 depth texture compares as a program samples it: the coordinate's z
// against the stored depth, 1 where it is not farther, in every channel.
TEST_F(D3D9RenderTextures, AProgramSamplingAShadowMapGetsTheComparison)
{
  RenderSurfaceHandle color = Keep(device->CreateRenderColorSurface(0, 16, 16, 3, 0));
  RenderSurfaceHandle depth = Keep(device->CreateRenderDepthSurface(5701, 16, 16, 1, 8));
  ASSERT_NE(depth, nullptr);
  device->SetRenderTargets(1, &color, depth, 0);
  const float white[4] = {1, 1, 1, 1};
  device->Clear(kGfxClearDepth, white, 0.5f, 0);
  RenderSurfaceHandle backBuffer = nullptr;
  device->SetRenderTargets(1, &backBuffer, nullptr, 0);
  auto* pixel = new SubProgram(new D3D9PixelProgram("ps_2_0\ndcl t0.xyz\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n"));
  pixel->GetParams().AddTextureParam(0, "_ShadowMapTexture", kTexDim2D);
  TexEnvDeviceData record{};
  record.textureID = 5701;
  record.flags = kTexDim2D | 0x100;
  record.matrix.ResetToIdentity();
  device->SetShadersOnRenderThread(nullptr, pixel, nullptr, reinterpret_cast<const uint8_t*>(&record));
  EXPECT_EQ(SampleUnit0At(0.5f, 0.5f, 0.25f), (std::vector<uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(SampleUnit0At(0.5f, 0.5f, 0.75f), (std::vector<uint8_t>{0, 0, 0, 0}));
  device->SetShaders(nullptr, nullptr, nullptr);
  device->DestroySubProgram(pixel);
  device->SetTexture(0, 0, kTexDim2D);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}
}
