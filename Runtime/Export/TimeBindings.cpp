// Script reads and writes of the game clock (ZentuEngine.Time), all from the
// TimeManager; without one every read is 0 and every write is dropped.
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  // Answers script reads of the clock through one template, ReadTime, which takes the TimeManager
  // getter as a template argument, so each getter gets its own plain function that can be
  // registered as a pointer. Getters that already return the script's type are registered directly
  // as instances of it, while those returning double go through small wrappers that narrow to
  // float. The setters are written out one by one, and each looks up the manager again on its
  // call.
  template<class Value, Value (TimeManager::*Read)() const>
  Value ReadTime()
  {
    TimeManager* time = GetTimeManagerPtr();
    // Value() is value-initialised, so a missing manager gives 0.0 or 0 according to the type and
    // not an indeterminate number.
    return time != nullptr ? (time->*Read)() : Value();
  }

  // The manager keeps this time as a double, and the cast to float costs precision as it grows:
  // near 100000 seconds neighbouring floats are 1/128 second apart, about 0.008.
  float TimeGetTime() { return float(ReadTime<double, &TimeManager::GetCurTime>()); }
  float TimeGetTimeSinceLevelLoad() { return float(ReadTime<double, &TimeManager::GetTimeSinceLevelLoad>()); }
  float TimeGetFixedTime() { return float(ReadTime<double, &TimeManager::GetFixedTime>()); }
  float TimeGetRealtimeSinceStartup() { return float(ReadTime<double, &TimeManager::GetRealtimeSinceStartup>()); }

  void TimeSetFixedDeltaTime(float value)
  {
    // The pointer is declared in the condition, so the setter runs only with a manager present.
    if (TimeManager* time = GetTimeManagerPtr())
      time->SetFixedDeltaTime(value);
  }
  void TimeSetMaximumDeltaTime(float value)
  {
    if (TimeManager* time = GetTimeManagerPtr())
      time->SetMaximumDeltaTime(value);
  }
  void TimeSetTimeScale(float value)
  {
    if (TimeManager* time = GetTimeManagerPtr())
      time->SetTimeScale(value);
  }
  void TimeSetCaptureFramerate(int value)
  {
    if (TimeManager* time = GetTimeManagerPtr())
      time->SetCaptureFramerate(value);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_time", &TimeGetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_timeSinceLevelLoad", &TimeGetTimeSinceLevelLoad);
// The extra parentheses are needed: the preprocessor splits macro arguments at commas, and angle
// brackets do not protect the one inside the template arguments.
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_deltaTime", (&ReadTime<float, &TimeManager::GetDeltaTime>));
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_smoothDeltaTime", (&ReadTime<float, &TimeManager::GetSmoothDeltaTime>));
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_fixedTime", &TimeGetFixedTime);
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_fixedDeltaTime", (&ReadTime<float, &TimeManager::GetFixedDeltaTime>));
REGISTER_INTERNAL_CALL("ZentuEngine.Time::set_fixedDeltaTime", &TimeSetFixedDeltaTime);
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_maximumDeltaTime", (&ReadTime<float, &TimeManager::GetMaximumDeltaTime>));
REGISTER_INTERNAL_CALL("ZentuEngine.Time::set_maximumDeltaTime", &TimeSetMaximumDeltaTime);
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_timeScale", (&ReadTime<float, &TimeManager::GetTimeScale>));
REGISTER_INTERNAL_CALL("ZentuEngine.Time::set_timeScale", &TimeSetTimeScale);
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_frameCount", (&ReadTime<int, &TimeManager::GetFrameCount>));
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_renderedFrameCount", (&ReadTime<int, &TimeManager::GetRenderedFrameCount>));
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_realtimeSinceStartup", &TimeGetRealtimeSinceStartup);
REGISTER_INTERNAL_CALL("ZentuEngine.Time::get_captureFramerate", (&ReadTime<int, &TimeManager::GetCaptureFramerate>));
REGISTER_INTERNAL_CALL("ZentuEngine.Time::set_captureFramerate", &TimeSetCaptureFramerate);
