/*
 * Runs the player's main window against a headless window system and checks how window events
 * change the player: focus and pause, full screen, size, input, pointer capture and quitting.
 * Events go straight to MainWindowProc or, in the loop tests, through the backend's queue and
 * RunMessageLoop. A hook on the frame's first step counts frames, and a probe component records
 * the application messages that scripts would get. Much of this state is global, so the fixture
 * saves, replaces and restores it, and it skips a test if a screen manager is already installed.
 */
#include "BaseClasses/MessageTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Platform/Window/VirtualKeys.h"
#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include "PlatformDependent/WinPlayer/BatchModeWindow.h"
#include "PlatformDependent/WinPlayer/MainWindow.h"
#include "PlatformDependent/WinPlayer/PlayerIcon.h"
#include "PlatformDependent/WinPlayer/ScreenManagerWin.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "WindowTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

// Stands for a script: records the application messages with their argument and may
// answer OnApplicationQuit with Application.CancelQuit.
class WindowMessageProbe : public Component
{
  // The class ID 213 must be the same number that InitWindowMessageProbe registers the handler
  // for, or the probe receives nothing.
  DECLARE_ENGINE_CLASS(WindowMessageProbe, Component, 213)
public:
  WindowMessageProbe(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
};

namespace
{
// These are globals because the message handler and the frame hook are plain functions without
// access to the fixture. SetUp resets them for each test.
std::vector<std::string> g_Messages;
bool g_CancelQuit = false;
int g_Frames = 0;

// Keeps application messages only, and adds a bool argument to the text so that one string
// comparison covers both. OnApplicationFocus with false is stored as "OnApplicationFocus(false)".
void WindowProbeHandler(Object*, int messageID, MessageArgument& argument)
{
  MessageIdentifier message = GetMessageHandler().GetMessageForID(messageID);
  std::string text = message.messageName;
  // rfind with position 0 can match at the start only, so this is a prefix test.
  if (text.rfind("OnApplication", 0) != 0)
    return;
  if (argument.type == kMessageParameterBool)
    text += argument.GetBool() ? "(true)" : "(false)";
  g_Messages.push_back(text);
  // Withdraws the quit from inside the message, while the close is still being decided. Doing it
  // later would not be an answer to the question.
  if (text == "OnApplicationQuit" && g_CancelQuit)
    SetShouldQuit(false);
}
bool WindowProbeCanHandle(Object*, int, MessageArgument&) { return true; }
void InitWindowMessageProbe() { RegisterGeneralMessageHandler(213, &WindowProbeHandler, &WindowProbeCanHandle); }
}
IMPLEMENT_ENGINE_CLASS(WindowMessageProbe, &InitWindowMessageProbe, nullptr)

namespace
{
WindowEvent Event(WindowEventType type)
{
  WindowEvent event;
  event.type = type;
  return event;
}

// The repeat flag marks a key-down sent because the key is still held, which the full-screen
// shortcut must tell from a new press.
WindowEvent Key(int virtualKey, uint32_t modifiers, bool repeat)
{
  WindowEvent event = Event(WindowEventType::kKeyDown);
  event.virtualKey = virtualKey;
  event.modifiers = modifiers;
  event.repeat = repeat;
  return event;
}

// Sets up a hidden main window, its screen manager and the needed managers, plus a game object
// carrying the probe.
class MainWindowTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // A second screen manager cannot be installed beside a leftover one. TearDown still runs after
    // a skip, so m_OwnScreen is what keeps it from releasing things this test never made.
    if (GetScreenManagerPtr() != nullptr)
      GTEST_SKIP() << "another test left its screen installed";
    EnsureMessageSystemReady();
    g_Messages.clear();
    g_CancelQuit = false;
    g_Frames = 0;
    // The copy is taken before the counting step is put in, so TearDown brings back the hooks as
    // they were.
    m_SavedLoopHooks = GetPlayerLoopHooks();
    // The frame's first step counts the frames.
    GetPlayerLoopHooks().steps[kStepSubstanceUpdate] = [] { ++g_Frames; };
    m_SavedAppHooks = GetApplicationHooks();
    GetApplicationHooks() = ApplicationHooks();
    ResetApplicationStateForTests();
    ClearBatchModeQuitMessage();
    // The managers go into their slots before the screen manager and the window are created, and
    // TearDown takes them out after both are gone.
    m_Slots.emplace_back(new ScopedSlot(kBuildSettingsManager, build.get()));
    m_Slots.emplace_back(new ScopedSlot(kPlayerSettingsManager, settings.get()));
    m_Slots.emplace_back(new ScopedSlot(kInputManager, input.get()));
    build->SetVersion(MakeEngineString("3.5.1f2"));

