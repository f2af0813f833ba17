#include "Runtime/Utilities/MainThreadID.h"
#include <atomic>
#include <thread>

namespace
{
std::atomic<std::thread::id> s_MainThreadID{};

struct RecordAtStartup
{
  RecordAtStartup() { SetMainThreadToCurrent(); }
} s_RecordAtStartup;
}

void SetMainThreadToCurrent()
{
  s_MainThreadID.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool CurrentThreadIsMainThread()
{
  return s_MainThreadID.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
