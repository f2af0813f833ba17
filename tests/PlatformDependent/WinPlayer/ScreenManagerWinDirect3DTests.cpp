// The screen over the Direct3D devices: on Direct3D 9 the first switch makes the
// device and later ones reset it; on Direct3D 11 each switch makes a swap chain; what
// they made reaches the frame statistics.
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "PlatformDependent/WinPlayer/ScreenManagerWin.h"
#include "Runtime/GfxDevice/d3d/D3D11Context.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D11.h"
#include "Support/D3D11ReferenceLibrary.h"
#include "Runtime/Utilities/ErrorDetails.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Fixture with a Direct3D 9 back end and a headless 1280x1024 desktop. The back end exists after
// SetUp but its device does not, so a test can watch the first switch create it.
class ScreenManagerWinD3D9 : public D3D9BackEndTest
{
protected:
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so it has to be asked for
    // here before going on without a back end.
    if (HasFatalFailure())
      return;
    WindowDesktopInfo desktop;
    desktop.mode = {1280, 1024, 60, 32};
    desktop.virtualWidth = 1280;
    desktop.virtualHeight = 1024;
    system.backend.SetDesktop(desktop);
    system.backend.SetDisplayModes({{800, 600, 60, 32}, {1024, 768, 60, 32}, {1280, 1024, 60, 32}});
    WindowCreateParams params;
    window = system.backend.CreateWindow(params);
    ConsoleCapture console;
    ASSERT_NE(MakeBackEnd("sm3"), nullptr);
  }
  void TearDown() override
  {
    ClearErrorDetails();
    // Runs last, mirroring SetUp, where the base part comes first.
    D3D9BackEndTest::TearDown();
  }
  // Fetches the surface on each call instead of keeping it, because a device reset replaces the
  // back buffer.
  D3DSURFACE_DESC BackBuffer()
  {
    D3DSURFACE_DESC desc;
    EXPECT_NE(GetD3D9BackBufferColorSurface().surface, nullptr);
    if (GetD3D9BackBufferColorSurface().surface != nullptr)
      GetD3D9BackBufferColorSurface().surface->GetDesc(&desc);
    return desc;
  }

  // Declared before the window, so the window is destroyed first, while the system whose backend
  // made it still exists.
  ScopedWindowSystem system;
  std::unique_ptr<PlatformWindow> window;
};

// Fixture that makes the Direct3D 11 device in SetUp and installs it as the global device, so a
// switch only has to add the swap chain. The globals it replaces are saved first and put back in
// TearDown.
class ScreenManagerWinD3D11 : public D3D11ReferenceTest
{
protected:
  void SetUp() override
  {
    D3D11ReferenceTest::SetUp();
    if (HasFatalFailure())
      return;
    m_SavedCaps = gGraphicsCaps;
    m_SavedDevice = GetGfxDevicePointer();
    m_SavedReal = GetRealGfxDevicePointer();
    std::string path = GetD3D11ReferenceLibraryPath();
    // Cuts the library's file name off, as the setter takes a folder: "/a/b/lib.so" becomes
    // "/a/b".
    SetD3D11LibraryFolder(path.substr(0, path.rfind('/')).c_str());
    WindowDesktopInfo desktop;
    desktop.mode = {1280, 1024, 60, 32};
    desktop.virtualWidth = 1280;
    desktop.virtualHeight = 1024;
    system.backend.SetDesktop(desktop);
    system.backend.SetDisplayModes({{800, 600, 60, 32}, {1024, 768, 60, 32}, {1280, 1024, 60, 32}});
    WindowCreateParams params;
    window = system.backend.CreateWindow(params);
    ConsoleCapture console;
    device = CreateGfxDeviceD3D11(false);
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device);
    SetRealGfxDevice(device);
  }
  void TearDown() override
  {
    // Null when SetUp stopped early; the global device pointers were not replaced then, so there
    // is nothing to put back.
    if (device != nullptr)
    {
      // The saved pointers return before the delete, so the globals do not refer to a destroyed
      // device in between.
      SetGfxDevice(m_SavedDevice);
      SetRealGfxDevice(m_SavedReal);
      delete device;
    }
    SetD3D11LibraryFolder(nullptr);
    gGraphicsCaps = m_SavedCaps;
    ClearErrorDetails();
    D3D11ReferenceTest::TearDown();
  }
  // Asks for the current swap chain every time, since a switch puts a new one in place of the
  // last.
  DXGI_SWAP_CHAIN_DESC SwapChain()
  {
    DXGI_SWAP_CHAIN_DESC desc;
    EXPECT_NE(GetD3D11SwapChain(), nullptr);
    if (GetD3D11SwapChain() != nullptr)
      GetD3D11SwapChain()->GetDesc(&desc);
    return desc;
  }

  ScopedWindowSystem system;
  std::unique_ptr<PlatformWindow> window;
  // Owned by the fixture and deleted in TearDown; the two global pointers merely refer to it.
  GfxDevice* device = nullptr;

