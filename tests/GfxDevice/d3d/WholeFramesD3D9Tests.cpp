// Whole frames through the Direct3D 9 back end on the layer's GL executor, compared
// with the OpenGL back end's reference pictures of the same device calls (the same
// driver's folder), directly and behind the threaded worker.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/d3d/CombinerD3D.h"
#include "Runtime/GfxDevice/d3d/FixedFunctionShadersD3D9.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Every frame is square, so one read-back holds 64 x 64 x 4 = 16384 bytes.
constexpr int kSize = 64;

void ClearThenTriangle(GfxDevice& device)
{
  const float blue[4] = {0, 0, 1, 1};
  device.SetViewport(0, 0, kSize, kSize);
  device.Clear(kGfxClearColor | kGfxClearDepth, blue, 1.0f, 0);
  device.SetViewMatrix(Matrix4x4f::Identity());
  device.SetProjectionMatrix(Matrix4x4f::Identity(), false);
  GfxRasterState noCull;
  noCull.cullMode = kCullOff;
  device.SetRasterState(device.CreateRasterState(noCull));
  device.ImmediateBegin(kPrimitiveTriangles);
  device.ImmediateColor(1, 0, 0, 1);
  device.ImmediateVertex(-0.5f, -0.5f, 0);
  device.ImmediateVertex(0.5f, -0.5f, 0);
  device.ImmediateVertex(0.0f, 0.5f, 0);
  device.ImmediateEnd();
}

// The texel (0.8, 0.6, 0.4) times the colour 0.5, plus a second stage's constant,
// over the whole target.
void ModulateThenAddConstant(GfxDevice& device, TextureID texture, TextureCombinersHandle combiners)
{
  PrepareFlatFrame(device, kSize);
  device.SetTextureCombiners(combiners, nullptr);
  device.SetTexture(0, texture, kTexDim2D);
  // The second stage combines only the previous result and its constant, so the texture on unit 1
  // adds nothing to the picture.
  device.SetTexture(1, texture, kTexDim2D);
  device.ImmediateColor(0.5f, 0.5f, 0.5f, 1.0f);
  device.ImmediateBegin(kPrimitiveQuads);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners)
  {
    // Each corner gets the same coordinate, the centre of the 1 x 1 texture, so the whole quad has
    // one flat colour.
    device.ImmediateTexCoordAll(0.5f, 0.5f, 0);
    device.ImmediateVertex(c[0], c[1], 0);
  }
  device.ImmediateEnd();
}

// Draws each picture on a device of its own and compares it with the reference folder that m_Key
// selects. Without a key there is nothing to compare with, so the test is skipped.
class WholeFramesD3D9 : public D3D9BackEndTest
{
protected:
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    if (HasFatalFailure())
      return;
    m_Key = GLReferenceKeyOfEGLDriver();
    if (m_Key.empty())
      GTEST_SKIP() << "no desktop GL through EGL";
    // The executor is switched on here because Frame makes its devices later, inside the test
    // body.
    control->UseGLExecutor(true, nullptr);
  }
  void TearDown() override
  {
    // Neither call takes a device: the caches are shared by the frames of a test, so they are
    // emptied once here, before the base class takes down its own part.
    ReleaseCombinerShaderCache();
    ReleaseFixedFunctionShaders();
    D3D9BackEndTest::TearDown();
  }

  // One frame on a new back end (behind the worker when asked), read back as RGBA
  // bottom row first, as the OpenGL references are kept.
  std::vector<uint8_t> Frame(bool threaded, const std::function<void(GfxDevice&)>& draw)
  {
    ConsoleCapture console;
    GfxDeviceD3D9* real = MakeBackEnd("sm3", kSize, kSize);
    console.Text();
    // The empty result fails the callers' size check, which stops them before any comparison.
    if (real == nullptr)
      return {};
    std::unique_ptr<GfxDeviceClient> client;
    GfxDevice* gfx = real;
    if (threaded)
    {
      // The fixture gives up its pointer before the client takes the device over, so DestroyDevice
      // below is not handed the same device again.
      device = nullptr;
      client.reset(CreateGfxDeviceClientWith(real, true));
      gfx = client.get();
    }
    gfx->BeginFrame();
    draw(*gfx);
    gfx->EndFrame();
    std::vector<uint8_t> argb(size_t(kSize) * kSize * 4);
    ImageView image(kSize, kSize, kSize * 4, kTexFormatARGB32, argb.data());
    EXPECT_TRUE(gfx->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
    if (client != nullptr)
    {
      // The fence goes in behind the last command, so waiting on it lets the worker finish
      // everything before the client is destroyed.
      client->WaitOnCPUFence(client->InsertCPUFence());
      client.reset();
    }
    DestroyDevice();
    // Counted after the device is gone, so messages raised while it is torn down fail the test
    // too.
    EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
    return ArgbToRgba(argb);
  }

  std::string m_Key;
};

