#include "Runtime/Application/PlayerLoopHooks.h"

PlayerLoopHooks& GetPlayerLoopHooks()
{
  static PlayerLoopHooks hooks;
  return hooks;
}

bool IsGfxDeviceValidForFrame()
{
  bool (*query)() = GetPlayerLoopHooks().isDeviceValid;
  return query == nullptr || query();
}
