/*
 * Checks the screen manager against a headless window system, where window state, cursor, stored
 * preferences and calls to input can all be read back. Tests make a ScreenManagerWin over the
 * fixture's backend, hand it the fixture's window and then request switches. A switch has to reach
 * several places at once: the window, the preferences, input, the graphics device's statistics and
 * the render manager's rectangle. The cursor tests follow how activation, locking, the show
 * request and the pointer's place together decide whether the cursor is visible.
 */
#include "PlatformDependent/WinPlayer/ScreenManagerWin.h"
#include "WindowTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Support/GlobalStateGuard.h"
#include "Runtime/Camera/RenderManager.h"

#include <gtest/gtest.h>

namespace
{
// Sets up a 1280x1024 desktop with three display modes, one window and counted input. No graphics
// device is made here; the test that needs one installs its own.
class ScreenManagerWinTest : public testing::Test
{
protected:
  void SetUp() override
  {
    WindowDesktopInfo desktop;
    desktop.mode = {1280, 1024, 60, 32};
    desktop.virtualWidth = 1280;
    desktop.virtualHeight = 1024;
    system.backend.SetDesktop(desktop);
    system.backend.SetDisplayModes({{800, 600, 60, 32}, {1024, 768, 60, 32}, {1280, 1024, 60, 32}});
    WindowCreateParams params;
    // Default parameters give a 320x240 window, the size the screen reports before its first
    // switch.
    window = system.backend.CreateWindow(params);
    input = std::make_unique<ScopedWindowInput>(window.get());
  }
  // Counts how often input was told of a change between windowed and full screen.
  int FullscreenCalls() const { return input->FullscreenCalls(); }
  // Counts how often input was made active.
  int ActiveCalls() const { return input->Backend().ActiveCalls(); }
  // Gives access to the state only the headless window exposes, such as its full-screen mode and
  // whether it confines the cursor.
  HeadlessWindow& Window() { return static_cast<HeadlessWindow&>(*window); }

  ScopedWindowSystem system;
  std::unique_ptr<PlatformWindow> window;
  // Declared last and so destroyed first: it was made with a plain pointer to the window.
  std::unique_ptr<ScopedWindowInput> input;
};
}

TEST_F(ScreenManagerWinTest, WithoutAWindowAResolutionRequestChangesNothingAndStoresNoSize)
{
  ScreenManagerWin screen(nullptr);
  // Returns true although nothing happens: having no window does not count as a failed switch.
  EXPECT_TRUE(screen.SetResolution(800, 600, true, 0));
  EXPECT_EQ(0, screen.GetWidth());
  EXPECT_FALSE(screen.IsFullScreen());
  EXPECT_TRUE(system.prefs.values.empty()) << "a 0x0 size would give the next windowed run an empty window";
}

TEST_F(ScreenManagerWinTest, SwitchesAreStoredInThePreferences)
{
  ScreenManagerWin screen(&system.backend);
  screen.SetWindow(window.get());
  EXPECT_EQ(320, screen.GetWidth());
  EXPECT_EQ(240, screen.GetHeight());

  ASSERT_TRUE(screen.SetResolution(1024, 768, false, 0));
  EXPECT_EQ(1024, system.prefs.values["Screenmanager Resolution Width"]);
  EXPECT_EQ(768, system.prefs.values["Screenmanager Resolution Height"]);
  EXPECT_EQ(0, system.prefs.values["Screenmanager Is Fullscreen mode"]);
  // From windowed to windowed is only a change of size, so input hears nothing.
  EXPECT_EQ(0, FullscreenCalls());

  ASSERT_TRUE(screen.SetResolution(1280, 1024, true, 0));
  EXPECT_TRUE(screen.IsFullScreen());
  EXPECT_TRUE(Window().IsFullscreen());
  EXPECT_EQ(1, system.prefs.values["Screenmanager Is Fullscreen mode"]);
  EXPECT_EQ(1, FullscreenCalls());
  // The window did not have the focus: it takes it.
  EXPECT_TRUE(Window().HasFocus());

  // Another full-screen size: input is not told again and the focus is not touched.
  ASSERT_TRUE(screen.SetResolution(800, 600, true, 0));
  EXPECT_EQ(800, Window().GetFullscreenMode().width);
  EXPECT_EQ(1, FullscreenCalls());
  // Still 0 although the window took the focus in the first full-screen switch: gaining it there
  // did not make input active.
  EXPECT_EQ(0, ActiveCalls());

  // Alt+Enter's way back: the same size, windowed.
  screen.SetFullScreen(false);
  EXPECT_FALSE(Window().IsFullscreen());
  EXPECT_EQ(2, FullscreenCalls());
  EXPECT_EQ(1, ActiveCalls()) << "the window has the focus: input is made active";
  EXPECT_EQ(800, system.prefs.values["Screenmanager Resolution Width"]);
  EXPECT_EQ(0, system.prefs.values["Screenmanager Is Fullscreen mode"]);
}

TEST_F(ScreenManagerWinTest, CurrentResolutionOfAWindowIsTheDesktopAndTheListHasEveryMode)
{
  ScreenManagerWin screen(&system.backend);
  screen.SetWindow(window.get());
  screen.SetResolution(800, 600, false, 0);
  // In a window the answer is the desktop's 1280x1024, not the window's 800x600; in full screen
  // below it is the mode that was set.
  Resolution current = screen.GetCurrentResolution();
  EXPECT_EQ(1280, current.width);
  EXPECT_EQ(1024, current.height);
  EXPECT_EQ(60, current.refreshRate);
  screen.SetResolution(1024, 768, true, 0);
  current = screen.GetCurrentResolution();
  EXPECT_EQ(1024, current.width);
  EXPECT_EQ(768, current.height);

  std::vector<Resolution> list = screen.GetResolutions();
  // One entry for each mode given in SetUp, in the same order.
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ(800, list[0].width);
  EXPECT_EQ(60, list[0].refreshRate);
  EXPECT_EQ(1280, list[2].width);
}

