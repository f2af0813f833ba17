/*
 * Takes the lock by an owner check, then a bounded spin on the state word, then a futex sleep.
 * Unlock undoes one level of recursion at a time and touches the state word only at the last one.
 * The recursion count is a plain int because only the holder changes it.
 */
#include "Platform/WinAPI/PlatformMutex.h"
#include "Platform/WinAPI/PlatformSemaphore.h"
#include "Platform/WinAPI/PlatformThread.h"
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(std::atomic<int>) == sizeof(int), "the lock word must be a plain int for the kernel");

namespace
{
  constexpr int kLockSpinCount = 1000;

  inline void FutexWait(std::atomic<int>* word, int expected)
  {
    syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
  }

  inline void FutexWakeOne(std::atomic<int>* word)
  {
    syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
}

PlatformMutex::PlatformMutex()
  : m_State(0)
  , m_Owner(0)
  , m_Recursion(0)
{
}

PlatformMutex::~PlatformMutex()
{
}

void PlatformMutex::Lock()
{
  uint32_t self = PlatformGetCurrentThreadID();
  // Relaxed is enough: only this thread ever stores its own ID here, so a match cannot be stale.
  // Owner 0 means free, so no thread's ID may be 0.
  if (m_Owner.load(std::memory_order_relaxed) == self)
  {
    ++m_Recursion;
    return;
  }
  for (int spin = 0; spin < kLockSpinCount; ++spin)
  {
    int expected = 0;
    if (m_State.load(std::memory_order_relaxed) == 0 &&
        m_State.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
      Acquired(self);
      return;
    }
    PlatformSpinPause();
  }
  // Mark the lock as slept on; whoever releases it then wakes one sleeper.
  while (m_State.exchange(2, std::memory_order_acquire) != 0)
    FutexWait(&m_State, 2);
  Acquired(self);
}

void PlatformMutex::Unlock()
{
  // Only the holder releases (as with a critical section); anyone else is ignored.
  if (m_Owner.load(std::memory_order_relaxed) != PlatformGetCurrentThreadID())
    return;
  if (--m_Recursion > 0)
    return;
  // The owner is cleared before the state is released; the other way round, this store could wipe
  // out the next holder's ID.
  m_Owner.store(0, std::memory_order_relaxed);
  if (m_State.exchange(0, std::memory_order_release) == 2)
    FutexWakeOne(&m_State);
}

bool PlatformMutex::TryLock()
{
  uint32_t self = PlatformGetCurrentThreadID();
  if (m_Owner.load(std::memory_order_relaxed) == self)
  {
    ++m_Recursion;
    return true;
  }
  int expected = 0;
  if (!m_State.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    return false;
  Acquired(self);
  return true;
}
