#pragma once
// Threads standing in for the Windows thread API: creation with a stack size,
// joining, thread IDs, kernel thread names, priorities, sleeping and the processor count.

#include <cstddef>
#include <cstdint>

typedef void* (*PlatformThreadEntry)(void* userData);

// Opaque handle of a started, not yet joined thread.
struct PlatformThreadHandle
{
  uint64_t value = 0;
  bool valid = false;
};

// Starts entry(userData) on a new thread; stackSize 0 takes the default. False when
// the thread could not be made.
bool PlatformCreateThread(PlatformThreadHandle& handle, PlatformThreadEntry entry, void* userData, size_t stackSize);
// Waits for the thread to end and releases the handle; gives the entry's result.
void* PlatformJoinThread(PlatformThreadHandle& handle);

// The kernel's ID of the calling thread. Inline: the recursive locks ask for it on
// every Lock and Unlock, and a thread variable answers without a call.
namespace PlatformThreadDetail
{
extern constinit thread_local uint32_t t_CurrentThreadID;
uint32_t FetchCurrentThreadID();
}
inline uint32_t PlatformGetCurrentThreadID()
{
  uint32_t id = PlatformThreadDetail::t_CurrentThreadID;
  return __builtin_expect(id != 0, 1) ? id : PlatformThreadDetail::FetchCurrentThreadID();
}
// False when the slot that caches thread IDs could not be had (IDs are then asked each time).
bool PlatformHasThreadIDSlot();

// Names the calling thread for debuggers and tools; the kernel keeps at most 15
// characters, so longer names are cut there.
void PlatformSetCurrentThreadName(const char* name);
// The kernel's (possibly cut) name of the calling thread.
void PlatformGetCurrentThreadName(char* buffer, size_t bufferSize);

// Relative priority steps of the Windows API: -2 lowest ... 0 normal ... 2 highest.
// Raising above normal may be refused by the system; false then.
bool PlatformSetThreadPriority(uint32_t threadID, int windowsPriority);

void PlatformSleepMilliseconds(uint32_t milliseconds);
// Sleeps the calling thread to the microsecond. The thread's timers are made exact
// the first time (the kernel otherwise lets them run up to 50 microseconds late, to
// group wake-ups), so the sleep overshoots by the wake-up latency alone.
void PlatformSleepMicroseconds(uint64_t microseconds);
void PlatformYieldThread();
int PlatformGetProcessorCount();
