// SDL events pushed into the SDL window layer on a private X display, through input
// into the input state: the key codes and their quirks, both shift keys, raw mouse
// motion and wheel steps, typed text.
#include <SDL2/SDL.h>
#include <cstring>
#include "PlatformDependent/Win/Input/InputFrontSupport.h"
#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include "Support/XvfbDisplay.h"

namespace
{
// Each test pushes made-up SDL events onto SDL's own queue with Key or SDL_PushEvent, then calls
// Frame, which carries them through the window layer into input. Only after Frame do the checks on
// the input state mean anything.
class SDLInputTest : public InputFrontFixture
{
protected:
  void SetUp() override
  {
    InputFrontFixture::SetUp();
    InputBackend::SetKeyHeldQuery(nullptr);   // held keys as the window reports them
    std::string reason;
    windows = OpenTestSDL2Backend(reason);
    if (windows == nullptr)
      GTEST_SKIP() << "no X display for SDL: " << reason;
    window = windows->CreateWindow(WindowCreateParams());
    ASSERT_NE(window, nullptr) << windows->GetLastError();
    WindowEvent drop;
    // Drains whatever creating the window queued, so a test's first Frame sees only the events
    // that test pushed.
    while (windows->PollEvent(drop))
    {
    }
    InputInit(window.get());
    InputSetActive(true);
  }
  void TearDown() override
  {
    // Input was given the bare window pointer, so it is shut down before the window goes, and the
    // window goes before the back end that made it. This also runs after a skipped SetUp, when
    // both pointers are still null.
    InputShutdown();
    ForgetHeldVirtualKeys();
    window.reset();
    windows.reset();
    InputFrontFixture::TearDown();
  }

  static void Key(bool down, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
  {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  // The window layer's events to input, then the frame's poll.
  void Frame()
  {
    // Ends the previous frame first, so a key-down or key-up seen after this call belongs to the
    // events delivered below and not to an earlier frame.
    input->EndFrame();
    WindowEvent e;
    while (windows->PollEvent(e))
      InputHandleWindowEvent(window.get(), e);
    InputPoll();
  }

  ScopedConfigFolder config;
  std::unique_ptr<WindowBackend> windows;
  std::unique_ptr<PlatformWindow> window;
};

TEST_F(SDLInputTest, KeysArriveWithTheirKeyCodes)
{
  struct Case
  {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    int code;
  } cases[] = {
    {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 271},
    {"print screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 317},
    {"right ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 305},
    {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, 308},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, 286},
    {"d", SDL_SCANCODE_D, SDLK_d, 100},
    {"keypad 7", SDL_SCANCODE_KP_7, SDLK_KP_7, 263},
  };
  for (const Case& c : cases)
  {
    // Each key is pressed and released in separate frames, so both edges can be checked and no key
    // stays held into the next case.
    Key(true, c.scancode, c.sym);
    Frame();
    EXPECT_TRUE(input->GetKeyDown(c.code)) << c.what;
    Key(false, c.scancode, c.sym);
    Frame();
    EXPECT_TRUE(input->GetKeyUp(c.code)) << c.what;
  }
}

TEST_F(SDLInputTest, BothShiftKeysAreToldApart)
{
  Key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
  Frame();
  EXPECT_TRUE(input->GetKeyDown(304));
  EXPECT_FALSE(input->GetKey(303));
  Key(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT);
  Frame();
  EXPECT_TRUE(input->GetKeyDown(303));
  EXPECT_TRUE(input->GetKey(304));
  // Left goes up while right is still held, so the modifier state keeps only the right bit. Just
  // 304 may report a release.
  Key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_RSHIFT);
  Frame();
  EXPECT_TRUE(input->GetKeyUp(304));
  EXPECT_TRUE(input->GetKey(303));
  EXPECT_FALSE(input->GetKeyUp(303));
}

TEST_F(SDLInputTest, MouseMotionWheelAndTypedText)
{
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 50;
  e.motion.xrel = 10;
  e.motion.yrel = 4;
  SDL_PushEvent(&e);
  SDL_zero(e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 2;
  e.wheel.preciseY = 2;   // two notches in one record: one step
  SDL_PushEvent(&e);
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "\xC3\xA9\xF0\x9F\x98\x80");
  SDL_PushEvent(&e);
  Frame();
  // Only the relative motion counts, not the position (100, 50): 10 and 4 are halved to 5 and 2,
  // and y changes sign because SDL's y grows downwards. The wheel's 2 becomes 1 in z.
  EXPECT_EQ(input->GetMouseDelta(), Vector3f(5, -2, 1));
  EXPECT_EQ(input->GetInputString(), "\xC3\xA9\xF0\x9F\x98\x80");
}
}
