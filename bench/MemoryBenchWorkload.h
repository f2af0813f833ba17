#pragma once
// Shared allocation workload: a window of live blocks of mixed sizes (16 B to
// 64 KiB, log-uniform, fixed seed); each step frees one block and allocates its
// replacement, so every iteration is one allocation and one release.

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace memory_bench
{
constexpr size_t kWindow = 1024;
constexpr size_t kSizeCount = 4096;

inline std::vector<uint32_t> MixedSizes(uint32_t seed)
{
  std::vector<uint32_t> sizes(kSizeCount);
  uint32_t x = seed * 2654435761u + 1;
  for (uint32_t& s : sizes)
  {
    x ^= x << 13; x ^= x >> 17; x ^= x << 5;
    uint32_t shift = 4 + x % 13;            // 2^4 .. 2^16
    uint32_t base = 1u << shift;
    s = base + (x >> 8) % base;             // [2^k, 2^(k+1))
    if (s > 65536) s = 65536;
  }
  return sizes;
}

template<class Alloc, class Free>
void RunMixed(benchmark::State& state, Alloc alloc, Free free)
{
  std::vector<uint32_t> sizes = MixedSizes(static_cast<uint32_t>(state.thread_index()) + 1);
  std::vector<void*> live(kWindow, nullptr);
  for (size_t i = 0; i < kWindow; ++i)
    live[i] = alloc(sizes[i]);
  size_t step = 0;
  for (auto _ : state)
  {
    size_t slot = step % kWindow;
    free(live[slot]);
    live[slot] = alloc(sizes[step % kSizeCount]);
    static_cast<char*>(live[slot])[0] = 1;
    benchmark::DoNotOptimize(live[slot]);
    ++step;
  }
  for (void* p : live)
    free(p);
  state.SetItemsProcessed(state.iterations());
}
}
