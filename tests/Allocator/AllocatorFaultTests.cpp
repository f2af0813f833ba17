/*
 * Makes the platform's memory request fail on purpose and checks how the allocators and the
 * labelled entry point cope. A ScopedPlatformFault lives in an inner scope around the requests
 * that are meant to be refused, and the checks on what is left mostly run after that scope has
 * closed, when memory can be had again. Used bytes, overhead and block counts are compared with
 * values taken before the fault, and a byte pattern shows whether old contents survived.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include "Support/PlatformFaultInjection.h"

namespace
{
// Holds looks for the same byte, so the two must be changed together.
void Fill(void* p, size_t n) { std::memset(p, 0x5A, n); }
bool Holds(const void* p, size_t n)
{
  for (size_t i = 0; i < n; ++i)
    if (static_cast<const unsigned char*>(p)[i] != 0x5A)
      return false;
  return true;
}
}

TEST(AllocatorFaults, ARefusedHeapRequestChangesNoStatistic)
{
  ZentuDefaultAllocator heap("TEST_FAULT_HEAP");
  void* kept = heap.Allocate(100, 16);
  ASSERT_NE(kept, nullptr);
  const uint64_t used = heap.GetUsedBytes(), overhead = heap.GetUsedAndOverheadBytes();
  {
    // No count is given here, so the refusal is expected to last through all four alignments of
    // the loop.
    ScopedPlatformFault refuse(kPlatformOpAllocateMemory);
    for (size_t alignment : {8, 16, 64, 4096})
      EXPECT_EQ(heap.Allocate(256, alignment), nullptr) << alignment;
    EXPECT_GT(refuse.Failures(), 0);
  }
  EXPECT_EQ(heap.GetUsedBytes(), used);
  EXPECT_EQ(heap.GetUsedAndOverheadBytes(), overhead);
  EXPECT_EQ(heap.GetLiveBlockCount(), 1);
  heap.Deallocate(kept);
  EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

// A growth the C runtime refuses leaves the old block where and as it was, still
// counted and still freeable, whether the block would have been resized in place or
// moved for another alignment.
TEST(AllocatorFaults, ARefusedReallocationKeepsTheOldBlockRecordedAndIntact)
{
  // The cases are an unchanged alignment of 16, a raise from 16 to 64, and an unchanged 64.
  struct Case { size_t alignment, newAlignment; } cases[] = {{16, 16}, {16, 64}, {64, 64}};
  for (Case c : cases)
  {
    ZentuDefaultAllocator heap("TEST_FAULT_HEAP");
    void* p = heap.Allocate(48, c.alignment);
    ASSERT_NE(p, nullptr);
    Fill(p, 48);
    const uint64_t used = heap.GetUsedBytes(), overhead = heap.GetUsedAndOverheadBytes();
    {
      ScopedPlatformFault refuse(kPlatformOpAllocateMemory);
      EXPECT_EQ(heap.Reallocate(p, 4096, c.newAlignment), nullptr) << c.alignment << "->" << c.newAlignment;
      EXPECT_GT(refuse.Failures(), 0);
    }
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_EQ(heap.GetBlockSize(p), 48u);
    EXPECT_TRUE(Holds(p, 48));
    EXPECT_EQ(heap.GetUsedBytes(), used);
    EXPECT_EQ(heap.GetUsedAndOverheadBytes(), overhead);
    EXPECT_EQ(heap.GetLiveBlockCount(), 1);
    // And once memory is there again the same block grows.
    void* grown = heap.Reallocate(p, 4096, c.newAlignment);
    // From here on p may no longer be used, because grown has taken over the block. Only the first
    // 48 bytes were ever filled, so only those are compared.
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(Holds(grown, 48));
    heap.Deallocate(grown);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetLiveBlockCount(), 0);
  }
}

TEST(AllocatorFaults, AStackAllocatorWithoutItsBlockServesEveryRequestFromTheHeap)
{
  // Made in place: only the block's own request meets the fault.
  alignas(StackAllocator) unsigned char storage[sizeof(StackAllocator)];
  // Declared outside the fault scope because the allocator is used after the fault has ended.
  StackAllocator* stack;
  {
    ScopedPlatformFault refuse(kPlatformOpAllocateMemory, 1);
    stack = new (storage) StackAllocator(0x4000, "TEST_FAULT_STACK");
    EXPECT_EQ(refuse.Failures(), 1);
  }
  EXPECT_EQ(stack->GetReservedBytes(), 0u);
  void* a = stack->Allocate(64, 16);
  void* b = stack->Allocate(128, 32);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The pointer lies outside the stack block, yet Contains must still know it, since later frees
  // and reallocations depend on finding its owner.
  EXPECT_FALSE(stack->IsInBlock(a));
  EXPECT_TRUE(stack->Contains(a) && stack->Contains(b));
  Fill(a, 64);
  Fill(b, 128);
  void* c = stack->Reallocate(a, 256, 16);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(Holds(c, 64));
  stack->Deallocate(b);
  stack->Deallocate(c);
  EXPECT_EQ(stack->GetUsedBytes(), 0u);
  EXPECT_EQ(stack->GetLiveBlockCount(), 0);
  // An object made by placement new has to be destroyed by hand, and its storage is a local array
  // that nothing must free.
  stack->~StackAllocator();
}

TEST(AllocatorFaults, AMayFailRequestTheHeapRefusesIsNullWithoutAReport)
{
  void* p;
  testing::internal::CaptureStdout();
  {
    ScopedPlatformFault refuse(kPlatformOpAllocateMemory, 1);
    p = AllocateWithLabel(64, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
  }
  std::string quiet = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(quiet, "");

  testing::internal::CaptureStdout();
  {
    ScopedPlatformFault refuse(kPlatformOpAllocateMemory, 1);
    // The same refusal without the may-fail option still gives null but prints a report, in which
    // the file name and line passed here reappear.
    p = AllocateWithLabel(64, 16, kMemTexture, kAllocateOptionNone, "Refused.cpp", 12);
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p, nullptr);
  EXPECT_NE(out.find("Trying to allocate: 64B with 16 alignment. MemoryLabel: Texture\nAllocation happend at: Line:12 in Refused.cpp\n"), std::string::npos) << out;
}
