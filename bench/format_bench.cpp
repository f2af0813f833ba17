/*
 * Times FormatToString beside snprintf on the same format and arguments; the first returns its
 * result, the second fills a 64-byte stack buffer.
 */
#include <benchmark/benchmark.h>
#include <cstdio>
#include "Runtime/Utilities/FormatToString.h"

static void BM_FormatToString(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(FormatToString("%s %d %f", "level", 42, 1.5));
}
BENCHMARK(BM_FormatToString);

static void BM_snprintf(benchmark::State& state)
{
  char buf[64];
  for (auto _ : state)
  {
    std::snprintf(buf, sizeof(buf), "%s %d %f", "level", 42, 1.5);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_snprintf);
