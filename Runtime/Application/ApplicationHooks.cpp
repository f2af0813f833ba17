/*
 * Holds the single hook table, built on first use and shared.
 */
#include "Runtime/Application/ApplicationHooks.h"

ApplicationHooks& GetApplicationHooks()
{
  static ApplicationHooks hooks;
  return hooks;
}
