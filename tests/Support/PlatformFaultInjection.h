#pragma once
// Makes one platform operation fail on chosen threads while alive: the thread that made
// it, and every thread that calls ArmCurrentThread. Other threads (job workers, the
// loading thread) are never touched. The hook is removed again on destruction.

#include <gtest/gtest.h>
#include <atomic>
#include <climits>
#include <cstdint>
#include "Platform/WinAPI/PlatformFaults.h"

class ScopedPlatformFault
{
public:
  explicit ScopedPlatformFault(PlatformOperation operation, int failures = INT_MAX)
    : m_Operation(operation), m_FailuresLeft(failures)
  {
    EXPECT_EQ(GetPlatformFaultHook(), nullptr) << "another fault hook is installed";
    ArmCurrentThread();
    SetPlatformFaultHook(&ScopedPlatformFault::Hook, this);
  }
  ~ScopedPlatformFault()
  {
    SetPlatformFaultHook(nullptr, nullptr);
    Armed() = false;
  }
  ScopedPlatformFault(const ScopedPlatformFault&) = delete;
  ScopedPlatformFault& operator=(const ScopedPlatformFault&) = delete;

  static void ArmCurrentThread() { Armed() = true; }
  static void DisarmCurrentThread() { Armed() = false; }

  // Calls of the operation seen on armed threads, failed or not.
  int Calls() const { return m_Calls.load(); }
  int Failures() const { return m_Failures.load(); }

private:
  static bool& Armed()
  {
    static thread_local bool armed = false;
    return armed;
  }
  static bool Hook(PlatformOperation operation, const char*, std::uint32_t*, void* data)
  {
    ScopedPlatformFault* self = static_cast<ScopedPlatformFault*>(data);
    if (operation != self->m_Operation || !Armed())
      return false;
    self->m_Calls.fetch_add(1);
    if (self->m_FailuresLeft.fetch_sub(1) <= 0)
      return false;
    self->m_Failures.fetch_add(1);
    return true;
  }

  PlatformOperation m_Operation;
  std::atomic<int> m_FailuresLeft;
  std::atomic<int> m_Calls{0};
  std::atomic<int> m_Failures{0};
};
