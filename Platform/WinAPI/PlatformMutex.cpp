#include "Platform/WinAPI/PlatformMutex.h"
#include <pthread.h>

static_assert(sizeof(pthread_mutex_t) <= 64, "PlatformMutex storage too small");

static inline pthread_mutex_t* NativeMutex(unsigned char* storage)
{
  return reinterpret_cast<pthread_mutex_t*>(storage);
}

PlatformMutex::PlatformMutex()
{
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(NativeMutex(m_Storage), &attr);
  pthread_mutexattr_destroy(&attr);
}

PlatformMutex::~PlatformMutex()
{
  pthread_mutex_destroy(NativeMutex(m_Storage));
}

void PlatformMutex::Lock()
{
  pthread_mutex_lock(NativeMutex(m_Storage));
}

void PlatformMutex::Unlock()
{
  pthread_mutex_unlock(NativeMutex(m_Storage));
}

bool PlatformMutex::TryLock()
{
  return pthread_mutex_trylock(NativeMutex(m_Storage)) == 0;
}
