/*
 * Keeps a per-thread list of held locks and aborts the process when a blocking lock would break
 * rank order. WillLock tests the list before the wait, Locked appends after success, and Unlocked
 * removes one entry.
 */
#include "Runtime/Threads/LockRank.h"
#include <cstdio>
#include <cstdlib>

namespace
{
  // Deeper nesting than this is itself a fault worth stopping on.
  constexpr int kMaximumHeld = 32;

  struct HeldLocks
  {
    const void* lock[kMaximumHeld];
    int rank[kMaximumHeld];
    int count;
  };

  thread_local HeldLocks t_Held = {};

  [[noreturn]] void Abort(const char* text, int rank, int held)
  {
    std::fprintf(stderr, "Lock order: %s (taking rank %d while holding rank %d)\n", text, rank, held);
    std::fflush(stderr);
    std::abort();
  }
}

namespace LockRankCheck
{
  void WillLock(const void* lock, int rank)
  {
    if (rank == kLockRankNone)
      return;
    // Must precede the rank test: holding 100 and 110, re-entering the 100 lock would otherwise
    // abort.
    for (int i = 0; i < t_Held.count; ++i)
    {
      if (t_Held.lock[i] == lock)
        return;   // re-entered
    }
    int held = HighestHeldRank();
    // Equal ranks fail too, so two different locks of rank 110 cannot nest.
    if (rank <= held)
      Abort("a lock was taken out of rank order", rank, held);
  }

  void Locked(const void* lock, int rank)
  {
    // Unranked locks and re-entries use slots as well.
    if (t_Held.count == kMaximumHeld)
      Abort("too many locks held at once", rank, HighestHeldRank());
    t_Held.lock[t_Held.count] = lock;
    t_Held.rank[t_Held.count] = rank;
    ++t_Held.count;
  }

  void Unlocked(const void* lock)
  {
    // Usually the last one; recursive holds release their latest entry first.
    for (int i = t_Held.count - 1; i >= 0; --i)
    {
      if (t_Held.lock[i] != lock)
        continue;
      for (int j = i; j + 1 < t_Held.count; ++j)
      {
        t_Held.lock[j] = t_Held.lock[j + 1];
        t_Held.rank[j] = t_Held.rank[j + 1];
      }
      --t_Held.count;
      return;
    }
  }

  int HighestHeldRank()
  {
    // Scans everything, since a try-lock may append a lower rank after a higher one.
    int highest = kLockRankNone;
    for (int i = 0; i < t_Held.count; ++i)
      highest = t_Held.rank[i] > highest ? t_Held.rank[i] : highest;
    return highest;
  }
}
