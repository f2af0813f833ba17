#pragma once
// Recursive lock standing in for a Windows critical section. The OS object lives in
// opaque storage so that engine code never sees the OS headers.

#include <cstddef>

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
  alignas(16) unsigned char m_Storage[64];
};
