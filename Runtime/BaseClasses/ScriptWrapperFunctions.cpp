/*
 * Holds the installed function table and returns a usable reference even without one.
 */
#include "Runtime/BaseClasses/ScriptWrapperFunctions.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  constinit ServiceSlot<const ScriptWrapperFunctions> g_ScriptWrapperFunctions;
  constinit const ScriptWrapperFunctions kNoScriptWrapperFunctions;
}

const ScriptWrapperFunctions* SetScriptWrapperFunctions(const ScriptWrapperFunctions* functions)
{
  return g_ScriptWrapperFunctions.Install(functions);
}

const ScriptWrapperFunctions& GetScriptWrapperFunctions()
{
  const ScriptWrapperFunctions* functions = g_ScriptWrapperFunctions.Get();
  // Every entry of the fallback is null, so a function must be tested before it is called.
  return functions != nullptr ? *functions : kNoScriptWrapperFunctions;
}
