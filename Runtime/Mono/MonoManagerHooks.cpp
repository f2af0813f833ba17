/*
 * Holds one process-wide table of callbacks, null until set; installs merge into it member by
 * member, so subsystems can each add their own without clearing the others'.
 */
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
  if (hooks.collisionToScript != nullptr)
    g_Hooks.collisionToScript = hooks.collisionToScript;
}

void RemoveCollisionToScriptHook()
{
  g_Hooks.collisionToScript = nullptr;
}

const MonoManagerHooks& GetMonoManagerHooks()
{
  return g_Hooks;
}

void ResetMonoManagerHooks()
{
  // Brings back the null defaults, which an install cannot do.
  g_Hooks = MonoManagerHooks();
}
