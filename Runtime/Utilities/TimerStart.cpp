/*
 * Starts its clock at the first call, so that call returns nearly zero.
 */
#include "Runtime/Utilities/TimerStart.h"
#include <cstdint>
#include "Runtime/Utilities/HighResTimer.h"

double GetSecondsSinceTimerStart()
{
  static const std::uint64_t start = ReadHighResTicks();
  return double(HighResTicksToNanoseconds(HighResTicksSince(start))) * 1e-9;
}
