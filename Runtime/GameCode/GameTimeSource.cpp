#include "Runtime/GameCode/GameTimeSource.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  constinit ServiceSlot<const GameTimeSource> g_TimeSource;
}

void SetGameTimeSource(const GameTimeSource* source)
{
  g_TimeSource.Install(source);
}

const GameTimeSource* GetGameTimeSource()
{
  return g_TimeSource.Get();
}

double GetGameTime()
{
  const GameTimeSource* source = g_TimeSource.Get();
  return source != nullptr ? source->GetCurTime() : 0.0;
}

int GetGameFrameCount()
{
  const GameTimeSource* source = g_TimeSource.Get();
  return source != nullptr ? source->GetFrameCount() : 0;
}
