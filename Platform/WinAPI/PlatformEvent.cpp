#include "Platform/WinAPI/PlatformEvent.h"
#include <climits>

PlatformEvent::PlatformEvent()
  : m_Status(0)
  , m_Sleepers(0, INT_MAX)
{
}

void PlatformEvent::Set()
{
  int old = m_Status.load(std::memory_order_relaxed);
  for (;;)
  {
    int next = old < 1 ? old + 1 : 1;
    if (m_Status.compare_exchange_weak(old, next, std::memory_order_release, std::memory_order_relaxed))
      break;
  }
  if (old < 0)
    m_Sleepers.Release(1);
}

void PlatformEvent::Wait()
{
  for (int spin = 0; spin < PlatformSemaphore::kSpinCount; ++spin)
  {
    if (TryWait())
      return;
    PlatformSpinPause();
  }
  int old = m_Status.fetch_sub(1, std::memory_order_acquire);
  if (old < 1)
    m_Sleepers.Wait();
}

bool PlatformEvent::TryWait()
{
  int expected = 1;
  return m_Status.compare_exchange_strong(expected, 0, std::memory_order_acquire, std::memory_order_relaxed);
}

bool PlatformEvent::WaitFor(double seconds)
{
  if (TryWait())
    return true;
  int old = m_Status.fetch_sub(1, std::memory_order_acquire);
  if (old >= 1)
    return true;
  if (m_Sleepers.WaitFor(seconds))
    return true;
  // Timed out: stop counting as a waiter, unless a Set already released this
  // thread; then its wake-up must be taken so that it does not leak to the next Wait.
  int current = m_Status.load(std::memory_order_relaxed);
  while (current < 0)
  {
    if (m_Status.compare_exchange_weak(current, current + 1, std::memory_order_relaxed, std::memory_order_relaxed))
      return false;
  }
  m_Sleepers.Wait();
  return true;
}
