#pragma once
// Recursive lock (the engine's locks may be re-entered by the thread holding them).
// A lock given a rank (LockRank.h) is checked against the thread's other ranked
// locks in debug builds.

#include "Platform/WinAPI/PlatformMutex.h"
#include "Runtime/Threads/LockRank.h"

class Mutex
{
public:
  explicit Mutex(LockRank rank = kLockRankNone) : m_Rank(rank) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

#if ENGINE_LOCK_RANK_CHECKS
  void Lock()
  {
    LockRankCheck::WillLock(this, m_Rank);
    m_Mutex.Lock();
    LockRankCheck::Locked(this, m_Rank);
  }
  void Unlock()
  {
    LockRankCheck::Unlocked(this);
    m_Mutex.Unlock();
  }
  bool TryLock()
  {
    if (!m_Mutex.TryLock())
      return false;
    LockRankCheck::Locked(this, m_Rank);
    return true;
  }
#else
  void Lock() { m_Mutex.Lock(); }
  void Unlock() { m_Mutex.Unlock(); }
  bool TryLock() { return m_Mutex.TryLock(); }
#endif
  LockRank GetRank() const { return m_Rank; }
  // True when another thread holds the lock; the caller's own hold answers false.
  bool IsLockedByOtherThread()
  {
    if (!m_Mutex.TryLock())
      return true;
    m_Mutex.Unlock();
    return false;
  }

  class AutoLock
  {
  public:
    explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~AutoLock() { m_Mutex.Unlock(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;
  private:
    Mutex& m_Mutex;
  };

private:
  PlatformMutex m_Mutex;
  LockRank m_Rank;
};
