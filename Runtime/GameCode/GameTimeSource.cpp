#include "Runtime/GameCode/GameTimeSource.h"

namespace
{
  const GameTimeSource* g_TimeSource = nullptr;
}

void SetGameTimeSource(const GameTimeSource* source)
{
  g_TimeSource = source;
}

const GameTimeSource* GetGameTimeSource()
{
  return g_TimeSource;
}

double GetGameTime()
{
  return g_TimeSource != nullptr ? g_TimeSource->GetCurTime() : 0.0;
}

int GetGameFrameCount()
{
  return g_TimeSource != nullptr ? g_TimeSource->GetFrameCount() : 0;
}
