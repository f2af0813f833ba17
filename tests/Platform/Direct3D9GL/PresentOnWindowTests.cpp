// Present through the executor on an SDL2 window of a private X display: the back
// buffer lands on the window the presentation parameters name, the right way up.
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <vector>
#include "Platform/SDL2/SDL2GLContextSystem.h"
#include "Platform/SDL2/SDL2WindowBackend.h"
#include "Support/D3D9ReferenceLibrary.h"
#include "Support/XvfbDisplay.h"

namespace
{
// The window and the back buffer share this size, so their pixels correspond one to one.
constexpr int kWidth = 64, kHeight = 32;

// Opens a window backend, a GL context system and a visible window, then a device that presents to
// that window. A missing display or missing OpenGL skips the test.
class PresentOnWindow : public D3D9ReferenceTest
{
protected:
  void SetUp() override
  {
    D3D9ReferenceTest::SetUp();
    if (HasFatalFailure())
      return;
    std::string reason;
    windows = OpenTestSDL2Backend(reason);
    if (windows == nullptr)
      GTEST_SKIP() << reason;
    system = CreateSDL2GLContextSystem(reason);
    if (system == nullptr)
      GTEST_SKIP() << "no OpenGL on the test display: " << reason;
    WindowCreateParams params;
    params.width = kWidth;
    params.height = kHeight;
    params.openGL = true;
    params.hidden = false;   // an unmapped window shows nothing to read back
    window = windows->CreateWindow(params);
    ASSERT_NE(window, nullptr) << windows->GetLastError();
    // Shown and its first events taken, so the server has mapped it.
    window->Show();
    WindowEvent event;
    // Takes events until a wait passes without one.
    while (windows->WaitEvent(event, 100))
    {
    }
    // Both settings are made before the Direct3D object and the device exist. The executor gets a
    // plain pointer, so the fixture must keep the context system alive while the device is in use.
    control->UseGLExecutor(true, system.get());
    control->PresentOnWindows(true);
    d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS present;
    present.BackBufferWidth = kWidth;
    present.BackBufferHeight = kHeight;
    present.BackBufferFormat = D3DFMT_A8R8G8B8;
    present.BackBufferCount = 1;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.Windowed = 1;
    // The window handle given to Direct3D is the PlatformWindow pointer itself, not an X11 window
    // id.
    present.hDeviceWindow = window.get();
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &present, &device), D3D_OK);
    for (size_t i = 0; i < control->GetMessageCount(); ++i)
      if (std::string(control->GetMessage(i)).find("no GL executor") != std::string::npos)
        GTEST_SKIP() << control->GetMessage(i);
  }
  // The device goes first, since it presents to the window through the context system. The window,
  // the context system and the backend then follow in the reverse order of their creation.
  void TearDown() override
  {
    if (device != nullptr)
      device->Release();
    if (d3d != nullptr)
      d3d->Release();
    D3D9ReferenceTest::TearDown();
    window.reset();
    system.reset();
    windows.reset();
  }

  // The window's pixels on the X server (0xRRGGBB), row by row from the top.
  std::vector<uint32_t> WindowPixels()
  {
    // An empty result means that the handles or the image could not be had; the caller's size
    // check turns that into a failure.
    void* display = nullptr;
    unsigned long xwindow = 0;
    if (!GetX11HandlesOfSDL2Window(window->GetNativeHandle(), &display, &xwindow) || display == nullptr)
      return {};
    Display* x = static_cast<Display*>(display);
    // Waits until the server has handled the requests sent so far on this connection, so the image
    // is not taken too early.
    XSync(x, False);
    XImage* image = XGetImage(x, xwindow, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (image == nullptr)
      return {};
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int px = 0; px < kWidth; ++px)
        pixels.push_back(uint32_t(XGetPixel(image, px, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
  }

  std::unique_ptr<WindowBackend> windows;
  std::unique_ptr<GLContextSystem> system;
  std::unique_ptr<PlatformWindow> window;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(PresentOnWindow, TheBackBufferIsShownTheRightWayUp)
{
  // Green over the whole target, red over its top eight rows.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
  // The lower edge is exclusive, so rows 0 to 7 turn red and row 8 stays green.
  const D3DRECT top = {0, 0, kWidth, 8};
  ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
  const std::vector<uint32_t> shown = WindowPixels();
  ASSERT_EQ(shown.size(), size_t(kWidth) * kHeight);
  auto at = [&](int x, int y) { return shown[size_t(y) * kWidth + x]; };
  // Rows 7 and 8 pin the border to the exact row, at both edges and in the middle. An upside-down
  // picture would have its red in rows 24 to 31 and fail at row 0.
  for (int x : {0, 31, 63})
  {
    EXPECT_EQ(at(x, 0), 0xFF0000u) << x;
    EXPECT_EQ(at(x, 7), 0xFF0000u) << x;
    EXPECT_EQ(at(x, 8), 0x00FF00u) << x;
    EXPECT_EQ(at(x, 31), 0x00FF00u) << x;
  }
}

// Without windowed presents the handle is opaque: nothing is drawn and nothing fails.
TEST_F(PresentOnWindow, HandlesStayOpaqueWhenNotAsked)
{
  // The device from SetUp was made with windowed presents on, so it is replaced. Clearing the
  // pointer keeps TearDown from releasing it a second time.
  device->Release();
  device = nullptr;
  control->PresentOnWindows(false);
  // The address of a local integer stands in for the handle. It is not a window object, so the
  // device must pass it along without looking inside.
  int notAWindow = 0;
  IDirect3DDevice9* plain = nullptr;
  D3DPRESENT_PARAMETERS present;
  present.BackBufferWidth = kWidth;
  present.BackBufferHeight = kHeight;
  present.BackBufferFormat = D3DFMT_A8R8G8B8;
  present.BackBufferCount = 1;
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  present.Windowed = 1;
  present.hDeviceWindow = &notAWindow;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &notAWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present, &plain), D3D_OK);
  // Success with no message shows that the present was accepted without trying to use the handle.
  EXPECT_EQ(plain->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
  plain->Release();
}
}
