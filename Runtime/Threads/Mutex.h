#pragma once
// Recursive lock (the engine's locks may be re-entered by the thread holding them).

#include "Platform/WinAPI/PlatformMutex.h"

class Mutex
{
public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() { m_Mutex.Lock(); }
  void Unlock() { m_Mutex.Unlock(); }
  bool TryLock() { return m_Mutex.TryLock(); }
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
};
