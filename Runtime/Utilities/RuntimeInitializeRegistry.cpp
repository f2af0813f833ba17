#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include "Runtime/Utilities/LogAssert.h"

bool RuntimeInitializeRegistry::Add(const char* name, int order, RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup)
{
  std::unique_lock<std::mutex> lock(m_Lock);
  if ((initialize == nullptr && cleanup == nullptr) || m_EntryCount >= kCapacity)
  {
    lock.unlock();
    char text[256];
    std::snprintf(text, sizeof(text), "Start-up initialiser %s could not be registered", name != nullptr ? name : "");
    WriteLogEntry(text, 0, __FILE__, __LINE__, kLogModeError);
    return false;
  }
  Entry& entry = m_Entries[m_EntryCount];
  entry = Entry{name != nullptr ? name : "", order, initialize, cleanup, m_EntryCount, false, false, false};
  ++m_EntryCount;
  // Registered late (a function-local static's first call): set up now.
  if (m_Executed && !m_Running)
    RunPendingLocked(lock);
  return true;
}

int RuntimeInitializeRegistry::Execute()
{
  std::unique_lock<std::mutex> lock(m_Lock);
  if (m_Running)
    return 0;   // an initialiser asked again: the running pass picks up new entries
  m_Executed = true;
  return RunPendingLocked(lock);
}

int RuntimeInitializeRegistry::TakeNextPendingLocked() const
{
  int best = -1;
  for (int i = 0; i < m_EntryCount; ++i)
  {
    const Entry& e = m_Entries[i];
    if (e.executed)
      continue;
    if (best < 0 || e.order < m_Entries[best].order)
      best = i;   // ties keep the earlier registration
  }
  return best;
}

int RuntimeInitializeRegistry::RunPendingLocked(std::unique_lock<std::mutex>& lock)
{
  m_Running = true;
  int failures = 0;
  for (int index = TakeNextPendingLocked(); index >= 0; index = TakeNextPendingLocked())
  {
    Entry& entry = m_Entries[index];
    entry.executed = true;
    RuntimeInitializeFunction initialize = entry.initialize;
    // Initialisers may allocate, log or register further entries: run unlocked.
    lock.unlock();
    bool succeeded = initialize == nullptr || initialize();
    lock.lock();
    entry.succeeded = succeeded;
    m_Initialized[m_InitializedCount++] = index;
    m_ReleaseStack[m_ReleaseStackSize++] = index;
    AfterInitializeCallback after = m_AfterInitialize;
    if (!succeeded)
    {
      ++failures;
      ++m_FailureCount;
    }
    const char* name = entry.name;
    lock.unlock();
    if (!succeeded)
    {
      char text[256];
      std::snprintf(text, sizeof(text), "Start-up initialisation of %s failed", name);
      WriteLogEntry(text, 0, __FILE__, __LINE__, kLogModeError);
    }
    if (after != nullptr)
      after();
    lock.lock();
  }
  m_Running = false;
  return failures;
}

bool RuntimeInitializeRegistry::ReleaseLast()
{
  std::unique_lock<std::mutex> lock(m_Lock);
  if (m_ReleaseStackSize == 0)
    return false;
  Entry& entry = m_Entries[m_ReleaseStack[--m_ReleaseStackSize]];
  entry.released = true;
  RuntimeCleanupFunction cleanup = entry.cleanup;
  lock.unlock();
  if (cleanup != nullptr)
    cleanup();
  return true;
}

void RuntimeInitializeRegistry::ReleaseAll()
{
  while (ReleaseLast())
  {
  }
}

bool RuntimeInitializeRegistry::HasExecuted() const
{
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Executed;
}

int RuntimeInitializeRegistry::GetFailureCount() const
{
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_FailureCount;
}

int RuntimeInitializeRegistry::GetInitializedCount() const
{
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_InitializedCount;
}

RuntimeInitializeRegistry::Entry RuntimeInitializeRegistry::GetInitialized(int index) const
{
  std::lock_guard<std::mutex> lock(m_Lock);
  if (index < 0 || index >= m_InitializedCount)
    return Entry{};
  return m_Entries[m_Initialized[index]];
}

// ---------------------------------------------------------------- the engine's registry

namespace
{
// Constant-initialised and never destroyed: registrations may come from any unit's
// static initialisation, and releases run from the exit list until the very end.
static_assert(std::is_trivially_destructible_v<std::mutex>, "the registry must outlive every release");
constinit RuntimeInitializeRegistry s_Registry;

// One exit-list entry per initialised global: each call releases the global whose
// initialiser queued it, since both the exit list and the release stack are last-in
// first-out.
void ReleaseOneAtExit()
{
  s_Registry.ReleaseLast();
}

void QueueReleaseAtExit()
{
  if (std::atexit(ReleaseOneAtExit) != 0)
  {
    WriteLogEntry("Start-up initialisation: exit-time release could not be queued", 0, __FILE__, __LINE__, kLogModeError);
  }
}

struct RuntimeInitializeDriver
{
  RuntimeInitializeDriver()
  {
    s_Registry.SetAfterInitializeCallback(QueueReleaseAtExit);
    s_Registry.Execute();
  }
};
}

RuntimeInitializeRegistry& GetRuntimeInitializeRegistry()
{
  return s_Registry;
}

bool HasRuntimeInitializationRun()
{
  return s_Registry.HasExecuted();
}

int GetRuntimeInitializeFailureCount()
{
  return s_Registry.GetFailureCount();
}

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(const char* name, int order,
  RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup)
{
  s_Registry.Add(name, order, initialize, cleanup);
}

// After every registration (priority 200) and before every ordinary static
// constructor, so every engine global is set before main and before other statics use it.
static RuntimeInitializeDriver s_RuntimeInitializeDriver __attribute__((init_priority(300)));
