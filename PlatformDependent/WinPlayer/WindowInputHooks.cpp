/*
 * Holds the installed input table in one slot; the getter falls back to an empty table, so callers
 * need only test single entries.
 */
#include "PlatformDependent/WinPlayer/WindowInputHooks.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
constinit ServiceSlot<const WindowInputHooks> g_WindowInputHooks;
}

const WindowInputHooks* SetWindowInputHooks(const WindowInputHooks* hooks)
{
  return g_WindowInputHooks.Install(hooks);
}

const WindowInputHooks& GetWindowInputHooks()
{
  static constexpr WindowInputHooks kNone = {};
  const WindowInputHooks* hooks = g_WindowInputHooks.Get();
  return hooks != nullptr ? *hooks : kNone;
}
