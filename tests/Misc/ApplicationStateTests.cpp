/*
 * Drives the pause, focus, quit and start resolution code and records its outward effects. The
 * hooks, RecordingScreen and the message handler of AppMessageProbe append text to the one list
 * g_Events, so a test can check both what happened and in which order. The fixture replaces global
 * state (hooks, manager slots and, if there is none, the screen manager) and puts it back
 * afterwards. Whether the engine counts as loaded is controlled by filling a manager slot.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "../BaseClasses/MessageTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/ApplicationHooks.h"
#include "Runtime/Misc/ApplicationState.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::vector<std::string> g_Events;
}

// Stands for a script: records the application messages with their argument and
// may act on them (Application.CancelQuit in OnApplicationQuit).
class AppMessageProbe : public Component
{
  // The class ID 217 must match the one InitAppMessageProbe registers its handler for.
  DECLARE_ENGINE_CLASS(AppMessageProbe, Component, 217)
public:
  AppMessageProbe(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  // Runs after the message has been recorded and while it is still being delivered, so a test can
  // act as a script would. Empty by default.
  std::function<void(const std::string&)> onMessage;
};

namespace
{
// Records the message name, with the argument added only when it is a bool:
// "OnApplicationPause(true)", but plain "OnApplicationQuit".
void ProbeHandler(Object* receiver, int messageID, MessageArgument& argument)
{
  MessageIdentifier message = GetMessageHandler().GetMessageForID(messageID);
  std::string text = message.messageName;
  if (argument.type == kMessageParameterBool)
    text += argument.GetBool() ? "(true)" : "(false)";
  g_Events.push_back(text);
  // The cast holds because this handler is registered for the probe's own class ID.
  AppMessageProbe* probe = static_cast<AppMessageProbe*>(receiver);
  if (probe->onMessage)
    probe->onMessage(message.messageName);
}
bool ProbeCanHandle(Object*, int, MessageArgument&) { return true; }
void InitAppMessageProbe() { RegisterGeneralMessageHandler(217, &ProbeHandler, &ProbeCanHandle); }
}
IMPLEMENT_ENGINE_CLASS(AppMessageProbe, &InitAppMessageProbe, nullptr)

namespace
{
class RecordingScreen : public ScreenManager
{
public:
  void SetLockCursor(bool lock) override { g_Events.push_back(lock ? "lock cursor" : "unlock cursor"); }
  void SetShowCursor(bool show) override { g_Events.push_back(show ? "show cursor" : "hide cursor"); }
  bool SetResolution(int width, int height, bool fullScreen, int refreshRate) override
  {
    g_Events.push_back("resolution " + std::to_string(width) + "x" + std::to_string(height) + (fullScreen ? " full" : " window"));
    // A width of zero or less stands for a mode the screen refuses, which lets a test provoke a
    // failure through the preferences.
    return width > 0;
  }
};

// Read by the buildVersionNumber hook at each call, so a test can change the data version after
// SetUp.
int g_DataVersion = 0;
int g_ShutdownCalls = 0;

class ApplicationStateTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    // Keeps a copy, since GetApplicationHooks returns a reference through which the lines below
    // overwrite the live hooks.
    m_SavedHooks = GetApplicationHooks();
    ApplicationHooks& hooks = GetApplicationHooks();
    // Clears all hooks first, so that those not set below are at their defaults whatever ran
    // before.
    hooks = ApplicationHooks();
    hooks.setAudioPause = [](bool paused) { g_Events.push_back(paused ? "audio paused" : "audio resumed"); };
    hooks.notifyTimePauseChange = [] { g_Events.push_back("time notified"); };
    hooks.resetAllInput = [] { g_Events.push_back("input reset"); };
    hooks.buildVersionNumber = [] { return g_DataVersion; };
    hooks.shutdownAfterQuit = [] { ++g_ShutdownCalls; };
    hooks.stopPreloadManager = [] { g_Events.push_back("preload stopped"); };
    ResetApplicationStateForTests();
    // Comes after the reset, so that nothing recorded during it counts as an event of the test.
    g_Events.clear();
    g_DataVersion = VersionTextToNumber("3.5.1f2");
    g_ShutdownCalls = 0;

    // TearDown restores these by index, so the order here must stay the same as there. An empty
    // slot makes the engine look not yet loaded.
    for (ManagerSlot slot : {kPlayerSettingsManager, kBuildSettingsManager})
    {
      m_Saved.push_back(GetManagerBySlot(slot));
      SetManagerInSlot(slot, nullptr);
    }
    // A screen manager that already exists is left in place. Its calls are not recorded then, so
    // tests that expect screen events must check OwnsScreen and skip.
    m_OwnScreen = GetScreenManagerPtr() == nullptr;
    if (m_OwnScreen)
      InitScreenManager(new RecordingScreen());

    listener = MakeGameObject("listener");
    EngineString error;
    probe = static_cast<AppMessageProbe*>(AddComponentToGameObject(*listener, AppMessageProbe::kClassID, nullptr, &error));
    ASSERT_NE(probe, nullptr) << error.c_str();
    listener->Activate();
  }
  void TearDown() override
  {
    DestroyObjectImmediate(listener, true);
    if (m_OwnScreen)
      ReleaseScreenManager();
    // The slots get their old managers back before the ones made by Load are deleted, so no slot
    // is left pointing to a deleted object.
    SetManagerInSlot(kPlayerSettingsManager, m_Saved[0]);
    SetManagerInSlot(kBuildSettingsManager, m_Saved[1]);
    for (Object* made : m_Made)
      DeleteObject(made);
    ResetApplicationStateForTests();
    // Restored last, so the destruction and reset above still run with the recording hooks.
    GetApplicationHooks() = m_SavedHooks;
  }

  // Any manager object marks the slot as loaded.
  void Load(ManagerSlot slot)
  {
    // The class does not matter, only that the slot is not null. The fixture owns the object and
    // deletes it in TearDown.
    Object* manager = CreateObjectOfClass(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault);
    m_Made.push_back(manager);
    SetManagerInSlot(slot, manager);
  }
  std::vector<std::string> Messages() const
  {
    std::vector<std::string> only;
    for (const std::string& e : g_Events)
      if (e.rfind("OnApplication", 0) == 0)
        only.push_back(e);
    return only;
  }
  bool OwnsScreen() const { return m_OwnScreen; }

  GameObject* listener = nullptr;
  AppMessageProbe* probe = nullptr;

private:
  ApplicationHooks m_SavedHooks;
  std::vector<Object*> m_Saved;
  std::vector<Object*> m_Made;
  bool m_OwnScreen = false;
};
}

TEST_F(ApplicationStateTest, PausingTwiceSendsOnePauseMessageAndARequestWhilePausedIsIgnored)
{
  Load(kBuildSettingsManager);
  // A request on its own sends nothing to scripts; only the change to paused does.
  SetPauseState(kPlayerPauseRequested);
  EXPECT_TRUE(Messages().empty());
  SetPauseState(kPlayerPaused);
  SetPauseState(kPlayerPaused);
  // A request must not turn a finished pause back into a pending one.
  SetPauseState(kPlayerPauseRequested);
  EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
  EXPECT_EQ(Messages(), std::vector<std::string>{"OnApplicationPause(true)"});
  EXPECT_FALSE(GetScreenManager().IsActive());

  g_Events.clear();
  SetPauseState(kPlayerRunning);
  // The script message comes last, when audio, time and input have already been brought back.
  EXPECT_EQ(g_Events, (std::vector<std::string>{"audio resumed", "time notified", "input reset", "OnApplicationPause(false)"}));
  EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
}

TEST_F(ApplicationStateTest, PauseChangesWaitForTheEngineToBeLoaded)
{
  SetManagerInSlot(kBuildSettingsManager, nullptr);
  SetPauseState(kPlayerPaused);
  EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
  EXPECT_TRUE(g_Events.empty());
}

TEST_F(ApplicationStateTest, RunInBackgroundSwitchedOnWhilePausedResumesAtOnce)
{
  Load(kBuildSettingsManager);
  SetPauseState(kPlayerPaused);
  g_Events.clear();
  // A game allowed to run in the background has no reason to stay paused, so this goes through the
  // same steps as an ordinary resume.
  SetRunInBackground(true);
  EXPECT_TRUE(GetRunInBackground());
  EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
  EXPECT_EQ(g_Events, (std::vector<std::string>{"audio resumed", "time notified", "input reset", "OnApplicationPause(false)"}));

  g_Events.clear();
  SetRunInBackground(false);
  SetRunInBackground(false);
  EXPECT_FALSE(GetRunInBackground());
  EXPECT_TRUE(g_Events.empty());
}

TEST_F(ApplicationStateTest, FocusMessagesGoOnlyToDataNewerThanTheOldFormatDecidedOnce)
{
  Load(kBuildSettingsManager);
  struct Case { const char* version; bool sent; };
  // The limit lies between 2.6.1f3, which gets no focus messages, and 2.6.1f4, which does.
  for (Case c : {Case{"2.6.1f3", false}, Case{"2.6.0f7", false}, Case{"2.6.1f4", true}, Case{"3.5.1f2", true}})
  {
    // Forgets the answer kept from the previous case; otherwise the first version would decide for
    // all of them.
    ResetApplicationStateForTests();
    g_Events.clear();
    g_DataVersion = VersionTextToNumber(c.version);
    SendApplicationFocus(true);
    // The first answer holds for the run, whatever the data says later.
    g_DataVersion = c.sent ? 0 : VersionTextToNumber("9.0.0f1");
    SendApplicationFocus(false);
    std::vector<std::string> expected;
    if (c.sent)
      expected = {"OnApplicationFocus(true)", "OnApplicationFocus(false)"};
    EXPECT_EQ(Messages(), expected) << c.version;
  }
}

TEST_F(ApplicationStateTest, StartupSendsPauseThenFocus)
{
  Load(kBuildSettingsManager);
  SendStartupPauseAndFocus();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"OnApplicationPause(false)", "OnApplicationFocus(true)"}));
}

TEST_F(ApplicationStateTest, AScriptCancelsAQuitUnlessItIsForced)
{
  if (!OwnsScreen())
    GTEST_SKIP() << "a screen manager exists already";
  Load(kPlayerSettingsManager);
  // Withdraws the quit from inside the message, as a script does with Application.CancelQuit.
  probe->onMessage = [](const std::string& name) {
    if (name == "OnApplicationQuit")
      SetShouldQuit(false);
  };
  // RequestQuit looks at the flag again after the message. Since the script cleared it, nothing is
  // shut down and the player keeps running.
  EXPECT_FALSE(RequestQuit(false));
  EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
  EXPECT_FALSE(GetShouldQuit());
  EXPECT_EQ(g_ShutdownCalls, 0);
  EXPECT_EQ(g_Events, std::vector<std::string>{"OnApplicationQuit"});

  g_Events.clear();
  // The probe still cancels, but a forced quit goes on regardless. The player ends up paused
  // although no OnApplicationPause is sent.
  EXPECT_TRUE(RequestQuit(true));
  EXPECT_EQ(g_ShutdownCalls, 1);
  EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
  EXPECT_EQ(g_Events, (std::vector<std::string>{"OnApplicationQuit", "show cursor", "show cursor", "unlock cursor", "unlock cursor",
                                                "preload stopped"}));
  EXPECT_FALSE(GetScreenManager().IsActive());
}

TEST_F(ApplicationStateTest, QuitBeforeTheManagersAreLoadedGoesThroughSilently)
{
  SetManagerInSlot(kPlayerSettingsManager, nullptr);
  // Without player settings scripts are not asked, so nothing can cancel and the shutdown hook
  // still runs once.
  EXPECT_TRUE(RequestQuit(false));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(g_ShutdownCalls, 1);
}

TEST_F(ApplicationStateTest, ScreenPreferencesChooseTheStartResolution)
{
  if (!OwnsScreen())
    GTEST_SKIP() << "a screen manager exists already";
  // No getPrefInt hook is set here, so the built-in defaults apply: 640x480, full screen.
  EXPECT_TRUE(ApplyScreenPrefs());
  EXPECT_EQ(g_Events, (std::vector<std::string>{"resolution 640x480 full", "show cursor"}));

  g_Events.clear();
  GetApplicationHooks().getPrefInt = [](const char* key, int fallback) {
    std::string name = key;
    return name == "Screenmanager Is Fullscreen mode" ? 0 : name == "Screenmanager Resolution Width" ? -1 : fallback;
  };
  // The stored width of -1 is passed on unchanged and refused by RecordingScreen. The failure is
  // returned, yet the cursor is still shown.
  EXPECT_FALSE(ApplyScreenPrefs());
  EXPECT_EQ(g_Events, (std::vector<std::string>{"resolution -1x480 window", "show cursor"}));
}
