#pragma once
// What the application state, the frame limiter and level resolution ask of
// subsystems that install themselves at start-up (audio, time, input, settings,
// preferences, loading, the shell). Null entries do nothing or give the default
// noted beside them. Main thread only.

#include "Runtime/Utilities/EngineString.h"

struct ApplicationHooks
{
  void (*setAudioPause)(bool paused) = nullptr;
  void (*notifyTimePauseChange)() = nullptr;
  void (*resetAllInput)() = nullptr;
  // The quit-requested flag of the input state; null: a flag kept here.
  bool (*getShouldQuit)() = nullptr;
  void (*setShouldQuit)(bool quit) = nullptr;
  // PlayerSettings.runInBackground; null: a flag kept here.
  bool (*getRunInBackground)() = nullptr;
  void (*setRunInBackground)(bool run) = nullptr;
  int (*buildVersionNumber)() = nullptr;          // null: 0
  int (*vSyncCount)() = nullptr;                  // current quality level; null: 0
  void (*stopAllVideoTextures)() = nullptr;
  void (*stopPreloadManager)() = nullptr;
  // After a quit that went through: preload manager destroyed, engine and
  // scripting runtime shut down, input shut down, persistent manager deleted.
  void (*shutdownAfterQuit)() = nullptr;
  void (*awakeQualitySettings)() = nullptr;
  int (*getPrefInt)(const char* key, int defaultValue) = nullptr;   // null: the default
  // BuildSettings: -1 for an unknown name, "" for an index outside the list.
  int (*levelIndexByName)(const EngineString& name) = nullptr;
  EngineString (*levelPathName)(int index) = nullptr;
  EngineString (*levelName)(int index) = nullptr;
  int (*levelCount)() = nullptr;
  bool (*isLoadingLevel)() = nullptr;
};

// The installed hooks. Tests copy and restore the whole table.
ApplicationHooks& GetApplicationHooks();
