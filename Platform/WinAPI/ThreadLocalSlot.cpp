/*
 * Maps each slot onto a pthread key, with kInvalidThreadLocalSlot standing for failure: freeing it
 * does nothing, reading it gives null and storing to it reports false.
 */
#include "Platform/WinAPI/ThreadLocalSlot.h"
#include "Platform/WinAPI/PlatformFaults.h"
#include <pthread.h>

static_assert(sizeof(pthread_key_t) <= sizeof(ThreadLocalSlot));

ThreadLocalSlot AllocateThreadLocalSlot()
{
  if (PlatformInjectedFault(kPlatformOpAllocateThreadLocalSlot, nullptr))
    return kInvalidThreadLocalSlot;
  pthread_key_t key;
  // No destructor is registered, so a thread's exit leaves whatever its value points to alone;
  // releasing that is up to the slot's user.
  if (pthread_key_create(&key, nullptr) != 0)
    return kInvalidThreadLocalSlot;
  return static_cast<ThreadLocalSlot>(key);
}

void FreeThreadLocalSlot(ThreadLocalSlot slot)
{
  if (slot != kInvalidThreadLocalSlot)
    pthread_key_delete(static_cast<pthread_key_t>(slot));
}

void* GetThreadLocalValue(ThreadLocalSlot slot)
{
  if (slot == kInvalidThreadLocalSlot)
    return nullptr;
  return pthread_getspecific(static_cast<pthread_key_t>(slot));
}

bool SetThreadLocalValue(ThreadLocalSlot slot, void* value)
{
  if (slot == kInvalidThreadLocalSlot || PlatformInjectedFault(kPlatformOpSetThreadLocalValue, nullptr))
    return false;
  return pthread_setspecific(static_cast<pthread_key_t>(slot), value) == 0;
}
