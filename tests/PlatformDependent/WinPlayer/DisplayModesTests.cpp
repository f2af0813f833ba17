/*
 * Checks how the player chooses a display mode and applies it to its window. The first tests call
 * the free functions with hand-built mode lists: the cost of a mode, the cheapest mode, its
 * refresh rate and the sort order. The fixture tests then drive a DisplayModes object over a
 * headless backend that can be told to refuse sizes or fail full-screen switches. There a
 * full-screen request falls from mode to mode and ends in a window when none works. Shell state
 * and error details live outside that object, so the fixture resets them before and after each
 * test.
 */
#include "Input/InputTestSupport.h"
#include "Platform/Window/HeadlessWindowBackend.h"
#include "PlatformDependent/WinPlayer/DisplayModes.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "Runtime/Utilities/ErrorDetails.h"
#include "Runtime/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

namespace
{
// One entry is added per given rate, in the given order and with duplicates kept, so a test can
// state exactly the list that the chooser sees.
DisplayMode Mode(int width, int height, std::vector<int> rates = {60})
{
  DisplayMode mode;
  mode.width = width;
  mode.height = height;
  for (int hz : rates)
    mode.refreshRates.push_back({hz, 32});
  return mode;
}

// The virtual screen gets the size of the desktop mode, as with a single monitor, so clamping to
// either one gives the same numbers.
WindowDesktopInfo Desktop(int width, int height, int hz)
{
  WindowDesktopInfo desktop;
  desktop.mode = {width, height, hz, 32};
  desktop.virtualWidth = width;
  desktop.virtualHeight = height;
  return desktop;
}
}

// The cost is the width difference plus the height difference between mode and request, then
// weighted. 1024x768 for a 1000x800 request gives 24 + 32 = 56. The upright 768x1024 gives 232 +
// 224 = 456, and 456 * 16 = 7296, so it loses to a landscape mode unless it is far closer.
TEST(DisplayModeChoice, CostsFollowTheDesktopAndOrientation)
{
  struct Case
  {
    const char* what;
    int desktopWidth, desktopHeight;
    DisplayMode mode;
    int width, height;
    bool fullscreen;
    long long cost;
  };
  // Full screen, a mode above the desktop size pays eightfold: 1600x1200 for 1590x1200 is 10 * 8 =
  // 80. The mode equal to the desktop is not weighted: 310 + 176 = 486. For a window that same
  // mode costs 0x100000 although its difference is 0, which puts it behind smaller modes.
  const Case cases[] = {
    {"exact fit", 1920, 1080, Mode(1280, 1024), 1280, 1024, true, 0},
    {"larger than the desktop, full screen: x8", 1280, 1024, Mode(1600, 1200), 1590, 1200, true, 80},
    {"at the desktop size", 1280, 1024, Mode(1280, 1024), 1590, 1200, true, 486},
    {"landscape", 1280, 1024, Mode(1024, 768), 1000, 800, true, 56},
    {"portrait: x16", 1280, 1024, Mode(768, 1024), 1000, 800, true, 7296},
    {"windowed, not smaller than the desktop", 1280, 1024, Mode(1280, 1024), 1280, 1024, false, 0x100000},
    {"windowed, smaller both ways", 1280, 1024, Mode(1024, 768), 1000, 800, false, 56},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.cost, DisplayModeCost(c.mode, c.desktopWidth, c.desktopHeight, c.width, c.height, c.fullscreen)) << c.what;
}

