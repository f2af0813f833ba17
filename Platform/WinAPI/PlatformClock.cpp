/*
 * Reads the monotonic clock in nanoseconds; a difference divided by the frequency, 1000000000,
 * gives seconds.
 */
#include "Platform/WinAPI/PlatformClock.h"
#include <time.h>

std::uint64_t PlatformQueryPerformanceCounter()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (std::uint64_t)ts.tv_sec * 1000000000ull + (std::uint64_t)ts.tv_nsec;
}

std::uint64_t PlatformQueryPerformanceFrequency()
{
  return 1000000000ull;
}
