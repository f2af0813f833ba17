/*
 * Checks a heap allocator that puts a small header before the payload and keeps a table of live
 * blocks, so it can tell its own pointers from foreign ones. The tests read that header directly,
 * compare the statistics with sums worked out by hand, and resize blocks filled with a known
 * pattern. Two of them share one heap between threads and join those threads before the final
 * checks. Many end by expecting the counters back at zero, which shows that a release subtracts
 * exactly what the allocation added.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Allocator/SanitizerHooks.h"
#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include "Support/BytePattern.h"

namespace
{
struct HeapFixture : ::testing::Test
{
  ZentuDefaultAllocator heap{"TEST_HEAP"};

  static void Fill(void* p, size_t n, unsigned seed) { FillPattern(p, n, seed); }
  static bool Holds(const void* p, size_t n, unsigned seed) { return HoldsPattern(p, n, seed); }
};
}

// Zero has no set bit and gives -1. Otherwise the lower bits do not matter: 12 is binary 1100 and
// gives 3, the same as 8.
TEST(HighestSetBitIndex, KnownValues)
{
  struct Row { uint32_t value; int index; };
  for (Row row : {Row{0, -1}, Row{1, 0}, Row{8, 3}, Row{0x10000, 16}, Row{0xFFFFFFFFu, 31}, Row{0x80000000u, 31}, Row{0x7FFF, 14}, Row{12, 3}})
    EXPECT_EQ(HighestSetBitIndex(row.value), row.index) << row.value;
}

TEST_F(HeapFixture, EveryAlignmentIsHonouredAndTheHeaderDescribesTheBlock)
{
  for (size_t alignment : {1, 2, 4, 8, 16, 32, 64, 4096})
  {
    for (size_t size : {1, 3, 24, 100, 5000})
    {
      void* p = heap.Allocate(size, alignment);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
      EXPECT_EQ(heap.GetBlockSize(p), size);
      // This allocator reports the payload address itself here, unlike the stack allocator, which
      // reports the address 24 bytes lower.
      EXPECT_EQ(heap.GetBlockHeader(p), p);

      // Read unchecked: the sanitizer build poisons the header.
      ZentuDefaultAllocator::BlockHeader header;
      CopyUnchecked(&header, static_cast<char*>(p) - 8, sizeof(header));
      // The size is stored shifted left by one, with the lowest bit as a flag: 100 is stored as
      // 200, or as 201 when the flag is set.
      EXPECT_EQ(header.sizeAndFlag >> 1, size);
      EXPECT_EQ(header.allocatorID, heap.GetAllocatorID());
      // The low four bits hold the exponent of the alignment and the rest is a fixed mark: 16
      // gives 0xDF4 and 4096 gives 0xDFC.
      EXPECT_EQ(header.alignmentAndMark, 0xDF0 | HighestSetBitIndex(static_cast<uint32_t>(alignment)));
      if (header.sizeAndFlag & 1)
      {
        // The two bytes before the header hold a gap only when the flag is set; without it they
        // mean nothing and must not be read as one.
        uint16_t gap;
        CopyUnchecked(&gap, static_cast<char*>(p) - 10, sizeof(gap));
        EXPECT_GT(gap, 0);
        EXPECT_LT(gap, alignment);
      }
      Fill(p, size, 3);
      EXPECT_TRUE(heap.Contains(p));
      heap.Deallocate(p);
    }
  }
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);
}

TEST_F(HeapFixture, StatisticsCountSizeAsUsedAndAlignmentPlusSevenAsOverhead)
{
  void* a = heap.Allocate(100, 16);
  void* b = heap.Allocate(50, 64);
  EXPECT_EQ(heap.GetUsedBytes(), 150u);
  EXPECT_EQ(heap.GetPeakUsedBytes(), 150u);
  EXPECT_EQ(heap.GetLiveBlockCount(), 2);
  // The table's size is asked for rather than written down, since it is not a fixed number. The
  // two blocks themselves add 23 + 71 = 94.
  EXPECT_EQ(heap.GetOverheadBytes(), (16 + 7) + (64 + 7) + heap.GetTableBytes());
  EXPECT_EQ(heap.GetReservedBytes(), 0u);
  heap.Deallocate(a);
  EXPECT_EQ(heap.GetUsedBytes(), 50u);
  EXPECT_EQ(heap.GetPeakUsedBytes(), 150u);
  heap.Deallocate(b);
}

// Threads get heap ranges of their own, so their blocks land in different shards;
// the peak must still be the true sum, not the busiest shard's.
TEST_F(HeapFixture, PeakIsExactWhenBlocksOfManyThreadsAreLiveTogether)
{
  constexpr int kThreads = 5;
  constexpr size_t kBlock = 102400;
  std::vector<void*> blocks(kThreads, nullptr);
  std::atomic<int> allocated{0};
  std::atomic<bool> release{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // The vector already has its full size, so the threads write to separate elements and need
      // no lock.
      blocks[t] = heap.Allocate(kBlock, 16);
      allocated.fetch_add(1);
      // Holding the block until the main thread has looked makes all five live at the same moment.
      // Without the wait an early thread could free before a late one allocates, and the peak
      // would vary.
      while (!release.load())
        std::this_thread::yield();
      heap.Deallocate(blocks[t]);
    });
  // The counter rises even if an allocation returned null, so this wait ends either way and the
  // null check after the join reports the failure.
  while (allocated.load() < kThreads)
    std::this_thread::yield();
  EXPECT_EQ(heap.GetUsedBytes(), kThreads * kBlock);
  release = true;
  for (std::thread& thread : threads)
    thread.join();
  for (void* block : blocks)
    EXPECT_NE(block, nullptr);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
  EXPECT_EQ(heap.GetPeakUsedBytes(), kThreads * kBlock);
}

TEST_F(HeapFixture, ContainsIsExactForBlockStartsOnly)
{
  char* p = static_cast<char*>(heap.Allocate(256, 16));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(heap.Contains(p));
  for (int offset : {1, 4, 8, 16, 128, 255})
    EXPECT_FALSE(heap.Contains(p + offset)) << offset;
  EXPECT_FALSE(heap.Contains(p - 8));
  alignas(16) char onStack[32];
  EXPECT_FALSE(heap.Contains(onStack));
  heap.Deallocate(p);
  EXPECT_FALSE(heap.Contains(p));
}

TEST_F(HeapFixture, FreeingEveryBlockReleasesTheTableAndTheOverhead)
{
  std::vector<void*> blocks;
  // Sizes run from 16 to 880 and alignments from 1 to 64. As 37 and 7 share no factor, 3000 rounds
  // pair every size with every alignment.
  for (int i = 0; i < 3000; ++i)
    blocks.push_back(heap.Allocate(16 + (i % 37) * 24, (size_t)1 << (i % 7)));
  EXPECT_GT(heap.GetTableBytes(), 0u);
  // Freeing the even entries first leaves the table full of holes, so the second pass has to find
  // its blocks among removed ones.
  for (size_t i = 0; i < blocks.size(); i += 2)
    heap.Deallocate(blocks[i]);
  for (size_t i = 1; i < blocks.size(); i += 2)
    heap.Deallocate(blocks[i]);
  EXPECT_EQ(heap.GetTableBytes(), 0u);
  EXPECT_EQ(heap.GetOverheadBytes(), 0u);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

TEST_F(HeapFixture, ForeignOrFreedPointersAreLeftAlone)
{
  alignas(16) char onStack[64];
  EXPECT_FALSE(heap.TryDeallocate(onStack));
  heap.Deallocate(onStack);   // must not reach the C runtime's free
  void* p = heap.Allocate(32, 8);
  EXPECT_TRUE(heap.TryDeallocate(p));
  EXPECT_FALSE(heap.TryDeallocate(p));
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);
}

TEST_F(HeapFixture, ReallocateKeepsThePayloadWhateverTheGap)
{
  // Alignment 64 gives a gap that depends on where the C runtime puts each raw
  // block, so resizing through many sizes moves the payload within the block.
  void* p = heap.Allocate(40, 64);
  size_t size = 40;
  Fill(p, size, 11);
  for (size_t next : {41, 100, 3000, 17, 65536, 200, 1 << 20, 64, 9})
  {
    p = heap.Reallocate(p, next, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    // Only the shorter of both lengths can survive: going from 3000 to 17 checks 17 bytes, and so
    // does going from 17 to 65536.
    size_t kept = next < size ? next : size;
    EXPECT_TRUE(Holds(p, kept, 11)) << next;
    EXPECT_EQ(heap.GetBlockSize(p), next);
    EXPECT_EQ(heap.GetUsedBytes(), next);
    // Refilling gives the whole new length the pattern, so the next resize can check bytes that
    // this one added.
    Fill(p, next, 11);
    size = next;
  }
  heap.Deallocate(p);
  EXPECT_EQ(heap.GetOverheadBytes(), 0u);
}

TEST_F(HeapFixture, ReallocateWithAnotherAlignmentAccountsTheOldBlockWithItsOwn)
{
  void* p = heap.Allocate(100, 256);
  Fill(p, 100, 5);
  // The per-block overhead falls from 256 + 7 = 263 to 8 + 7 = 15, and the next resize raises it
  // to 1031.
  p = heap.Reallocate(p, 120, 8);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Holds(p, 100, 5));
  p = heap.Reallocate(p, 90, 1024);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 1024, 0u);
  EXPECT_TRUE(Holds(p, 90, 5));
  EXPECT_EQ(heap.GetLiveBlockCount(), 1);
  heap.Deallocate(p);
  EXPECT_EQ(heap.GetOverheadBytes(), 0u);   // off by the alignment difference if the old block used the new one
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

TEST_F(HeapFixture, HugeOrMalformedRequestsFailCleanly)
{
  const size_t kGiB = size_t(1) << 30;
  // The sizes sit where arithmetic breaks: cut to 32 bits, 4 GiB + 16 would look like 16, and
  // adding a few header bytes to SIZE_MAX - 7 would wrap round to a tiny request.
  for (size_t size : {size_t(2) * kGiB, size_t(4) * kGiB, size_t(4) * kGiB + 16, SIZE_MAX, SIZE_MAX - 7})
    EXPECT_EQ(heap.Allocate(size, 16), nullptr) << size;
  EXPECT_EQ(heap.Allocate(0, 16), nullptr);
  EXPECT_EQ(heap.Allocate(16, 3), nullptr);
  EXPECT_EQ(heap.Allocate(16, size_t(1) << 20), nullptr);

  void* p = heap.Allocate(64, 16);
  Fill(p, 64, 9);
  // A failed resize leaves the old block live and unchanged, so the caller still owns p and has to
  // free it.
  EXPECT_EQ(heap.Reallocate(p, size_t(4) * kGiB, 16), nullptr);
  EXPECT_TRUE(heap.Contains(p));
  EXPECT_TRUE(Holds(p, 64, 9));
  EXPECT_EQ(heap.GetUsedBytes(), 64u);
  heap.Deallocate(p);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);
}

#include <thread>

TEST(ZentuDefaultAllocator, ThreadsAllocatingResizingAndFreeingKeepEveryBlockIntact)
{
  ZentuDefaultAllocator heap("TEST_HEAP_THREADS");
  std::vector<std::thread> threads;
  // One counter per thread, read after the join, so plain integers are enough.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::vector<std::pair<unsigned char*, size_t> > live;
      uint32_t x = 12345u + t;
      for (int step = 0; step < 4000; ++step)
      {
        // A xorshift step. It would stay at zero for ever if it started there, which the seeds
        // 12345 to 12348 rule out, and it makes the run repeatable.
        x ^= x << 13; x ^= x >> 17; x ^= x << 5;
        size_t size = 1 + x % 3000;
        // The tags are 1, 51, 101 and 151, so a byte written by another thread shows up as a
        // mismatch.
        unsigned char tag = static_cast<unsigned char>(t * 50 + 1);
        if (live.size() < 64 && (x & 1))
        {
          unsigned char* p = static_cast<unsigned char*>(heap.Allocate(size, size_t(8) << (x % 4)));
          std::memset(p, tag, size);
          live.push_back({p, size});
        }
        else if (!live.empty())
        {
          // Binds references into the vector, so assigning p and n below updates the stored entry.
          auto& [p, n] = live[x % live.size()];
          for (size_t i = 0; i < n; ++i)
            failures[t] += p[i] != tag;
          failures[t] += !heap.Contains(p);
          if (x & 2)
          {
            p = static_cast<unsigned char*>(heap.Reallocate(p, size, size_t(8) << ((x >> 3) % 4)));
            for (size_t i = 0; i < (n < size ? n : size); ++i)
              failures[t] += p[i] != tag;
            std::memset(p, tag, size);
            n = size;
          }
          else
          {
            heap.Deallocate(p);
            // Fills the slot with the last entry to avoid shifting. p refers to this same slot, so
            // the block has to be freed before the slot is overwritten.
            live[x % live.size()] = live.back();
            live.pop_back();
          }
        }
      }
      for (auto& [p, n] : live)
        heap.Deallocate(p);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(failures[t], 0) << "thread " << t;
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
  EXPECT_EQ(heap.GetOverheadBytes(), 0u);
}