private:
  GraphicsCaps m_SavedCaps;
  GfxDevice* m_SavedDevice = nullptr;
  GfxDevice* m_SavedReal = nullptr;
};
}

TEST_F(ScreenManagerWinD3D9, SwitchesMakeThenResetTheDevice)
{
  ScreenManagerWin screen(&system.backend);
  screen.SetWindow(window.get());
  ConsoleCapture console;
  EXPECT_EQ(GetD3DDevice(), nullptr);
  ASSERT_TRUE(screen.SetResolution(1024, 768, false, 0));
  // Remembered to tell a reset from a new device: after the full-screen switch the pointer has to
  // be the same.
  IDirect3DDevice9* made = GetD3DDevice();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(BackBuffer().Width, 1024u);
  EXPECT_EQ(BackBuffer().Height, 768u);
  EXPECT_FALSE(screen.IsFullScreen());
  EXPECT_EQ(device->GetFrameStats().screenWidth, 1024);
  EXPECT_EQ(device->GetFrameStats().screenBytes, 1024 * 768 * (4 + 4 + 4));
  EXPECT_EQ(system.prefs.values["Screenmanager Resolution Width"], 1024);

  // Full screen: the same device, reset to the mode's size.
  ASSERT_TRUE(screen.SetResolution(800, 600, true, 0));
  EXPECT_EQ(GetD3DDevice(), made);
  EXPECT_TRUE(screen.IsFullScreen());
  EXPECT_EQ(BackBuffer().Width, 800u);
  EXPECT_EQ(system.prefs.values["Screenmanager Is Fullscreen mode"], 1);
  // A window the size of the screen is kept inside it.
  ASSERT_TRUE(screen.SetResolution(1280, 1024, false, 0));
  // 0.95 of the desktop, rounded down: 1280 * 0.95 = 1216 and 1024 * 0.95 = 972.8, so 972.
  EXPECT_EQ(BackBuffer().Width, 1216u);
  EXPECT_EQ(BackBuffer().Height, 972u);
  // The switches, resets included, must not have drawn a single message from the Direct3D side.
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
  EXPECT_EQ(console.Text().find("Unknown graphics device?"), std::string::npos);
}

TEST_F(ScreenManagerWinD3D11, EachSwitchMakesASwapChainForTheWindow)
{
  ScreenManagerWin screen(&system.backend);
  screen.SetWindow(window.get());
  ConsoleCapture console;
  ASSERT_TRUE(screen.SetResolution(1024, 768, false, 0));
  EXPECT_EQ(SwapChain().BufferDesc.Width, 1024u);
  // Read from the swap chain itself, so it shows the mode that reached Direct3D and not just what
  // the screen manager reports.
  EXPECT_EQ(SwapChain().Windowed, 1);
  EXPECT_EQ(device->GetFrameStats().screenWidth, 1024);
  ASSERT_TRUE(screen.SetResolution(800, 600, true, 0));
  EXPECT_TRUE(screen.IsFullScreen());
  EXPECT_EQ(SwapChain().BufferDesc.Width, 800u);
  EXPECT_EQ(SwapChain().Windowed, 0);
  // Its windows keep inside 0.95 of the screen even as pop-ups.
  gPopupWindow = true;
  ASSERT_TRUE(screen.SetResolution(1280, 1024, false, 0));
  // The same limit as on Direct3D 9: 1216 and 972 out of 1280 and 1024, though a pop-up was asked
  // for.
  EXPECT_EQ(SwapChain().BufferDesc.Width, 1216u);
  EXPECT_EQ(SwapChain().BufferDesc.Height, 972u);
  EXPECT_EQ(console.Text().find("Unknown graphics device?"), std::string::npos);
}