    WindowDesktopInfo desktop;
    desktop.mode = {1280, 1024, 60, 32};
    desktop.virtualWidth = 1280;
    desktop.virtualHeight = 1024;
    system.backend.SetDesktop(desktop);
    system.backend.SetDisplayModes({{800, 600, 60, 32}, {1280, 1024, 60, 32}});
    // The desktop and its modes are set before this, and the window is created after it, because
    // creating the window also sets the screen's size to 320x240.
    InitScreenManager(new ScreenManagerWin(&system.backend));
    // Set as soon as there is something to release, so a failing assertion further down still gets
    // the full TearDown.
    m_OwnScreen = true;
    CreateMainWindow(system.backend, "Test Game");
    gPlayerRunning = true;

    listener = MakeGameObject("listener");
    EngineString error;
    ASSERT_NE(nullptr, AddComponentToGameObject(*listener, WindowMessageProbe::kClassID, nullptr, &error)) << error.c_str();
    listener->Activate();
  }
  void TearDown() override
  {
    if (!m_OwnScreen)
      return;
    // The order is the reverse of SetUp: listener, window, screen manager, then the slots. The
    // saved hooks come back last.
    DestroyObjectImmediate(listener, true);
    DestroyMainWindow();
    ReleaseScreenManager();
    m_Slots.clear();
    ResetApplicationStateForTests();
    ClearBatchModeQuitMessage();
    GetApplicationHooks() = m_SavedAppHooks;
    GetPlayerLoopHooks() = m_SavedLoopHooks;
  }

  // Calls the window procedure directly, without the queue, so the effect is complete on return.
  // The main window must exist.
  void Send(const WindowEvent& event) { MainWindowProc(*gMainWindow, event); }
  HeadlessWindow& Window() { return static_cast<HeadlessWindow&>(*gMainWindow); }

  ScopedWindowSystem system;
  ScopedManager<BuildSettings> build;
  ScopedManager<PlayerSettings> settings;
  ScopedManager<InputManager> input;
  GameObject* listener = nullptr;

private:
  std::vector<std::unique_ptr<ScopedSlot>> m_Slots;
  PlayerLoopHooks m_SavedLoopHooks;
  ApplicationHooks m_SavedAppHooks;
  bool m_OwnScreen = false;
};
}

// The screen manager must agree with the window from the start, so code that reads the screen size
// before the first resolution change gets 320 and not 0.
TEST_F(MainWindowTest, TheWindowStartsHiddenAt320x240WithTheProductNameAndNoScreenSaver)
{
  EXPECT_FALSE(Window().IsVisible());
  int width = 0, height = 0;
  Window().GetClientSize(width, height);
  EXPECT_EQ(320, width);
  EXPECT_EQ(240, height);
  EXPECT_EQ("Test Game", Window().GetTitle());
  EXPECT_EQ(320, GetScreenManager().GetWidth());
  EXPECT_FALSE(system.backend.IsScreenSaverAllowed());
}

