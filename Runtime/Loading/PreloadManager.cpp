/*
 * Runs queued operations one at a time on a loading thread and finishes them on the main thread.
 * UpdatePreloading starts the thread once work is queued; Run performs an operation and, if it
 * needs the main thread, publishes it in m_AwaitingIntegration and blocks until UpdatePreloading
 * has integrated it. Finished operations return through m_Completed, where their coroutines are
 * resumed and the queue's reference is dropped. m_QueueMutex guards both lists and m_Current,
 * while m_ProcessingMutex is held for the whole of an operation. The main thread's waits therefore
 * keep calling UpdatePreloading, or both threads would stand still.
 */
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  constinit ServiceSlot<const LoadingThreadScripting> g_LoadingThreadScripting;
  constinit const LoadingThreadScripting kNoLoadingThreadScripting;
  constinit ServiceSlot<const LoadingProceduralMaterials> g_LoadingProceduralMaterials;
  constinit const LoadingProceduralMaterials kNoLoadingProceduralMaterials;
  PreloadManager* g_PreloadManager = nullptr;

  // How long the idle thread and the main thread's waits sleep at most; a wake-up
  // comes earlier when there is something to do.
  const double kIdlePollSeconds = 0.1;
  const double kWaitForAllPollSeconds = 0.02;
  const double kStopPollSeconds = 0.01;
  const double kLockProcessingPollSeconds = 0.004;
}

const LoadingThreadScripting* SetLoadingThreadScripting(const LoadingThreadScripting* functions)
{
  return g_LoadingThreadScripting.Install(functions);
}

const LoadingThreadScripting& GetLoadingThreadScripting()
{
  const LoadingThreadScripting* functions = g_LoadingThreadScripting.Get();
  // Callers get a table in every case, with null entries while none is installed, so they test the
  // entry and not the table.
  return functions != nullptr ? *functions : kNoLoadingThreadScripting;
}

const LoadingProceduralMaterials* SetLoadingProceduralMaterials(const LoadingProceduralMaterials* functions)
{
  return g_LoadingProceduralMaterials.Install(functions);
}

const LoadingProceduralMaterials& GetLoadingProceduralMaterials()
{
  const LoadingProceduralMaterials* functions = g_LoadingProceduralMaterials.Get();
  return functions != nullptr ? *functions : kNoLoadingProceduralMaterials;
}

// The semaphore starts at 0, so the loading thread's first wait blocks until the main thread has
// integrated something.
PreloadManager::PreloadManager()
  : m_IntegrationSemaphore(0, 255)
  , m_Current(nullptr)
  , m_AwaitingIntegration(nullptr)
  , m_ScriptingDomain(nullptr)
{
  m_Thread.SetName("ZentuPreload");
}

PreloadManager::~PreloadManager()
{
  Stop();
}

void PreloadManager::AddOperation(PreloadOperation* operation)
{
  if (operation == nullptr)
    return;
  {
    Mutex::AutoLock lock(m_QueueMutex);
    // Taken before the loading thread can see the operation. This reference lasts until
    // ProcessCompletedOperations or Stop drops it.
    operation->AddReference();
    m_Queue.push_back(operation);
  }
  m_WorkQueued.Set();
}

int PreloadManager::IntegrationBudgetMilliseconds(int priority)
{
  switch (priority)
  {
    case kLowestPriority: return 2;
    case kBelowNormalPriority: return 4;
    case kNormalPriority: return 10;
    case kHighestPriority: return 50;
    default: return 4;
  }
}

void PreloadManager::FrameUpdate()
{
  bool mustComplete = false;
  PreloadOperation* current;
  {
    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadOperation* operation : m_Queue)
      mustComplete = mustComplete || operation->MustCompleteNextFrame();
    current = m_Current;
    if (current != nullptr)
      mustComplete = mustComplete || current->MustCompleteNextFrame();
  }
  // Outside the lock: the queue's reference keeps it alive until this thread
  // processes its completion.
  if (current != nullptr)
    current->PrepareIntegration();
  // A single operation that must complete, queued or current, makes this frame wait for the whole
  // queue and not just for that operation.
  if (mustComplete)
    WaitForAllOperations();
  else
    UpdatePreloading(false, true);
}

