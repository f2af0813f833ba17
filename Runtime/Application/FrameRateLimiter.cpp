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

// What is left after that sleep (the margin less its wake-up's lateness, some 70 µs on
// an idle core) is slept once more, short of the end by what this thread's short sleeps
// have woken late lately (a running mean and mean deviation, some 30 µs): the spin left
// is then some tens of microseconds. On a busy machine late wake-ups raise the estimate
// until the second sleep is skipped and the rest is spun, as with the margin alone; a
// skip moves the estimate a little back to its start, so the second sleep is tried again.
constexpr double kShortSleepMinimum = 0.00002;
constexpr double kLatenessCap = 0.001;
constexpr double kStartMean = 0.00003;
constexpr double kStartDeviation = 0.00001;
struct ShortSleepLateness
{
  double mean = kStartMean;
  double deviation = kStartDeviation;

  double Margin() const { return mean + 2.0 * deviation; }
  void Add(double lateness)
  {
    const double error = std::fmin(lateness, kLatenessCap) - mean;
    mean += error * 0.125;
    deviation += (std::fabs(error) - deviation) * 0.25;
  }
  void Skipped()
  {
    mean += (kStartMean - mean) * 0.125;
    deviation += (kStartDeviation - deviation) * 0.125;
  }
};
thread_local ShortSleepLateness t_Lateness;

void ClockSleep(double seconds)
{
  if (seconds <= kOversleepMargin)
  {
    Thread::SleepSeconds(0.0);
    return;
  }
  const double end = ClockNow() + seconds;
  PlatformSleepMicroseconds(std::uint64_t((seconds - kOversleepMargin) * 1e6));
  ShortSleepLateness& late = t_Lateness;
  const double woke = ClockNow();
  const double rest = end - woke - late.Margin();
  if (rest < kShortSleepMinimum)
  {
    late.Skipped();
    return;
  }
  const std::uint64_t second = std::uint64_t(rest * 1e6);
  PlatformSleepMicroseconds(second);
  late.Add(ClockNow() - woke - double(second) * 1e-6);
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
