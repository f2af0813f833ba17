#pragma once
// Reads the client's commands from the ring on the thread "ZentuGfxDeviceWorker" and
// performs them on the real device. Replies (synchronous commands) release one
// semaphore; CPU fences are a counter the client polls.

#include <atomic>
#include <cstdint>
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class GfxDevice;

class GfxDeviceWorker
{
public:
  GfxDeviceWorker(GfxDevice& realDevice, StreamRingBuffer& ring);
  ~GfxDeviceWorker();

  bool Start();
  // After the quit command was executed.
  void Join();
  void WaitForReply() { m_ReplySemaphore.WaitForSignal(); }
  uint32_t GetExecutedFence() const { return m_ExecutedFence.load(std::memory_order_acquire); }
  // False once a command it does not know stopped it.
  bool IsHealthy() const { return !m_Failed.load(std::memory_order_acquire); }

private:
  static void* ThreadEntry(void* self);
  void Run();
  // False on the quit command or an unknown id.
  bool RunCommand(uint32_t id);
  void Reply() { m_ReplySemaphore.Signal(); }

  GfxDevice& m_Device;
  GfxCommandReader m_Reader;
  Thread m_Thread;
  Semaphore m_ReplySemaphore;
  std::atomic<uint32_t> m_ExecutedFence;
  std::atomic<bool> m_Failed;
};
