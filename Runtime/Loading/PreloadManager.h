#pragma once
// The background loading thread "ZentuPreload" and its hand-over to the main
// thread. Queued operations run highest priority first (first queued on ties):
// Perform on the thread; then, when the operation needs it, the thread waits
// while the main thread runs IntegrateMainThread inside UpdatePreloading (a
// rendezvous: the next operation starts only afterwards). Each frame the main
// thread also awakes objects loaded by the thread within a budget chosen by the
// thread's stored priority, but only while an operation waits for them.
//
// Ownership: the queue holds one reference to every queued, running and
// completed operation, dropped on the main thread after the waiting coroutine
// was resumed; so an operation released by everyone else while it runs lives on
// until the thread is done with it.
//
// Threads: everything but AddOperation, IsLoading and the priority accessors is
// main-thread only. Lock order: processing lock before queue lock. Perform and
// IntegrateMainThread never run under the queue lock.

#include <atomic>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Loading/PreloadOperation.h"
#include "Runtime/Threads/Event.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// How the loading thread joins the scripting runtime. The scripting host
// installs these; without them the thread runs unattached.
struct LoadingThreadScripting
{
  // The domain current on the calling (main) thread; null when none.
  void* (*getCurrentDomain)() = nullptr;
  // Attaches the calling thread to domain; returns the thread's handle.
  void* (*attachThread)(void* domain) = nullptr;
  // Detaches the calling thread (the handle from attachThread).
  void (*detachThread)(void* thread) = nullptr;
};

// Installs the table, which must outlive its installation; null uninstalls. Returns
// the table installed before.
const LoadingThreadScripting* SetLoadingThreadScripting(const LoadingThreadScripting* functions);
// The installed table, or one of null entries.
const LoadingThreadScripting& GetLoadingThreadScripting();

struct LoadProgress;

// How loads meet the procedural materials: the frame step runs their main-thread
// update while they have work, and a level load waits on its thread until the
// textures it queued are made. The procedural materials install these.
struct LoadingProceduralMaterials
{
  bool (*hasQueuedWork)() = nullptr;
  void (*update)(bool all) = nullptr;
  // Counts the queued materials into the progress as they finish.
  void (*waitForQueuedMaterials)(LoadProgress* progress) = nullptr;
};
const LoadingProceduralMaterials* SetLoadingProceduralMaterials(const LoadingProceduralMaterials* functions);
const LoadingProceduralMaterials& GetLoadingProceduralMaterials();

class PreloadManager
{
public:
  enum { kStackSize = 524288 };

  PreloadManager();
  ~PreloadManager();
  PreloadManager(const PreloadManager&) = delete;
  PreloadManager& operator=(const PreloadManager&) = delete;

  // Any thread. Takes a reference; the thread starts at the next UpdatePreloading.
  void AddOperation(PreloadOperation* operation);

  // Once per frame.
  void FrameUpdate();
  // holdUnactivated: an operation waiting for the main thread whose scene activation
  // is not allowed stays waiting (the frame's update); every other caller serves it.
  void UpdatePreloading(bool flag = false, bool holdUnactivated = false);
  void ProcessCompletedOperations();
  // Blocks until nothing is queued, current or being processed.
  void WaitForAllOperations();
  // Holds the thread between operations.
  void LockProcessing();
  void UnlockProcessing();
  bool IsLoading();
  // Main thread: true while an operation's main-thread part runs. The loading
  // thread then waits for it holding the processing lock, so that part must not
  // wait for the lock itself.
  bool IsIntegratingOnMainThread() const { return m_IntegratingOnMainThread; }

  void SetThreadPriority(int priority) { m_Thread.ChangePriority(priority); }
  int GetThreadPriority() const { return m_Thread.GetPriority(); }
  // The per-frame integration budget for a stored thread priority, in milliseconds.
  static int IntegrationBudgetMilliseconds(int priority);

  // Finishes the running operation, joins the thread and releases every queued one
  // without resuming its waiter. The thread may start again afterwards.
  void Stop();

  bool IsThreadRunning() const { return m_Thread.IsRunning(); }
  const char* GetThreadName() const { return m_Thread.GetName(); }
  ThreadID GetLoadingThreadID() const { return m_Thread.GetThreadID(); }

private:
  typedef std::vector<PreloadOperation*, STLAllocator<PreloadOperation*, kMemResource> > OperationList;

  static void* ThreadMain(void* self);
  void Run();
  // Index in the queue of the operation to run next; the caller holds the queue lock.
  size_t FindHighestPriorityOperation() const;
  // True while an operation is queued, current or inside the processing lock.
  bool IsBusy();

  Semaphore m_IntegrationSemaphore;
  Mutex m_QueueMutex;
  Mutex m_ProcessingMutex;
  OperationList m_Queue;
  OperationList m_Completed;
  PreloadOperation* m_Current;
  std::atomic<PreloadOperation*> m_AwaitingIntegration;
  bool m_IntegratingOnMainThread = false;   // main thread only
  void* m_ScriptingDomain;
  Thread m_Thread;
  // Wakes the idle thread when work is queued or a quit is asked.
  Event m_WorkQueued;
  // Wakes main-thread waits when the thread hands over or completes an operation.
  Event m_ThreadProgressed;
};

// Made on first use; main thread.
PreloadManager* GetPreloadManager();
// Stop, when one was made.
void StopPreloadManager();
// Engine shutdown: stops and deletes it; the next GetPreloadManager makes another.
void DestroyPreloadManager();
