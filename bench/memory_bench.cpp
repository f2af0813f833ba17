#include <benchmark/benchmark.h>
#include <cstdlib>
#include <thread>
#include <vector>
#include "bench/MemoryBenchWorkload.h"
#include "Runtime/Allocator/AllocationBatchScope.h"
#include "Runtime/Allocator/MemoryManager.h"

// Engine default allocator (ALLOC_DEFAULT over the C runtime) beside glibc malloc
// on the same workload; jemalloc runs in bench/jemalloc (it replaces malloc).

namespace
{
// The player always runs several threads, and glibc drops the locking of its
// arenas while a process has never had a second thread: start one at load time so
// every allocator is measured the way the player uses it.
const bool s_ProcessIsMultiThreaded = [] {
  std::thread([] {}).join();
  return true;
}();
}

static void BM_Memory_EngineDefault_Mixed(benchmark::State& state)
{
  memory_bench::RunMixed(state,
    [](size_t size) { return AllocateWithLabel(size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__); },
    [](void* p) { FreeWithLabel(p, kMemDefault); });
}
BENCHMARK(BM_Memory_EngineDefault_Mixed)->Threads(1)->Threads(8)->UseRealTime();

static void BM_Memory_GlibcMalloc_Mixed(benchmark::State& state)
{
  memory_bench::RunMixed(state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_Memory_GlibcMalloc_Mixed)->Threads(1)->Threads(8)->UseRealTime();

// Temporary memory in strict LIFO pairs: the thread's stack allocator through the
// manager, beside a bare bump allocator that does nothing but move a pointer.
static void BM_Memory_EngineTempLifoPair(benchmark::State& state)
{
  GetMemoryManager().ThreadInitialize(0x40000);
  size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state)
  {
    void* p = AllocateWithLabel(size, 16, kMemSTLTemp, kAllocateOptionNone, __FILE__, __LINE__);
    benchmark::DoNotOptimize(p);
    FreeWithLabel(p, kMemSTLTemp);
  }
  GetMemoryManager().ThreadCleanup();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Memory_EngineTempLifoPair)->Arg(64)->Arg(4096);

namespace
{
struct BumpAllocator
{
  alignas(16) char block[0x40000];
  char* top = block;
  void* Allocate(size_t size)
  {
    char* p = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(top) + 15) & ~uintptr_t(15));
    if (p + size > block + sizeof(block))
      return nullptr;
    top = p + size;
    return p;
  }
  void Release(void* p) { top = static_cast<char*>(p); }
};
}

static void BM_Memory_BumpLifoPair(benchmark::State& state)
{
  static BumpAllocator bump;
  size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state)
  {
    void* p = bump.Allocate(size);
    benchmark::DoNotOptimize(p);
    bump.Release(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Memory_BumpLifoPair)->Arg(64)->Arg(4096);

// A growing buffer resized in steps (64 B to 64 KiB by a quarter each time, then
// freed), the way byte vectors grow: the engine's default allocator beside glibc realloc.
namespace
{
template<class Realloc, class Free>
void RunGrowth(benchmark::State& state, Realloc realloc, Free free)
{
  for (auto _ : state)
  {
    void* p = nullptr;
    for (size_t size = 64; size <= 65536; size += size / 4)
    {
      p = realloc(p, size);
      static_cast<char*>(p)[size - 1] = 1;
    }
    benchmark::DoNotOptimize(p);
    free(p);
  }
}
}

static void BM_Memory_EngineDefault_Growth(benchmark::State& state)
{
  RunGrowth(state,
    [](void* p, size_t size) { return ReallocateWithLabel(p, size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__); },
    [](void* p) { FreeWithLabel(p, kMemDefault); });
}
BENCHMARK(BM_Memory_EngineDefault_Growth);

static void BM_Memory_GlibcRealloc_Growth(benchmark::State& state)
{
  RunGrowth(state, [](void* p, size_t size) { return std::realloc(p, size); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_Memory_GlibcRealloc_Growth);

// A file's worth of small objects made one after another, as a level load makes
// them: the engine's object label inside an allocation batch beside glibc malloc.
// Only the making is timed; the blocks are freed outside the timing.
namespace
{
constexpr int kBatchBlocks = 100000;

size_t BatchBlockSize(int i) { return 40 + size_t(i * 37) % 88; }

template<class Make, class Free>
void RunMakeMany(benchmark::State& state, Make make, Free free)
{
  std::vector<void*> blocks(kBatchBlocks);
  for (auto _ : state)
  {
    make(blocks);
    state.PauseTiming();
    for (void* p : blocks)
      free(p);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBatchBlocks);
}
}

static void BM_Memory_EngineBatch_Make100k(benchmark::State& state)
{
  RunMakeMany(state,
    [](std::vector<void*>& blocks) {
      AllocationBatchScope batch(kMemBaseObject);
      for (int i = 0; i < kBatchBlocks; ++i)
        blocks[size_t(i)] = AllocateWithLabel(BatchBlockSize(i), 16, kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__);
    },
    [](void* p) { FreeWithLabel(p, kMemBaseObject); });
}
BENCHMARK(BM_Memory_EngineBatch_Make100k)->Unit(benchmark::kMillisecond);

static void BM_Memory_GlibcMalloc_Make100k(benchmark::State& state)
{
  RunMakeMany(state,
    [](std::vector<void*>& blocks) {
      for (int i = 0; i < kBatchBlocks; ++i)
        blocks[size_t(i)] = std::malloc(BatchBlockSize(i));
    },
    [](void* p) { std::free(p); });
}
BENCHMARK(BM_Memory_GlibcMalloc_Make100k)->Unit(benchmark::kMillisecond);
