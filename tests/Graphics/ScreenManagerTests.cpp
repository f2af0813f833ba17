/*
 * Drives the screen manager through a recording subclass and compares the ordered list of calls
 * that reach it. Resolution and full-screen requests are only stored when made;
 * UpdateScreenManager applies them, so a test must run it before it looks for a change. The
 * closest-resolution search and the autorotation flags are checked directly, without the recorder.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Graphics/ScreenManager.h"

namespace
{
class RecordingScreen : public ScreenManager
{
public:
  bool SetResolution(int width, int height, bool fullScreen, int refreshRate) override
  {
    calls.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullScreen ? " full" : " window") + " @" +
                    std::to_string(refreshRate));
    // The base class learns the applied size here. GetCurrentResolution reads it back, and a later
    // RequestFullScreen reuses it.
    SetWidthAndHeight(width, height);
    m_IsFullScreen = fullScreen;
    return true;
  }
  void SetLockCursor(bool lock) override { calls.push_back(lock ? "lock" : "unlock"); }
  void SetShowCursor(bool show) override { calls.push_back(std::string(show ? "show" : "hide") + (IsCursorInsideWindow() ? " inside" : " outside")); }
  std::vector<std::string> calls;
};
}

TEST(ScreenManager, OnlyTheLastResolutionRequestOfAFrameIsAppliedOnce)
{
  RecordingScreen screen;
  screen.RequestResolution(800, 600, false, 60);
  screen.RequestResolution(1024, 768, true, 75);
  EXPECT_TRUE(screen.calls.empty());
  screen.UpdateScreenManager();
  screen.UpdateScreenManager();
  EXPECT_EQ(screen.calls, std::vector<std::string>{"1024x768 full @75"});
  EXPECT_EQ(screen.GetCurrentResolution().width, 1024);
}

TEST(ScreenManager, FullScreenRequestsChangeOnlyWhatDiffers)
{
  RecordingScreen screen;
  screen.SetWidthAndHeight(640, 480);
  screen.RequestFullScreen(true);
  screen.UpdateScreenManager();
  // Already full screen, so this adds no call. That relies on the override having stored
  // m_IsFullScreen.
  screen.RequestFullScreen(true);
  screen.UpdateScreenManager();
  screen.RequestFullScreen(false);
  screen.UpdateScreenManager();
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"640x480 full @0", "640x480 window @0"}));
}

TEST(ScreenManager, DeactivatingUnlocksTheCursorAndCursorPlacementRefreshesItsVisibility)
{
  RecordingScreen screen;
  screen.SetActive(true);
  screen.SetActive(false);
  EXPECT_FALSE(screen.IsActive());
  screen.SetCursorInsideWindow(true);
  // Activation records nothing, and the inside flag is set before the cursor is shown, hence
  // "inside".
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"unlock", "show inside"}));
}

TEST(ScreenManager, ClosestResolutionByWidthPlusHeightDistance)
{
  const std::vector<Resolution> modes = {{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}, {800, 600, 75}};
  struct Case { int width; int height; int expected; };
  // 720x540 is 80 + 60 = 140 away from both 640x480 and 800x600; on a tie the earlier entry wins,
  // as index 1 does over index 3 for 810x590.
  for (Case c : {Case{810, 590, 1}, Case{1, 1, 0}, Case{5000, 5000, 2}, Case{720, 540, 0}})
    EXPECT_EQ(ScreenManager::FindClosestResolution(modes, c.width, c.height), c.expected) << c.width << "x" << c.height;
  EXPECT_EQ(ScreenManager::FindClosestResolution({}, 800, 600), -1);
}

TEST(ScreenManager, AutorotationFlagsAreSetAndClearedBitByBit)
{
  ScreenManager screen;
  screen.SetStateFlags(4 | 8, true);
  screen.SetStateFlags(4, false);
  EXPECT_TRUE(screen.GetStateFlag(8));
  EXPECT_FALSE(screen.GetStateFlag(4));
}
