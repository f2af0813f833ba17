#include "Runtime/GameCode/ScriptComponentQueries.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  constinit ServiceSlot<ScriptComponentQueries> g_ScriptComponentQueries;
}

void SetScriptComponentQueries(ScriptComponentQueries* queries)
{
  g_ScriptComponentQueries.Install(queries);
}

ScriptComponentQueries* GetScriptComponentQueries()
{
  return g_ScriptComponentQueries.Get();
}
