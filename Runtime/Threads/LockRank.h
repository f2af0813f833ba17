#pragma once
// Lock ranks: the order in which one thread may nest the engine's locks. A thread
// takes a ranked lock only while every ranked lock it holds has a lower rank;
// re-entering a lock it holds is always allowed, and a try-lock, which cannot
// deadlock, is only recorded. Debug builds check this on every Lock (a per-thread
// list of the locks held) and abort with both ranks named; release builds check
// nothing. Unranked locks are not checked. docs/ARCHITECTURE.md lists the ranks.

enum LockRank
{
  kLockRankNone = 0,

  // The persistent manager, outermost first. Its integration lock has no rank:
  // the loading thread takes it inside the stream lock, while the main thread
  // holds it from CollectThreadLoadedObjects to AwakeCollectedObjects and may
  // take the stream locks meanwhile (see docs/ARCHITECTURE.md, "Lock ranks").
  kLockRankPersistentStreams = 100,       // open streams and their files
  kLockRankPersistentStreamNames = 110,   // stream index <-> path

  // The object lock (instance ID map, object creation and deletion) is innermost.
  kLockRankObject = 200,
};

#if !defined(NDEBUG)
#define ENGINE_LOCK_RANK_CHECKS 1
#else
#define ENGINE_LOCK_RANK_CHECKS 0
#endif

namespace LockRankCheck
{
  // Before a blocking lock of `lock`; aborts when the order is broken.
  void WillLock(const void* lock, int rank);
  // After a successful lock or try-lock.
  void Locked(const void* lock, int rank);
  void Unlocked(const void* lock);
  // The highest rank the calling thread holds, kLockRankNone for none.
  int HighestHeldRank();
}
