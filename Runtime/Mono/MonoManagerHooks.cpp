#include "Runtime/Mono/MonoManagerHooks.h"

#include <cstring>
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"

namespace
{
  MonoManagerHooks g_Hooks;
  NativePluginFoundCallback g_PluginFound = nullptr;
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

void SetNativePluginFoundCallback(NativePluginFoundCallback callback)
{
  g_PluginFound = callback;
}

const char* FindNativePlugin(const char* name)
{
  thread_local EngineString path;
  path = GetPluginPath(name);
  if (g_PluginFound != nullptr && name != nullptr && std::strcmp(path.c_str(), name) != 0)
    g_PluginFound(path.c_str());
  return path.c_str();
}
