#pragma once
// Stand-in for QueryPerformanceCounter / QueryPerformanceFrequency.
#include <cstdint>

std::uint64_t PlatformQueryPerformanceCounter();
std::uint64_t PlatformQueryPerformanceFrequency();
