#include "Runtime/Mono/MonoManagerHooks.h"


namespace
{
  MonoManagerHooks g_Hooks;
}

void InstallMonoManagerHooks(const MonoManagerHooks& hooks)
{
  if (hooks.finishAndStopPreloading != nullptr)
    g_Hooks.finishAndStopPreloading = hooks.finishAndStopPreloading;
  if (hooks.releaseBehaviourInstance != nullptr)
    g_Hooks.releaseBehaviourInstance = hooks.releaseBehaviourInstance;
  if (hooks.createGUIIDList != nullptr)
    g_Hooks.createGUIIDList = hooks.createGUIIDList;
}

const MonoManagerHooks& GetMonoManagerHooks()
{
  return g_Hooks;
}

void ResetMonoManagerHooks()
{
  g_Hooks = MonoManagerHooks();
}
