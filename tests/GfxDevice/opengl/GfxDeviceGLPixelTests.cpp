#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// Pictures drawn into a 64x64 window context and read back before any swap.
namespace
{
const float kBlue[4] = {0, 0, 1, 1};

void ExpectPixel(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b, int tolerance = 2)
{
  const uint8_t* p = PixelAt(rgba, 64, x, y);
  EXPECT_NEAR(p[0], r, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(p[1], g, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(p[2], b, tolerance) << "at " << x << "," << y;
}

Matrix4x4f Ortho(float nearPlane, float farPlane)
{
  Matrix4x4f m = Matrix4x4f::Identity();
  m[10] = -2.0f / (farPlane - nearPlane);
  m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return m;
}

void Quad(GfxDevice& device, float x0, float y0, float x1, float y1, float z)
{
  device.ImmediateBegin(kPrimitiveQuads);
  device.ImmediateVertex(x0, y0, z);
  device.ImmediateVertex(x1, y0, z);
  device.ImmediateVertex(x1, y1, z);
  device.ImmediateVertex(x0, y1, z);
  device.ImmediateEnd();
}

// Directional light 0 shining along -z with diffuse (0, 1, 0): a quad facing it and
// one turned 45 degrees away.
void DrawLitFrame(GfxDevice& device, int size = 64)
{
  device.SetViewport(0, 0, size, size);
  const float black[4] = {0, 0, 0, 1};
  device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
  device.SetViewMatrix(Matrix4x4f::Identity());
  device.SetProjectionMatrix(Matrix4x4f::Identity(), false);
  GfxDepthState noDepth;
  noDepth.depthFunc = kFuncDisabled;
  device.SetDepthState(device.CreateDepthState(noDepth));
  GfxRasterState noCull;
  noCull.cullMode = kCullOff;
  device.SetRasterState(device.CreateRasterState(noCull));
  const float none[4] = {0, 0, 0, 0};
  const float white[4] = {1, 1, 1, 1};
  device.SetAmbient(none);
  device.SetFixedFunctionLighting(true, false, kColorMatDisabled);
  device.SetFixedFunctionMaterial(none, white, none, none, 0.0f);
  GfxVertexLight light = {};
  light.position = Vector4f(0, 0, -1, 0);
  light.color = Vector4f(0, 1, 0, 1);
  light.spotAngle = -1.0f;
  light.type = 1;
  device.SetLight(0, light);
  device.DisableLights(1);
  device.ImmediateBegin(kPrimitiveQuads);
  device.ImmediateNormal(0, 0, 1);
  device.ImmediateVertex(-1, -1, 0);
  device.ImmediateVertex(0, -1, 0);
  device.ImmediateVertex(0, 1, 0);
  device.ImmediateVertex(-1, 1, 0);
  device.ImmediateNormal(0, 0.70710678f, 0.70710678f);
  device.ImmediateVertex(0, -1, 0);
  device.ImmediateVertex(1, -1, 0);
  device.ImmediateVertex(1, 1, 0);
  device.ImmediateVertex(0, 1, 0);
  device.ImmediateEnd();
  device.SetFixedFunctionLighting(false, false, kColorMatDisabled);
}

class GfxDeviceGLPixels : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
  }
};

TEST_F(GfxDeviceGLPixels, ClearAndImmediateTriangle)
{
  m_Device->Clear(kGfxClearColor | kGfxClearDepth, kBlue, 1.0f, 0);
  m_Device->SetViewMatrix(Matrix4x4f::Identity());
  m_Device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
  m_Device->ImmediateBegin(kPrimitiveTriangles);
  m_Device->ImmediateColor(1, 0, 0, 1);
  m_Device->ImmediateVertex(-0.5f, -0.5f, 0);
  m_Device->ImmediateVertex(0.5f, -0.5f, 0);
  m_Device->ImmediateVertex(0.0f, 0.5f, 0);
  m_Device->ImmediateEnd();
  std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 32, 28, 255, 0, 0, 0);
  ExpectPixel(pixels, 2, 60, 0, 0, 255, 0);
  ExpectPixel(pixels, 60, 2, 0, 0, 255, 0);
  ExpectMatchesReference("clear_triangle", pixels, 64, 64);
}

