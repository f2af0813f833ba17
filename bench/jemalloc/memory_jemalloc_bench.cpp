/*
 * Runs one mixed workload over three allocators: the program's malloc, glibc's own entry points
 * and the engine's labelled allocator. Each benchmark passes RunMixed an allocate and a free
 * function, so the allocator is what differs. Each runs on one and eight threads, measured in wall
 * time.
 */
#include <benchmark/benchmark.h>
#include <cstdlib>
#include "bench/MemoryBenchWorkload.h"
#include "Runtime/Allocator/MemoryManager.h"

// In this binary malloc is jemalloc's; glibc's own allocator is still exported.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* ptr);

static void BM_Memory_Jemalloc_Mixed(benchmark::State& state)
{
  memory_bench::RunMixed(state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_Memory_Jemalloc_Mixed)->Threads(1)->Threads(8)->UseRealTime();

static void BM_Memory_Glibc_Mixed(benchmark::State& state)
{
  // Blocks from __libc_malloc must go back through __libc_free, because the program's free belongs
  // to another heap.
  memory_bench::RunMixed(state, [](size_t size) { return __libc_malloc(size); }, [](void* p) { __libc_free(p); });
}
BENCHMARK(BM_Memory_Glibc_Mixed)->Threads(1)->Threads(8)->UseRealTime();

// The engine's default allocator, here on top of jemalloc.
static void BM_Memory_EngineOverJemalloc_Mixed(benchmark::State& state)
{
  memory_bench::RunMixed(state,
    [](size_t size) { return AllocateWithLabel(size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__); },
    [](void* p) { FreeWithLabel(p, kMemDefault); });
}
BENCHMARK(BM_Memory_EngineOverJemalloc_Mixed)->Threads(1)->Threads(8)->UseRealTime();
