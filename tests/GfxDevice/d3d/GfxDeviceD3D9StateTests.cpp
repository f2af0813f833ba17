/*
 * Checks which Direct3D 9 calls the back end makes, by reading the reference device's call log as
 * lines of text. The fixture makes a 64 by 32 back end, turns logging on and starts from an empty
 * log; TakeCalls hands over the lines since the last take, so each check sees just the calls of
 * the step before it. Most tests follow one pattern: set something and find its calls, set it
 * again and find none, invalidate and find them again. Shader constants are queued in caches first
 * and reach the log when BeforeDrawCall sends them.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/d3d/FixedFunctionD3D9.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
class GfxDeviceD3D9State : public D3D9BackEndTest
{
protected:
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    // An assertion that failed in the base SetUp does not stop this function by itself.
    if (HasFatalFailure())
      return;
    ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
    // Draws here go through Direct3D 9's own vertex pipeline: no generated shader's
    // constants mix with the ones a test queues.
    gGraphicsCaps.d3d.shadersForFixedFunction = false;
    // Logging starts after the device is made, and the log is emptied, so the calls of creation do
    // not mix with those of a test.
    control->SetCallLogging(true);
    control->ClearCallLog();
  }
  // Writes a call the way the log does, both numbers in decimal: state 27 set to 1 is
  // "SetRenderState(27, 1)".
  static std::string RenderState(uint32_t state, uint32_t value)
  {
    return "SetRenderState(" + std::to_string(state) + ", " + std::to_string(value) + ")";
  }
  // Direct3D 9 takes float render states as the raw bits of the float in an integer: 1.0f is sent
  // as 0x3F800000.
  static uint32_t Bits(float value)
  {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
  }
  // Keeps the vertex and pixel constant calls in their order. It takes the whole log, so the other
  // calls of the step are gone afterwards.
  std::vector<std::string> TakeConstantCalls()
  {
    std::vector<std::string> out;
    for (const std::string& line : TakeCalls())
      if (line.find("ShaderConstantF(") != std::string::npos)
        out.push_back(line);
    return out;
  }
  // Compares whole lines, so a state sent with another value does not count as found.
  static bool Has(const std::vector<std::string>& lines, const std::string& line)
  {
    for (const std::string& candidate : lines)
      if (candidate == line)
        return true;
    return false;
  }
};

TEST_F(GfxDeviceD3D9State, RepeatedStatesAddNoCallUntilInvalidated)
{
  GfxBlendState blendDesc;
  blendDesc.srcBlend = kBlendSrcAlpha;
  blendDesc.dstBlend = kBlendOneMinusSrcAlpha;
  blendDesc.srcBlendAlpha = kBlendSrcAlpha;
  blendDesc.dstBlendAlpha = kBlendOneMinusSrcAlpha;
  blendDesc.alphaTest = kFuncGreater;
  DeviceBlendState* blend = device->CreateBlendState(blendDesc);
  EXPECT_EQ(device->CreateBlendState(blendDesc), blend);   // one object per description
  GfxDepthState depthDesc;
  DeviceDepthState* depth = device->CreateDepthState(depthDesc);
  GfxRasterState rasterDesc;
  rasterDesc.depthBias = 1;
  DeviceRasterState* raster = device->CreateRasterState(rasterDesc);

  device->SetBlendState(blend, 0.5f);
  device->SetDepthState(depth);
  device->SetRasterState(raster);
  std::vector<std::string> first = TakeCalls();
  // The alpha reference is cut off, not rounded: 0.5 * 255 = 127.5 goes out as 127.
  EXPECT_TRUE(Has(first, RenderState(D3DRS_ALPHAREF, 127)));
  EXPECT_TRUE(Has(first, RenderState(D3DRS_ALPHABLENDENABLE, 1)));
  // 5 and 6 are D3DBLEND_SRCALPHA and D3DBLEND_INVSRCALPHA.
  EXPECT_TRUE(Has(first, RenderState(D3DRS_SRCBLEND, 5)));
  EXPECT_TRUE(Has(first, RenderState(D3DRS_DESTBLEND, 6)));
  // The bias unit is scaled to a small depth offset and then sent as float bits.
  EXPECT_TRUE(Has(first, RenderState(D3DRS_DEPTHBIAS, Bits(1 * 0.00000144f))));
  EXPECT_TRUE(Has(first, RenderState(D3DRS_CULLMODE, D3DCULL_CCW)));

  device->SetBlendState(blend, 0.5f);
  device->SetDepthState(depth);
  device->SetRasterState(raster);
  EXPECT_TRUE(TakeCalls().empty());

  device->InvalidateState();
  // Drops whatever the invalidation itself sent, so that the comparison below is between the three
  // setters alone.
  control->ClearCallLog();
  device->SetBlendState(blend, 0.5f);
  device->SetDepthState(depth);
  device->SetRasterState(raster);
  // Nothing is remembered after an invalidation, so the full list must come back, in the same
  // order.
  EXPECT_EQ(TakeCalls(), first);

  // A reference of 1 sends 255; NaN re-applies the test every time.
  device->SetBlendState(blend, 1.0f);
  EXPECT_TRUE(Has(TakeCalls(), RenderState(D3DRS_ALPHAREF, 255)));
  // NaN is unequal even to itself, so a comparison with the remembered reference can never find it
  // unchanged. The first NaN call only puts it in place; the second is the one under test.
  device->SetBlendState(blend, NAN);
  TakeCalls();
  device->SetBlendState(blend, NAN);
  EXPECT_FALSE(TakeCalls().empty());
}

TEST_F(GfxDeviceD3D9State, BlendingOffForOneZeroAndStencilAlwaysTwoSided)
{
  GfxBlendState opaque;
  // The default factors are one and zero, which is the same as no blending. The factors are then
  // not sent at all: 2 is D3DBLEND_ONE and must not appear.
  device->SetBlendState(device->CreateBlendState(opaque), 0.0f);
  std::vector<std::string> calls = TakeCalls();
  EXPECT_TRUE(Has(calls, RenderState(D3DRS_ALPHABLENDENABLE, 0)));
  EXPECT_FALSE(Has(calls, RenderState(D3DRS_SRCBLEND, 2)));

  GfxStencilState disabled;
  device->SetStencilState(device->CreateStencilState(disabled), 0);
  calls = TakeCalls();
  EXPECT_TRUE(Has(calls, RenderState(D3DRS_STENCILENABLE, 0)));
  EXPECT_TRUE(Has(calls, RenderState(D3DRS_TWOSIDEDSTENCILMODE, 1)));
  EXPECT_TRUE(Has(calls, RenderState(D3DRS_STENCILREF, 0)));
  // A disabled stencil state is still sent in full. The count would catch a state that is skipped
  // or sent twice.
  EXPECT_EQ(calls.size(), 13u);
}

// Separate alpha blending follows the colour factors too: the same alpha factors
// under other colour factors can turn it on or off.
TEST_F(GfxDeviceD3D9State, SeparateAlphaFollowsTheColourFactors)
{
  ASSERT_TRUE(gGraphicsCaps.hasSeparateAlphaBlend);
  GfxBlendState alpha;
  alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
  alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
  GfxBlendState additive = alpha;
  additive.srcBlend = additive.dstBlend = kBlendOne;
  // Same alpha factors in both, other colour factors. In the first, colour and alpha agree and one
  // pair of factors is enough; in the second, colour is one and one while alpha is not, so
  // separate alpha is needed.
  DeviceBlendState* states[2] = {device->CreateBlendState(alpha), device->CreateBlendState(additive)};
  device->SetBlendState(states[0], 0.0f);
  EXPECT_TRUE(Has(TakeCalls(), RenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0)));
  device->SetBlendState(states[1], 0.0f);
  std::vector<std::string> calls = TakeCalls();
  EXPECT_TRUE(Has(calls, RenderState(D3DRS_SRCBLEND, 2)));
  EXPECT_TRUE(Has(calls, RenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1)));
  // Going back checks the other direction: separate alpha has to be switched off again although
  // the alpha factors did not change.
  device->SetBlendState(states[0], 0.0f);
  EXPECT_TRUE(Has(TakeCalls(), RenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0)));
}

TEST_F(GfxDeviceD3D9State, WindingFlagsFlipCulling)
{
  GfxRasterState front;
  front.cullMode = kCullFront;
  DeviceRasterState* raster = device->CreateRasterState(front);
  device->SetRasterState(raster);
  EXPECT_TRUE(Has(TakeCalls(), RenderState(D3DRS_CULLMODE, D3DCULL_CW)));
  // Changing a winding flag sends the cull mode at once; the raster state is not set again.
  device->SetUserBackfaceMode(true);
  EXPECT_TRUE(Has(TakeCalls(), RenderState(D3DRS_CULLMODE, D3DCULL_CCW)));
  device->SetNormalizationMode(0, true);   // two flips cancel
  EXPECT_TRUE(Has(TakeCalls(), RenderState(D3DRS_CULLMODE, D3DCULL_CW)));
  // Puts both flags back to neutral and drops the calls that causes.
  device->SetUserBackfaceMode(false);
  device->SetNormalizationMode(0, false);
  TakeCalls();
}

TEST_F(GfxDeviceD3D9State, InvertedProjectionFlipsTheWholeSecondRow)
{
  Matrix4x4f offCentre;
  // Off centre on purpose: the vertical translation, element 13, is -(1 + -2) / (1 - -2) = 1/3.
  // With a symmetric volume it would be 0 and its change of sign could not be seen.
  offCentre.MakeOrtho(-1.0f, 3.0f, -2.0f, 1.0f, 0.1f, 10.0f);
  device->SetProjectionMatrix(offCentre, false);
  Matrix4x4f before = device->GetDeviceProjectionMatrix();
  ASSERT_NE(before[13], 0.0f);
  device->SetInvertProjectionMatrix(true);
  Matrix4x4f after = device->GetDeviceProjectionMatrix();
  for (int i = 0; i < 16; ++i)
  {
    // Elements are stored column by column, so the second row is 1, 5, 9 and 13. All four change
    // sign, not just the scale in 5.
    bool secondRow = i % 4 == 1;
    EXPECT_FLOAT_EQ(after[i], secondRow ? -before[i] : before[i]) << i;
  }
  EXPECT_TRUE(device->GetInvertProjectionMatrix());
  // Setting the projection afterwards applies the flip by itself.
  device->SetProjectionMatrix(offCentre, false);
  EXPECT_FLOAT_EQ(device->GetDeviceProjectionMatrix()[5], after[5]);
  EXPECT_FLOAT_EQ(device->GetDeviceProjectionMatrix()[13], after[13]);
  device->SetInvertProjectionMatrix(false);
}

TEST_F(GfxDeviceD3D9State, UnchangedTargetsStillReportTheBoundTargetsHeight)
{
  // A render texture's surface stands bound; the back buffer is 32 high.
  IDirect3DDevice9* d3d = GetD3DDevice();
  RenderSurfaceD3D9 color;
  // Its height of 128 differs from the back buffer's 32, so a height taken from the wrong target
  // shows.
  ASSERT_EQ(d3d->CreateRenderTarget(16, 128, D3DFMT_A8R8G8B8, 0, 0, 0, &color.surface, nullptr), D3D_OK);
  color.width = 16;
  color.height = 128;
  // A handle is the address of the surface structure, so `color` has to live as long as it is
  // bound.
  RenderSurfaceHandle colors[1] = {reinterpret_cast<RenderSurfaceHandle>(&color)};
  EXPECT_TRUE(device->SetRenderTargets(1, colors, nullptr, -1));
  EXPECT_EQ(device->GetCurrentTargetHeight(), 128);
  EXPECT_FALSE(IsD3D9CurrentTargetWithDepth());
  // False means that nothing changed. Even on this early way out the height must be that of the
  // bound target.
  EXPECT_FALSE(device->SetRenderTargets(1, colors, nullptr, -1));
  EXPECT_EQ(device->GetCurrentTargetHeight(), 128);
  // Back to the back buffer.
  RenderSurfaceHandle back[1] = {reinterpret_cast<RenderSurfaceHandle>(&GetD3D9BackBufferColorSurface())};
  EXPECT_TRUE(device->SetRenderTargets(1, back, reinterpret_cast<RenderSurfaceHandle>(&GetD3D9BackBufferDepthSurface()), -1));
  EXPECT_EQ(device->GetCurrentTargetHeight(), 32);
  // Released after the back buffer is bound again, so the surface is no longer the current target.
  color.surface->Release();
}

// What a render texture's SetActive(null) sends: no colour and no depth is the back
// buffer with its depth surface (a frame drawn without it has no depth test).
TEST_F(GfxDeviceD3D9State, NoColourAndNoDepthBindTheBackBufferWithItsDepth)
{
  IDirect3DDevice9* d3d = GetD3DDevice();
  RenderSurfaceD3D9 color;
  ASSERT_EQ(d3d->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, 0, 0, 0, &color.surface, nullptr), D3D_OK);
  color.width = color.height = 16;
  RenderSurfaceHandle colors[1] = {reinterpret_cast<RenderSurfaceHandle>(&color)};
  // Binds another target without depth first; from the back buffer, the request below would change
  // nothing and return false.
  EXPECT_TRUE(device->SetRenderTargets(1, colors, nullptr, -1));
  EXPECT_FALSE(IsD3D9CurrentTargetWithDepth());
  TakeCalls();
  RenderSurfaceHandle none[1] = {nullptr};
  EXPECT_TRUE(device->SetRenderTargets(1, none, nullptr, -1));
  EXPECT_TRUE(IsD3D9CurrentTargetWithDepth());
  EXPECT_EQ(device->GetActiveRenderDepthSurface(), reinterpret_cast<RenderSurfaceHandle>(&GetD3D9BackBufferDepthSurface()));
  char depthCall[64];
  // Formats the surface's address as the log does, to find the exact depth surface that was bound.
  snprintf(depthCall, sizeof(depthCall), "SetDepthStencilSurface(%p)", static_cast<void*>(GetD3D9BackBufferDepthSurface().surface));
  const std::vector<std::string> calls = TakeCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), depthCall), calls.end());
  // Asked again, nothing changes.
  EXPECT_FALSE(device->SetRenderTargets(1, none, nullptr, -1));
  color.surface->Release();
}

TEST_F(GfxDeviceD3D9State, ClearReadBackAndDroppedDepth)
{
  float color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  device->BeginFrame();
  device->Clear(1 | 2 | 4, color, 1.0f, 0);
  // The flags 1 (target), 2 (depth) and 4 (stencil) make 7. The colour is logged in hexadecimal as
  // ARGB: green 0.5 rounds up to 80.
  EXPECT_EQ(TakeCalls().back(), "Clear(0, 7, ffff8000, 1, 0)");
  IDirect3DDevice9* d3d = GetD3DDevice();
  IDirect3DSurface9* copy = nullptr;
  // Render target data can only be copied to a system memory surface of the same size and format.
  ASSERT_EQ(d3d->CreateOffscreenPlainSurface(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  ASSERT_EQ(d3d->GetRenderTargetData(GetD3D9BackBufferColorSurface().surface, copy), D3D_OK);
  D3DLOCKED_RECT locked;
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  uint32_t pixel;
  // Reads the last pixel, row 31 and column 63, to show that the clear covered the whole target.
  // Rows are stepped by Pitch, which may be wider than 64 * 4 bytes.
  memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + 31 * locked.Pitch + 63 * 4, 4);
  EXPECT_EQ(pixel, 0xFFFF8000u);
  copy->UnlockRect();
  copy->Release();
  // Without a depth surface bound, depth and stencil are dropped.
  SetD3D9CurrentTargetWithDepth(false);
  // Asks for 7 again, but just the colour bit, 1, may go out.
  device->Clear(1 | 2 | 4, color, 1.0f, 0);
  EXPECT_EQ(TakeCalls().back(), "Clear(0, 1, ffff8000, 1, 0)");
  SetD3D9CurrentTargetWithDepth(true);
  // D16 has no stencil bits: no stencil clear.
  SetD3D9CurrentDepthFormat(D3DFMT_D16);
  // Asks for depth and stencil, 6, and depth alone, 2, is sent.
  device->Clear(4 | 2, color, 1.0f, 0);
  EXPECT_EQ(TakeCalls().back(), "Clear(0, 2, ffff8000, 1, 0)");
  device->EndFrame();
}

TEST_F(GfxDeviceD3D9State, NeighbouringConstantsGoOutAsOneCall)
{
  const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  ShaderConstantCacheD3D9& pixel = device->GetPixelConstantCache();
  pixel.SetValues(4, a, 1);
  pixel.SetValues(5, b, 1);
  // Registers 4 and 5 touch, so they are merged into one range. `end` is one past the last
  // register: 4 to 6 covers two.
  ASSERT_EQ(pixel.GetQueuedRanges().size(), 1u);
  EXPECT_EQ(pixel.GetQueuedRanges()[0].first, 4);
  EXPECT_EQ(pixel.GetQueuedRanges()[0].end, 6);
  device->BeforeDrawCall(false);
  EXPECT_EQ(TakeConstantCalls(), (std::vector<std::string>{"SetPixelShaderConstantF(4, 2)"}));
  // The same single value again is not sent; several registers always are.
  pixel.SetValues(5, b, 1);
  device->BeforeDrawCall(false);
  EXPECT_TRUE(TakeConstantCalls().empty());
  // Register 5 already holds the first four values, yet the pair goes out whole.
  const float two[8] = {5, 6, 7, 8, 1, 2, 3, 4};
  pixel.SetValues(5, two, 2);
  device->BeforeDrawCall(false);
  EXPECT_EQ(TakeConstantCalls(), (std::vector<std::string>{"SetPixelShaderConstantF(5, 2)"}));
  device->InvalidateState();
  control->ClearCallLog();
  // The value is the one register 5 had before, but after the invalidation it can no longer be
  // taken as present on the device.
  pixel.SetValues(5, b, 1);
  device->BeforeDrawCall(false);
  EXPECT_EQ(TakeConstantCalls(), (std::vector<std::string>{"SetPixelShaderConstantF(5, 1)"}));
}

TEST_F(GfxDeviceD3D9State, PerDrawVectorsSendEveryColumnTheyHave)
{
  GpuProgramParamList params;
  const int tint = FastPropertyName("_D3D9TestTint").index;
  const int offset = FastPropertyName("_D3D9TestOffset").index;
  params.AddVectorParam(7, 4, "_D3D9TestTint");
  params.AddVectorParam(9, 4, "_D3D9TestOffset");
  params.EnsureSorted();
  device->SetCurrentParamLists(&params, nullptr);
  MaterialPropertyBlock block;
  const float rgb[3] = {0.25f, 0.5f, 0.75f};
  // Three values for a parameter four columns wide: the missing column is sent as 0, not left at
  // what the register held before.
  block.AddProperty(tint, rgb, 1, 3, 1);
  const float xy[2] = {3.0f, 4.0f};
  block.AddProperty(offset, xy, 1, 2, 1);
  device->SetGpuProgramParameters(block);
  device->BeforeDrawCall(false);
  const float* sentTint = device->GetVertexConstantCache().GetValues(7);
  EXPECT_EQ(std::vector<float>(sentTint, sentTint + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.0f}));
  const float* sentOffset = device->GetVertexConstantCache().GetValues(9);
  EXPECT_EQ(std::vector<float>(sentOffset, sentOffset + 4), (std::vector<float>{3.0f, 4.0f, 0.0f, 0.0f}));
  std::vector<std::string> calls = TakeCalls();
  // Register 8 lies between the two, so they cannot be merged and go out as two calls.
  EXPECT_TRUE(Has(calls, "SetVertexShaderConstantF(7, 1)"));
  EXPECT_TRUE(Has(calls, "SetVertexShaderConstantF(9, 1)"));
  // The list is a local, so the device must let go of it before the test ends.
  device->SetCurrentParamLists(nullptr, nullptr);
}

TEST_F(GfxDeviceD3D9State, FogSendsOnlyWhatChanged)
{
  GfxFogParams fog = {1, Vector4f(1, 0, 0, 1), 2.0f, 20.0f, 0.1f};
  device->EnableFog(fog);
  std::vector<std::string> calls = TakeCalls();
  // Fog mode 1 becomes 3, which is D3DFOG_LINEAR.
  EXPECT_TRUE(Has(calls, RenderState(D3DRS_FOGTABLEMODE, 3)));
  EXPECT_TRUE(Has(calls, RenderState(D3DRS_FOGENABLE, 1)));
  EXPECT_TRUE(Has(calls, RenderState(D3DRS_FOGCOLOR, 0xFFFF0000u)));
  device->EnableFog(fog);
  EXPECT_TRUE(TakeCalls().empty());
  device->InvalidateState();
  control->ClearCallLog();
  device->DisableFog();
  // Turning fog off sends the enable flag alone; colour and mode do not matter then and are left
  // out.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{RenderState(D3DRS_FOGENABLE, 0)}));
}

TEST_F(GfxDeviceD3D9State, ColorGoesToTheTextureFactorAndC4UnlessAPixelShaderIsBound)
{
  const float color[4] = {1, 1, 1, 1};
  device->SetColor(color);
  EXPECT_TRUE(Has(TakeCalls(), RenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu)));
  // The texture factor is sent right away, while the same colour for register 4 waits in the queue
  // until the next draw.
  ASSERT_EQ(device->GetPixelConstantCache().GetQueuedRanges().size(), 1u);
  EXPECT_EQ(device->GetPixelConstantCache().GetQueuedRanges()[0].first, 4);
  // Empties the queue, so that the check for an empty one further down is about the second colour.
  device->BeforeDrawCall(false);
  TakeCalls();
  device->SetPixelShaderBound(true);
  const float red[4] = {1, 0, 0, 1};
  device->SetColor(red);
  // With a pixel shader bound, register 4 belongs to that shader, so the colour is neither sent
  // nor queued.
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(device->GetPixelConstantCache().GetQueuedRanges().empty());
  device->SetPixelShaderBound(false);
}

// The generated shader's c0-c7 go out when they differ from what the device holds:
// after new matrices, after another writer took a register, after an invalidation.
TEST_F(GfxDeviceD3D9State, ShaderPathTransformsGoOutOnlyWhenTheDeviceLacksThem)
{
  gGraphicsCaps.d3d.shadersForFixedFunction = true;
  // Eight registers from 0: two matrices of four columns each, sent together.
  const std::string transforms = "SetVertexShaderConstantF(0, 8)";
  device->BeginFrame();
  TakeCalls();
  device->BeforeDrawCall(false);
  EXPECT_TRUE(Has(TakeConstantCalls(), transforms));
  device->BeforeDrawCall(false);
  EXPECT_FALSE(Has(TakeConstantCalls(), transforms));

  Matrix4x4f world = Matrix4x4f::Identity();
  // Element 12 is the x translation, the top of the last column.
  world[12] = 2.0f;
  device->SetWorldMatrix(world);
  device->BeforeDrawCall(false);
  EXPECT_TRUE(Has(TakeConstantCalls(), transforms));
  EXPECT_EQ(device->GetVertexConstantCache().GetValues(7)[0], 2.0f);   // the model-view's last column

  const float other[4] = {9, 9, 9, 9};
  // Overwrites a single register in the middle of the block, as a vertex program's own constants
  // could. The next draw has to send all eight again, and the draw after that none.
  device->GetVertexConstantCache().SetValues(2, other, 1);
  device->BeforeDrawCall(false);
  EXPECT_TRUE(Has(TakeConstantCalls(), transforms));
  device->BeforeDrawCall(false);
  EXPECT_FALSE(Has(TakeConstantCalls(), transforms));

  device->InvalidateState();
  // Clears the log after the invalidation, so that the call found below comes from the draw.
  TakeCalls();
  device->BeforeDrawCall(false);
  EXPECT_TRUE(Has(TakeConstantCalls(), transforms));
  device->EndFrame();
  gGraphicsCaps.d3d.shadersForFixedFunction = false;
}

TEST(ColorToD3DColor, ClampsRoundsAndPacksAsARGB)
{
  struct Case
  {
    float color[4];
    uint32_t expected;
  };
  // Channels are clamped to 0..1, scaled by 255, rounded to nearest and packed as ARGB. In the
  // second case 127.5 gives 80, 63.75 gives 40 and 191.25 gives BF. The last case sits on both
  // sides of a half: 0.499 goes to 0 and 0.501 to 1.
  const Case cases[] = {
      {{1, 0, 0, 1}, 0xFFFF0000u},
      {{0.5f, 0.25f, 0.75f, 0}, 0x008040BFu},
      {{-1, 2, 1e30f, -0.0f}, 0x0000FFFFu},
      {{1.0f / 255.0f, 0.499f / 255.0f, 0.501f / 255.0f, 1}, 0xFF010001u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorToD3DColor(c.color), c.expected) << c.color[0] << " " << c.color[1] << " " << c.color[2] << " " << c.color[3];
}
}
