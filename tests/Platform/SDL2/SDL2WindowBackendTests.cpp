/*
 * Checks the SDL2 window layer, from the translation of single keys up to a screen manager that
 * drives a real window. The first test calls the translation functions directly; the others use a
 * fixture that opens a backend on the test X display. Input reaches that backend through SDL's own
 * queue, through a second X connection or by a post from another thread, and is read back as
 * window events. Text input is one switch for all of SDL, and preferences and shell state are
 * global too, so tests that change these have to put them back.
 */
#include "Platform/SDL2/SDL2KeyTable.h"
#include "Platform/SDL2/SDL2WindowBackend.h"
#include "Platform/Window/VirtualKeys.h"
#include "PlatformDependent/WinPlayer/ScreenManagerWin.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <chrono>
#include <utility>
#include <gtest/gtest.h>
#include <thread>
// After gtest: Xlib defines names gtest uses.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

TEST(SDL2KeyTable, KeysGiveTheCodesTheirWindowsKeyMessagesCarry)
{
  // Two fields differ only in case: scancode is SDL's number for the physical key and goes in,
  // scanCode is the Windows one and is expected out.
  struct Case
  {
    const char* what;
    int scancode;
    int keycode;
    int virtualKey;
    int scanCode;
    bool extended;
  };
  // Several keys share both Windows codes and differ only in extended: return and keypad enter are
  // both 0x1C, the two alt keys both 0x38. Pause and num lock share 0x45 but have different
  // virtual keys. The AZERTY row shows what each result follows: the virtual key is the letter the
  // layout gives, 'Q', while the scan code keeps the position, 0x1E. A key without a Windows
  // counterpart gives zeros.
  const Case cases[] = {
    {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kVK_Shift, 0x2A, false},
    {"right shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, kVK_Shift, 0x36, false},
    {"right ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, kVK_Control, 0x1D, true},
    {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, kVK_Menu, 0x38, false},
    {"right alt", SDL_SCANCODE_RALT, SDLK_RALT, kVK_Menu, 0x38, true},
    {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, kVK_Return, 0x1C, false},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kVK_Return, 0x1C, true},
    {"print screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, kVK_Snapshot, 0x37, true},
    {"pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, kVK_Pause, 0x45, false},
    {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, kVK_NumLock, 0x45, true},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, kVK_F1 + 4, 0x3F, false},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, kVK_F12, 0x58, false},
    {"0 of the top row", SDL_SCANCODE_0, SDLK_0, kVK_0, 0x0B, false},
    {"1 of the top row", SDL_SCANCODE_1, SDLK_1, kVK_0 + 1, 0x02, false},
    {"keypad 7", SDL_SCANCODE_KP_7, SDLK_KP_7, kVK_Numpad0 + 7, 0x47, false},
    {"up arrow", SDL_SCANCODE_UP, SDLK_UP, kVK_Up, 0x48, true},
    {"D", SDL_SCANCODE_D, SDLK_d, 'D', 0x20, false},
    {"the key where QWERTY has A, on AZERTY", SDL_SCANCODE_A, SDLK_q, 'Q', 0x1E, false},
    {"ISO backslash", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, kVK_Oem102, 0x56, false},
    {"unknown", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, 0, 0, false},
  };
  for (const Case& c : cases)
  {
    SDL2WindowsKey key = SDL2KeyToWindowsKey(c.scancode, c.keycode);
    EXPECT_EQ(c.virtualKey, key.virtualKey) << c.what;
    EXPECT_EQ(c.scanCode, key.scanCode) << c.what;
    EXPECT_EQ(c.extended, key.extended) << c.what;
  }
  EXPECT_EQ(kWindowModLeftShift | kWindowModRightAlt | kWindowModCapsLock,
            SDL2ModifiersToWindowModifiers(KMOD_LSHIFT | KMOD_RALT | KMOD_CAPS));
  // Each modifier alone, from both bytes of SDL's set; the mode and scroll locks have none.
  const std::pair<int, uint32_t> modifiers[] = {
    {KMOD_LSHIFT, kWindowModLeftShift}, {KMOD_RSHIFT, kWindowModRightShift},
    {KMOD_LCTRL, kWindowModLeftControl}, {KMOD_RCTRL, kWindowModRightControl},
    {KMOD_LALT, kWindowModLeftAlt}, {KMOD_RALT, kWindowModRightAlt},
    {KMOD_LGUI, kWindowModLeftCommand}, {KMOD_RGUI, kWindowModRightCommand},
    {KMOD_CAPS, kWindowModCapsLock}, {KMOD_NUM, kWindowModNumLock},
    {KMOD_MODE, 0u}, {KMOD_SCROLL, 0u}, {KMOD_NONE, 0u},
  };
  for (const auto& [sdl, ours] : modifiers)
    EXPECT_EQ(ours, SDL2ModifiersToWindowModifiers(sdl)) << "SDL modifier 0x" << std::hex << sdl;
}

namespace
{
// The size the X server gives the window, which is what a frame is shown in.
std::pair<int, int> ServerSizeOf(const PlatformWindow& window)
{
  void* display = nullptr;
  unsigned long xWindow = 0;
  XWindowAttributes attributes = {};
  if (!window.GetX11Handles(display, xWindow))
    return {0, 0};
  // Waits until the server has handled what was sent before, a resize for instance. False leaves
  // arrived events in the queue; True would throw them away before SDL could read them.
  XSync(static_cast<Display*>(display), False);
  // A status of 0 is a failure. The (0, 0) returned then cannot be mistaken for a size, since an X
  // window is at least 1 x 1.
  if (XGetWindowAttributes(static_cast<Display*>(display), xWindow, &attributes) == 0)
    return {0, 0};
  return {attributes.width, attributes.height};
}

// Where the window asks a window manager to put it; (-1, -1) when it asks nothing.
std::pair<int, int> PlacementHintOf(const PlatformWindow& window)
{
  void* display = nullptr;
  unsigned long xWindow = 0;
  if (!window.GetX11Handles(display, xWindow))
    return {-1, -1};
  XSizeHints hints = {};
  long supplied = 0;
  // The x and y fields count only if one of the two position flags is set; a status of 0 means the
  // window has no such hints.
  if (XGetWMNormalHints(static_cast<Display*>(display), xWindow, &hints, &supplied) == 0 ||
      (hints.flags & (USPosition | PPosition)) == 0)
    return {-1, -1};
  return {hints.x, hints.y};
}

// Each test gets a backend of its own and an empty seen list. Skipping in SetUp also keeps the
// test body from running, so the bodies use backend without testing it for null.
class SDL2WindowTest : public testing::Test
{
protected:
  void SetUp() override
  {
    std::string reason;
    backend = OpenTestSDL2Backend(reason);
    if (backend == nullptr)
      GTEST_SKIP() << reason;
  }

  // Events until one of the type arrives (others are kept in seen); false after 3 s.
  bool WaitFor(WindowEventType type, WindowEvent* found = nullptr)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end)
    {
      WindowEvent event;
      // Waiting in slices of 50 ms lets the loop look at its deadline even when no event comes at
      // all.
      if (!backend->WaitEvent(event, 50))
        continue;
      // The awaited event is recorded too, as the last entry. The list is not emptied between
      // calls, so a test that needs only the latest events clears it first.
      seen.push_back(event.type);
      if (event.type == type)
      {
        if (found != nullptr)
          *found = event;
        return true;
      }
    }
    return false;
  }

  // The windows are locals of the test bodies and so are destroyed before this member.
  std::unique_ptr<WindowBackend> backend;
  std::vector<WindowEventType> seen;
};
}

