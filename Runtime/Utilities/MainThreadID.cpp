/*
 * Keeps one thread ID in an atomic and compares the caller's own ID with it. The start-up registry
 * makes the first recording.
 */
#include "Runtime/Utilities/MainThreadID.h"
#include <atomic>
#include <cstdint>
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

namespace
{
// Constant-initialised: it is set at start-up before ordinary static constructors run.
std::atomic<uint32_t> s_MainThreadID{0};

bool RecordMainThreadAtStartup()
{
  SetMainThreadToCurrent();
  return true;
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(MainThreadID, kRuntimeInitializeMainThread, RecordMainThreadAtStartup, nullptr);
}

void SetMainThreadToCurrent()
{
  s_MainThreadID.store(PlatformGetCurrentThreadID(), std::memory_order_relaxed);
}

bool CurrentThreadIsMainThread()
{
  // Relaxed order is enough, since the ID stands alone and publishes no other data.
  return s_MainThreadID.load(std::memory_order_relaxed) == PlatformGetCurrentThreadID();
}
