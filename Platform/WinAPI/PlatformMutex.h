#pragma once
// Recursive lock standing in for a Windows critical section: like one, it spins a
// little before sleeping, since the engine's locks are held for very short times.
// Uncontended Lock/Unlock are one atomic operation each; only sleepers use the OS.

#include <atomic>
#include <cstdint>

class PlatformMutex
{
public:
  PlatformMutex();
  ~PlatformMutex();
  PlatformMutex(const PlatformMutex&) = delete;
  PlatformMutex& operator=(const PlatformMutex&) = delete;

  void Lock();
  void Unlock();
  bool TryLock();

private:
  void Acquired(uint32_t owner) { m_Owner.store(owner, std::memory_order_relaxed); m_Recursion = 1; }

  // 0 free, 1 held, 2 held and someone may sleep on it. A released lock may be taken
  // by a spinning thread before a woken sleeper: no convoy behind a sleeping thread.
  std::atomic<int> m_State;
  std::atomic<uint32_t> m_Owner;
  int m_Recursion;
};
