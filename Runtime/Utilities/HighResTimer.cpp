#include "Runtime/Utilities/HighResTimer.h"
#include "Platform/WinAPI/PlatformClock.h"

std::uint64_t ReadHighResTicks()
{
  return PlatformQueryPerformanceCounter();
}

std::uint64_t HighResTicksSince(std::uint64_t start)
{
  return PlatformQueryPerformanceCounter() - start;
}

std::uint64_t TicksToNanoseconds(std::uint64_t ticks, std::uint64_t frequency)
{
  if (frequency == 0)
    return 0;
  // ticks * 1e9 leaves 64 bits after about 18 s of a nanosecond counter: widen.
  unsigned __int128 ns = (unsigned __int128)ticks * 1000000000u / frequency;
  return ns > UINT64_MAX ? UINT64_MAX : (std::uint64_t)ns;
}

std::uint64_t HighResTicksToNanoseconds(std::uint64_t ticks)
{
  static const std::uint64_t frequency = PlatformQueryPerformanceFrequency();
  return TicksToNanoseconds(ticks, frequency);
}