TEST_F(WholeFramesD3D9, ImmediateAndLitFramesMatchTheOpenGLReferences)
{
  struct Case
  {
    const char* reference;
    std::function<void(GfxDevice&)> draw;
  };
  const Case cases[] = {
    {"clear_triangle", ClearThenTriangle},
    {"directional_light", [](GfxDevice& device) { DrawLitFrame(device, kSize); }},
  };
  // Direct and threaded frames are held to the same reference, giving four frames on four new
  // devices.
  for (const Case& test : cases)
    for (bool threaded : {false, true})
    {
      SCOPED_TRACE(std::string(test.reference) + (threaded ? " behind the worker" : " direct"));
      const std::vector<uint8_t> pixels = Frame(threaded, test.draw);
      ASSERT_EQ(pixels.size(), size_t(kSize) * kSize * 4);
      ExpectNearGLReference(m_Key, test.reference, pixels, kSize, kSize);
    }
}

// Both forms of the texture stages: a ps_1_1 shader and Direct3D's stage states.
TEST_F(WholeFramesD3D9, TexturedFrameMatchesTheOpenGLReferenceBothWays)
{
  TexEnvBinding stages[2];
  stages[0].colorCombiner = (1u << 24) | (1u << 16) | (1u << 8) | 3u;   // texture times primary
  stages[0].alphaCombiner = (1u << 24) | (3u << 16) | 3u;                // primary
  stages[1].colorCombiner = (1u << 24) | (2u << 8) | 2u;                 // previous plus constant
  stages[1].alphaCombiner = 1u << 24;                                    // previous
  // The expected colour is 0.8 x 0.5 + 0.19 = 0.59 red, 0.6 x 0.5 + 0.1 = 0.4 green and 0.4 x 0.5
  // + 0.1 = 0.3 blue. Alpha stays at the primary colour's 1.
  const float constant[4] = {0.19f, 0.1f, 0.1f, 0.0f};
  for (int i = 0; i < 4; ++i)
    stages[1].constantColor.components[i].SetLiteral(constant[i]);
  stages[1].hasConstantColor = true;
  for (bool pixelShader : {true, false})
  {
    SCOPED_TRACE(pixelShader ? "ps_1_1" : "stage states");
    const std::vector<uint8_t> pixels = Frame(false, [&](GfxDevice& gfx) {
      // Set inside the callback, once Frame has made the device and before the combiners are
      // created, so that it decides which form they take. Emptying the cache keeps a shader from
      // an earlier pass from being reused for the same stages.
      gGraphicsCaps.d3d.hasPixelShader11 = pixelShader;
      ReleaseCombinerShaderCache();
      const TextureID texture = gfx.CreateTextureID();
      // 204, 153 and 102 out of 255 are exactly 0.8, 0.6 and 0.4.
      const uint8_t texel[4] = {204, 153, 102, 255};
      gfx.UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
      gfx.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
      TextureCombinersHandle combiners = gfx.CreateTextureCombiners(2, stages, nullptr, true, false);
      // A failure here leaves only the lambda; Frame still ends the frame and destroys the device.
      ASSERT_NE(combiners, nullptr);
      ModulateThenAddConstant(gfx, texture, combiners);
      // Both objects belong to this frame's device, so they are deleted before Frame destroys it.
      gfx.DeleteTextureCombiners(combiners);
      gfx.DeleteTexture(texture);
    });
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize * 4);
    ExpectNearGLReference(m_Key, "combiners_modulate_add", pixels, kSize, kSize);
  }
}
}