// The result is an index into the list as passed in, so it is valid only for that order. A caller
// must check for -1, the answer for an empty list, before indexing with it.
TEST(DisplayModeChoice, ClosestModeWinsAndTheEarlierOnTies)
{
  std::vector<DisplayMode> modes = {Mode(1280, 960), Mode(1280, 1024)};
  EXPECT_EQ(1, ChooseClosestDisplayMode(modes, 1920, 1080, 1280, 1024, true));
  modes = {Mode(1280, 1024), Mode(1600, 1200)};
  EXPECT_EQ(1, ChooseClosestDisplayMode(modes, 1280, 1024, 1600, 1200, true));
  // The weight of 8 does not rule out a mode above the desktop: 1600x1200 costs 80 here and
  // 1280x1024 costs 486, so index 1 wins.
  EXPECT_EQ(1, ChooseClosestDisplayMode(modes, 1280, 1024, 1590, 1200, true));
  modes = {Mode(1024, 768), Mode(768, 1024)};
  EXPECT_EQ(0, ChooseClosestDisplayMode(modes, 1280, 1024, 1000, 800, true));
  modes = {Mode(800, 600), Mode(800, 600)};
  EXPECT_EQ(0, ChooseClosestDisplayMode(modes, 1280, 1024, 800, 600, true));
  EXPECT_EQ(-1, ChooseClosestDisplayMode({}, 1280, 1024, 800, 600, true));
}

// A listed preference is taken first, then a listed rate that is not above the desktop's. A result
// of 0 means that no rate was chosen, which is also the answer for a bad index, so it must not be
// read as a real frequency.
TEST(DisplayModeChoice, RefreshRateFollowsPreferenceThenDesktop)
{
  struct Case
  {
    const char* what;
    DisplayMode mode;
    int index;
    int preferred;
    int desktopHz;
    int expected;
  };
  // With 60, 75 and 85 listed and a 75 Hz desktop, a preference of 100 is not in the list and the
  // result is 75. With 85 alone and a 60 Hz desktop nothing qualifies, hence 0.
  const Case cases[] = {
    {"a 75 Hz desktop keeps 75", Mode(1024, 768, {60, 75, 85}), 0, 0, 75, 75},
    {"a listed preference wins", Mode(1024, 768, {60, 75, 85}), 0, 85, 75, 85},
    {"an unlisted preference falls back", Mode(1024, 768, {60, 75, 85}), 0, 100, 75, 75},
    {"none at or below the desktop", Mode(1024, 768, {85}), 0, 0, 60, 0},
    {"unknown rates do not count", Mode(1024, 768, {0, 0}), 0, 0, 60, 0},
    {"larger than the desktop: the system's choice", Mode(1600, 1200, {60}), 0, 0, 60, 0},
    {"index out of range", Mode(1024, 768, {60}), 3, 60, 60, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, ChooseDisplayRefreshRate({c.mode}, c.index, c.preferred, 1280, 1024, c.desktopHz)) << c.what;
}

// Orientation is compared before size: 600x800 is the narrowest mode here yet comes after
// 1280x1024. Height decides only between equal widths, as with 1280x960 and 1280x1024.
TEST(DisplayModeChoice, LandscapeModesComeFirstThenByWidthAndHeight)
{
  std::vector<DisplayMode> modes = {Mode(1024, 1280), Mode(1280, 1024), Mode(800, 600), Mode(1280, 960), Mode(600, 800)};
  SortDisplayModes(modes);
  std::vector<std::pair<int, int>> sizes;
  for (const DisplayMode& mode : modes)
    sizes.emplace_back(mode.width, mode.height);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{800, 600}, {1280, 960}, {1280, 1024}, {600, 800}, {1024, 1280}}), sizes);
}

// Gives each test a 1280x1024 desktop at 75 Hz and one window made by the headless backend. Tests
// build their own DisplayModes, since the mode list depends on what they set on the backend first.
class DisplayModesTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ResetShellStateForTesting();
    ClearErrorDetails();
    backend.SetDesktop(Desktop(1280, 1024, 75));
    WindowCreateParams params;
    window = backend.CreateWindow(params);
  }
  void TearDown() override
  {
    ResetShellStateForTesting();
    ClearErrorDetails();
  }
  HeadlessWindow& Window() { return static_cast<HeadlessWindow&>(*window); }

  // The backend is declared before the window, so the window, which it created, is destroyed
  // first.
  HeadlessWindowBackend backend;
  std::unique_ptr<PlatformWindow> window;
};

