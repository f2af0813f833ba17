// Thread-sanitizer builds only: sigsuspend for the whole process, as a wait the
// sanitizer knows to be blocking.
//
// The sanitizer runs an asynchronous signal's handler late, at the thread's next
// intercepted call, with every signal blocked and the thread's mask saved aside. The
// scripting runtime's suspend handler then waits in sigsuspend for its restart signal,
// which the sanitizer does not treat as blocking: the restart signal is put off too and
// handled inside that wait's interceptor, whose own save overwrites the first one. The
// thread comes out with every signal blocked and never sees the collector's next suspend
// signal, so the next collection waits for it for ever. ppoll with no descriptors, no
// time-out and the mask is the same wait, and the sanitizer runs handlers at once inside
// it, as the kernel does.
//
// The same lateness stops a collection for ever when the thread to be stopped waits for a
// lock the collector holds: the sanitizer keeps the suspend signal until the lock call
// returns, which it never does. Callers outside the executable (the scripting runtime,
// which the player opens at run time) therefore take a lock as tries with short sleeps
// between, in which the sanitizer runs handlers at once; the engine's own calls keep the
// sanitizer's lock, with its lock-order checks.
#if defined(__SANITIZE_THREAD__)

#include "Platform/WinAPI/ThreadSanitizerSignalWait.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>

extern "C" int sigsuspend(const sigset_t* mask)
{
  return ppoll(nullptr, 0, nullptr, mask);
}

// The linker's bounds of the executable's code.
extern "C" char __executable_start;
extern "C" char etext;

namespace
{
using MutexLockFunction = int (*)(pthread_mutex_t*);
// No function-local static: its guard may itself take a lock.
std::atomic<MutexLockFunction> s_SanitizerMutexLock{nullptr};
}

int ThreadSanitizerWaitForMutex(pthread_mutex_t* mutex)
{
  for (;;)
  {
    const int result = pthread_mutex_trylock(mutex);
    if (result != EBUSY)
      return result;
    timespec pause = {0, 50 * 1000};
    nanosleep(&pause, nullptr);
  }
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
  const char* caller = static_cast<const char*>(__builtin_return_address(0));
  if (caller < &__executable_start || caller >= &etext)
    return ThreadSanitizerWaitForMutex(mutex);
  MutexLockFunction lock = s_SanitizerMutexLock.load(std::memory_order_acquire);
  if (lock == nullptr)
  {
    lock = reinterpret_cast<MutexLockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    s_SanitizerMutexLock.store(lock, std::memory_order_release);
  }
  return lock(mutex);
}

#endif