TEST_F(SDL2WindowTest, WindowOpensHiddenAt320x240ThenShowsResizesAndGoesFullscreenAndBack)
{
  WindowDesktopInfo desktop = backend->GetDesktop();
  EXPECT_EQ(1280, desktop.mode.width);
  EXPECT_EQ(1024, desktop.mode.height);
  EXPECT_EQ(1280, desktop.virtualWidth);

  // Only the title is set, so the hidden state and the 320 x 240 expected below are the defaults.
  WindowCreateParams params;
  params.title = "Window test";
  std::unique_ptr<PlatformWindow> window = backend->CreateWindow(params);
  ASSERT_NE(nullptr, window) << backend->GetLastError();
  EXPECT_NE(0u, window->GetId());
  EXPECT_FALSE(window->IsVisible());
  int width = 0, height = 0;
  window->GetClientSize(width, height);
  EXPECT_EQ(320, width);
  EXPECT_EQ(240, height);

  window->Show();
  EXPECT_TRUE(window->IsVisible());
  window->SetClientSize(800, 600);
  window->GetClientSize(width, height);
  EXPECT_EQ(800, width);
  EXPECT_EQ(600, height);
  // The placement hint follows a move made after the resize.
  window->SetPosition(240, 212);
  const std::pair<int, int> hint = PlacementHintOf(*window);
  // A window that gives no hint passes; one that does must name the new place and not an earlier
  // one.
  if (hint != std::make_pair(-1, -1))
  {
    EXPECT_EQ(std::make_pair(240, 212), hint);
  }

  // The test display has one mode: its own size. Another size is refused, not bent.
  EXPECT_FALSE(window->EnterFullscreen({1600, 1200, 0, 32}));
  EXPECT_FALSE(window->IsFullscreen());
  ASSERT_TRUE(window->EnterFullscreen({1280, 1024, 0, 32}));
  EXPECT_TRUE(window->IsFullscreen());
  // With no window manager to resize it, the window itself must cover the mode.
  window->GetClientSize(width, height);
  EXPECT_EQ(std::make_pair(1280, 1024), std::make_pair(width, height));
  // The client size is what the layer reports, this is what the server has. Both are compared,
  // here and after leaving, because the layer's own figure could be right while the real window is
  // not.
  EXPECT_EQ(std::make_pair(1280, 1024), ServerSizeOf(*window));
  window->LeaveFullscreen();
  EXPECT_FALSE(window->IsFullscreen());
  window->GetClientSize(width, height);
  // Leaving must bring back the size from before full screen, not the 320 x 240 the window was
  // created with.
  EXPECT_EQ(std::make_pair(800, 600), std::make_pair(width, height));
  EXPECT_EQ(std::make_pair(800, 600), ServerSizeOf(*window));
}

