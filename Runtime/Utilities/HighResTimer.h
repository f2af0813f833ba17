#pragma once
// The high-resolution tick counter.
#include <cstdint>

std::uint64_t ReadHighResTicks();
std::uint64_t HighResTicksSince(std::uint64_t start);
std::uint64_t HighResTicksToNanoseconds(std::uint64_t ticks);
// The same for a given counter frequency (ticks per second).
std::uint64_t TicksToNanoseconds(std::uint64_t ticks, std::uint64_t frequency);
