#include "PlatformDependent/WinPlayer/WindowInputHooks.h"

namespace
{
WindowInputHooks g_WindowInputHooks;
}

WindowInputHooks& GetWindowInputHooks()
{
  return g_WindowInputHooks;
}