// SDL's queue is taken in batches; a drain keeps the order across them and ends at
// what was queued when it began, as SDL_PollEvent's own cycle does.
TEST_F(SDL2WindowTest, APollDrainKeepsTheOrderAndEndsAtWhatWasQueuedWhenItBegan)
{
  // Empties the queue first, so that the events pushed below are the ones under test.
  WindowEvent event;
  while (backend->PollEvent(event))
  {
  }
  const int kCount = 150;
  // The x coordinate serves as a serial number, 0 to 149, which makes lost, doubled or swapped
  // events visible. SDL_PushEvent returns 1 only if the event was really queued, hence the
  // assertions on it.
  auto pushMotion = [](int x) {
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    return SDL_PushEvent(&motion);
  };
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(1, pushMotion(i));
  std::vector<int> xs;
  while (backend->PollEvent(event))
  {
    if (event.type != WindowEventType::kMouseMove)
      continue;
    // True only at the first motion taken, so exactly one more event, 1000, is queued while the
    // drain is under way. If the drain picked it up, xs would have 151 entries.
    if (xs.empty())
    {
      ASSERT_EQ(1, pushMotion(1000));
    }
    xs.push_back(event.x);
  }
  ASSERT_EQ(size_t(kCount), xs.size()) << "the event queued during the drain waits for the next one";
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(i, xs[size_t(i)]);
  // The false that ended the loop above closed one drain. Polling again begins the next, which
  // must deliver the waiting 1000; other kinds of event may come before it.
  bool late = false;
  while (!late && backend->PollEvent(event))
    late = event.type == WindowEventType::kMouseMove;
  ASSERT_TRUE(late);
  EXPECT_EQ(1000, event.x);
}

