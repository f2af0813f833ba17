/*
 * Keeps one shared hook table, constructed on the first call.
 */
#include "Runtime/Misc/ApplicationHooks.h"

ApplicationHooks& GetApplicationHooks()
{
  static ApplicationHooks hooks;
  return hooks;
}
