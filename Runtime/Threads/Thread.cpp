#include "Runtime/Threads/Thread.h"
#include "Platform/WinAPI/PlatformEvent.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Platform/WinAPI/PlatformThread.h"
#include <utility>
#include <vector>

namespace
{
  // The slot that caches thread IDs is taken at start-up, where a failure is reported.
  bool InitializeThreadIDSlot()
  {
    return PlatformHasThreadIDSlot();
  }
  REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(ThreadIDSlot, kRuntimeInitializeThreadIDSlot, InitializeThreadIDSlot, nullptr);

  // Full thread names by thread ID: the kernel keeps only 15 characters.
  typedef std::pair<ThreadID, EngineString> NamedThread;
  struct ThreadNameRegistry
  {
    Mutex lock;
    std::vector<NamedThread, STLAllocator<NamedThread> > names;
  };

  ThreadNameRegistry& GetThreadNameRegistry()
  {
    static ThreadNameRegistry* registry = new ThreadNameRegistry();   // lives to process exit
    return *registry;
  }

  void ForgetThreadName(ThreadID threadID)
  {
    ThreadNameRegistry& registry = GetThreadNameRegistry();
    Mutex::AutoLock lock(registry.lock);
    for (size_t i = 0; i < registry.names.size(); ++i)
    {
      if (registry.names[i].first == threadID)
      {
        registry.names.erase(registry.names.begin() + i);
        return;
      }
    }
  }

  struct StartHandshake
  {
    Thread* thread;
    PlatformEvent started;
  };
}

void SetThreadDebuggerName(ThreadID threadID, const char* name)
{
  if (name == nullptr)
    return;
  {
    ThreadNameRegistry& registry = GetThreadNameRegistry();
    Mutex::AutoLock lock(registry.lock);
    bool found = false;
    for (NamedThread& entry : registry.names)
    {
      if (entry.first == threadID)
      {
        entry.second = name;
        found = true;
        break;
      }
    }
    if (!found)
      registry.names.emplace_back(threadID, MakeEngineString(name));
  }
  if (Thread::IsCallingThread(threadID))
    PlatformSetCurrentThreadName(name);
}

EngineString GetThreadDebuggerName(ThreadID threadID)
{
  ThreadNameRegistry& registry = GetThreadNameRegistry();
  Mutex::AutoLock lock(registry.lock);
  for (const NamedThread& entry : registry.names)
  {
    if (entry.first == threadID)
      return entry.second;
  }
  return EngineString();
}

Thread::Thread()
  : m_ThreadID(0)
  , m_UserData(nullptr)
  , m_Entry(nullptr)
  , m_Running(false)
  , m_QuitRequested(false)
  , m_Priority(kNormalPriority)
  , m_HasName(false)
  , m_Result(nullptr)
{
}

Thread::~Thread()
{
  if (IsRunning() || m_Handle.valid)
  {
    WriteLogEntry("Thread was not cleaned up!", 0, "Runtime/Threads/Thread", __LINE__, kLogModeError);
    // The thread still uses this record: let it end before the record goes.
    JoinAndClose(true);
  }
}

void Thread::SetName(const char* name)
{
  m_HasName = name != nullptr;
  m_Name = name != nullptr ? name : "";
}

bool Thread::Start(EntryFunction entry, void* userData, size_t stackSize)
{
  m_Entry = entry;
  m_UserData = userData;
  m_Result = nullptr;
  m_QuitRequested.store(false, std::memory_order_release);
  m_Running.store(true, std::memory_order_release);
  m_ThreadID.store(0, std::memory_order_release);

  // The new thread reports its ID before Start returns, so that the ID can be asked
  // at once (IsCallingThread, priorities).
  StartHandshake handshake;
  handshake.thread = this;
  if (!PlatformCreateThread(m_Handle, &Thread::RunEntry, &handshake, stackSize))
  {
    m_Running.store(false, std::memory_order_release);
    ErrorString("Thread could not be started");
    return false;
  }
  handshake.started.Wait();
  return true;
}

void* Thread::RunEntry(void* context)
{
  StartHandshake* handshake = static_cast<StartHandshake*>(context);
  Thread* self = handshake->thread;
  ThreadID id = PlatformGetCurrentThreadID();
  self->m_ThreadID.store(id, std::memory_order_release);
  // Read before Start returns: what the owner stores afterwards is not applied here.
  int priority = self->m_Priority.load(std::memory_order_acquire);
  handshake->started.Set();   // the handshake is gone from here on

  // Every engine thread has its own 128 KB temporary-memory allocator.
  GetMemoryManager().ThreadInitialize(0x20000);
  if (self->m_HasName)
    SetThreadDebuggerName(id, self->m_Name.c_str());
  if (priority != kNormalPriority)
    ApplyPriority(id, priority);

  void* result = self->m_Entry(self->m_UserData);
  self->m_Result = result;

  if (self->m_HasName)
    ForgetThreadName(id);
  // The release store publishes m_Result to whoever sees the thread stopped.
  self->m_Running.store(false, std::memory_order_release);
  GetMemoryManager().ThreadCleanup();
  return result;
}

void Thread::ApplyPriority(ThreadID id, int priority)
{
  // 3 sits between normal and highest; values outside 0..4 are clamped.
  int windowsPriority;
  if (priority <= kLowestPriority)
    windowsPriority = -2;
  else if (priority == kBelowNormalPriority)
    windowsPriority = -1;
  else if (priority == kNormalPriority)
    windowsPriority = 0;
  else if (priority == 3)
    windowsPriority = 1;
  else
    windowsPriority = 2;
  PlatformSetThreadPriority(id, windowsPriority);
}

void Thread::ChangePriority(int priority)
{
  int old = m_Priority.exchange(priority, std::memory_order_acq_rel);
  ThreadID id = GetThreadID();
  if (IsRunning() && id != 0 && old != priority)
    ApplyPriority(id, priority);
}

void Thread::JoinAndClose(bool requestQuit)
{
  if (IsRunning() && requestQuit)
    SignalQuit();
  // Joining is also how a finished thread's handle is closed.
  PlatformJoinThread(m_Handle);
  if (IsRunning())
    WriteLogEntry("Thread shouldn't be running anymore", 0, __FILE__, __LINE__, kLogModeError);
  m_Running.store(false, std::memory_order_release);
}

void Thread::SleepSeconds(double seconds)
{
  if (seconds <= 0.0)
  {
    PlatformYieldThread();
    return;
  }
  PlatformSleepMilliseconds(static_cast<uint32_t>(seconds * 1000.0));
}

ThreadID Thread::GetCurrentThreadID()
{
  return PlatformGetCurrentThreadID();
}