TEST_F(GfxDeviceGLPixels, DirectionalDiffuseLight)
{
  DrawLitFrame(*m_Device);
  std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 16, 32, 0, 255, 0);
  ExpectPixel(pixels, 48, 32, 0, 180, 0);
  ExpectMatchesReference("directional_light", pixels, 64, 64);
}

TEST_F(GfxDeviceGLPixels, LinearFogHalfWay)
{
  const float black[4] = {0, 0, 0, 1};
  m_Device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
  m_Device->SetViewMatrix(Matrix4x4f::Identity());
  m_Device->SetProjectionMatrix(Ortho(0.1f, 100.0f), false);
  GfxFogParams fog = {kFogLinear, Vector4f(0, 0, 1, 1), 0.0f, 10.0f, 0.0f};
  m_Device->EnableFog(fog);
  m_Device->ImmediateColor(1, 0, 0, 1);
  Quad(*m_Device, -1, -1, 1, 1, -5.0f);
  std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 32, 32, 128, 0, 128);
  ExpectMatchesReference("linear_fog", pixels, 64, 64);

  // Mode 0 on the same frame draws unfogged.
  fog.mode = kFogDisabled;
  m_Device->EnableFog(fog);
  Quad(*m_Device, -1, -1, 1, 1, -5.0f);
  ExpectPixel(ReadPixels(), 32, 32, 255, 0, 0);
}

TEST_F(GfxDeviceGLPixels, ScissorKeepsTheClearInside)
{
  const float black[4] = {0, 0, 0, 1};
  m_Device->Clear(kGfxClearColor, black, 1.0f, 0);
  m_Device->SetScissorRect(0, 0, 32, 64);
  m_Device->Clear(kGfxClearColor, kBlue, 1.0f, 0);
  m_Device->DisableScissor();
  std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 10, 10, 0, 0, 255, 0);
  ExpectPixel(pixels, 50, 10, 0, 0, 0, 0);
}

// The same frame drawn behind the threaded client ("-force-gfx-mt") gives the same
// pixels as drawn directly.
class GfxDeviceGLThreaded : public ::testing::Test
{
};

std::vector<uint8_t> DrawLitFrameThrough(GLContextSystem& system, uint32_t flags)
{
  GLContextSystem* previous = SetGLContextSystem(&system);
  GfxBackendCreator previousCreator = SetGfxBackendCreator(kGfxRendererOpenGL, CreateGfxDeviceGLBackend);
  testing::internal::CaptureStdout();
  GfxDevice* device = CreateGfxDeviceClient(kGfxRendererOpenGL, flags);
  testing::internal::GetCapturedStdout();
  std::vector<uint8_t> pixels(32 * 32 * 4, 0xCD);
  EXPECT_NE(device, nullptr);
  if (device != nullptr)
  {
    SetGfxDevice(device);
    // The master's own 32x32 surface: the lit frame scaled down.
    DrawLitFrame(*device, 32);
    device->CaptureScreenshot(0, 0, 32, 32, pixels.data());
    SetGfxDevice(nullptr);
    delete device;
  }
  SetGfxBackendCreator(kGfxRendererOpenGL, previousCreator);
  SetGLContextSystem(previous);
  return pixels;
}

TEST_F(GfxDeviceGLThreaded, LitFrameEqualsTheDirectOne)
{
  std::string reason;
  std::unique_ptr<GLContextSystem> system = MakeTestGLContextSystem(reason);
  if (system == nullptr)
    GTEST_SKIP() << reason;
  GraphicsCaps saved = gGraphicsCaps;
  std::vector<uint8_t> direct = DrawLitFrameThrough(*system, kGfxCreateDirect);
  std::vector<uint8_t> threaded = DrawLitFrameThrough(*system, kGfxCreateThreaded);
  gGraphicsCaps = saved;
  EXPECT_EQ(direct, threaded);
  EXPECT_NEAR(direct[(16 * 32 + 4) * 4 + 1], 255, 2);
}
}
