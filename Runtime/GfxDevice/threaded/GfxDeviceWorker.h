#pragma once
// Replays the client's commands on the real device, one at a time in stream order,
// on the thread "ZentuGfxDeviceWorker" (or, without a thread, plays command lists on
// the caller). Replies release one semaphore, frames are paced by another, CPU fences
// are a counter the client polls and the frame statistics a snapshot under a lock.

#include <atomic>
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;
class GfxCommandList;

class GfxDeviceWorker
{
public:
  GfxDeviceWorker(int nestingCapacity, StreamRingBuffer* mainStream);
  ~GfxDeviceWorker();
  GfxDeviceWorker(const GfxDeviceWorker&) = delete;
  GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

  // Makes the back end of the kind (on the worker thread when threaded, else here)
  // and returns it; null when it cannot be made.
  GfxDevice* Start(int kind, bool threaded, bool reference);
  // The same over a device already made (tests, benchmarks); the worker owns it.
  GfxDevice* StartWithDevice(GfxDevice* device, bool threaded);

  // Called by the client on its own thread.
  void WaitForReply();
  void WaitForFrameSlot();
  void WaitForCPUFence(uint32_t fence);
  uint32_t GetCPUFence() const { return m_CPUFence.load(std::memory_order_acquire); }
  void CopyFrameStats(GfxFrameStats& destination);
  // Plays a list to its end on the calling thread (no worker thread).
  void RunCommandListNow(GfxCommandList& list);

  bool IsThreaded() const { return m_Thread != nullptr; }
  // False once a command it does not know stopped it; the client then stops writing.
  bool IsRunning() const { return !m_Stopped.load(std::memory_order_acquire); }
  GfxDevice* GetRealDevice() const { return m_Device; }
  int GetListDepth() const { return m_ListDepth; }

private:
  static void* ThreadEntry(void* self);
  void RunLoop();
  void RunCommand();
  template<unsigned Id> void Execute(GfxCommandReader& r);
  void Reply() { m_ReplySemaphore.Signal(); }
  void StopOnUnknownCommand(unsigned id);
  uint8_t* Scratch(uint32_t size);
  void OpenList(GfxCommandList* list);
  void CloseList();

  int m_NestingCapacity;
  Thread* m_Thread;
  int m_DeviceKind;
  bool m_Reference;
  GfxDevice* m_CreatedDevice;   // handed over by the thread
  GfxDevice* m_PreviousRealDevice;
  StreamRingBuffer* m_MainStream;
  StreamRingBuffer m_NoStream;  // read before anything is current (without a thread)
  GfxCommandReader m_Reader;    // over the current stream
  int m_ListDepth;
  StreamRingBuffer* m_ListStreams;
  GfxCommandList** m_OpenLists;
  dynamic_array<uint8_t> m_Scratch;
  dynamic_array<SkinMeshInfo> m_PendingSkins;
  dynamic_array<VBO*> m_PendingSkinTargets;
  int m_SkinningGroup;

  Semaphore m_FrameSemaphore;
  Semaphore m_ReplySemaphore;
  std::atomic<uint32_t> m_CPUFence;
  Mutex m_StatsLock;
  GfxFrameStats m_StatsSnapshot;

  GfxDevice* m_Device;
  bool m_FrameOpened;
  bool m_Quit;
  std::atomic<bool> m_Stopped;
};
