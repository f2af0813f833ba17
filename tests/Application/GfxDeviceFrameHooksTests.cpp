#include "../GfxDevice/GfxDeviceTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"
#include "Runtime/Application/GfxDeviceFrameHooks.h"
#include "Runtime/Application/NativePlugins.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Application/CaptureScreenshot.h"
#include "Runtime/Application/PlayerLoop.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"

namespace
{
// Counts the frame operations the loop gives the device.
class FrameCountingDevice : public NullGfxDevice
{
public:
  void BeginFrame() override { calls += "B"; }
  void EndFrame() override { calls += "E"; }
  void PresentFrame() override { calls += "P"; }
  bool IsValidState() override { return valid; }
  bool HandleInvalidState() override
  {
    calls += "R";
    return true;
  }
  std::string calls;
  bool valid = true;
};

class GfxDeviceFrameHooksTest : public testing::Test
{
protected:
  void SetUp() override
  {
    m_Loop = GetPlayerLoopHooks();
    m_Screenshot = GetScreenshotHooks();
    m_Level = GetLevelLoadHooks();
    m_OwnScreen = GetScreenManagerPtr() == nullptr;
    if (m_OwnScreen)
      InitScreenManager();
    ResetPlayerLoopForTests();
  }
  void TearDown() override
  {
    WaitForScreenshotWriter();
    if (m_OwnScreen)
      ReleaseScreenManager();
    ResetPlayerLoopForTests();
    GetPlayerLoopHooks() = m_Loop;
    GetScreenshotHooks() = m_Screenshot;
    GetLevelLoadHooks() = m_Level;
  }

private:
  PlayerLoopHooks m_Loop;
  ScreenshotHooks m_Screenshot;
  LevelLoadHooks m_Level;
  bool m_OwnScreen = false;
};
}

TEST_F(GfxDeviceFrameHooksTest, TheFrameBeginsEndsAndPresentsTheCurrentDevice)
{
  ScopedCurrentDevice<FrameCountingDevice> current;
  PlayerLoop(true);
  // The first frame is shown at once; batch mode then draws it once.
  EXPECT_EQ(current.device().calls, "BEPBE");
  current.device().calls.clear();
  PlayerLoop(true);
  EXPECT_EQ(current.device().calls, "BE");
  current.device().valid = false;
  current.device().calls.clear();
  PlayerLoop(true);
  EXPECT_EQ(current.device().calls, "BRE");
}

// With a visible window each frame's start shows the frame before, except the second
// frame's: the first was shown as soon as it was drawn.
TEST_F(GfxDeviceFrameHooksTest, AWindowShowsEachFrameOnceAndTheFirstAtOnce)
{
  ScopedCurrentDevice<FrameCountingDevice> current;
  GetPlayerLoopHooks().isWindowVisible = [] { return true; };
  std::string calls;
  for (int frame = 0; frame < 4; ++frame)
  {
    current.device().calls.clear();
    PlayerLoop(false);
    calls += current.device().calls + "|";
  }
  EXPECT_EQ(calls, "BEP|BE|PBE|PBE|");
}

TEST_F(GfxDeviceFrameHooksTest, TheNullDeviceGivesNoScreenshot)
{
  ScopedCurrentDevice<NullGfxDevice> current;
  GetScreenManager().SetWidthAndHeight(64, 48);
  LogCapture log;
  RequestScreenshot(MakeEngineString("/nonexistent-dir/never.png"), 0);
  UpdateScreenshot();
  EXPECT_EQ(log.Count("Failed to capture screen shot"), 1u);
  EXPECT_FALSE(IsScreenshotPending());
}

TEST(GfxDevicePluginHooks, PluginDispatcherReachesTheRealDevice)
{
  ScopedCurrentDevice<RecordingGfxDevice> scope;
  const PluginDeviceHooks* saved = SetPluginDeviceHooks(nullptr);
  InstallGfxDevicePluginHooks();
  const PluginDeviceHooks& hooks = GetPluginDeviceHooks();
  EXPECT_TRUE(hooks.deviceExists());
  EXPECT_EQ(hooks.rendererType(), kGfxRendererNull);
  EXPECT_EQ(hooks.nativeDevicePointer(), nullptr);
  hooks.invalidateRealDeviceState();
  EXPECT_EQ(scope.device().invalidations, 1);
  scope.device().IssuePluginEvent(7);   // no plug-in is loaded: nothing else happens
  EXPECT_EQ(scope.device().invalidations, 1);
  SetPluginDeviceHooks(saved);
}

// Engine start-up installs the listeners; every device made then gets the plug-ins'
// view, and shutdown leaves the device layer with none. The screenshot read-back is
// the device's from the start.
TEST_F(GfxDeviceFrameHooksTest, TheListenersWireEachNewDeviceIn)
{
  EXPECT_EQ(ScreenshotHooks().captureScreen, &CaptureDeviceScreen);
  const PluginDeviceHooks* savedPlugins = SetPluginDeviceHooks(nullptr);
  InstallGfxDeviceListeners();
  const GfxDeviceListeners& listeners = GetGfxDeviceListeners();
  ASSERT_NE(listeners.deviceCreated, nullptr);
  ASSERT_NE(listeners.renderEvent, nullptr);
  listeners.deviceCreated();
  EXPECT_NE(GetPluginDeviceHooks().deviceExists, nullptr);
  UninstallGfxDeviceListeners();
  EXPECT_EQ(GetGfxDeviceListeners().deviceCreated, nullptr);
  EXPECT_EQ(GetGfxDeviceListeners().renderEvent, nullptr);
  SetPluginDeviceHooks(savedPlugins);
}
