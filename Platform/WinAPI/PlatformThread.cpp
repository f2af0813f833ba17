#include "Platform/WinAPI/PlatformThread.h"
#include "Platform/WinAPI/ThreadLocalSlot.h"
#include "Platform/WinAPI/PlatformFaults.h"
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>

static_assert(sizeof(pthread_t) <= sizeof(uint64_t), "pthread_t does not fit the handle");

bool PlatformCreateThread(PlatformThreadHandle& handle, PlatformThreadEntry entry, void* userData, size_t stackSize)
{
  if (PlatformInjectedFault(kPlatformOpCreateThread, nullptr))
  {
    handle.valid = false;
    return false;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stackSize != 0)
  {
    if (stackSize < static_cast<size_t>(PTHREAD_STACK_MIN))
      stackSize = PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attr, stackSize);
  }
  // The close signals (SIGTERM, SIGINT, SIGHUP) go to the thread that runs the message
  // loop: a new thread starts with them blocked, and so does every thread it starts (a
  // library's). Taken by a thread asleep in a call of its own, a signal could wait there.
  sigset_t closeSignals, previous;
  sigemptyset(&closeSignals);
  sigaddset(&closeSignals, SIGTERM);
  sigaddset(&closeSignals, SIGINT);
  sigaddset(&closeSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &closeSignals, &previous);
  pthread_t thread;
  int result = pthread_create(&thread, &attr, entry, userData);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attr);
  if (result != 0)
  {
    handle.valid = false;
    return false;
  }
  handle.value = 0;
  std::memcpy(&handle.value, &thread, sizeof(thread));
  handle.valid = true;
  return true;
}

void* PlatformJoinThread(PlatformThreadHandle& handle)
{
  if (!handle.valid)
    return nullptr;
  pthread_t thread;
  std::memcpy(&thread, &handle.value, sizeof(thread));
  void* result = nullptr;
  pthread_join(thread, &result);
  handle.valid = false;
  handle.value = 0;
  return result;
}

namespace
{
ThreadLocalSlot ThreadIDSlot()
{
  static const ThreadLocalSlot slot = AllocateThreadLocalSlot();
  return slot;
}

uint32_t ThreadIDFromSlot()
{
  // The kernel's ID is asked once per thread and kept in a slot.
  const ThreadLocalSlot slot = ThreadIDSlot();
  uintptr_t cached = reinterpret_cast<uintptr_t>(GetThreadLocalValue(slot));
  if (cached != 0)
    return static_cast<uint32_t>(cached);
  uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
  SetThreadLocalValue(slot, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
  return id;
}
}

// The recursive locks ask for the ID on every Lock and Unlock: a plain thread
// variable answers without the slot's library call.
constinit thread_local uint32_t PlatformThreadDetail::t_CurrentThreadID = 0;

bool PlatformHasThreadIDSlot()
{
  return ThreadIDSlot() != kInvalidThreadLocalSlot;
}

uint32_t PlatformThreadDetail::FetchCurrentThreadID()
{
  t_CurrentThreadID = ThreadIDFromSlot();
  return t_CurrentThreadID;
}

void PlatformSetCurrentThreadName(const char* name)
{
  if (name == nullptr)
    return;
  char truncated[16];
  std::strncpy(truncated, name, sizeof(truncated) - 1);
  truncated[sizeof(truncated) - 1] = '\0';
  pthread_setname_np(pthread_self(), truncated);
}

void PlatformGetCurrentThreadName(char* buffer, size_t bufferSize)
{
  if (buffer == nullptr || bufferSize == 0)
    return;
  char name[16] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0)
    name[0] = '\0';
  std::strncpy(buffer, name, bufferSize - 1);
  buffer[bufferSize - 1] = '\0';
}

bool PlatformSetThreadPriority(uint32_t threadID, int windowsPriority)
{
  // Each Windows step is a few nice levels of the thread (Linux schedules threads
  // of the normal policy by their nice value).
  if (windowsPriority < -2)
    windowsPriority = -2;
  if (windowsPriority > 2)
    windowsPriority = 2;
  int niceValue = -windowsPriority * 5;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(threadID), niceValue) == 0;
}

void PlatformSleepMilliseconds(uint32_t milliseconds)
{
  timespec request;
  request.tv_sec = milliseconds / 1000;
  request.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&request, &request) != 0 && errno == EINTR)
  {
  }
}

void PlatformSleepMicroseconds(uint64_t microseconds)
{
  static thread_local bool exactTimers = false;
  if (!exactTimers)
  {
    exactTimers = true;
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
  }
  timespec request;
  request.tv_sec = static_cast<time_t>(microseconds / 1000000u);
  request.tv_nsec = static_cast<long>(microseconds % 1000000u) * 1000L;
  while (nanosleep(&request, &request) != 0 && errno == EINTR)
  {
  }
}

void PlatformYieldThread()
{
  sched_yield();
}

int PlatformGetProcessorCount()
{
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count < 1 ? 1 : static_cast<int>(count);
}
