#pragma once
// Auto-reset event standing in for a Windows event: Set wakes one waiter, or lets
// the next Wait pass at once when nobody waits; several Sets before a Wait count once.

#include <atomic>
#include "Platform/WinAPI/PlatformSemaphore.h"

class PlatformEvent
{
public:
  PlatformEvent();
  PlatformEvent(const PlatformEvent&) = delete;
  PlatformEvent& operator=(const PlatformEvent&) = delete;

  void Set();
  void Wait();
  // Passes and resets when signalled, without sleeping.
  bool TryWait();
  // Waits at most seconds; false when it was not signalled in that time.
  bool WaitFor(double seconds);

private:
  // 1: signalled; 0: not; -n: n threads waiting.
  std::atomic<int> m_Status;
  PlatformSemaphore m_Sleepers;
};
