#include "Runtime/BaseClasses/ScriptWrapperFunctions.h"

namespace
{
  ScriptWrapperFunctions g_ScriptWrapperFunctions;
}

void SetScriptWrapperFunctions(const ScriptWrapperFunctions* functions)
{
  g_ScriptWrapperFunctions = functions != nullptr ? *functions : ScriptWrapperFunctions();
}

const ScriptWrapperFunctions& GetScriptWrapperFunctions()
{
  return g_ScriptWrapperFunctions;
}
