#pragma once
// Lock of the heap allocator's shards. It is held for a few dozen instructions
// (a table walk and counters), far shorter than a sleep and wake-up would take,
// so waiters spin briefly and then yield. Never re-entered; never allocates.

#include <atomic>
#include <thread>

class AllocatorLock
{
public:
  void lock()
  {
    for (int spins = 0; m_Locked.exchange(true, std::memory_order_acquire); )
    {
      while (m_Locked.load(std::memory_order_relaxed))
      {
        if (++spins < 64)
          __builtin_ia32_pause();
        else
          std::this_thread::yield();
      }
    }
  }
  bool try_lock() { return !m_Locked.load(std::memory_order_relaxed) && !m_Locked.exchange(true, std::memory_order_acquire); }
  void unlock() { m_Locked.store(false, std::memory_order_release); }

private:
  std::atomic<bool> m_Locked{false};
};
