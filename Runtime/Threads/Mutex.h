#pragma once
// Recursive lock (the engine's locks may be re-entered by the thread holding them).
// Placeholder on the standard library until the platform thread layer lands.

#include <mutex>

class Mutex
{
public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() { m_Mutex.lock(); }
  void Unlock() { m_Mutex.unlock(); }
  bool TryLock() { return m_Mutex.try_lock(); }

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
  std::recursive_mutex m_Mutex;
};