TEST_F(ScreenManagerWinTest, CursorLockIsRefusedWhileInactive)
{
  ScreenManagerWin screen(&system.backend);
  screen.SetWindow(window.get());
  screen.SetResolution(800, 600, false, 0);
  // The lock request that follows is dropped, not kept for later: after activation the test has to
  // ask again.
  screen.SetActive(false);
  screen.SetLockCursor(true);
  EXPECT_FALSE(screen.GetLockCursor());
  EXPECT_FALSE(Window().IsCursorConfined());
  EXPECT_TRUE(system.backend.IsCursorVisible());

  screen.SetActive(true);
  screen.SetLockCursor(true);
  EXPECT_TRUE(screen.GetLockCursor());
  EXPECT_TRUE(Window().IsCursorConfined());
  // A lock does three things together: it confines the cursor, switches the mouse to relative
  // movement and hides the cursor.
  EXPECT_TRUE(Window().IsRelativeMouse());
  EXPECT_FALSE(system.backend.IsCursorVisible());
  int x = 0, y = 0;
  Window().GetCursorPosition(x, y);
  // The middle of the 800x600 window, where locking puts the cursor.
  EXPECT_EQ(400, x);
  EXPECT_EQ(300, y);

  // Losing activation unlocks; locking again needs a new request.
  screen.SetActive(false);
  EXPECT_FALSE(screen.GetLockCursor());
  EXPECT_FALSE(Window().IsCursorConfined());
  EXPECT_TRUE(system.backend.IsCursorVisible());
}

TEST_F(ScreenManagerWinTest, HiddenCursorInAWindowIsHiddenOnlyOverTheWindow)
{
  ScreenManagerWin screen(&system.backend);
  screen.SetWindow(window.get());
  screen.SetResolution(800, 600, false, 0);
  // The pointer is placed outside before hiding is requested, so the request alone must not hide
  // it.
  screen.SetCursorInsideWindow(false);
  screen.SetShowCursor(false);
  EXPECT_TRUE(system.backend.IsCursorVisible());
  screen.SetCursorInsideWindow(true);
  EXPECT_FALSE(system.backend.IsCursorVisible());
  screen.SetCursorInsideWindow(false);
  EXPECT_TRUE(system.backend.IsCursorVisible());
  // Reports what was asked for, not what is on screen: the cursor is visible at this point, yet
  // the answer is false.
  EXPECT_FALSE(screen.GetShowCursor());

  // A locked cursor stays hidden; unlocking gives back what showCursor asks for.
  screen.SetCursorInsideWindow(true);
  // The pointer is over the window and hiding is still requested, so the unlock has to leave the
  // cursor hidden.
  screen.SetLockCursor(true);
  screen.SetLockCursor(false);
  EXPECT_FALSE(system.backend.IsCursorVisible());

  screen.SetResolution(1024, 768, true, 0);
  screen.SetCursorInsideWindow(false);
  EXPECT_FALSE(system.backend.IsCursorVisible()) << "full screen hides it everywhere";
}

TEST_F(ScreenManagerWinTest, AResolutionChangeReachesTheDevicesFrameStatistics)
{
  // Kept because the device below lives on the stack: the global pointer has to go back to the old
  // one before the test returns.
  GfxDevice* previous = GetGfxDevicePointer();
  // Draws nothing, but still keeps the frame statistics that a switch updates.
  NullGfxDevice device;
  SetGfxDevice(&device);
  ScreenManagerWin screen(&system.backend);
  screen.SetWindow(window.get());
  ASSERT_TRUE(screen.SetResolution(1024, 768, false, 0));
  EXPECT_EQ(device.GetFrameStats().screenWidth, 1024);
  EXPECT_EQ(device.GetFrameStats().screenHeight, 768);
  ASSERT_TRUE(screen.SetResolution(800, 600, true, 0));
  // The second switch goes to full screen, so both kinds of switch are seen to update the
  // statistics.
  EXPECT_EQ(device.GetFrameStats().screenWidth, 800);
  EXPECT_EQ(device.GetFrameStats().screenHeight, 600);
  SetGfxDevice(previous);
}

// The render manager's window rectangle follows a switch at once: a script in the next
// frame's Update sees camera rectangles of the size the screen reports.
TEST_F(ScreenManagerWinTest, ASwitchSetsTheRenderManagersWindowRectangleAtOnce)
{
  EnsureMessageSystemReady();   // the class initialisation the engine runs at start-up
  // Created by hand and not owned by a smart pointer, hence the DeleteObject at the end.
  RenderManager* renderManager = static_cast<RenderManager*>(CreateObjectOfClass(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
  {
    // Puts the object in the render manager's slot for this block only. The block ends before the
    // object is deleted, so the slot no longer holds it by then.
    ScopedManagerSlot slot(kRenderManager, renderManager);
    // A start value unlike both sizes requested below, so a rectangle left untouched cannot pass.
    renderManager->SetWindowRect(Rectf(0, 0, 320, 240));
    ScreenManagerWin screen(&system.backend);
    screen.SetWindow(window.get());
    ASSERT_TRUE(screen.SetResolution(1024, 768, false, 0));
    // Checked straight after the switch, with no frame run in between.
    EXPECT_TRUE(renderManager->GetWindowRect() == Rectf(0, 0, 1024, 768));
    ASSERT_TRUE(screen.SetResolution(800, 600, true, 0));
    EXPECT_TRUE(renderManager->GetWindowRect() == Rectf(0, 0, 800, 600));
  }
  DeleteObject(renderManager);
}