// Entries with the same size are merged into one mode with several rates. 800x300, the refused
// 1600x1200 and the 8-bit entry leave no trace in the result, so indices refer to the filtered and
// sorted list, not to the backend's.
TEST_F(DisplayModesTest, ModeListKeepsUsableModesWithTheirRatesSorted)
{
  backend.SetDisplayModes({{1280, 1024, 60, 32}, {640, 480, 60, 32}, {1024, 768, 16, 16}, {1024, 768, 75, 32},
                           {1024, 768, 75, 32}, {800, 300, 60, 32}, {1152, 864, 1, 32}, {1600, 1200, 60, 32},
                           {1024, 768, 60, 8}});
  backend.RefuseModeSize(1600, 1200);
  DisplayModes modes(&backend);
  modes.BuildModeList();
  ASSERT_EQ((std::vector<std::pair<int, int>>{{640, 480}, {1024, 768}, {1152, 864}, {1280, 1024}}), modes.GetModeSizes());
  // Duplicates are kept; the low-colour mode is not; "1 Hz" means none.
  ASSERT_EQ(3u, modes.GetModes()[1].refreshRates.size());
  EXPECT_EQ(16, modes.GetModes()[1].refreshRates[0].hz);
  EXPECT_EQ(75, modes.GetModes()[1].refreshRates[2].hz);
  EXPECT_EQ(0, modes.GetModes()[2].refreshRates[0].hz);
  // Index 1 is 1024x768 with the rates 16, 75 and 75. Without a preference the desktop's 75 Hz is
  // matched.
  EXPECT_EQ(75, modes.PickRefreshRate(1, 0));
}

// The list must not end up empty, or a full-screen request would have nothing to choose from. With
// each ratio switched off, the desktop's own size is still offered.
TEST_F(DisplayModesTest, WhenTheAspectRatioSettingsRefuseEveryModeOnlyTheDesktopIsListed)
{
  ScopedManager<PlayerSettings> settings;
  AspectRatios& ratios = settings->GetSupportedAspectRatios();
  ratios.others = ratios.ratio4x3 = ratios.ratio5x4 = ratios.ratio16x10 = ratios.ratio16x9 = false;
  ScopedSlot slot(kPlayerSettingsManager, settings.get());
  backend.SetDisplayModes({{1280, 1024, 60, 32}, {1024, 768, 60, 32}, {1920, 1080, 60, 32}});
  // BuildModeList is not called here: asking for the sizes is enough to get a filled list. The
  // ratios and the backend's modes are set beforehand so that they count.
  DisplayModes modes(&backend);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1280, 1024}}), modes.GetModeSizes());
}

// A failed switch is not a failed request: the call still returns true, and the object reports the
// size that was reached, not the one asked for.
TEST_F(DisplayModesTest, FailedFullscreenSwitchTriesTheNextLowerMode)
{
  backend.SetDisplayModes({{800, 600, 60, 32}, {1024, 768, 60, 32}, {1280, 1024, 60, 32}});
  backend.FailFullscreenSize(1280, 1024);
  DisplayModes modes(&backend);
  modes.AttachWindow(window.get());
  EXPECT_TRUE(modes.SetResolutionGDI(1280, 1024, true, 0, false));
  EXPECT_TRUE(modes.IsFullscreen());
  EXPECT_EQ(1024, Window().GetFullscreenMode().width);
  EXPECT_EQ(1024, modes.GetWindowWidth());
  EXPECT_EQ(768, modes.GetWindowHeight());
  // The detail names the size that failed, 1280x1024, so a log shows why the player runs at
  // 1024x768.
  EXPECT_NE(std::string::npos, std::string(GetErrorDetails().c_str()).find("Switching to resolution 1280x1024 failed, trying lower one"));
  EXPECT_TRUE(Window().IsTopmost());
  EXPECT_TRUE(Window().IsPopupStyle());

  // Back to a window: the desktop mode returns and the window gets its frame again.
  EXPECT_TRUE(modes.SetResolutionGDI(800, 600, false, 0, false));
  EXPECT_FALSE(modes.IsFullscreen());
  EXPECT_FALSE(Window().IsFullscreen());
  EXPECT_FALSE(Window().IsTopmost());
  EXPECT_FALSE(Window().IsPopupStyle());
}

