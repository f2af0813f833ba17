#include "Runtime/GameCode/ScriptComponentQueries.h"

namespace
{
  ScriptComponentQueries* g_ScriptComponentQueries = nullptr;
}

void SetScriptComponentQueries(ScriptComponentQueries* queries)
{
  g_ScriptComponentQueries = queries;
}

ScriptComponentQueries* GetScriptComponentQueries()
{
  return g_ScriptComponentQueries;
}
