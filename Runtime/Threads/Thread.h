#pragma once
// A function run on a thread of its own, with its own temporary allocator, a name
// shown in debuggers and a priority. The owner joins and closes it before destroying it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/Utilities/EngineString.h"

enum ThreadPriority
{
  kLowestPriority = 0,
  kBelowNormalPriority = 1,
  kNormalPriority = 2,
  kHighestPriority = 4
};

typedef uint32_t ThreadID;

class Thread
{
public:
  typedef void* (*EntryFunction)(void* userData);

  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False (nothing running) when the thread could not be made.
  bool Start(EntryFunction entry, void* userData, size_t stackSize = 0);
  // Waits for the entry function to return (asking it to quit first when requestQuit)
  // and closes the handle.
  void JoinAndClose(bool requestQuit = false);

  void ChangePriority(int priority);
  // Changes only the value GetPriority answers, never the running thread's priority.
  void SetStoredPriority(int priority) { m_Priority.store(priority, std::memory_order_release); }
  int GetPriority() const { return m_Priority; }
  // Set before Start; the full name is kept, the kernel gets the first 15 characters.
  void SetName(const char* name);
  const char* GetName() const { return m_HasName ? m_Name.c_str() : nullptr; }

  bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
  bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }
  void SignalQuit() { m_QuitRequested.store(true, std::memory_order_release); }
  bool HasHandle() const { return m_Handle.valid; }
  ThreadID GetThreadID() const { return m_ThreadID.load(std::memory_order_acquire); }
  void* GetResult() const { return m_Result; }

  static void SleepSeconds(double seconds);
  static ThreadID GetCurrentThreadID();
  static bool IsCallingThread(ThreadID id) { return id == GetCurrentThreadID(); }

private:
  static void* RunEntry(void* self);
  static void ApplyPriority(ThreadID id, int priority);

  PlatformThreadHandle m_Handle;
  std::atomic<ThreadID> m_ThreadID;
  void* m_UserData;
  EntryFunction m_Entry;
  std::atomic<bool> m_Running;
  std::atomic<bool> m_QuitRequested;
  std::atomic<int> m_Priority;
  EngineString m_Name;
  bool m_HasName;
  void* m_Result;
};

// Names a thread for debuggers: the engine keeps the full name (GetThreadDebuggerName);
// naming the calling thread also tells the kernel, cut to 15 characters.
void SetThreadDebuggerName(ThreadID threadID, const char* name);
// The full name given to a thread, or empty when it has none.
EngineString GetThreadDebuggerName(ThreadID threadID);
