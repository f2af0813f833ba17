#pragma once
// Counting semaphore with a maximum: Signal beyond the maximum is refused.

#include "Platform/WinAPI/PlatformSemaphore.h"

class Semaphore
{
public:
  explicit Semaphore(int initialCount = 0, int maximumCount = 255) : m_Semaphore(initialCount, maximumCount) {}
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  bool Signal(int count = 1) { return m_Semaphore.Release(count); }
  void WaitForSignal() { m_Semaphore.Wait(); }
  bool TryWaitForSignal() { return m_Semaphore.TryWait(); }
  // False when no unit came within seconds.
  bool WaitForSignal(double seconds) { return m_Semaphore.WaitFor(seconds); }
  int GetMaximumCount() const { return m_Semaphore.GetMaximumCount(); }

private:
  PlatformSemaphore m_Semaphore;
};
