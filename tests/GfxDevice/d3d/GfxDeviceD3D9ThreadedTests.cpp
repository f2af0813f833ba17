#include <memory>
#include <vector>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
class GfxDeviceD3D9Threaded : public D3D9BackEndTest
{
protected:
  // One frame as a camera drives the device: clear, viewport, matrices, fog, states
  // (the draws themselves are made on the real device by the buffers).
  static void ScriptedFrame(GfxDevice& gfx)
  {
    gfx.BeginFrame();
    const float clear[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    gfx.Clear(7, clear, 1.0f, 0);
    gfx.SetViewport(0, 0, 64, 32);
    Matrix4x4f projection, view;
    projection.MakePerspective(60, 2.0f, 0.3f, 100);
    view.MakeTranslation(Vector3f(0, 0, -5));
    gfx.SetProjectionMatrix(projection, false);
    gfx.SetViewMatrix(view);
    GfxFogParams fog = {1, Vector4f(0.5f, 0.5f, 0.5f, 1), 10, 100, 0.01f};
    gfx.EnableFog(fog);
    for (int i = 0; i < 4; ++i)
    {
      GfxBlendState blend;
      blend.srcBlend = i % 2 ? kBlendSrcAlpha : kBlendOne;
      blend.dstBlend = i % 2 ? kBlendOneMinusSrcAlpha : kBlendZero;
      gfx.SetBlendState(gfx.CreateBlendState(blend), 0.25f * float(i));
      GfxRasterState raster;
      raster.cullMode = i % 3;
      gfx.SetRasterState(gfx.CreateRasterState(raster));
      const float color[4] = {0.25f * float(i), 1, 0, 1};
      gfx.SetColor(color);

    }
    gfx.DisableFog();
    gfx.EndFrame();
    gfx.PresentFrame();
  }
};

TEST_F(GfxDeviceD3D9Threaded, AScriptedFrameSendsTheSameCallsDirectAndBehindTheWorker)
{
  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  control->SetCallLogging(true);
  control->ClearCallLog();
  ScriptedFrame(*device);
  std::vector<std::string> direct = TakeCalls();
  control->SetCallLogging(false);
  DestroyDevice();

  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  GfxDeviceD3D9* real = device;
  device = nullptr;   // the client owns it from here
  std::unique_ptr<GfxDeviceClient> client(CreateGfxDeviceClientWith(real, true));
  ASSERT_NE(client, nullptr);
  client->WaitOnCPUFence(client->InsertCPUFence());
  control->SetCallLogging(true);
  control->ClearCallLog();
  ScriptedFrame(*client);
  client->WaitOnCPUFence(client->InsertCPUFence());
  std::vector<std::string> threaded = TakeCalls();
  control->SetCallLogging(false);
  client.reset();
  EXPECT_FALSE(direct.empty());
  EXPECT_EQ(threaded, direct);
  // No call came from two threads at once.
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// A fogged, textured frame drawn on GL by the executor: the same pixels whether
// the back end is called directly or from the worker thread.
class GfxDeviceD3D9ThreadedPixels : public D3D9BackEndTest
{
protected:
  static std::vector<uint8_t> PixelFrame(GfxDevice& gfx)
  {
    gfx.BeginFrame();
    const float clear[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    gfx.Clear(7, clear, 1.0f, 0);
    GfxRasterState twoSided;
    twoSided.cullMode = kCullOff;
    gfx.SetRasterState(gfx.CreateRasterState(twoSided));
    GfxDepthState always;
    always.depthFunc = kFuncAlways;
    gfx.SetDepthState(gfx.CreateDepthState(always));
    // A 2x2 texture: red, green / blue, white (bottom row first).
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    gfx.UploadTexture2D(31, 2, texels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    gfx.SetTexture(0, 31, 2);
    gfx.ImmediateBegin(kPrimitiveQuads);
    gfx.ImmediateColor(1, 1, 1, 1);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {0, 1}, {0, -1}};
    for (const auto& corner : corners)
    {
      gfx.ImmediateTexCoordAll((corner[0] + 1.0f), (corner[1] + 1.0f) * 0.5f, 0);
      gfx.ImmediateVertex(corner[0], corner[1], 0.5f);
    }
    gfx.ImmediateEnd();
    // Linear table fog from 0 to 2. The projection leaves w at 1, so Direct3D fogs by
    // depth: at z = 0.5 every pixel is a quarter fog. The triangle samples the white texel.
    GfxFogParams fog = {1, Vector4f(0, 0, 1, 1), 0, 2, 0.01f};
    gfx.EnableFog(fog);
    gfx.ImmediateBegin(kPrimitiveTriangles);
    gfx.ImmediateColor(1, 0, 0, 1);
    gfx.ImmediateTexCoordAll(0.75f, 0.75f, 0);
    gfx.ImmediateVertex(0, -1, 0.5f);
    gfx.ImmediateVertex(0, 1, 0.5f);
    gfx.ImmediateVertex(1, 1, 0.5f);
    gfx.ImmediateEnd();
    gfx.DisableFog();
    gfx.EndFrame();
    std::vector<uint8_t> pixels(64 * 32 * 4);
    ImageView image(64, 32, 64 * 4, kTexFormatARGB32, pixels.data());
    EXPECT_TRUE(gfx.ReadbackImage(image, 0, 0, 64, 32, 0, 0));
    gfx.PresentFrame();
    return pixels;
  }
  static std::vector<uint8_t> At(const std::vector<uint8_t>& pixels, int x, int y) { return {&pixels[(size_t(y) * 64 + x) * 4], &pixels[(size_t(y) * 64 + x) * 4] + 4}; }
};

TEST_F(GfxDeviceD3D9ThreadedPixels, AFoggedTexturedFrameHasTheSamePixelsDirectAndBehindTheWorker)
{
  control->UseGLExecutor(true, nullptr);
  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  std::vector<uint8_t> direct = PixelFrame(*device);
  DestroyDevice();
  ASSERT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
  // ARGB bytes, bottom row first: the texture's four texels, the fogged red.
  EXPECT_EQ(At(direct, 8, 4), (std::vector<uint8_t>{255, 255, 0, 0}));
  EXPECT_EQ(At(direct, 24, 4), (std::vector<uint8_t>{255, 0, 255, 0}));
  EXPECT_EQ(At(direct, 8, 28), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(At(direct, 24, 28), (std::vector<uint8_t>{255, 255, 255, 255}));
  std::vector<uint8_t> fogged = At(direct, 40, 28);
  EXPECT_NEAR(fogged[1], 191, 2);
  EXPECT_NEAR(fogged[3], 64, 2);

  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  GfxDeviceD3D9* real = device;
  device = nullptr;
  std::unique_ptr<GfxDeviceClient> client(CreateGfxDeviceClientWith(real, true));
  ASSERT_NE(client, nullptr);
  std::vector<uint8_t> threaded = PixelFrame(*client);
  client->WaitOnCPUFence(client->InsertCPUFence());
  client.reset();
  EXPECT_TRUE(threaded == direct);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}
}
