/*
 * Checks that the tick counter does not run backwards and that converting ticks to nanoseconds
 * survives large values.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include "Runtime/Utilities/HighResTimer.h"

TEST(HighResTimer, TicksAdvanceAndConvert)
{
  std::uint64_t start = ReadHighResTicks();
  std::uint64_t later = ReadHighResTicks();
  EXPECT_GE(later, start);
  EXPECT_LT(HighResTicksSince(start), (std::uint64_t)1 << 62);
}

TEST(HighResTimer, ConversionDoesNotOverflow)
{
  // 30 days at 10 MHz is about 2.6e13 ticks; multiplied by 1e9 first, that would not fit in 64
  // bits. A frequency of zero gives zero.
  struct Case { std::uint64_t ticks; std::uint64_t frequency; std::uint64_t ns; } cases[] = {
    {1, 1000000000ull, 1},
    {3600ull * 1000000000ull, 1000000000ull, 3600ull * 1000000000ull},      // an hour of a ns clock
    {30ull * 24 * 3600 * 10000000ull, 10000000ull, 30ull * 24 * 3600 * 1000000000ull},  // 30 days at 10 MHz
    {3579545ull * 100, 3579545ull, 100ull * 1000000000ull},
    {~0ull, 1ull, ~0ull},                                                    // saturates
    {5, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TicksToNanoseconds(c.ticks, c.frequency), c.ns) << c.ticks << " / " << c.frequency;
  // Expects the engine's own clock to count in nanoseconds.
  EXPECT_EQ(HighResTicksToNanoseconds(3600ull * 1000000000ull), 3600ull * 1000000000ull);
}