// Both modes are tried, 1024x768 and then 800x600, which makes two attempts. The window that
// follows has the requested 1024x768, not the last size tried, and the call counts as a success.
TEST_F(DisplayModesTest, WhenEveryFullscreenSwitchFailsThePlayerRunsInAWindow)
{
  backend.SetDisplayModes({{800, 600, 60, 32}, {1024, 768, 60, 32}});
  backend.FailAllFullscreen(true);
  DisplayModes modes(&backend);
  modes.AttachWindow(window.get());
  EXPECT_TRUE(modes.SetResolutionGDI(1024, 768, true, 0, false));
  EXPECT_EQ(2, backend.GetFullscreenAttempts());
  EXPECT_FALSE(modes.IsFullscreen());
  EXPECT_FALSE(Window().IsFullscreen());
  EXPECT_TRUE(Window().IsVisible());
  int width = 0, height = 0;
  Window().GetClientSize(width, height);
  EXPECT_EQ(1024, width);
  EXPECT_EQ(768, height);
  EXPECT_NE(std::string::npos, std::string(GetErrorDetails().c_str()).find("All resolution switches have failed"));
}

// Start-up sizes the window while the first level loads and maps it with the first frame.
TEST_F(DisplayModesTest, AHeldWindowTakesItsSizeButStaysHiddenUntilReleased)
{
  backend.SetDisplayModes({{800, 600, 60, 32}, {1024, 768, 60, 32}});
  DisplayModes modes(&backend);
  modes.AttachWindow(window.get());
  // The hold affects visibility alone. Both passes must still give the client area its new size,
  // or the first frame would appear in a window of the wrong size.
  modes.HoldHidden(true);
  for (bool fullscreen : {false, true})
  {
    EXPECT_TRUE(modes.SetResolutionGDI(1024, 768, fullscreen, 0, false));
    EXPECT_FALSE(Window().IsVisible()) << "full screen " << fullscreen;
    int width = 0, height = 0;
    Window().GetClientSize(width, height);
    EXPECT_EQ(1024, width);
    EXPECT_EQ(768, height);
  }
  modes.HoldHidden(false);
  // Visibility is checked after a new resolution call, which shows the window now that the hold is
  // off.
  EXPECT_TRUE(modes.SetResolutionGDI(800, 600, false, 0, false));
  EXPECT_TRUE(Window().IsVisible());
}

TEST_F(DisplayModesTest, WindowedRequestsAreClampedToTheScreenAndCentred)
{
  backend.SetFrameMargins(8, 31, 8, 8);
  // The margins are 8 left, 31 top, 8 right and 8 bottom, so a framed window is 16 wider and 39
  // higher than its client area. They are set before the window is sized because centring uses the
  // outer size.
  DisplayModes modes(&backend);
  modes.AttachWindow(window.get());
  EXPECT_TRUE(modes.SetResolutionGDI(1280, 2000, false, 0, false));
  // As wide and higher than the 1280x1024 screen: 95% of it, truncated.
  EXPECT_EQ(1216, modes.GetWindowWidth());
  EXPECT_EQ(972, modes.GetWindowHeight());
  EXPECT_EQ(0, backend.GetFullscreenAttempts());
  // Outer 1232x1011 centred on the screen: (24, 6); the client area inside the frame.
  int x = 0, y = 0;
  Window().GetPosition(x, y);
  EXPECT_EQ(24 + 8, x);
  EXPECT_EQ(6 + 31, y);

  // This size fits and is kept. The outer size is 656x519, so the frame starts at (312, 252) and
  // the client area at (320, 283).
  EXPECT_TRUE(modes.SetResolutionGDI(640, 480, false, 0, false));
  Window().GetPosition(x, y);
  EXPECT_EQ((1280 - 656) / 2 + 8, x);
  EXPECT_EQ((1024 - 519) / 2 + 31, y);
}