TEST_F(SDL2WindowTest, SystemEventsArriveAsWindowEvents)
{
  WindowCreateParams params;
  params.hidden = false;
  std::unique_ptr<PlatformWindow> window = backend->CreateWindow(params);
  ASSERT_NE(nullptr, window);
  uint32_t id = window->GetId();

  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  key.key.windowID = id;
  // Marks a key held down; the flag has to come through as event.repeat.
  key.key.repeat = 1;
  key.key.keysym.scancode = SDL_SCANCODE_KP_ENTER;
  key.key.keysym.sym = SDLK_KP_ENTER;
  key.key.keysym.mod = KMOD_LALT;
  ASSERT_EQ(1, SDL_PushEvent(&key));
  WindowEvent event;
  ASSERT_TRUE(WaitFor(WindowEventType::kKeyDown, &event));
  EXPECT_EQ(id, event.windowId);
  EXPECT_EQ(kVK_Return, event.virtualKey);
  EXPECT_TRUE(event.extended);
  EXPECT_TRUE(event.repeat);
  EXPECT_EQ(uint32_t(kWindowModLeftAlt), event.modifiers);

  SDL_Event wheel = {};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = id;
  // Only the precise field is set and the whole-number y stays 0, so the expected 2 cannot come
  // from there. SDL reports a flipped wheel with its sign reversed: -2 becomes 2.
  wheel.wheel.preciseY = -2.0f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  ASSERT_EQ(1, SDL_PushEvent(&wheel));
  ASSERT_TRUE(WaitFor(WindowEventType::kMouseWheel, &event));
  EXPECT_FLOAT_EQ(2.0f, event.wheelY) << "a flipped wheel reports the user's direction";

  SDL_Event button = {};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.windowID = id;
  button.button.button = SDL_BUTTON_RIGHT;
  button.button.clicks = 2;
  ASSERT_EQ(1, SDL_PushEvent(&button));
  ASSERT_TRUE(WaitFor(WindowEventType::kMouseButtonDown, &event));
  EXPECT_EQ(kWindowMouseRight, event.button);
  EXPECT_EQ(2, event.clickCount);

  SDL_Event editing = {};
  editing.type = SDL_TEXTEDITING;
  editing.edit.windowID = id;
  // One character of three UTF-8 bytes. The start of 1 is expected back as the cursor unchanged,
  // not turned into a byte offset.
  SDL_strlcpy(editing.edit.text, "\xE3\x81\x8B", sizeof(editing.edit.text));
  editing.edit.start = 1;
  SDL_Event text = {};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = id;
  SDL_strlcpy(text.text.text, "\xE8\x9A\x8A", sizeof(text.text.text));
  // Has the same SDL type as the event before it, so only its place in the order tells them apart:
  // the first text after the composition is the commit, and the next one is ordinary typing again.
  // The three pushes below must keep this order.
  SDL_Event typed = text;
  SDL_strlcpy(typed.text.text, "a", sizeof(typed.text.text));
  ASSERT_EQ(1, SDL_PushEvent(&editing));
  ASSERT_EQ(1, SDL_PushEvent(&text));
  ASSERT_EQ(1, SDL_PushEvent(&typed));
  ASSERT_TRUE(WaitFor(WindowEventType::kImeComposition, &event));
  EXPECT_EQ("\xE3\x81\x8B", event.text);
  EXPECT_EQ(1, event.imeCursor);
  ASSERT_TRUE(WaitFor(WindowEventType::kImeCommit, &event)) << "text ending a composition is its result";
  EXPECT_EQ("\xE8\x9A\x8A", event.text);
  ASSERT_TRUE(WaitFor(WindowEventType::kText, &event));
  EXPECT_EQ("a", event.text);

  // Focus and activation come together, activation first; a close request is a close.
  SDL_Event focus = {};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = id;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_Event close = focus;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(1, SDL_PushEvent(&focus));
  ASSERT_EQ(1, SDL_PushEvent(&close));
  // The pushed events have not been taken yet, so clearing now loses none of them and drops only
  // what earlier waits recorded. The list then holds everything up to the close.
  seen.clear();
  ASSERT_TRUE(WaitFor(WindowEventType::kClose));
  auto deactivate = std::find(seen.begin(), seen.end(), WindowEventType::kDeactivate);
  ASSERT_NE(seen.end(), deactivate);
  // Makes sure there is a next entry before it is read. One focus-lost event from SDL has to turn
  // into two window events side by side.
  ASSERT_NE(seen.end(), deactivate + 1);
  EXPECT_EQ(WindowEventType::kFocusLost, *(deactivate + 1));
}

TEST_F(SDL2WindowTest, TheWindowTakesTheFocusAndAPostFromAnotherThreadWakesTheWait)
{
  WindowCreateParams params;
  params.hidden = false;
  std::unique_ptr<PlatformWindow> window = backend->CreateWindow(params);
  ASSERT_NE(nullptr, window);
  window->TakeFocus();
  WindowEvent event;
  ASSERT_TRUE(WaitFor(WindowEventType::kFocusGained, &event));
  EXPECT_EQ(window->GetId(), event.windowId);
  EXPECT_TRUE(window->HasFocus());
  // WaitFor stopped at the focus event, so an activation found in the list cannot have come after
  // it.
  EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), WindowEventType::kActivate));

  // Drain what the display still sends, then wait with nothing queued.
  while (backend->PollEvent(event))
  {
  }
  std::thread poster([&] {
    // Gives the main thread time to be inside its wait, so that the post has to wake it and is not
    // simply found in the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WindowEvent wake;
    wake.type = WindowEventType::kWake;
    backend->PostEvent(wake);
  });
  auto start = std::chrono::steady_clock::now();
  bool woke = false;
  while (!woke && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    woke = backend->WaitEvent(event, -1) && event.type == WindowEventType::kWake;
  // A std::thread destroyed while still joinable ends the process, so the join comes before the
  // result is judged.
  poster.join();
  EXPECT_TRUE(woke);
}

