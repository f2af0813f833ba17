/*
 * Checks a stack allocator that serves requests from one 4096-byte block and turns to a heap
 * allocator when a request does not fit. The fixture gives a test its own stack; its helpers fill
 * a payload with a seed byte and later confirm that the bytes survived a move. The tests vary the
 * order of release, because a release below the top is deferred, then resize and overflow
 * allocations and follow the top pointer back down to null.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/EngineAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"

namespace
{
constexpr size_t kBlock = 4096;

struct StackFixture : ::testing::Test
{
  StackAllocator stack{kBlock, "ALLOC_TEMP_THREAD"};
  // Belongs to the memory manager, not to the fixture. The overflow test asks it whether it owns
  // the base of a spilled allocation.
  EngineAllocator* heap = GetMemoryManager().GetAllocator(kMemTempOverflow);

  void* Alloc(size_t size, unsigned seed, size_t alignment = 16)
  {
    void* p = stack.Allocate(size, alignment);
    if (p != nullptr)
      std::memset(p, (int)seed, size);
    return p;
  }
  // Compares with the low byte of the seed, which is what memset stored, so a seed of 258 would
  // count as 2.
  static bool Holds(const void* p, size_t n, unsigned seed)
  {
    for (size_t i = 0; i < n; ++i)
      if (static_cast<const unsigned char*>(p)[i] != (unsigned char)seed)
        return false;
    return true;
  }
};
}

TEST_F(StackFixture, ReleasingInReverseOrderEmptiesTheStack)
{
  void* a = Alloc(100, 1);
  void* b = Alloc(200, 2);
  void* c = Alloc(8, 3, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 64, 0u);
  EXPECT_TRUE(stack.IsInBlock(a) && stack.IsInBlock(b) && stack.IsInBlock(c));
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(stack.GetUsedBytes(), 308u);
  // The overhead counts 24 bytes per allocation and leaves out padding: at alignment 16 a header
  // takes 32 bytes of space yet adds 24 here. The sum is 308 + 72 = 380.
  EXPECT_EQ(stack.GetUsedAndOverheadBytes(), 308u + 3 * 24);
  EXPECT_EQ(stack.GetReservedBytes(), kBlock);
  EXPECT_EQ(stack.GetBlockSize(b), 200u);
  EXPECT_EQ(stack.GetBlockHeader(b), static_cast<char*>(b) - 24);
  stack.Deallocate(c);
  stack.Deallocate(b);
  stack.Deallocate(a);
  EXPECT_EQ(stack.GetTop(), nullptr);
  EXPECT_EQ(stack.GetUsedBytes(), 0u);
  EXPECT_EQ(stack.GetLiveBlockCount(), 0);
  EXPECT_FALSE(stack.Contains(a));   // nothing on the stack
}

TEST_F(StackFixture, ALowerReleaseOnlyMarksUntilTheTopGoes)
{
  void* a = Alloc(64, 1);
  void* b = Alloc(64, 2);
  stack.Deallocate(a);
  EXPECT_EQ(stack.GetTop(), b);
  // The released bytes leave the count at once, although a's space stays occupied: 128 - 64 = 64.
  EXPECT_EQ(stack.GetUsedBytes(), 64u);
  void* c = Alloc(32, 3);
  EXPECT_GT(c, b);   // a's space is not reused while b is above it
  stack.Deallocate(c);
  // Removing b exposes a, which is already marked, so the stack drops both and ends empty.
  stack.Deallocate(b);
  EXPECT_EQ(stack.GetTop(), nullptr);
  EXPECT_EQ(stack.GetUsedBytes(), 0u);
}

TEST_F(StackFixture, ARequestThatExactlyFillsTheBlockOverflowsAndSoDoLaterOnes)
{
  // Alignment 16: 32 bytes of header space; the block start is 16-aligned.
  void* fits = Alloc(kBlock - 48, 1);
  EXPECT_TRUE(stack.IsInBlock(fits));
  stack.Deallocate(fits);

  // 4064 bytes after 32 of header space would end exactly at 4096, and that already counts as not
  // fitting. The request above ended at 4080 and stayed inside.
  void* full = Alloc(kBlock - 32, 2);
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(stack.IsInBlock(full));
  EXPECT_TRUE(stack.Contains(full));
  EXPECT_TRUE(heap->Contains(static_cast<char*>(full) - 32));   // its base came from the heap
  void* small = Alloc(8, 3);
  EXPECT_FALSE(stack.IsInBlock(small));   // the top lies outside the block now
  EXPECT_TRUE(stack.Contains(small));
  stack.Deallocate(small);
  stack.Deallocate(full);
  // With the overflow allocations gone the top is null, so the next request comes from the block
  // again.
  void* back = Alloc(8, 4);
  EXPECT_TRUE(stack.IsInBlock(back));
  stack.Deallocate(back);
  EXPECT_EQ(stack.GetTop(), nullptr);
}

TEST_F(StackFixture, GrowingTheTopInPlaceKeepsItsPointer)
{
  void* a = Alloc(100, 1);
  void* b = Alloc(100, 2);
  void* grown = stack.Reallocate(b, 1000, 16);
  EXPECT_EQ(grown, b);
  EXPECT_EQ(stack.GetBlockSize(b), 1000u);
  EXPECT_EQ(stack.GetUsedBytes(), 1100u);
  EXPECT_TRUE(Holds(b, 100, 2));
  stack.Deallocate(b);
  stack.Deallocate(a);
  EXPECT_EQ(stack.GetTop(), nullptr);
}

TEST_F(StackFixture, GrowingALowerAllocationMovesItAndKeepsItsBytes)
{
  void* a = Alloc(100, 1);
  void* b = Alloc(100, 2);
  void* moved = stack.Reallocate(a, 300, 16);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, a);
  EXPECT_TRUE(Holds(moved, 100, 1));
  EXPECT_EQ(stack.GetTop(), moved);
  // The old copy of a stops counting although it lies below b: 100 for b plus 300 for the moved
  // one.
  EXPECT_EQ(stack.GetUsedBytes(), 400u);
  void* shrunk = stack.Reallocate(b, 50, 16);   // b is no longer the top
  EXPECT_TRUE(Holds(shrunk, 50, 2));
  stack.Deallocate(shrunk);
  stack.Deallocate(moved);
  EXPECT_EQ(stack.GetTop(), nullptr);
  EXPECT_EQ(stack.GetUsedBytes(), 0u);
}

TEST_F(StackFixture, ReallocatingAnOverflowAllocationBelowTheTopRelinksTheOneAbove)
{
  void* inBlock = Alloc(kBlock / 2, 1);
  void* lower = Alloc(kBlock, 2);          // overflows
  void* upper = Alloc(64, 3);              // overflows as well
  ASSERT_FALSE(stack.IsInBlock(lower));
  ASSERT_FALSE(stack.IsInBlock(upper));
  // The larger allocation may land at a new address while upper's link still names the old one, so
  // the resize has to rewrite that link.
  void* moved = stack.Reallocate(lower, 8 * kBlock, 16);
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(Holds(moved, kBlock, 2));
  EXPECT_EQ(stack.GetBlockSize(moved), 8 * kBlock);
  EXPECT_TRUE(stack.Contains(moved));
  // 2048 + 32768 + 64 = 34880; the old 4096 bytes of lower are no longer counted.
  EXPECT_EQ(stack.GetUsedBytes(), kBlock / 2 + 8 * kBlock + 64);
  // The chain still leads from the top through moved down to inBlock.
  stack.Deallocate(upper);
  EXPECT_EQ(stack.GetTop(), moved);
  stack.Deallocate(moved);
  EXPECT_EQ(stack.GetTop(), inBlock);
  stack.Deallocate(inBlock);
  EXPECT_EQ(stack.GetTop(), nullptr);
  EXPECT_EQ(stack.GetUsedBytes(), 0u);
}

TEST_F(StackFixture, ContainsAnswersForTheBlockAndTheOverflowChainOnly)
{
  void* a = Alloc(16, 1);
  EXPECT_TRUE(stack.Contains(a));
  alignas(16) char onStack[16];
  EXPECT_FALSE(stack.Contains(onStack));
  void* over = Alloc(2 * kBlock, 2);
  EXPECT_TRUE(stack.Contains(over));
  // An overflow allocation is recognised by its exact start, so an address 16 bytes into it does
  // not match.
  EXPECT_FALSE(stack.Contains(static_cast<char*>(over) + 16));
  stack.Deallocate(over);
  EXPECT_FALSE(stack.Contains(over));
  stack.Deallocate(a);
}