TEST_F(DisplayModesTest, PopupWindowOptionDropsTheFrameOfAWindow)
{
  // With no frame to add, the client area itself is centred: (1280 - 640) / 2 = 320 and (1024 -
  // 480) / 2 = 272.
  gPopupWindow = true;
  DisplayModes modes(&backend);
  modes.AttachWindow(window.get());
  modes.SetResolutionGDI(640, 480, false, 0, false);
  EXPECT_TRUE(Window().IsPopupStyle());
  int x = 0, y = 0;
  Window().GetPosition(x, y);
  EXPECT_EQ((1280 - 640) / 2, x);
  EXPECT_EQ((1024 - 480) / 2, y);
}

// One request to a pretend device, with the exact sequence of sizes it must be offered and the
// state that must remain.
struct DeviceSwitchCase
{
  const char* name;
  int width, height;
  bool fullscreen, popup;
  int largestThatWorks;   // widths above it fail on the device; 0: every size fails
  std::vector<std::string> tried;
  bool result, fullscreenAfter;
};

// A device that owns the display (Direct3D) is asked size after size: full-screen
// modes from the closest one down, then the request as a window clamped to the
// virtual screen; each failure is an error detail.
TEST_F(DisplayModesTest, DeviceSwitchesFallFromModeToModeThenToAWindow)
{
  backend.SetDesktop(Desktop(1280, 1024, 75));
  backend.SetDisplayModes({{800, 600, 60, 32}, {1024, 768, 75, 32}, {1280, 1024, 60, 32}});
  // Each attempt carries the rate picked for its own mode: the 75 Hz desktop gives 75 for
  // 1024x768, but 60 for the other two, which list nothing else. A window is asked for with rate
  // 0. A framed window as large as the screen shrinks to 95%, 1216x972, while a pop-up is cut to
  // the full 1280x1024.
  const DeviceSwitchCase cases[] = {
    {"full screen at once", 1024, 768, true, false, 2000, {"1024x768@75 fs"}, true, true},
    {"down two modes", 1280, 1024, true, false, 800, {"1280x1024@60 fs", "1024x768@75 fs", "800x600@60 fs"}, true, true},
    {"no mode: a window of the last size", 1024, 768, true, false, 0, {"1024x768@75 fs", "800x600@60 fs", "800x600@0"}, false, false},
    {"a window as large as the screen", 1280, 1024, false, false, 2000, {"1216x972@0"}, true, false},
    {"a pop-up window as large as the screen", 1400, 1024, false, true, 2000, {"1280x1024@0"}, true, false},
  };
  for (const DeviceSwitchCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    ClearErrorDetails();
    gPopupWindow = test.popup;
    DisplayModes modes(&backend);
    modes.AttachWindow(window.get());
    std::vector<std::string> tried;
    // Records the attempt before answering, so refused sizes show up in the sequence too. It
    // answers by width alone: with 800 as the limit, 1280 and 1024 fail and 800 passes.
    auto tryMode = [&](int w, int h, int hz, bool fs) {
      tried.push_back(std::to_string(w) + "x" + std::to_string(h) + "@" + std::to_string(hz) + (fs ? " fs" : ""));
      return w <= test.largestThatWorks;
    };
    EXPECT_EQ(modes.SetResolutionOnDevice(test.width, test.height, test.fullscreen, 0, tryMode, true, "Switching to resolution %dx%d failed, trying lower one"),
              test.result);
    EXPECT_EQ(tried, test.tried);
    EXPECT_EQ(modes.IsFullscreen(), test.fullscreenAfter);
    const std::string details = GetErrorDetails().c_str();
    // A second attempt happens only after a first one failed, so more than one recorded size, or a
    // failed result, must go with a logged switch failure.
    EXPECT_EQ(details.find("Switching to resolution") != std::string::npos, tried.size() > 1 || !test.result) << details;
    EXPECT_EQ(details.find("All resolution switches have failed") != std::string::npos, !test.result) << details;
    // The device owns the mode: the window system's display mode is never switched.
    EXPECT_FALSE(modes.IsDisplayModeChanged());
  }
  // The last case turns the option on, and it is a global that outlives the loop.
  gPopupWindow = false;
}