TEST_F(SDL2WindowTest, TheScreenSwitchesTheRealWindowAndStoresTheSize)
{
  ResetShellStateForTesting();
  PlayerPrefsStore* savedStore = PlayerPrefs::GetStore();
  PlayerPrefs::SetStore(nullptr);   // the in-memory store
  WindowCreateParams params;
  std::unique_ptr<PlatformWindow> window = backend->CreateWindow(params);
  ASSERT_NE(nullptr, window);
  {
    // The inner block destroys the screen manager while the window and the backend it was given
    // still exist, so the check after the block sees what its destructor did to the window.
    ScreenManagerWin screen(backend.get());
    screen.SetWindow(window.get());
    // The window was created hidden; setting a resolution must also show it.
    ASSERT_TRUE(screen.SetResolution(800, 600, false, 0));
    EXPECT_TRUE(window->IsVisible());
    int width = 0, height = 0;
    window->GetClientSize(width, height);
    EXPECT_EQ(800, width);
    EXPECT_EQ(600, height);
    EXPECT_EQ(800, PlayerPrefs::GetInt(MakeEngineString("Screenmanager Resolution Width")));

    ASSERT_TRUE(screen.SetResolution(1280, 1024, true, 0));
    EXPECT_TRUE(screen.IsFullScreen());
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_EQ(1, PlayerPrefs::GetInt(MakeEngineString("Screenmanager Is Fullscreen mode")));

    screen.SetFullScreen(false);
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(0, PlayerPrefs::GetInt(MakeEngineString("Screenmanager Is Fullscreen mode")));
    // Leaving the screen manager gives the desktop back even from full screen.
    ASSERT_TRUE(screen.SetResolution(1280, 1024, true, 0));
  }
  EXPECT_FALSE(window->IsFullscreen());
  // DeleteAll works on the store in use, so it has to run before the saved store is put back. The
  // other way round it would wipe that store's preferences.
  PlayerPrefs::DeleteAll();
  PlayerPrefs::SetStore(savedStore);
  ResetShellStateForTesting();
}

