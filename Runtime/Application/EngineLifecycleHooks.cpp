/*
 * The table is a function-local static, so the first call constructs it.
 */
#include "Runtime/Application/EngineLifecycleHooks.h"

EngineLifecycleHooks& GetEngineLifecycleHooks()
{
  static EngineLifecycleHooks s_Hooks;
  return s_Hooks;
}
