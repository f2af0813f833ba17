#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Allocator/AllocationBatchScope.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SanitizerHooks.h"
#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include "Support/BytePattern.h"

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
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);

  // A batch that cut nothing holds nothing; one whose blocks all went is empty
  // only once it ends.
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  heap.EndBatch();
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
  ASSERT_EQ(heap.BeginBatch(), !ENGINE_ASAN);
  heap.Deallocate(heap.Allocate(40, 8));
  EXPECT_EQ(heap.GetBatchChunkCount(), chunksPerBatch);
  heap.EndBatch();
  EXPECT_EQ(heap.GetBatchChunkCount(), 0);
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
  EXPECT_EQ(heap.GetLiveBlockCount(), 0);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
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
