#include "GfxDevice/opengl/GLTestSupport.h"
#include "PlatformDependent/WinPlayer/ScreenManagerWin.h"
#include "WindowTestSupport.h"

namespace
{
// A resolution change with the OpenGL device drops the window context, activates the
// master and makes a new one of the window's new size (a headless window: a pbuffer
// on EGL).
class ScreenManagerWinGL : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    windows = std::make_unique<ScopedWindowSystem>();
    windows->backend.SetDisplayModes({{800, 600, 60, 32}, {1024, 768, 60, 32}});
    WindowCreateParams params;
    params.openGL = true;
    screenWindow = windows->backend.CreateWindow(params);
  }
  void TearDown() override
  {
    if (m_Device != nullptr)
      ResetMainGraphicsContextToMaster();
    screenWindow.reset();
    windows.reset();
    GLDeviceTest::TearDown();
  }

  std::unique_ptr<ScopedWindowSystem> windows;
  std::unique_ptr<PlatformWindow> screenWindow;
};

TEST_F(ScreenManagerWinGL, EachSwitchGivesTheWindowANewContextOfItsSize)
{
  ScreenManagerWin screen(&windows->backend);
  screen.SetWindow(screenWindow.get());
  ASSERT_TRUE(screen.SetResolution(800, 600, false, 0));
  GraphicsContextGL* first = GetMainGraphicsContext();
  ASSERT_NE(first, GetMasterGraphicsContext());
  EXPECT_EQ(first->window, screenWindow.get());
  int width = 0, height = 0;
  first->dc->GetSize(width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);

  ASSERT_TRUE(screen.SetResolution(1024, 768, false, 0));
  GraphicsContextGL* second = GetMainGraphicsContext();
  ASSERT_NE(second, GetMasterGraphicsContext());
  EXPECT_EQ(GetGLContexts().size(), 2u) << "the first window context went";
  second->dc->GetSize(width, height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  EXPECT_EQ(m_System->GetCurrentContext(), second->rc);

  // The frame reads back what was drawn into the new context.
  const float green[4] = {0, 1, 0, 1};
  m_Device->SetViewport(0, 0, 1024, 768);
  m_Device->Clear(kGfxClearColor, green, 1.0f, 0);
  uint8_t pixel[4] = {};
  m_Device->CaptureScreenshot(1000, 700, 1, 1, pixel);
  EXPECT_EQ(pixel[1], 255);
  screen.SetWindow(nullptr);
}
}
