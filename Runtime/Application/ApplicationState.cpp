/*
 * Keeps the pause state, the quit flag and the focus-message decision, and tells scripts of
 * changes through messages to all game objects. A pause change goes through audio, time, and then
 * screen or input before the new state is stored and OnApplicationPause is sent. A quit runs from
 * RequestQuit to SendApplicationQuit, where a script may cancel it by lowering the quit flag.
 * Managers are looked up at the time of use and checked for null, so calls made before they are
 * loaded do little or nothing.
 */
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Application/EngineInitialization.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int g_PauseState = kPlayerRunning;
int g_FocusMessagesEnabled = -1;   // -1 not decided yet
bool g_ShouldQuit = false;   // until the input manager is loaded

bool HasBuildSettings()
{
  return GetManagerBySlotIfPresent(kBuildSettingsManager) != nullptr;
}

void SendBoolMessage(const MessageIdentifier& message, bool value)
{
  MessageArgument argument = MessageArgument::FromBool(value);
  SendEngineMessageToAllGameObjects(message, argument);
}

void AudioPause(bool paused)
{
  if (void (*hook)(bool) = GetApplicationHooks().setAudioPause)
    hook(paused);
}

void NotifyTimePauseChange()
{
  if (TimeManager* time = GetTimeManagerPtr())
    time->NotifyPauseChange();
}

}

void ResetAllInput()
{
  if (void (*hook)() = GetApplicationHooks().resetAllInput)
    hook();
  else if (InputManager* input = GetInputManagerPtr())
    input->ResetInputState();
}

int GetPlayerPauseState()
{
  return g_PauseState;
}

// A request (1) pauses audio but sends no message and leaves the screen active. Going 0, 1, 2
// therefore sends one OnApplicationPause(true), at the last step, though the audio hook is called
// with true twice.
void SetPauseState(int state)
{
  if (state == g_PauseState || (g_PauseState == kPlayerPaused && state == kPlayerPauseRequested) || !HasBuildSettings())
    return;
  AudioPause(state != kPlayerRunning);
  NotifyTimePauseChange();
  if (state == kPlayerPaused)
  {
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
      screen->SetCursorInsideWindow(false);
      screen->SetActive(false);
    }
  }
  else if (state == kPlayerRunning)
    ResetAllInput();
  // Stored before the message goes out, so a handler that reads or sets the pause state works from
  // the new value.
  g_PauseState = state;
  if (state == kPlayerRunning || state == kPlayerPaused)
    SendBoolMessage(kApplicationPause, state == kPlayerPaused);
}

bool GetRunInBackground()
{
  PlayerSettings* settings = GetPlayerSettings();
  return settings != nullptr && settings->GetRunInBackground();
}

void SetRunInBackground(bool run)
{
  PlayerSettings* settings = GetPlayerSettings();
  if (settings == nullptr || run == settings->GetRunInBackground())
    return;
  settings->SetRunInBackground(run);
  // Same steps in the same order as SetPauseState(kPlayerRunning). A pending request (1) is
  // resumed as well, not just a full pause.
  if (run && g_PauseState != kPlayerRunning && HasBuildSettings())
  {
    AudioPause(false);
    NotifyTimePauseChange();
    ResetAllInput();
    g_PauseState = kPlayerRunning;
    SendBoolMessage(kApplicationPause, false);
  }
}

void SendApplicationFocus(bool focused)
{
  BuildSettings* build = GetBuildSettings();
  if (build == nullptr)
    return;
  // The early return above leaves -1 in place, so the decision waits for the first call that can
  // read the version.
  if (g_FocusMessagesEnabled == -1)
    g_FocusMessagesEnabled = build->GetVersionNumber() > VersionTextToNumber("2.6.1f3") ? 1 : 0;
  if (g_FocusMessagesEnabled == 1)
    SendBoolMessage(kApplicationFocus, focused);
}

void SendStartupPauseAndFocus()
{
  // Sent even when nothing is paused, so scripts get an explicit false at start-up.
  SendBoolMessage(kApplicationPause, g_PauseState == kPlayerPaused);
  ScreenManager* screen = GetScreenManagerPtr();
  // Without a screen manager the application counts as focused.
  SendApplicationFocus(screen == nullptr || screen->HasFocus());
}

bool GetShouldQuit()
{
  if (InputManager* input = GetInputManagerPtr())
    return input->GetShouldQuit();
  return g_ShouldQuit;
}

void SetShouldQuit(bool quit)
{
  if (InputManager* input = GetInputManagerPtr())
    input->SetShouldQuit(quit);
  else
    g_ShouldQuit = quit;
}

bool SendApplicationQuit(bool forceQuit)
{
  // Without player settings no script is asked and no hook runs; the quit simply goes through.
  if (GetManagerBySlotIfPresent(kPlayerSettingsManager) == nullptr)
    return true;
  // Raised before the message so that a handler calling Application.CancelQuit can lower it; the
  // test below reads what is left.
  SetShouldQuit(true);
  MessageArgument none;
  SendEngineMessageToAllGameObjects(kApplicationQuit, none);
  // A cancelled quit leaves here, before videos, network connections and cursor are touched, so
  // the game can go on.
  if (!forceQuit && !GetShouldQuit())
    return false;

  const ApplicationHooks& hooks = GetApplicationHooks();
  if (hooks.stopAllVideoTextures != nullptr)
    hooks.stopAllVideoTextures();
  if (hooks.disconnectNetworkOnQuit != nullptr)
    hooks.disconnectNetworkOnQuit();
  if (ScreenManager* screen = GetScreenManagerPtr())
  {
    screen->SetShowCursor(true);
    screen->SetCursorInsideWindow(false);
    screen->SetLockCursor(false);
    screen->SetActive(false);
  }
  StopPreloadManager();
  return true;
}

// The pause state is written directly, not through SetPauseState, so asking to quit sends no
// OnApplicationPause and leaves audio alone.
bool RequestQuit(bool forceQuit)
{
  // No frame runs while the scripts handle OnApplicationQuit.
  g_PauseState = kPlayerPaused;
  if (!SendApplicationQuit(forceQuit))
  {
    g_PauseState = kPlayerRunning;
    return false;
  }
  return true;
}

bool ApplyScreenPrefs()
{
  if (QualitySettings* quality = GetQualitySettings())
    quality->Awake(kAwakeNoReason);
  // With nothing stored the result is full screen at 640 x 480.
  int fullScreen = PlayerPrefs::GetInt(MakeEngineString("Screenmanager Is Fullscreen mode"), 1);
  int height = PlayerPrefs::GetInt(MakeEngineString("Screenmanager Resolution Height"), 480);
  int width = PlayerPrefs::GetInt(MakeEngineString("Screenmanager Resolution Width"), 640);
  ScreenManager* screen = GetScreenManagerPtr();
  if (screen == nullptr)
    return false;
  bool ok = screen->SetResolution(width, height, fullScreen != 0, 0);
  screen->SetShowCursor(true);
  return ok;
}

void ResetApplicationStateForTests()
{
  g_PauseState = kPlayerRunning;
  g_FocusMessagesEnabled = -1;
  SetActiveColorSpace(-1);
  g_ShouldQuit = false;
}