// The window has an icon (the title bar's, the task bar's): a rounded square, clear in
// its corners, opaque inside.
TEST_F(MainWindowTest, TheWindowHasTheIconOfThePlayer)
{
  ASSERT_EQ(Window().GetIconWidth(), kPlayerIconSize);
  const std::vector<uint8_t>& icon = Window().GetIcon();
  ASSERT_EQ(icon.size(), size_t(kPlayerIconSize * kPlayerIconSize * 4));
  // Pixels have four bytes with the opacity last, so index 3 belongs to the first pixel of the top
  // row.
  EXPECT_EQ(icon[3], 0) << "the top left corner is clear";
  // The row offset, half the size times the full size, plus half a row gives the centre pixel;
  // times 4 makes it a byte index.
  const size_t centre = (size_t(kPlayerIconSize / 2) * kPlayerIconSize + kPlayerIconSize / 2) * 4;
  EXPECT_EQ(icon[centre + 3], 255);
}

// The pause takes effect through a frame, not at the event: one more frame runs after
// deactivation, and later calls do nothing. Each change is reported once, and on the way back the
// end of the pause comes before the focus message.
TEST_F(MainWindowTest, DeactivationPausesAfterOneLastFrameAndReactivationResumes)
{
  RunPlayerFrame();
  EXPECT_EQ(1, g_Frames);
  Send(Event(WindowEventType::kDeactivate));
  Send(Event(WindowEventType::kFocusLost));
  EXPECT_FALSE(gAppActive);
  EXPECT_FALSE(GetScreenManager().IsActive());
  EXPECT_EQ((std::vector<std::string>{"OnApplicationFocus(false)"}), g_Messages);

  RunPlayerFrame();
  EXPECT_EQ(2, g_Frames) << "the frame that moves the pause to 2 still runs";
  EXPECT_EQ(kPlayerPaused, GetPlayerPauseState());
  RunPlayerFrame();
  RunPlayerFrame();
  EXPECT_EQ(2, g_Frames);

  Send(Event(WindowEventType::kActivate));
  Send(Event(WindowEventType::kFocusGained));
  EXPECT_TRUE(gAppActive);
  EXPECT_TRUE(Window().HasFocus());
  EXPECT_TRUE(GetScreenManager().IsActive());
  RunPlayerFrame();
  EXPECT_EQ(3, g_Frames);
  EXPECT_EQ((std::vector<std::string>{"OnApplicationFocus(false)", "OnApplicationPause(true)", "OnApplicationPause(false)",
                                      "OnApplicationFocus(true)"}),
            g_Messages);
}

// The setting affects frames and the pause state only. The screen manager still becomes inactive,
// so the two must not be treated as one flag.
TEST_F(MainWindowTest, RunningInTheBackgroundKeepsFramesComingWhileInactive)
{
  settings->SetRunInBackground(true);
  Send(Event(WindowEventType::kDeactivate));
  RunPlayerFrame();
  RunPlayerFrame();
  EXPECT_EQ(2, g_Frames);
  EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
  EXPECT_FALSE(GetScreenManager().IsActive());
}

TEST_F(MainWindowTest, AltEnterTogglesFullscreenOncePerPress)
{
  // Begins from a known windowed size that is also in the mode list, so the first toggle has a
  // mode to switch to.
  ASSERT_TRUE(GetScreenManager().SetResolution(800, 600, false, 0));
  Send(Key(kVK_Return, kWindowModLeftAlt, false));
  EXPECT_TRUE(GetScreenManager().IsFullScreen());
  EXPECT_TRUE(Window().IsFullscreen());
  // If held keys counted, these two repeats would leave full screen and enter it again, and longer
  // holding would make the display flicker between modes.
  Send(Key(kVK_Return, kWindowModLeftAlt, true));
  Send(Key(kVK_Return, kWindowModLeftAlt, true));
  EXPECT_TRUE(GetScreenManager().IsFullScreen()) << "repeats of the held keys do nothing";
  Send(Key(kVK_Return, 0, false));
  EXPECT_TRUE(GetScreenManager().IsFullScreen()) << "Enter alone is a key for the game";
  Send(Key(kVK_Return, kWindowModRightAlt, false));
  EXPECT_FALSE(GetScreenManager().IsFullScreen());
  EXPECT_FALSE(Window().IsFullscreen());
}

