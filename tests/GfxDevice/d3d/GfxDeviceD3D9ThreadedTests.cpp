#include <memory>
#include "GfxDevice/d3d/D3D9TestSupport.h"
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
}