void PreloadManager::UpdatePreloading(bool flag, bool holdUnactivated)
{
  if (!m_Thread.IsRunning())
  {
    bool queued;
    {
      Mutex::AutoLock lock(m_QueueMutex);
      queued = !m_Queue.empty();
    }
    if (queued)
    {
      // A thread that left after a quit request still has its handle.
      if (m_Thread.HasHandle())
        m_Thread.JoinAndClose();
      const LoadingThreadScripting& scripting = GetLoadingThreadScripting();
      // Stored before the thread starts, because Run reads it on the new thread and then clears
      // it.
      m_ScriptingDomain = scripting.getCurrentDomain != nullptr ? scripting.getCurrentDomain() : nullptr;
      // The thread itself runs at normal priority; the stored value, which picks the
      // frame budget and which scripts read, is below normal.
      m_Thread.SetStoredPriority(kNormalPriority);
      m_Thread.Start(&PreloadManager::ThreadMain, this, kStackSize);
      m_Thread.SetStoredPriority(kBelowNormalPriority);
    }
  }

  const LoadingProceduralMaterials& procedural = GetLoadingProceduralMaterials();
  if (procedural.hasQueuedWork != nullptr && procedural.update != nullptr && procedural.hasQueuedWork())
    procedural.update(flag);

  // The budget is passed in seconds: the stored below-normal priority gives 4 ms, so 0.004.
  if (PersistentManager* persistent = GetPersistentManagerInstance())
    persistent->IntegrateWithinBudget(IntegrationBudgetMilliseconds(m_Thread.GetPriority()) / 1000.0);

  // The exchange empties the slot, so an UpdatePreloading call made from inside the integration
  // can't take the same operation again.
  PreloadOperation* operation = m_AwaitingIntegration.exchange(nullptr, std::memory_order_acq_rel);
  if (operation != nullptr && holdUnactivated && !operation->GetAllowSceneActivation())
  {
    // Only the main thread takes it: putting it back keeps the loading thread waiting.
    m_AwaitingIntegration.store(operation, std::memory_order_release);
    operation = nullptr;
  }
  if (operation != nullptr)
  {
    m_IntegratingOnMainThread = true;
    operation->IntegrateMainThread();
    m_IntegratingOnMainThread = false;
    m_IntegrationSemaphore.Signal();   // releases the integration to the loading thread
  }

  // The loading thread may file the operation released above only after this call; its coroutine
  // is then resumed by a later update.
  ProcessCompletedOperations();
}

void PreloadManager::ProcessCompletedOperations()
{
  OperationList completed;
  {
    Mutex::AutoLock lock(m_QueueMutex);
    // Swapped out so that coroutines run without the lock: a resumed one may queue another
    // operation, which takes the same mutex.
    completed.swap(m_Completed);
  }
  for (PreloadOperation* operation : completed)
  {
    // The resume comes first because dropping the reference may delete the operation.
    operation->InvokeCoroutine();
    operation->RemoveReference();
  }
}

bool PreloadManager::IsBusy()
{
  // Covers the stretch in which the loading thread performs an operation or waits for its
  // integration. Operations already in m_Completed don't count as busy, even if their coroutines
  // haven't been resumed yet.
  if (m_ProcessingMutex.IsLockedByOtherThread())
    return true;
  Mutex::AutoLock lock(m_QueueMutex);
  return m_Current != nullptr || !m_Queue.empty();
}

void PreloadManager::WaitForAllOperations()
{
  while (IsBusy())
  {
    UpdatePreloading(false);
    PersistentManager* persistent = GetPersistentManagerInstance();
    // Sleeps only when no loaded objects are pending; otherwise the loop goes straight on to spend
    // another budget on them.
    if (persistent == nullptr || !persistent->HasPendingIntegration())
      m_ThreadProgressed.WaitForSignal(kWaitForAllPollSeconds);
  }
}

void PreloadManager::LockProcessing()
{
  // A plain blocking lock could hang here: the loading thread may hold the mutex while it waits
  // for an integration that only UpdatePreloading performs. Once this returns, no Perform starts
  // until UnlockProcessing, though an operation may already have left the queue.
  while (!m_ProcessingMutex.TryLock())
  {
    UpdatePreloading(false);
    m_ThreadProgressed.WaitForSignal(kLockProcessingPollSeconds);
  }
}

void PreloadManager::UnlockProcessing()
{
  m_ProcessingMutex.Unlock();
}

bool PreloadManager::IsLoading()
{
  return IsBusy();
}