// A resize made from outside (a tiling window manager, a tool): the screen, and so the
// cameras' picture, takes the window's new size; a size of nothing changes nothing.
TEST_F(MainWindowTest, TheScreenFollowsTheWindowsRealSize)
{
  ASSERT_TRUE(GetScreenManager().SetResolution(800, 600, false, 0));
  WindowEvent resize = Event(WindowEventType::kResize);
  // The event carries the main window's own ID, as a real resize of that window would.
  resize.windowId = gMainWindow->GetId();
  resize.width = 1000;
  resize.height = 700;
  Send(resize);
  EXPECT_EQ(GetScreenManager().GetWidth(), 1000);
  EXPECT_EQ(GetScreenManager().GetHeight(), 700);
  // A size of 0x0 must not reach the screen, or the picture would have no pixels to draw into;
  // 1000x700 stays.
  resize.width = 0;
  resize.height = 0;
  Send(resize);
  EXPECT_EQ(GetScreenManager().GetWidth(), 1000);
  EXPECT_EQ(GetScreenManager().GetHeight(), 700);
  ASSERT_TRUE(GetScreenManager().SetResolution(640, 480, false, 0));
  EXPECT_EQ(GetScreenManager().GetWidth(), 640) << "a script's own resolution still sets it";
}

TEST_F(MainWindowTest, EventsFocusAndFramesReachInputOnlyWhileTheWindowsInputRuns)
{
  Send(Key(kVK_A, 0, false));
  EXPECT_FALSE(IsVirtualKeyHeld(kVK_A)) << "no input started on the window: it works without";

  // Starts input on the window for the rest of the test. It is a local, so it ends before TearDown
  // destroys the window.
  ScopedWindowInput windowInput(gMainWindow);
  CountingInputBackend& backend = windowInput.Backend();
  Send(Event(WindowEventType::kFocusGained));
  EXPECT_EQ(1, backend.ActiveCalls());
  EXPECT_TRUE(backend.IsActive());
  Send(Key(kVK_A, 0, false));
  EXPECT_TRUE(IsVirtualKeyHeld(kVK_A));
  EXPECT_EQ(1u, backend.KeyEventCount());
  // The count falls from 1 to 0 because the frame takes the queued key event, while the key itself
  // stays held until the focus goes.
  RunPlayerFrame();
  EXPECT_EQ(1, g_Frames);
  EXPECT_EQ(0u, backend.KeyEventCount()) << "the frame polled input first";
  Send(Event(WindowEventType::kFocusLost));
  EXPECT_FALSE(backend.IsActive());
  // The release of a key pressed here may go to another window, so waiting for a key-up could
  // leave the key held for good.
  EXPECT_FALSE(IsVirtualKeyHeld(kVK_A)) << "losing the focus releases every key";
}

// A drag keeps the pointer's events while it is outside the window: the window system
// captures the pointer from a button's press to the last button's release, only while
// the window's input runs.
TEST_F(MainWindowTest, AButtonHeldCapturesThePointerUntilTheLastRelease)
{
  // Builds a press or release at a fixed point inside the window, since the position plays no part
  // in the capture.
  auto button = [](WindowEventType type, int which) {
    WindowEvent event = Event(type);
    event.button = which;
    event.x = 10;
    event.y = 10;
    return event;
  };
  Send(button(WindowEventType::kMouseButtonDown, kWindowMouseLeft));
  EXPECT_FALSE(system.backend.IsMouseCaptured()) << "no input started on the window";
  Send(button(WindowEventType::kMouseButtonUp, kWindowMouseLeft));
  {
    ScopedWindowInput windowInput(gMainWindow);
    struct Step { WindowEventType type; int button; bool captured; };
    // Left and right go down, and releasing left keeps the capture because right is still held.
    // Releasing right ends it. The middle press shows that capture can start anew.
    const Step steps[] = {
      {WindowEventType::kMouseButtonDown, kWindowMouseLeft, true},
      {WindowEventType::kMouseButtonDown, kWindowMouseRight, true},
      {WindowEventType::kMouseButtonUp, kWindowMouseLeft, true},
      {WindowEventType::kMouseButtonUp, kWindowMouseRight, false},
      {WindowEventType::kMouseButtonDown, kWindowMouseMiddle, true},
    };
    for (const Step& step : steps)
    {
      Send(button(step.type, step.button));
      EXPECT_EQ(system.backend.IsMouseCaptured(), step.captured) << int(step.type) << " " << step.button;
    }
    Send(button(WindowEventType::kMouseButtonUp, kWindowMouseMiddle));
  }
  EXPECT_FALSE(system.backend.IsMouseCaptured());
}

