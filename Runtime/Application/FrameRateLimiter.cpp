#include "Runtime/Application/FrameRateLimiter.h"
#include <cmath>
#include <cstdint>
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/TimerStart.h"

namespace
{
int g_TargetFrameRate = -1;
double g_LastFrameTime = 0.0;

double ClockNow()
{
  return GetSecondsSinceTimerStart();
}

// The limiter spins from the end of this sleep to the frame's time, so the sleep ends
// just short of it: to the microsecond, with the thread's timers exact, less a margin
// for the wake-up latency. Whole milliseconds (Thread::SleepSeconds) left up to a
// millisecond of spinning a frame on the main thread; the kernel's default grouping of
// timers needed twice this margin for the same share of late wake-ups.
constexpr double kOversleepMargin = 0.00015;

void ClockSleep(double seconds)
{
  if (seconds > kOversleepMargin)
    PlatformSleepMicroseconds(std::uint64_t((seconds - kOversleepMargin) * 1e6));
  else
    Thread::SleepSeconds(0.0);
}

const int kSpinStallCheckInterval = 1000;
}

int GetTargetFrameRateSetting()
{
  return g_TargetFrameRate;
}

void SetTargetFrameRateSetting(int rate)
{
  g_TargetFrameRate = rate;
}

int GetTargetFrameRate()
{
  int rate = g_TargetFrameRate;
  const QualitySettings* quality = GetQualitySettings();
  int vSyncCount = quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
  if (vSyncCount > 0)
  {
    ScreenManager* screen = GetScreenManagerPtr();
    int refresh = screen != nullptr ? screen->GetCurrentResolution().refreshRate : 0;
    rate = (refresh > 0 ? refresh : 60) / vSyncCount;
  }
  if (rate <= 0 || rate > 1000)
    return 1000;
  return rate;
}

const FrameLimiterClock& GetDefaultFrameLimiterClock()
{
  static const FrameLimiterClock clock = {&ClockNow, &ClockSleep};
  return clock;
}

double& GetFrameLimiterLastTime()
{
  return g_LastFrameTime;
}

void WaitForTargetFrameRate(double& last, int target, const FrameLimiterClock& clock)
{
  double now = clock.now();
  if (target <= 0)
  {
    last = now;
    return;
  }
  double frameTime = 1.0 / target - 0.0001;
  // In double precision: single-precision times stop telling frames apart after
  // a few hours of uptime, and the limiter would stop limiting.
  if (std::fabs(now - last) < 1e-6 || now - last >= frameTime)
  {
    last = clock.now();
    return;
  }
  clock.sleep(frameTime - (now - last));
  int readings = 0;
  double checkpoint = clock.now();
  for (now = checkpoint; now - last < frameTime; now = clock.now())
  {
    if (++readings == kSpinStallCheckInterval)
    {
      // A clock that does not move would spin forever.
      if (now == checkpoint)
        break;
      checkpoint = now;
      readings = 0;
    }
  }
  last += frameTime;
}
