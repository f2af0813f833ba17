#pragma once
// What the main window and screen tests share: a preference store of their own, the
// headless window system installed as the player's, and the shell, input hooks and
// preferences put back afterwards.

#include "Platform/Window/HeadlessWindowBackend.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "PlatformDependent/WinPlayer/WindowInputHooks.h"
#include "Runtime/Utilities/PlayerPrefs.h"

#include <map>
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
    m_SavedHooks = SetWindowInputHooks(nullptr);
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
    SetWindowInputHooks(m_SavedHooks);
  }
  ScopedWindowSystem(const ScopedWindowSystem&) = delete;
  ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;

  HeadlessWindowBackend backend;
  MapPrefsStore prefs;

private:
  const WindowInputHooks* m_SavedHooks = nullptr;
  PlayerPrefsStore* m_SavedStore = nullptr;
  WindowBackend* m_SavedBackend = nullptr;
};
