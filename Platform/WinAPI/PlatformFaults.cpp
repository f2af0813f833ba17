/*
 * Keeps one process-wide hook that can make a chosen platform call fail, and a last error for each
 * thread, which PlatformInjectedFault sets when the hook refuses a call.
 */
#include "Platform/WinAPI/PlatformFaults.h"
#include <atomic>

namespace
{
thread_local std::uint32_t t_LastError = 0;
std::atomic<PlatformFaultHook> g_Hook{nullptr};
std::atomic<void*> g_HookData{nullptr};
}

void SetPlatformFaultHook(PlatformFaultHook hook, void* userData)
{
  // Data first, then hook: a thread that loads the new hook finds its userData already stored.
  g_HookData.store(userData);
  g_Hook.store(hook);
}

PlatformFaultHook GetPlatformFaultHook()
{
  return g_Hook.load();
}

bool PlatformInjectedFault(PlatformOperation operation, const char* nativePath)
{
  PlatformFaultHook hook = g_Hook.load(std::memory_order_acquire);
  if (__builtin_expect(hook == nullptr, 1))
    return false;
  // Stands unless the hook writes its own code.
  std::uint32_t error = kPlatformErrorAccessDenied;
  if (!hook(operation, nativePath, &error, g_HookData.load()))
    return false;
  PlatformSetLastError(error);
  return true;
}

std::uint32_t PlatformGetLastError() { return t_LastError; }
void PlatformSetLastError(std::uint32_t error) { t_LastError = error; }
