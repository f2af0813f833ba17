// The sample game's Greeter script reading the Horizontal axis while "d" is held down in
// a (headless) window: key events go through the window events into input, the frame
// polls and updates the axes, and the script logs each value it sees.
#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>
#include "GameCode/GameCodeTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Platform/WinAPI/ConsoleStreams.h"
#include "Platform/Window/HeadlessWindowBackend.h"
#include "Platform/Window/VirtualKeys.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourUpdateList.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Support/LogCapture.h"

namespace
{
// Replaces the engine's time source, delayed calls and input manager with its own and remembers
// the previous ones, so a test can drive frames by hand. Key only queues an event; nothing reaches
// input or the scripts until Frame runs.
class SampleGameInput : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    m_PreviousSource = GetGameTimeSource();
    SetGameTimeSource(&clock);
    m_PreviousCalls = GetManagerBySlot(kDelayedCallManager);
    calls = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInSlot(kDelayedCallManager, calls);
    m_PreviousInput = GetManagerBySlot(kInputManager);
    SetManagerInSlot(kInputManager, input.get());

    // No stored back-end list: the default one.
    const char* old = GetEnvironmentValue("XDG_CONFIG_HOME");
    // Whether the variable was set is kept apart from its value, because TearDown must remove a
    // variable that was unset rather than set it to an empty string. The value is copied before
    // the variable is overwritten, as the old pointer may not outlive that.
    m_HadConfig = old != nullptr;
    m_SavedConfig = old != nullptr ? old : "";
    m_Config = std::filesystem::temp_directory_path() / ("sample_input_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_Config);
    SetEnvironmentValue("XDG_CONFIG_HOME", m_Config.string().c_str());

    window = windows.CreateWindow(WindowCreateParams());
    InputInit(window.get());
    InputSetActive(true);
  }
  void TearDown() override
  {
    // Input was started on the window, so it is shut down before the window goes.
    InputShutdown();
    // A key that a test left held would otherwise still count as down in the next test.
    ForgetHeldVirtualKeys();
    window.reset();
    SetEnvironmentValue("XDG_CONFIG_HOME", m_HadConfig ? m_SavedConfig.c_str() : nullptr);
    std::filesystem::remove_all(m_Config);
    if (gameObject != nullptr)
      DestroyObjectImmediate(gameObject);
    // The script goes after the game object, whose behaviour refers to it.
    if (script != nullptr)
      DeleteObject(script);
    SetManagerInSlot(kInputManager, m_PreviousInput);
    DeleteObject(calls);
    SetManagerInSlot(kDelayedCallManager, m_PreviousCalls);
    SetGameTimeSource(m_PreviousSource);
    MonoManagerFixture::TearDown();
  }

  void AddGreeter() { AddScript("Greeter"); }

  void AddScript(const char* className)
  {
    gameObject = CreateGameObjectWithComponents(EngineString("Spinner"), "Transform", nullptr);
    script = CreateMonoScriptForClass(ScriptClass(className));
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // The script is set before the behaviour joins the game object, so the object never holds a
    // behaviour without its script.
    behaviour->SetScript(PPtr<MonoScript>(script));
    gameObject->AddComponentInternal(behaviour);
  }

  void Key(bool down, bool repeat, int virtualKey = 'D', int scanCode = 0x20)
  {
    WindowEvent e;
    e.type = down ? WindowEventType::kKeyDown : WindowEventType::kKeyUp;
    e.windowId = window->GetId();
    e.virtualKey = virtualKey;
    e.scanCode = scanCode;
    e.repeat = repeat;
    windows.PostEvent(e);
  }

  // One frame of 0.1 s: window events, the input poll, the axes, the scripts.
  void Frame()
  {
    // The queue is emptied before the poll and the axes, so a key queued before Frame already
    // counts for the scripts of that same frame.
    WindowEvent e;
    while (windows.PollEvent(e))
      InputHandleWindowEvent(window.get(), e);
    InputPoll();
    ++clock.frame;
    // The step must equal the one given to UpdateAxes, or the axes and the scripts would disagree
    // about how much time has passed.
    clock.time += 0.1;
    input->UpdateAxes(0.1f);
    calls->Update(kRunStartupFrame);
    GetUpdateBehaviours().Update();
    calls->Update(kRunDynamicFrameRate);
    // Input's frame ends last, after the scripts have had their chance to read it.
    input->EndFrame();
  }

  ScopedManager<InputManager> input;
  HeadlessWindowBackend windows;
  std::unique_ptr<PlatformWindow> window;
  ManualTimeSource clock;
  DelayedCallManager* calls = nullptr;
  GameObject* gameObject = nullptr;
  MonoScript* script = nullptr;

private:
  const GameTimeSource* m_PreviousSource = nullptr;
  Object* m_PreviousCalls = nullptr;
  Object* m_PreviousInput = nullptr;
  std::filesystem::path m_Config;
  std::string m_SavedConfig;
  bool m_HadConfig = false;
};

TEST_F(SampleGameInput, HeldDRampsHorizontalToOneAndReleasingItBringsItBack)
{
  ASSERT_NE(ScriptClass("Greeter"), nullptr);
  LogCapture log;
  AddGreeter();
  Frame();
  EXPECT_EQ(log.Count("Greeter: Horizontal"), 0u) << "nothing held, nothing logged";

  Key(true, false);
  // The axis gains 0.3 in each frame of 0.1 s: 0.30, 0.60, 0.90, and then 1.00 because it stops at
  // 1. The last two of the six frames show that a value that stays the same is not logged again.
  for (int frame = 0; frame < 6; ++frame)
  {
    Frame();
    Key(true, true);   // the key's auto-repeat while it is held
  }
  std::string text = log.Text();
  size_t a = text.find("Greeter: Horizontal 0.30");
  size_t b = text.find("Greeter: Horizontal 0.60");
  size_t c = text.find("Greeter: Horizontal 0.90");
  size_t d = text.find("Greeter: Horizontal 1.00");
  ASSERT_NE(a, std::string::npos) << text;
  // A text that is not found gives npos, the largest size_t, so the rising chain together with the
  // check on d proves that all four were found.
  EXPECT_TRUE(a < b && b < c && c < d && d != std::string::npos) << text;
  EXPECT_EQ(log.Count("Greeter: Horizontal 1.00"), 1u) << "held at 1 once there";

  // The loop's last auto-repeat is still queued, and the next frame handles it before this
  // release.
  Key(false, false);
  for (int frame = 0; frame < 5; ++frame)
    Frame();
  EXPECT_NE(log.Text().find("Greeter: Horizontal 0.00"), std::string::npos) << log.Text();
}

TEST_F(SampleGameInput, SpaceIsLoggedAsAJumpOncePerPress)
{
  ASSERT_NE(ScriptClass("Jumper"), nullptr);
  LogCapture log;
  AddScript("Jumper");
  Frame();
  for (int press = 0; press < 2; ++press)
  {
    Key(true, false, ' ', 0x39);
    Frame();
    Key(true, true, ' ', 0x39);   // held: no second jump
    Frame();
    // The release needs a frame of its own turn, so that the next round starts a new press and
    // does not continue the held one.
    Key(false, false, ' ', 0x39);
    Frame();
  }
  EXPECT_EQ(log.Count("Jump\n"), 2u) << log.Text();
}
}
