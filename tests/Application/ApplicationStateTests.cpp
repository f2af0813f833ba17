/*
 * Runs the player's pause, focus, quit and start-resolution calls and checks which effects they
 * have and in what order. Application hooks, a recording screen manager, a queued preload and a
 * component that receives script messages append to one shared list, g_Events, so a single
 * comparison covers the order across all of them. The fixture replaces global state (hooks,
 * manager slots, application state) before a test and puts it back afterwards. The settings slots
 * start out empty; a test loads the managers it needs, and their absence is itself a case under
 * test.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "../BaseClasses/MessageTestSupport.h"
#include "../Input/InputTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/PreloadOperation.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Shared by the hooks, the screen, the probe and the queued load, since their relative order is
// what the tests compare. SetUp clears it, and tests clear it again between steps.
std::vector<std::string> g_Events;
}

// Stands for a script: records the application messages with their argument and
// may act on them (Application.CancelQuit in OnApplicationQuit).
class AppMessageProbe : public Component
{
  DECLARE_ENGINE_CLASS(AppMessageProbe, Component, 217)
public:
  AppMessageProbe(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  // Runs after the message has been recorded, so whatever it sets off comes later in g_Events.
  // Left empty, the probe only records.
  std::function<void(const std::string&)> onMessage;
};

namespace
{
// Bool arguments become part of the text, as in "OnApplicationPause(true)"; messages with another
// kind of argument or none are recorded by name alone. The cast below holds because this handler
// is registered for the probe's class ID only.
void ProbeHandler(Object* receiver, int messageID, MessageArgument& argument)
{
  MessageIdentifier message = GetMessageHandler().GetMessageForID(messageID);
  std::string text = message.messageName;
  if (argument.type == kMessageParameterBool)
    text += argument.GetBool() ? "(true)" : "(false)";
  g_Events.push_back(text);
  AppMessageProbe* probe = static_cast<AppMessageProbe*>(receiver);
  if (probe->onMessage)
    probe->onMessage(message.messageName);
}
bool ProbeCanHandle(Object*, int, MessageArgument&) { return true; }
// 217 must stay equal to the ID in the probe's class declaration, or the messages would not reach
// ProbeHandler.
void InitAppMessageProbe() { RegisterGeneralMessageHandler(217, &ProbeHandler, &ProbeCanHandle); }
}
IMPLEMENT_ENGINE_CLASS(AppMessageProbe, &InitAppMessageProbe, nullptr)

namespace
{
// Needs no real display. SetResolution records the request before it answers, so a refused one is
// in the list too, and a width of zero or less is how a test makes it fail.
class RecordingScreen : public ScreenManager
{
public:
  void SetLockCursor(bool lock) override { g_Events.push_back(lock ? "lock cursor" : "unlock cursor"); }
  void SetShowCursor(bool show) override { g_Events.push_back(show ? "show cursor" : "hide cursor"); }
  bool SetResolution(int width, int height, bool fullScreen, int refreshRate) override
  {
    g_Events.push_back("resolution " + std::to_string(width) + "x" + std::to_string(height) + (fullScreen ? " full" : " window"));
    return width > 0;
  }
};

// A level load waiting in the preload manager's queue: the manager lets go of it
// when it stops.
class QueuedLoad : public PreloadOperation
{
public:
  // Runs when the last reference goes, which puts the moment the preload manager lets go into the
  // same list as the other events.
  ~QueuedLoad() override { g_Events.push_back("preload stopped"); }
};

// Preferences for one test.
class TestPrefs : public PlayerPrefsStore
{
public:
  // A missing key returns false and leaves `value` untouched, so the caller's default stands.
  bool GetInt(const EngineString& key, int& value) override
  {
    for (auto& [name, stored] : values)
      if (name == key.c_str())
      {
        value = stored;
        return true;
      }
    return false;
  }
  void SetInt(const EngineString& key, int value) override { values.push_back({key.c_str(), value}); }
  std::vector<std::pair<std::string, int> > values;
};

class ApplicationStateTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    // The copy has to be taken before the assignment below, which writes through the reference
    // into the global hooks themselves.
    m_SavedHooks = GetApplicationHooks();
    ApplicationHooks& hooks = GetApplicationHooks();
    hooks = ApplicationHooks();
    hooks.setAudioPause = [](bool paused) { g_Events.push_back(paused ? "audio paused" : "audio resumed"); };
    hooks.resetAllInput = [] { g_Events.push_back("input reset"); };
    hooks.disconnectNetworkOnQuit = [] { g_Events.push_back("network disconnected"); };
    // Comes before the list is cleared, so that nothing the reset might record shows up in a test.
    ResetApplicationStateForTests();
    g_Events.clear();
    m_InputSlot.reset(new ScopedSlot(kInputManager, input.get()));

    // TearDown puts these back by index, 0 for the player settings and 1 for the build settings,
    // so the order here and there must match.
    for (ManagerSlot slot : {kPlayerSettingsManager, kBuildSettingsManager})
    {
      m_Saved.push_back(GetManagerBySlot(slot));
      SetManagerInSlot(slot, nullptr);
    }
    // An existing screen manager is left in place. It records nothing, so tests that compare
    // screen events skip themselves when OwnsScreen() is false.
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
    SetManagerInSlot(kPlayerSettingsManager, m_Saved[0]);
    SetManagerInSlot(kBuildSettingsManager, m_Saved[1]);
    // Only now do the slots no longer point at these managers, so deleting them leaves no dangling
    // pointer behind.
    for (Object* made : m_Made)
      DeleteObject(made);
    ResetApplicationStateForTests();
    GetApplicationHooks() = m_SavedHooks;
    m_InputSlot.reset();
  }

  // The settings manager of the slot, made for the test.
  template<class T>
  T* Load(ManagerSlot slot)
  {
    T* manager = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    // The slot is given a plain pointer, so the fixture keeps its own list and deletes the manager
    // in TearDown.
    m_Made.push_back(manager);
    SetManagerInSlot(slot, manager);
    return manager;
  }
  // The default version is new enough for focus messages to be sent; tests about that limit set
  // their own.
  BuildSettings* LoadBuild(const char* version = "3.5.1f2")
  {
    BuildSettings* build = Load<BuildSettings>(kBuildSettingsManager);
    build->SetVersion(MakeEngineString(version));
    return build;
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
  ScopedManager<InputManager> input;

private:
  std::unique_ptr<ScopedSlot> m_InputSlot;
  ApplicationHooks m_SavedHooks;
  std::vector<Object*> m_Saved;
  std::vector<Object*> m_Made;
  bool m_OwnScreen = false;
};
}

TEST_F(ApplicationStateTest, PausingTwiceSendsOnePauseMessageAndARequestWhilePausedIsIgnored)
{
  // Pause changes have no effect while the build settings slot is empty, so this has to come
  // first.
  LoadBuild();
  SetPauseState(kPlayerPauseRequested);
  EXPECT_TRUE(Messages().empty());
  SetPauseState(kPlayerPaused);
  SetPauseState(kPlayerPaused);
  SetPauseState(kPlayerPauseRequested);
  EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
  EXPECT_EQ(Messages(), std::vector<std::string>{"OnApplicationPause(true)"});
  EXPECT_FALSE(GetScreenManager().IsActive());

  g_Events.clear();
  SetPauseState(kPlayerRunning);
  // Audio and input are restored before scripts hear of the resume, so a script reacting to the
  // message finds both ready.
  EXPECT_EQ(g_Events, (std::vector<std::string>{"audio resumed", "input reset", "OnApplicationPause(false)"}));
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
  LoadBuild();
  PlayerSettings* settings = Load<PlayerSettings>(kPlayerSettingsManager);
  SetPauseState(kPlayerPaused);
  g_Events.clear();
  // Turning the setting on also ends a pause already in force, with the same events in the same
  // order as a direct resume. Turning it off while running, below, causes none.
  SetRunInBackground(true);
  EXPECT_TRUE(settings->GetRunInBackground());
  EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
  EXPECT_EQ(g_Events, (std::vector<std::string>{"audio resumed", "input reset", "OnApplicationPause(false)"}));

  g_Events.clear();
  SetRunInBackground(false);
  SetRunInBackground(false);
  EXPECT_FALSE(GetRunInBackground());
  EXPECT_TRUE(g_Events.empty());
}

TEST_F(ApplicationStateTest, FocusMessagesGoOnlyToDataNewerThanTheOldFormatDecidedOnce)
{
  BuildSettings* build = LoadBuild();
  struct Case { const char* version; bool sent; };
  // The limit lies between 2.6.1f3, the last version without focus messages, and 2.6.1f4, the
  // first with them.
  for (Case c : {Case{"2.6.1f3", false}, Case{"2.6.0f7", false}, Case{"2.6.1f4", true}, Case{"3.5.1f2", true}})
  {
    // The decision is kept for the whole run, so without this reset the first case would decide
    // for all the others.
    ResetApplicationStateForTests();
    g_Events.clear();
    build->SetVersion(MakeEngineString(c.version));
    SendApplicationFocus(true);
    // The first answer holds for the run, whatever the data says later.
    build->SetVersion(MakeEngineString(c.sent ? "1.0.0f1" : "9.0.0f1"));
    SendApplicationFocus(false);
    std::vector<std::string> expected;
    if (c.sent)
      expected = {"OnApplicationFocus(true)", "OnApplicationFocus(false)"};
    EXPECT_EQ(Messages(), expected) << c.version;
  }
}

TEST_F(ApplicationStateTest, StartupSendsPauseThenFocus)
{
  LoadBuild();
  SendStartupPauseAndFocus();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"OnApplicationPause(false)", "OnApplicationFocus(true)"}));
}

TEST_F(ApplicationStateTest, AScriptCancelsAQuitUnlessItIsForced)
{
  if (!OwnsScreen())
    GTEST_SKIP() << "a screen manager exists already";
  // With player settings loaded, a quit asks the scripts first; with the slot empty it goes
  // through without a message, as the next test shows.
  Load<PlayerSettings>(kPlayerSettingsManager);
  probe->onMessage = [](const std::string& name) {
    if (name == "OnApplicationQuit")
      SetShouldQuit(false);
  };
  QueuedLoad* load = new QueuedLoad();
  GetPreloadManager()->AddOperation(load);
  // Drops the creator's reference and leaves the queue holding the operation, so "preload stopped"
  // appears exactly when the manager releases it.
  load->RemoveReference();
  EXPECT_FALSE(RequestQuit(false));
  EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
  EXPECT_FALSE(input->GetShouldQuit());
  // A cancelled quit stops right after the message: the network stays connected, the cursor is
  // untouched and the queued load is still alive.
  EXPECT_EQ(g_Events, std::vector<std::string>{"OnApplicationQuit"});

  g_Events.clear();
  // The script is still told and still tries to cancel, but a forced quit takes no notice. The
  // preload manager stops last, after the network and the cursor.
  EXPECT_TRUE(RequestQuit(true));
  EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
  EXPECT_EQ(g_Events, (std::vector<std::string>{"OnApplicationQuit", "network disconnected", "show cursor", "show cursor",
                                                "unlock cursor", "unlock cursor", "preload stopped"}));
  EXPECT_FALSE(GetScreenManager().IsActive());
}

TEST_F(ApplicationStateTest, QuitBeforeTheManagersAreLoadedGoesThroughSilently)
{
  SetManagerInSlot(kPlayerSettingsManager, nullptr);
  EXPECT_TRUE(RequestQuit(false));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ApplicationStateTest, ScreenPreferencesChooseTheStartResolution)
{
  if (!OwnsScreen())
    GTEST_SKIP() << "a screen manager exists already";
  // The defaults are 640x480 in full screen.
  EXPECT_TRUE(ApplyScreenPrefs());
  EXPECT_EQ(g_Events, (std::vector<std::string>{"resolution 640x480 full", "show cursor"}));

  g_Events.clear();
  TestPrefs prefs;
  // The height is left out and falls back to 480, while the stored width of -1 is passed on
  // unchanged. The screen refuses it, which makes ApplyScreenPrefs return false, yet the cursor is
  // still shown.
  prefs.values = {{"Screenmanager Is Fullscreen mode", 0}, {"Screenmanager Resolution Width", -1}};
  PlayerPrefsStore* saved = PlayerPrefs::GetStore();
  PlayerPrefs::SetStore(&prefs);
  EXPECT_FALSE(ApplyScreenPrefs());
  // Put back before the test ends, because `prefs` is a local and the store pointer would outlive
  // it.
  PlayerPrefs::SetStore(saved);
  EXPECT_EQ(g_Events, (std::vector<std::string>{"resolution -1x480 window", "show cursor"}));
}
