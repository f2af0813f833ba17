#pragma once
// What the main window and screen tests share: a preference store of their own, the
// headless window system installed as the player's, the shell and preferences put back
// afterwards, and window input over a back end that counts what reaches it.

#include "Platform/Window/HeadlessWindowBackend.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "PlatformDependent/WinPlayer/MainWindowInput.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "Runtime/Utilities/PlayerPrefs.h"

#include <map>
#include <memory>
#include <string>

class MapPrefsStore : public PlayerPrefsStore
{
public:
  bool GetInt(const EngineString& key, int& value) override
  {
    auto found = values.find(key.c_str());
    if (found == values.end())
      return false;
    value = found->second;
    return true;
  }
  void SetInt(const EngineString& key, int value) override { values[key.c_str()] = value; }
  std::map<std::string, int> values;
};

class ScopedWindowSystem
{
public:
  ScopedWindowSystem()
  {
    m_SavedStore = PlayerPrefs::GetStore();
    PlayerPrefs::SetStore(&prefs);
    m_SavedBackend = SetWindowBackend(&backend);
    ResetShellStateForTesting();
  }
  ~ScopedWindowSystem()
  {
    ResetShellStateForTesting();
    SetWindowBackend(m_SavedBackend);
    PlayerPrefs::SetStore(m_SavedStore);
  }
  ScopedWindowSystem(const ScopedWindowSystem&) = delete;
  ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;

  HeadlessWindowBackend backend;
  MapPrefsStore prefs;

private:
  PlayerPrefsStore* m_SavedStore = nullptr;
  WindowBackend* m_SavedBackend = nullptr;
};

// An input back end that counts the calls the window and the screen make on it.
class CountingInputBackend : public InputBackend
{
public:
  bool SetActive(bool active) override
  {
    ++activeCalls;
    return InputBackend::SetActive(active);
  }
  bool SetWindow(bool fullscreen, InputWindowHandle window) override
  {
    ++windowCalls;
    return InputBackend::SetWindow(fullscreen, window);
  }
  int ActiveCalls() const { return activeCalls; }
  int WindowCalls() const { return windowCalls; }
  size_t KeyEventCount() const { return keyEvents.size(); }

private:
  int activeCalls = 0;
  int windowCalls = 0;
};

// Window input started on the window over a counting back end (the counts start after
// the start's own call); stopped again, with the back end, at the end of the scope.
class ScopedWindowInput
{
public:
  explicit ScopedWindowInput(PlatformWindow* window)
  {
    auto made = std::make_unique<CountingInputBackend>();
    m_Backend = made.get();
    gInputBackend = std::move(made);
    StartMainWindowInput(window);
    m_StartWindowCalls = m_Backend->WindowCalls();
  }
  ~ScopedWindowInput() { StopMainWindowInput(); }
  ScopedWindowInput(const ScopedWindowInput&) = delete;
  ScopedWindowInput& operator=(const ScopedWindowInput&) = delete;

  CountingInputBackend& Backend() { return *m_Backend; }
  int FullscreenCalls() const { return m_Backend->WindowCalls() - m_StartWindowCalls; }

private:
  CountingInputBackend* m_Backend = nullptr;
  int m_StartWindowCalls = 0;
};