void PreloadManager::Stop()
{
  bool wasRunning = m_Thread.IsRunning();
  m_Thread.SignalQuit();
  if (wasRunning)
  {
    // Wakes an idle thread at once, so that it sees the quit request without sleeping out its 0.1
    // seconds.
    m_WorkQueued.Set();
    // The operation being performed finishes; one waiting for the main thread is served.
    while (m_Thread.IsRunning())
    {
      UpdatePreloading(true);
      m_ThreadProgressed.WaitForSignal(kStopPollSeconds);
    }
  }
  if (m_Thread.HasHandle())
    m_Thread.JoinAndClose(true);
  // Operations that finished before the join still resume their coroutines; those left in the
  // queue below are only cleaned up, since they were never performed.
  ProcessCompletedOperations();

  OperationList queued;
  {
    Mutex::AutoLock lock(m_QueueMutex);
    queued.swap(m_Queue);
    for (PreloadOperation* operation : queued)
    {
      operation->CleanCoroutine();
      operation->RemoveReference();
    }
    // Completed meanwhile (nothing can complete after the join; kept for safety).
    queued.clear();
    queued.swap(m_Completed);
  }
  for (PreloadOperation* operation : queued)
  {
    operation->CleanCoroutine();
    operation->RemoveReference();
  }
  m_ScriptingDomain = nullptr;
}

// The caller holds m_QueueMutex and has checked that the queue isn't empty, as element 0 is read
// unconditionally. Priorities 0, 5, 5 give index 1: 5 beats 0, and the second 5 doesn't beat the
// first.
size_t PreloadManager::FindHighestPriorityOperation() const
{
  size_t best = 0;
  int bestPriority = m_Queue[0]->GetPriority();
  for (size_t i = 1; i < m_Queue.size(); ++i)
  {
    int priority = m_Queue[i]->GetPriority();
    if (priority > bestPriority)   // strictly: the first queued wins ties
    {
      best = i;
      bestPriority = priority;
    }
  }
  return best;
}

void* PreloadManager::ThreadMain(void* self)
{
  static_cast<PreloadManager*>(self)->Run();
  return nullptr;
}

void PreloadManager::Run()
{
  const LoadingThreadScripting& scripting = GetLoadingThreadScripting();
  void* scriptingThread = nullptr;
  if (scripting.attachThread != nullptr && m_ScriptingDomain != nullptr)
    scriptingThread = scripting.attachThread(m_ScriptingDomain);
  m_ScriptingDomain = nullptr;

  while (!m_Thread.IsQuitSignaled())
  {
    PreloadOperation* operation;
    {
      Mutex::AutoLock lock(m_QueueMutex);
      if (m_Queue.empty())
        operation = nullptr;
      else
      {
        size_t index = FindHighestPriorityOperation();
        operation = m_Queue[index];
        m_Queue.erase(m_Queue.begin() + index);
        // Set under the same lock as the removal, so IsBusy can't find the operation in neither
        // place.
        m_Current = operation;
      }
    }
    if (operation == nullptr)
    {
      m_WorkQueued.WaitForSignal(kIdlePollSeconds);
      continue;
    }

    // Held until the operation is in m_Completed, even through the wait for the main thread, so
    // LockProcessing gets in only between operations.
    m_ProcessingMutex.Lock();
    operation->Perform();
    if (operation->NeedsMainThreadIntegration())
    {
      // Published before the event is set, so a main thread woken by it finds the operation. The
      // wait that follows has no timeout and ends only with UpdatePreloading's signal.
      m_AwaitingIntegration.store(operation, std::memory_order_seq_cst);
      m_ThreadProgressed.Set();
      m_IntegrationSemaphore.WaitForSignal();
    }
    {
      Mutex::AutoLock lock(m_QueueMutex);
      // Once this lock is released the main thread may delete the operation, so nothing below
      // touches it.
      m_Completed.push_back(operation);
      m_Current = nullptr;
    }
    m_ProcessingMutex.Unlock();
    m_ThreadProgressed.Set();
  }

  if (scriptingThread != nullptr && scripting.detachThread != nullptr)
    scripting.detachThread(scriptingThread);
}

PreloadManager* GetPreloadManager()
{
  if (g_PreloadManager == nullptr)
    g_PreloadManager = new PreloadManager();
  return g_PreloadManager;
}

void StopPreloadManager()
{
  if (g_PreloadManager != nullptr)
    g_PreloadManager->Stop();
}

void DestroyPreloadManager()
{
  // The destructor runs Stop first, so the thread is joined and the remaining operations are
  // released; without a manager this does nothing.
  delete g_PreloadManager;
  g_PreloadManager = nullptr;
}
