/*
 * Keeps the frame's hook table in a function-local static, created on first use.
 */
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"

PlayerLoopHooks& GetPlayerLoopHooks()
{
  static PlayerLoopHooks hooks;
  return hooks;
}

bool IsGfxDeviceValidForFrame()
{
  return !HasGfxDevice() || GetGfxDevice().IsValidState();
}
