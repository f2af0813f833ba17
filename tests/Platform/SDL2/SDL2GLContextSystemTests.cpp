/*
 * Proves that a texture made under one window context can still be drawn after a second context
 * has replaced it. The test installs a context system and a device as globals, uploads one green
 * texel under the first context, returns to the master, makes the second context for the same
 * window, draws a textured quad and reads a pixel back. The globals it replaces are put back at
 * the end.
 */
#include "Platform/SDL2/SDL2GLContextSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Support/XvfbDisplay.h"

#include <gtest/gtest.h>

namespace
{
// Objects made while the first window context is current survive its replacement,
// as on every resolution change: both contexts share with the master.
TEST(SDL2GLContextSystem, TextureStillSamplesAfterTheWindowContextIsReplaced)
{
  std::string reason;
  std::unique_ptr<WindowBackend> windows = OpenTestSDL2Backend(reason);
  if (windows == nullptr)
    GTEST_SKIP() << reason;
  std::unique_ptr<GLContextSystem> system = CreateSDL2GLContextSystem(reason);
  if (system == nullptr)
    GTEST_SKIP() << "no OpenGL on the test display: " << reason;
  GLContextSystem* previous = SetGLContextSystem(system.get());
  // Saved before the device is made and restored at the end, so later tests in the process find
  // the values they had.
  GraphicsCaps savedCaps = gGraphicsCaps;
  testing::internal::CaptureStdout();
  GfxDevice* device = CreateGfxDeviceGL();
  testing::internal::GetCapturedStdout();
  ASSERT_NE(device, nullptr);
  SetGfxDevice(device);

  WindowCreateParams params;
  params.width = 64;
  params.height = 64;
  params.openGL = true;
  std::unique_ptr<PlatformWindow> window = windows->CreateWindow(params);
  ASSERT_NE(window, nullptr) << windows->GetLastError();
  int samples = -1;
  GraphicsContextGL* first = CreateGraphicsContextForWindow(window.get(), 64, 64, 0, samples);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetMainGraphicsContext(), first);
  GLuint texture = 0;
  gGL.glGenTextures(1, &texture);
  gGL.glBindTexture(GL_TEXTURE_2D, texture);
  const uint8_t green[4] = {0, 255, 0, 255};
  gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);

  ResetMainGraphicsContextToMaster();
  ASSERT_TRUE(ActivateMasterGraphicsContext());
  GraphicsContextGL* second = CreateGraphicsContextForWindow(window.get(), 64, 64, 0, samples);
  ASSERT_NE(second, nullptr);
  // The master and the second context; the first must be gone by now, or the draw below would
  // prove nothing.
  EXPECT_EQ(GetGLContexts().size(), 2u);

  device->SetViewport(0, 0, 64, 64);
  const float black[4] = {0, 0, 0, 1};
  device->Clear(kGfxClearColor, black, 1.0f, 0);
  device->SetTexture(0, texture, kTexDim2D);
  // Only level 0 was uploaded, while GL's default minifying filter expects mipmaps. Without a
  // plain filter the texture would count as incomplete and would not show its green.
  device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  // With both matrices identity, vertices from -1 to 1 cover the whole viewport.
  device->SetViewMatrix(Matrix4x4f::Identity());
  device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
  device->ImmediateBegin(kPrimitiveQuads);
  device->ImmediateColor(1, 1, 1, 1);
  device->ImmediateTexCoordAll(0.5f, 0.5f, 0);
  device->ImmediateVertex(-1, -1, 0);
  device->ImmediateVertex(1, -1, 0);
  device->ImmediateVertex(1, 1, 0);
  device->ImmediateVertex(-1, 1, 0);
  device->ImmediateEnd();
  uint8_t pixel[4] = {};
  // One pixel from the middle of the 64 x 64 window, so it does not matter whether rows count from
  // the top or the bottom. The clear was black and the vertices are white, so pure green can come
  // only from the texture.
  device->CaptureScreenshot(32, 32, 1, 1, pixel);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_EQ(pixel[2], 0);
  device->DeleteTexture(texture);

  ResetMainGraphicsContextToMaster();
  SetGfxDevice(nullptr);
  // The device goes while the context system is still installed; the window follows, and the
  // system is destroyed last, after the previous one is back in its place.
  delete device;
  window.reset();
  gGraphicsCaps = savedCaps;
  SetGLContextSystem(previous);
  system.reset();
}
}
