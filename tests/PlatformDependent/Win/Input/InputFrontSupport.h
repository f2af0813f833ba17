#pragma once
// An input manager and a screen in their slots, a running raw-input back end over
// headless joysticks, and the front's globals put back afterwards.
#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>
#include "Platform/WinAPI/ConsoleStreams.h"
#include "Input/InputTestSupport.h"
#include "Platform/Joystick/HeadlessJoystickDevices.h"
#include "Platform/Window/HeadlessWindowBackend.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "PlatformDependent/Win/Input/RawInputBackend.h"
#include "Platform/Window/VirtualKeys.h"
#include "Runtime/Graphics/ScreenManager.h"

// One headless window for every test (its state is only read by the tests that set it).
inline HeadlessWindow& TestHeadlessWindow()
{
  static HeadlessWindowBackend backend;
  static std::unique_ptr<PlatformWindow> window = backend.CreateWindow(WindowCreateParams());
  return static_cast<HeadlessWindow&>(*window);
}
inline InputWindowHandle TestWindow()
{
  return &TestHeadlessWindow();
}

// Which physical keys the key handler reads as held.
struct HeldKeys
{
  static inline bool left = false, right = false;
  static bool Query(int vk) { return vk == kVK_LShift ? left : vk == kVK_RShift ? right : false; }
};

// A config folder of the test's own (so no stored "Input" value of the machine's user
// counts), the environment put back afterwards.
class ScopedConfigFolder
{
public:
  ScopedConfigFolder()
  {
    const char* old = GetEnvironmentValue("XDG_CONFIG_HOME");
    m_Had = old != nullptr;
    m_Saved = old != nullptr ? old : "";
    path = std::filesystem::temp_directory_path() /
           ("input_config_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    SetEnvironmentValue("XDG_CONFIG_HOME", path.string().c_str());
  }
  ~ScopedConfigFolder()
  {
    SetEnvironmentValue("XDG_CONFIG_HOME", m_Had ? m_Saved.c_str() : nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;

private:
  std::string m_Saved;
  bool m_Had = false;
};

class InputFrontFixture : public testing::Test
{
protected:
  void SetUp() override
  {
    HeldKeys::left = HeldKeys::right = false;
    InputBackend::SetKeyHeldQuery(&HeldKeys::Query);
    SetInputJoystickDevices(&joysticks);
    if (GetScreenManagerPtr() == nullptr)
    {
      InitScreenManager();
      ownsScreen = true;
    }
    GetScreenManager().SetWidthAndHeight(640, 480);
  }
  void TearDown() override
  {
    InputShutdown();
    SetInputJoystickDevices(nullptr);
    InputBackend::SetKeyHeldQuery(nullptr);
    backend.reset();
    if (ownsScreen)
      ReleaseScreenManager();
  }

  // A back end made straight, without the preference list.
  RawInputBackend& StartBackend()
  {
    backend = std::make_unique<RawInputBackend>(&joysticks);
    EXPECT_TRUE(backend->Init(TestWindow()));
    backend->SetActive(true);
    return *backend;
  }

  InputState& State() { return input->GetInputState(); }

  static InputMessage Key(InputMessageKind kind, int vk, bool extended = false)
  {
    InputMessage m;
    m.kind = kind;
    m.virtualKey = vk;
    m.extended = extended;
    return m;
  }
  static InputMessage RawMouse(int x, int y)
  {
    InputMessage m;
    m.kind = kInputRawMouse;
    m.rawX = x;
    m.rawY = y;
    return m;
  }
  static InputMessage RawWheel(int delta)
  {
    InputMessage m;
    m.kind = kInputRawMouse;
    m.rawHasWheel = true;
    m.rawWheel = delta;
    return m;
  }

  ScopedManager<InputManager> input;
  ScopedSlot inputSlot{kInputManager, input.get()};
  HeadlessJoystickDevices joysticks;
  std::unique_ptr<RawInputBackend> backend;
  bool ownsScreen = false;
};