// Typed text with the input method off comes from the keyboard layout (the server's,
// shift included), once per press and after its key event; with it on, SDL's own text
// comes, and only that. Key presses go to the window through the X server.
TEST_F(SDL2WindowTest, KeysTypeTheirLayoutsTextWhileTheInputMethodIsOff)
{
  WindowCreateParams params;
  params.hidden = false;
  std::unique_ptr<PlatformWindow> window = backend->CreateWindow(params);
  ASSERT_NE(nullptr, window);
  window->TakeFocus();
  ASSERT_TRUE(WaitFor(WindowEventType::kFocusGained));
  SDL_SysWMinfo info;
  // SDL compares this version with its own and fails the query if it is not filled in first.
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_TRUE, SDL_GetWindowWMInfo(reinterpret_cast<SDL_Window*>(window->GetNativeHandle()), &info));
  std::string reason;
  // A second connection to the same server, as another program would have, so the key events pass
  // through the server and not straight into SDL's queue.
  Display* connection = XOpenDisplay(GetTestXDisplay(reason).c_str());
  ASSERT_NE(nullptr, connection) << reason;
  ::Window target = info.info.x11.window;

  // Key names the key and state holds the modifiers, so a capital A is XK_a with shift. Return and
  // control+A must give a key event without text. The input method goes off, on and off again, so
  // the last row shows that the layout's text returns after SDL's has been in use.
  struct Case
  {
    bool inputMethod;
    KeySym key;
    unsigned state;
    const char* text;   // "" for none
  } cases[] = {
    {false, XK_a, 0, "a"},
    {false, XK_a, ShiftMask, "A"},
    {false, XK_1, ShiftMask, "!"},
    {false, XK_Return, 0, ""},
    {false, XK_a, ControlMask, ""},
    {true, XK_b, 0, "b"},
    {true, XK_Return, 0, ""},
    {false, XK_c, 0, "c"},
  };
  for (const Case& c : cases)
  {
    window->SetTextInput(c.inputMethod);
    EXPECT_EQ(c.inputMethod, SDL_IsTextInputActive() == SDL_TRUE);
    WindowEvent drop;
    // Throws away what is left from before, so got holds only the results of this key.
    while (backend->PollEvent(drop))
    {
    }
    for (int type : {KeyPress, KeyRelease})
    {
      XEvent event = {};
      event.xkey.type = type;
      event.xkey.display = connection;
      event.xkey.window = target;
      event.xkey.root = DefaultRootWindow(connection);
      event.xkey.time = CurrentTime;
      event.xkey.same_screen = True;
      // X key events carry the key's number, not its symbol, so the symbol is looked up in the
      // server's current layout.
      event.xkey.keycode = XKeysymToKeycode(connection, c.key);
      event.xkey.state = c.state;
      XSendEvent(connection, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    // Xlib buffers requests; this sends both events off and waits until the server has handled
    // them. Without it they could sit in the buffer while the loop below waits.
    XSync(connection, False);
    std::vector<WindowEvent> got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    bool released = false;
    while (!released && std::chrono::steady_clock::now() < end)
    {
      WindowEvent event;
      if (!backend->WaitEvent(event, 50))
        continue;
      if (event.type == WindowEventType::kKeyDown || event.type == WindowEventType::kText)
        got.push_back(event);
      // The release was sent after the press, so it marks the end of what the press can produce,
      // and the loop need not use up its 800 ms.
      released = event.type == WindowEventType::kKeyUp;
    }
    ASSERT_TRUE(released) << "key " << c.key;
    ASSERT_FALSE(got.empty()) << "key " << c.key;
    EXPECT_EQ(WindowEventType::kKeyDown, got[0].type) << "key " << c.key;
    // A key with text gives exactly two events, the press and then one text; a key without gives
    // the press alone. Text from both the layout and SDL would make three, and the assertion would
    // catch it.
    std::size_t expected = *c.text != 0 ? 2 : 1;
    ASSERT_EQ(expected, got.size()) << "key " << c.key << ", input method " << c.inputMethod;
    if (expected == 2)
    {
      EXPECT_EQ(WindowEventType::kText, got[1].type);
      EXPECT_EQ(c.text, got[1].text);
      EXPECT_EQ(window->GetId(), got[1].windowId);
    }
  }
  // The last row left the input method off, so it is switched on again before the window goes.
  window->SetTextInput(true);
  XCloseDisplay(connection);
}

// The layer remembers what it set SDL's input method to; the switch is SDL's one for
// every window, and SDL turns it on again when its video starts anew.
TEST_F(SDL2WindowTest, TheInputMethodSwitchIsOneForAllWindowsAndIsAskedAgainAfterARestart)
{
  std::unique_ptr<PlatformWindow> first = backend->CreateWindow(WindowCreateParams());
  std::unique_ptr<PlatformWindow> second = backend->CreateWindow(WindowCreateParams());
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  // The windows alternate to catch a memory kept per window: the first is set off, then the second
  // on. If the first still believed in its own "off", the third step would do nothing and SDL
  // would stay on.
  const struct { PlatformWindow* window; bool on; } steps[] = {
    {first.get(), false}, {second.get(), true}, {first.get(), false}, {first.get(), true}, {second.get(), false}};
  for (const auto& step : steps)
  {
    step.window->SetTextInput(step.on);
    EXPECT_EQ(step.on, SDL_IsTextInputActive() == SDL_TRUE) << (step.window == first.get() ? "first" : "second") << " window";
  }
  first.reset();
  second.reset();
  // The old backend must be gone before the new one opens. Assigning alone would open the new one
  // first, because the right side is evaluated before the old object is destroyed, and there would
  // be no real restart.
  backend.reset();
  std::string reason;
  backend = OpenTestSDL2Backend(reason);
  ASSERT_NE(nullptr, backend) << reason;
  std::unique_ptr<PlatformWindow> window = backend->CreateWindow(WindowCreateParams());
  ASSERT_NE(nullptr, window);
  SDL_StartTextInput();   // as SDL's video start does
  // The last step before the restart also set "off". If the layer still trusted that, it would
  // skip this call and leave on the input that was just started.
  window->SetTextInput(false);
  EXPECT_FALSE(SDL_IsTextInputActive() == SDL_TRUE) << "after a restart the layer asks SDL again";
  window->SetTextInput(true);
  EXPECT_TRUE(SDL_IsTextInputActive() == SDL_TRUE);
}
