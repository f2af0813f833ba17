/*
 * Draws one lit, textured frame twice, first straight on the Direct3D 9 device and then through a
 * client with a worker thread, and expects the same Direct3D calls in the same order. Each run
 * clears the call log, draws with FixedFunctionFrame and takes the log with object addresses
 * replaced. The threaded run must also wait on a fence before it clears the log and again before
 * it reads it, since the worker makes its calls later than the client.
 */
#include <cstring>
#include <memory>
#include <regex>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
class FixedFunctionThreadedD3D9 : public D3D9BackEndTest
{
};

// Fixed-function lighting, a light, the material and two texture stages, then buffer
// draws: the same calls direct and behind the worker (object addresses aside).
void FixedFunctionFrame(GfxDevice& gfx)
{
  gfx.BeginFrame();
  Matrix4x4f view;
  view.MakeTranslation(Vector3f(0, 0, -5));
  gfx.SetViewMatrix(view);
  gfx.SetFixedFunctionLighting(true, true, 2);
  const float white[4] = {1, 1, 1, 1}, grey[4] = {0.2f, 0.2f, 0.2f, 1};
  gfx.SetFixedFunctionMaterial(grey, white, white, grey, 0.5f);
  gfx.SetAmbient(grey);
  GfxVertexLight light = {};
  light.position = Vector4f(0, 1, 0, 1);
  light.color = Vector4f(1, 1, 1, 1);
  light.range = 5;
  light.spotAngle = 40;
  light.type = 0;
  gfx.SetLight(0, light);
  gfx.DisableLights(1);
  TexEnvBinding stages[2];
  stages[0].colorCombiner = (1u << 24) | (1u << 16) | (1u << 8) | 3u;
  stages[1].colorCombiner = (1u << 24) | (2u << 8) | 2u;
  TextureCombinersHandle combiners = gfx.CreateTextureCombiners(2, stages, nullptr, true, false);
  gfx.SetTextureCombiners(combiners, nullptr);
  for (int i = 0; i < 3; ++i)
  {
    Matrix4x4f world;
    world.MakeTranslation(Vector3f(float(i), 0, 0));
    gfx.SetWorldMatrix(world);
    DynamicVBO& vbo = gfx.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // A refused chunk skips its draw, which then shows up as fewer than the three draws the test
    // counts.
    if (!vbo.GetChunk(1 | 2, 3, 0, kDrawTriangleStrip, &vertices, &indices))
      continue;
    // Position and normal take 12 bytes each, 24 a vertex. Zeros will do, as only the calls are
    // compared and not a picture.
    memset(vertices, 0, 3 * 24);
    vbo.ReleaseChunk(3, 0);
    vbo.DrawChunk(ChannelAssignments(), 0);
  }
  gfx.DeleteTextureCombiners(combiners);
  gfx.EndFrame();
  gfx.PresentFrame();
}

// Objects get different addresses in each run, so every lower-case hexadecimal number becomes the
// same word. Calls that differ only in such a number therefore compare equal.
std::vector<std::string> WithoutAddresses(const std::vector<std::string>& lines)
{
  std::vector<std::string> out;
  for (const std::string& line : lines)
    out.push_back(std::regex_replace(line, std::regex("0x[0-9a-f]+"), "object"));
  return out;
}

TEST_F(FixedFunctionThreadedD3D9, FrameSendsTheSameCallsDirectAndBehindTheWorker)
{
  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  control->SetCallLogging(true);
  control->ClearCallLog();
  FixedFunctionFrame(*device);
  std::vector<std::string> direct = WithoutAddresses(TakeCalls());
  control->SetCallLogging(false);
  // The second run starts on a new device, so state set in the first cannot leave calls out of its
  // log.
  DestroyDevice();

  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  GfxDeviceD3D9* real = device;
  // The client works on this device from here on, so the fixture lets go of its own pointer.
  device = nullptr;
  std::unique_ptr<GfxDeviceClient> client(CreateGfxDeviceClientWith(real, true));
  ASSERT_NE(client, nullptr);
  client->WaitOnCPUFence(client->InsertCPUFence());
  control->SetCallLogging(true);
  control->ClearCallLog();
  FixedFunctionFrame(*client);
  client->WaitOnCPUFence(client->InsertCPUFence());
  std::vector<std::string> threaded = WithoutAddresses(TakeCalls());
  control->SetCallLogging(false);
  client.reset();
  int vertexShaders = 0, pixelShaders = 0, draws = 0;
  for (const std::string& line : direct)
  {
    // The whole line must match, so calls logged with any other argument are not counted.
    vertexShaders += line == "SetVertexShader(object)";
    pixelShaders += line == "SetPixelShader(object)";
    draws += line.rfind("DrawPrimitive(", 0) == 0;
  }
  EXPECT_EQ(vertexShaders, 1);   // one generated shader for the three draws
  EXPECT_EQ(pixelShaders, 1);    // the stages as one ps_1_1 shader
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(threaded, direct);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}
}
