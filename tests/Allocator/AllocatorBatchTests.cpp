#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include "Runtime/Allocator/AllocationBatchScope.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SanitizerHooks.h"
#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include "Support/BytePattern.h"
#include "Support/PlatformFaultInjection.h"

// Sanitizer builds never batch (every block stays its own C runtime block); there
// the same calls must simply behave like ordinary allocation.
namespace
{
struct BatchFixture : ::testing::Test
{
  ZentuDefaultAllocator heap{"TEST_BATCH_HEAP"};
  const int chunksPerBatch = ENGINE_ASAN ? 0 : 1;

  static void Fill(void* p, size_t n, unsigned seed) { FillPattern(p, n, seed); }
  static bool Holds(const void* p, size_t n, unsigned seed) { return HoldsPattern(p, n, seed); }
};
}

TEST_F(BatchFixture, BatchedBlocksAreAlignedDescribedCountedAndExactlyRecorded)
{
  // The same requests inside and outside a batch give the same statistics.
  struct Request { size_t size, alignment; };
  const Request requests[] = {{1, 8}, {3, 1}, {24, 2}, {100, 16}, {512, 16}, {7, 4}, {513, 8}, {64, 32}, {5000, 8}};
  uint64_t overheadOutside = 0;
  {
    std::vector<void*> blocks;
    for (const Request& r : requests)
      blocks.push_back(heap.Allocate(r.size, r.alignment));
    overheadOutside = heap.GetOverheadBytes() - heap.GetTableBytes();
    for (void* p : blocks)
      heap.Deallocate(p);
  }

  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  std::vector<void*> blocks;
  uint64_t used = 0;
  for (const Request& r : requests)
  {
    void* p = heap.Allocate(r.size, r.alignment);
    ASSERT_NE(p, nullptr);
    blocks.push_back(p);
    used += r.size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % r.alignment, 0u) << r.size;
    EXPECT_EQ(heap.GetBlockSize(p), r.size);
    ZentuDefaultAllocator::BlockHeader header;
    CopyUnchecked(&header, static_cast<char*>(p) - 8, sizeof(header));
    EXPECT_EQ(header.allocatorID, heap.GetAllocatorID());
    EXPECT_EQ(header.alignmentAndMark, 0xDF0 | HighestSetBitIndex(static_cast<uint32_t>(r.alignment)));
    Fill(p, r.size, unsigned(r.size));
  }
  // Neighbours in a chunk: no block's bytes run into another's, and only block
  // starts are recorded.
  for (size_t i = 0; i < blocks.size(); ++i)
  {
    EXPECT_TRUE(Holds(blocks[i], requests[i].size, unsigned(requests[i].size))) << i;
    EXPECT_TRUE(heap.Contains(blocks[i]));
    for (int offset : {-16, -8, 1, 8})
      EXPECT_FALSE(heap.Contains(static_cast<char*>(blocks[i]) + offset)) << i << " " << offset;
  }
  EXPECT_EQ(heap.GetUsedBytes(), used);
  EXPECT_EQ(heap.GetLiveBlockCount(), int(blocks.size()));
  EXPECT_EQ(heap.GetOverheadBytes() - heap.GetTableBytes(), overheadOutside);
  EXPECT_EQ(heap.GetBatchChunkCount(), chunksPerBatch);
  heap.EndBatch();

  for (void* p : blocks)
    heap.Deallocate(p);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
  EXPECT_EQ(heap.GetOverheadBytes(), 0u);
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
  for (void* p : blocks)
    EXPECT_FALSE(heap.Contains(p));
}

TEST_F(BatchFixture, AChunkGoesBackWithTheLastOfItsBlocksWhateverTheOrder)
{
  // Enough blocks for several chunks, freed in three waves: every third from the
  // front while the batch still runs, the rest after it ended from the back.
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  std::vector<void*> blocks;
  for (int i = 0; i < 600; ++i)
  {
    blocks.push_back(heap.Allocate(96, 8));
    Fill(blocks.back(), 96, unsigned(i));
  }
  const int chunks = heap.GetBatchChunkCount();
  EXPECT_GE(chunks, ENGINE_ASAN ? 0 : 4);
  for (size_t i = 0; i < blocks.size(); i += 3)
  {
    heap.Deallocate(blocks[i]);
    blocks[i] = nullptr;
  }
  EXPECT_EQ(heap.GetBatchChunkCount(), chunks);   // every chunk still has live blocks
  heap.EndBatch();
  for (size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i] != nullptr)
    {
      EXPECT_TRUE(Holds(blocks[i], 96, unsigned(i))) << i;
    }
  for (size_t i = blocks.size(); i-- > 0;)
    if (blocks[i] != nullptr)
      heap.Deallocate(blocks[i]);
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);

  // A batch that cut nothing holds nothing; one whose blocks all went is empty
  // only once it ends.
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  heap.EndBatch();
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  heap.Deallocate(heap.Allocate(40, 8));
  EXPECT_EQ(heap.GetBatchChunkCount(), chunksPerBatch);
  heap.EndBatch();
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
}

