/*
 * Checks that ranked mutexes are taken in rising order, with re-entry and try-locks exempt, by
 * watching the highest rank held. A plain lock that breaks the order ends the process, so that
 * case runs as a death test.
 */
#include <gtest/gtest.h>
#include "Runtime/Threads/Mutex.h"

#if ENGINE_LOCK_RANK_CHECKS
TEST(LockRank, AscendingNestingReentryAndTryLocksPass)
{
  Mutex streams(kLockRankPersistentStreams), names(kLockRankPersistentStreamNames), object(kLockRankObject);
  Mutex unranked;
  streams.Lock();
  names.Lock();
  streams.Lock();     // re-entering a lock already held is never out of order
  unranked.Lock();
  object.Lock();
  EXPECT_EQ(LockRankCheck::HighestHeldRank(), kLockRankObject);
  object.Unlock();
  unranked.Unlock();
  // Undoes only the re-entry; streams stays held until its second Unlock below.
  streams.Unlock();
  EXPECT_EQ(LockRankCheck::HighestHeldRank(), kLockRankPersistentStreamNames);
  names.Unlock();
  streams.Unlock();
  EXPECT_EQ(LockRankCheck::HighestHeldRank(), kLockRankNone);
  // A try-lock cannot deadlock, so it may go against the order; it is recorded.
  object.Lock();
  ASSERT_TRUE(streams.TryLock());
  EXPECT_EQ(LockRankCheck::HighestHeldRank(), kLockRankObject);
  object.Unlock();
  EXPECT_EQ(LockRankCheck::HighestHeldRank(), kLockRankPersistentStreams);
  streams.Unlock();
  EXPECT_EQ(LockRankCheck::HighestHeldRank(), kLockRankNone);
}

TEST(LockRankDeathTest, TakingALowerRankWhileHoldingAHigherOneAborts)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto inverted = [] {
    Mutex streams(kLockRankPersistentStreams), object(kLockRankObject);
    object.Lock();
    streams.Lock();
  };
  EXPECT_DEATH(inverted(), "taking rank 100 while holding rank 200");
  // Equal ranks abort too: two locks of one rank have no defined order, so two threads could take
  // them in opposite orders and deadlock.
  auto sameRank = [] {
    Mutex first(kLockRankPersistentStreams), second(kLockRankPersistentStreams);
    first.Lock();
    second.Lock();
  };
  EXPECT_DEATH(sameRank(), "taking rank 100 while holding rank 100");
}
#endif
