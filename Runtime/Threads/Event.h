#pragma once
// Auto-reset event: a Set before the Wait is not lost; one Set releases one Wait.

#include "Platform/WinAPI/PlatformEvent.h"

class Event
{
public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set() { m_Event.Set(); }
  void WaitForSignal() { m_Event.Wait(); }
  bool TryWaitForSignal() { return m_Event.TryWait(); }
  // False when no Set came within seconds.
  bool WaitForSignal(double seconds) { return m_Event.WaitFor(seconds); }

private:
  PlatformEvent m_Event;
};
