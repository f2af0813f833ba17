/*
 * Checks that a value stored in a thread-local slot stays private to its thread, and that the
 * invalid slot reads as null and refuses a store.
 */
#include <gtest/gtest.h>
#include <thread>
#include "Platform/WinAPI/ThreadLocalSlot.h"

TEST(ThreadLocalSlot, EachThreadSeesItsOwnValueStartingAtNull)
{
  ThreadLocalSlot slot = AllocateThreadLocalSlot();
  ASSERT_NE(slot, kInvalidThreadLocalSlot);
  int mine = 1, theirs = 2;
  EXPECT_EQ(GetThreadLocalValue(slot), nullptr);
  ASSERT_TRUE(SetThreadLocalValue(slot, &mine));
  // Starts as non-null, so a null seen afterwards can only have come from the new thread's own
  // read.
  void* seenBefore = &mine;
  void* seenAfter = nullptr;
  std::thread([&] {
    seenBefore = GetThreadLocalValue(slot);
    SetThreadLocalValue(slot, &theirs);
    seenAfter = GetThreadLocalValue(slot);
  }).join();
  EXPECT_EQ(seenBefore, nullptr);
  EXPECT_EQ(seenAfter, &theirs);
  EXPECT_EQ(GetThreadLocalValue(slot), &mine);
  FreeThreadLocalSlot(slot);
  EXPECT_EQ(GetThreadLocalValue(kInvalidThreadLocalSlot), nullptr);
  EXPECT_FALSE(SetThreadLocalValue(kInvalidThreadLocalSlot, &mine));
}
