// Script reads of the game time (ZentuEngine.Time).
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/InternalCalls.h"

namespace
{
  float TimeGetTime()
  {
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
  }

  float TimeGetDeltaTime()
  {
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_time", &TimeGetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_deltaTime", &TimeGetDeltaTime);