// A close is a question first. The probe cancels it once, and each quit flag must then be back to
// its state before the close, or the next close would not ask. The second close is accepted and
// stops the player, but leaves the window in place.
TEST_F(MainWindowTest, CancelledQuitKeepsTheWindowAndASecondCloseAsksAgain)
{
  g_CancelQuit = true;
  Send(Event(WindowEventType::kClose));
  ASSERT_NE(nullptr, gMainWindow);
  EXPECT_TRUE(gPlayerRunning);
  EXPECT_FALSE(gQuitPending);
  EXPECT_FALSE(IsBatchModeQuitMessagePosted());
  EXPECT_FALSE(gQuitAccepted);
  RunPlayerFrame();
  EXPECT_EQ(1, g_Frames) << "the game goes on";

  g_CancelQuit = false;
  Send(Event(WindowEventType::kClose));
  EXPECT_TRUE(gQuitPending);
  EXPECT_FALSE(gPlayerRunning);
  EXPECT_TRUE(IsBatchModeQuitMessagePosted());
  EXPECT_TRUE(gQuitAccepted);
  // The engine, then the window, go in the player's main once the loop returns.
  EXPECT_NE(nullptr, gMainWindow);
  Send(Event(WindowEventType::kClose));   // a close while the loop ends asks nothing
  // Three closes were sent but two questions asked: the cancelled one and the accepted one.
  EXPECT_EQ(2, std::count(g_Messages.begin(), g_Messages.end(), "OnApplicationQuit"));
  RunPlayerFrame();
  // Frames stop as soon as the quit is accepted, so the count stays at the one frame run after the
  // cancelled close.
  EXPECT_EQ(1, g_Frames);
}

TEST_F(MainWindowTest, MessageLoopEndsWithTheCloseAndAFailedWaitDispatchesNothing)
{
  // Inactive: the loop waits. The first waits fail (a broken display connection);
  // the stale key event must not be handled as if it had arrived.
  Send(Event(WindowEventType::kDeactivate));
  // Without this frame the player would not be paused yet, and the loop could run a frame of its
  // own before waiting.
  RunPlayerFrame();   // the last frame before the pause
  system.backend.FailNextWaits(3);
  system.backend.PostEvent(Event(WindowEventType::kClose));
  EXPECT_EQ(0, RunMessageLoop(system.backend));
  EXPECT_TRUE(gQuitAccepted);
  // Three failed waits and the one that delivers the close make four. A failed wait must lead to
  // another wait, not to the end of the loop.
  EXPECT_EQ(4, system.backend.GetWaitCount());
  EXPECT_EQ(1, g_Frames);
  EXPECT_EQ(1, std::count(g_Messages.begin(), g_Messages.end(), "OnApplicationQuit"));
}

// An active player never blocks for events: the wait count stays 0, and both queued moves are
// handled while frames go on.
TEST_F(MainWindowTest, WhileActiveTheLoopRunsFramesBetweenEvents)
{
  WindowEvent move = Event(WindowEventType::kMouseMove);
  system.backend.PostEvent(move);
  system.backend.PostEvent(move);
  // Quits from inside a frame, as Application.Quit does.
  GetPlayerLoopHooks().steps[kStepSubstanceUpdate] = [] {
    if (++g_Frames == 3)
      SetShouldQuit(true);
  };
  EXPECT_EQ(0, RunMessageLoop(system.backend));
  EXPECT_EQ(3, g_Frames);
  EXPECT_EQ(0, system.backend.GetWaitCount());
  EXPECT_EQ(0u, system.backend.GetQueuedEventCount());
  EXPECT_TRUE(gQuitPending);
}