TEST_F(BatchFixture, ReallocatingABatchedBlockMovesItWithItsBytes)
{
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  void* neighbour = heap.Allocate(64, 8);
  Fill(neighbour, 64, 9);
  void* p = heap.Allocate(200, 16);
  Fill(p, 200, 5);
  heap.EndBatch();
  // Growth (past the batch limit), shrinking, and another alignment.
  const struct { size_t size, alignment; } steps[] = {{4000, 16}, {100, 16}, {150, 64}};
  size_t kept = 200;
  for (const auto& step : steps)
  {
    p = heap.Reallocate(p, step.size, step.alignment);
    ASSERT_NE(p, nullptr);
    kept = kept < step.size ? kept : step.size;
    EXPECT_TRUE(Holds(p, kept, 5)) << step.size;
    EXPECT_EQ(heap.GetBlockSize(p), step.size);
    EXPECT_TRUE(Holds(neighbour, 64, 9));
  }
  EXPECT_EQ(heap.GetBatchChunkCount(), chunksPerBatch);   // the neighbour still holds it
  heap.Deallocate(neighbour);
  heap.Deallocate(p);
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

TEST_F(BatchFixture, NestedBatchesAreOneAndAThreadBatchesForOneAllocatorAtATime)
{
  ZentuDefaultAllocator other("TEST_BATCH_OTHER");
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  EXPECT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  EXPECT_FALSE(other.BeginBatch());
  void* fromOther = other.Allocate(32, 8);
  EXPECT_EQ(other.GetBatchChunkCount(), 0);
  if (!ENGINE_ASAN)
    heap.EndBatch();   // the inner one: still batching
  void* first = heap.Allocate(32, 8);
  EXPECT_EQ(heap.GetBatchChunkCount(), chunksPerBatch);
  heap.EndBatch();
  void* after = heap.Allocate(32, 8);
  heap.Deallocate(first);
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
  // Now the other allocator may batch on this thread.
  ASSERT_EQ(other.BeginBatch(), !ENGINE_ASAN);
  void* batched = other.Allocate(32, 8);
  EXPECT_EQ(other.GetBatchChunkCount(), chunksPerBatch);
  other.EndBatch();
  other.Deallocate(batched);
  other.Deallocate(fromOther);
  heap.Deallocate(after);
  EXPECT_EQ(other.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);
  EXPECT_EQ(other.GetLiveBlockCount(), 0);
}

TEST_F(BatchFixture, BlocksOfBatchingThreadsAreFreedByOtherThreads)
{
  // Each thread batches, hands every other block to its neighbour and frees the
  // neighbour's; the chunks go back once both sides are done.
  constexpr int kThreads = 4;
  constexpr int kBlocks = 2000;
  std::vector<std::vector<void*> > handed(kThreads);
  std::atomic<int> ready{0};
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<void*> own;
      heap.BeginBatch();
      for (int i = 0; i < kBlocks; ++i)
      {
        size_t size = 16 + size_t(i * 37 + t) % 400;
        void* p = heap.Allocate(size, 8);
        std::memset(p, t + 1, size);
        (i % 2 == 0 ? handed[size_t(t)] : own).push_back(p);
      }
      heap.EndBatch();
      ready.fetch_add(1);
      while (ready.load() < kThreads)
        std::this_thread::yield();
      for (void* p : handed[size_t((t + 1) % kThreads)])
      {
        const unsigned char* bytes = static_cast<const unsigned char*>(p);
        failures[size_t(t)] += bytes[0] != (t + 1) % kThreads + 1;
        heap.Deallocate(p);
      }
      for (void* p : own)
        heap.Deallocate(p);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(failures[size_t(t)], 0) << t;
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

TEST_F(BatchFixture, EveryAddressOfALiveChunkIsAnsweredByWhetherABlockStartsThere)
{
  // Blocks of assorted sizes and alignments, some freed again: every address around
  // them (chunk header, gaps, headers, payload interiors, freed starts, the chunk's
  // own address and its address + 1) is held only where a live block starts, and a
  // free of anything else changes nothing.
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  std::vector<char*> blocks;
  for (int i = 0; i < 60; ++i)
    blocks.push_back(static_cast<char*>(heap.Allocate(size_t(1 + (i * 29) % 200), size_t(1) << (i % 5))));
  std::set<const char*> live;
  for (size_t i = 0; i < blocks.size(); ++i)
    if (i % 3 == 1)
      heap.Deallocate(blocks[i]);
    else
      live.insert(blocks[i]);
  ZentuDefaultAllocator other("TEST_BATCH_FOREIGN");
  const uint64_t used = heap.GetUsedBytes(), overhead = heap.GetOverheadBytes();
  const int count = heap.GetLiveBlockCount();

  const uintptr_t mask = ~uintptr_t(ZentuDefaultAllocator::kBatchChunkBytes - 1);
  std::set<uintptr_t> chunks;
  for (const char* p : blocks)
    chunks.insert(reinterpret_cast<uintptr_t>(p) & mask);
  int mismatches = 0, refusedFrees = 0, foreign = 0;
  for (uintptr_t base : chunks)
    for (uintptr_t address = base; address < base + ZentuDefaultAllocator::kBatchChunkBytes; ++address)
    {
      const char* p = reinterpret_cast<const char*>(address);
      const bool expected = live.count(p) != 0;
      mismatches += heap.Contains(p) != expected;
      foreign += other.Contains(p);
      // Frees of non-starts: a sample of every kind of place, not each byte.
      if (!expected && (address % 8 == 0 || address % 61 == 0))
        refusedFrees += heap.TryDeallocate(const_cast<char*>(p));
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(refusedFrees, 0);
  EXPECT_EQ(foreign, 0);
  EXPECT_EQ(heap.GetUsedBytes(), used);
  EXPECT_EQ(heap.GetOverheadBytes(), overhead);
  EXPECT_EQ(heap.GetLiveBlockCount(), count);
  heap.EndBatch();

  for (const char* p : live)
  {
    EXPECT_FALSE(other.TryDeallocate(const_cast<char*>(p)));
    EXPECT_TRUE(heap.TryDeallocate(const_cast<char*>(p)));
  }
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
  EXPECT_EQ(heap.GetTableBytes(), 0u);
  EXPECT_EQ(heap.GetOverheadBytes(), 0u);
}

TEST_F(BatchFixture, ASecondFreeOfABatchedBlockIsRefusedWhileItsChunkLivesAndAfter)
{
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  void* first = heap.Allocate(48, 8);
  void* second = heap.Allocate(48, 8);
  Fill(second, 48, 3);
  heap.EndBatch();
  EXPECT_TRUE(heap.TryDeallocate(first));
  const uint64_t used = heap.GetUsedBytes(), overhead = heap.GetOverheadBytes();
  // The chunk still lives (second holds it).
  EXPECT_FALSE(heap.TryDeallocate(first));
  EXPECT_FALSE(heap.Contains(first));
  EXPECT_EQ(heap.Reallocate(first, 96, 8), nullptr);
  EXPECT_EQ(heap.GetUsedBytes(), used);
  EXPECT_EQ(heap.GetOverheadBytes(), overhead);
  EXPECT_EQ(heap.GetLiveBlockCount(), 1);
  EXPECT_EQ(heap.GetBatchChunkCount(), chunksPerBatch);
  EXPECT_TRUE(Holds(second, 48, 3));
  // The chunk is gone with its last block.
  EXPECT_TRUE(heap.TryDeallocate(second));
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
  EXPECT_FALSE(heap.TryDeallocate(second));
  EXPECT_FALSE(heap.TryDeallocate(first));
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

TEST_F(BatchFixture, OtherThreadsFreeBlocksWhileTheBatchStillCutsFromTheirChunk)
{
  // The batching thread hands each new block at once to two freeing threads, so
  // bits of one chunk are set and cleared at the same time; every tenth block it
  // keeps, and it checks those are intact and held.
  constexpr int kBlocks = 6000;
  std::mutex handLock;
  std::vector<void*> handed;
  std::atomic<bool> done{false};
  std::atomic<int> freed{0}, corrupt{0};
  auto freer = [&] {
    for (;;)
    {
      void* p = nullptr;
      {
        std::lock_guard<std::mutex> lock(handLock);
        if (!handed.empty())
        {
          p = handed.back();
          handed.pop_back();
        }
      }
      if (p == nullptr)
      {
        if (done.load())
          return;
        std::this_thread::yield();
        continue;
      }
      corrupt += !Holds(p, 24, 77);
      freed += heap.TryDeallocate(p);
    }
  };
  std::thread a(freer), b(freer);
  std::vector<void*> kept;
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  for (int i = 0; i < kBlocks; ++i)
  {
    void* p = heap.Allocate(24 + size_t(i % 5) * 8, 8);
    Fill(p, 24, i % 10 == 0 ? unsigned(i) : 77u);
    if (i % 10 == 0)
      kept.push_back(p);
    else
    {
      std::lock_guard<std::mutex> lock(handLock);
      handed.push_back(p);
    }
  }
  heap.EndBatch();
  done.store(true);
  a.join();
  b.join();
  EXPECT_EQ(freed.load(), kBlocks - int(kept.size()));
  EXPECT_EQ(corrupt.load(), 0);
  EXPECT_EQ(heap.GetLiveBlockCount(), int(kept.size()));
  for (size_t i = 0; i < kept.size(); ++i)
  {
    EXPECT_TRUE(heap.Contains(kept[i])) << i;
    EXPECT_TRUE(Holds(kept[i], 24, unsigned(i * 10))) << i;
    heap.Deallocate(kept[i]);
  }
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  EXPECT_EQ(heap.GetBatchRunCount(), 0);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
  EXPECT_EQ(heap.GetOverheadBytes(), 0u);
}

TEST_F(BatchFixture, ContainsAskedWhileTheLastHolderFreesTheChunk)
{
  // One thread keeps asking about a chunk's blocks and an interior address while
  // another frees them, the last free taking the chunk away: a block once gone
  // never shows up again and the interior never does (the sanitizer builds also
  // see that the freed chunk is never read).
  for (int round = 0; round < 50; ++round)
  {
    ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
    char* blocks[8];
    for (char*& p : blocks)
      p = static_cast<char*>(heap.Allocate(40, 8));
    heap.EndBatch();
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread asker([&] {
      bool gone[8] = {};
      while (!stop.load())
        for (int i = 0; i < 8; ++i)
        {
          const bool held = heap.Contains(blocks[i]);
          wrong += held && gone[i];
          gone[i] = gone[i] || !held;
          wrong += heap.Contains(blocks[i] + 8);
        }
    });
    for (char* p : blocks)
    {
      EXPECT_TRUE(heap.TryDeallocate(p));
      std::this_thread::yield();
    }
    stop.store(true);
    asker.join();
    EXPECT_EQ(wrong.load(), 0) << round;
    EXPECT_EQ(heap.GetBatchChunkCount(), 0);
    EXPECT_EQ(heap.GetBatchRunCount(), 0);
    for (char* p : blocks)
      EXPECT_FALSE(heap.Contains(p));
  }
}

TEST_F(BatchFixture, RefusedChunksOrTableRoomLeaveExactStatistics)
{
  // The first k memory requests are refused, wherever they fall (the chunk, the
  // table's room for it, the block alone): each request is then either served or
  // null, and the statistics describe exactly the blocks that were served.
  for (int refused = 1; refused <= 4; ++refused)
  {
    std::vector<std::pair<void*, size_t> > blocks;
    ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
    {
      ScopedPlatformFault refuse(kPlatformOpAllocateMemory, refused);
      for (int i = 0; i < 6; ++i)
        if (void* p = heap.Allocate(64 + size_t(i), 8))
          blocks.emplace_back(p, 64 + size_t(i));
      EXPECT_EQ(refuse.Failures(), refused);
    }
    for (int i = 0; i < 6; ++i)
      blocks.emplace_back(heap.Allocate(32, 8), 32);
    uint64_t used = 0;
    for (const auto& block : blocks)
    {
      ASSERT_NE(block.first, nullptr);
      EXPECT_TRUE(heap.Contains(block.first));
      EXPECT_EQ(heap.GetBlockSize(block.first), block.second);
      used += block.second;
    }
    EXPECT_EQ(heap.GetUsedBytes(), used) << refused;
    EXPECT_EQ(heap.GetLiveBlockCount(), int(blocks.size())) << refused;
    heap.EndBatch();
    for (const auto& block : blocks)
      heap.Deallocate(block.first);
    EXPECT_EQ(heap.GetBatchChunkCount(), 0);
    EXPECT_EQ(heap.GetBatchRunCount(), 0);
    EXPECT_EQ(heap.GetOverheadBytes(), 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
  }
}

TEST(AllocationBatchScope, ALabelsBlocksShareChunksOnlyWhileTheScopeLives)
{
  ZentuDefaultAllocator* heap = static_cast<ZentuDefaultAllocator*>(GetMemoryManager().GetAllocator(kMemBaseObject));
  ASSERT_NE(heap, nullptr);
  const int before = heap->GetBatchChunkCount();
  void* inside;
  {
    AllocationBatchScope batch(kMemBaseObject);
    // Temporary labels keep their own allocator; a second scope nests.
    AllocationBatchScope temporary(kMemSTLTemp);
    AllocationBatchScope nested(kMemBaseObject);
    inside = AllocateWithLabel(120, 16, kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(heap->GetBatchChunkCount(), before + (ENGINE_ASAN ? 0 : 1));
  }
  FreeWithLabel(inside, kMemBaseObject);
  EXPECT_EQ(heap->GetBatchChunkCount(), before);
  void* outside = AllocateWithLabel(120, 16, kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__);
  EXPECT_EQ(heap->GetBatchChunkCount(), before);
  FreeWithLabel(outside, kMemBaseObject);
}
