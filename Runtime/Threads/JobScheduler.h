#pragma once
// Short jobs run on a pool of worker threads ("ZentuWorker"), in job groups that the
// caller opens, fills and then completes (waits for). The completing thread runs its
// group's pending jobs itself, so a group finishes even when every worker is busy.

#include <atomic>
#include <cstdint>
#include "Runtime/Threads/Event.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/IntrusiveList.h"

typedef void* (*JobFunction)(void* userData);

class JobScheduler
{
public:
  enum { kGroupCount = 4, kWorkerSemaphoreMaximum = 255 };

  // workerCount threads (none: jobs run at once on the enqueuing thread).
  explicit JobScheduler(int workerCount, int groupCount = kGroupCount);
  ~JobScheduler();
  JobScheduler(const JobScheduler&) = delete;
  JobScheduler& operator=(const JobScheduler&) = delete;

  // The first free group, now open with this priority; -1 (logged) when all are open.
  int OpenJobGroup(int16_t priority);
  // False for an invalid group or when the job record could not be made.
  bool EnqueueJob(int groupID, JobFunction function, void* userData, void** resultTarget = nullptr, int value = 0);
  // Runs the group's pending jobs here, waits for those on workers, frees the group.
  void CompleteJobGroup(int groupID);
  void Shutdown();

  int GetWorkerCount() const { return m_WorkerCount; }
  int GetGroupCount() const { return m_GroupCount; }

  struct Job;
  struct JobGroup;

private:
  static void* WorkerLoop(void* self);
  // Under the lock: the highest-priority group's oldest job, moved to its running list.
  Job* TakeNextJob();
  // Under the lock: the next job and, from a long queue, more of the same group's.
  int TakeNextJobs(Job** jobs, int maxJobs);
  bool NeedsWakeup() const;
  void WakeOneWorker();
  enum { kWorkerBatch = 32, kJobsPerAwakeWorker = 32, kMaxSpinningWorkers = 1, kWorkerSpinCount = 20000, kLoneJobSpinCount = 500 };
  void RunJob(Job* job);
  bool IsValidGroup(int groupID) const { return static_cast<unsigned>(groupID) < static_cast<unsigned>(m_GroupCount); }

  JobGroup* m_Groups;
  int m_GroupCount;
  int m_WorkerCount;
  Thread* m_Workers;
  uint32_t m_NextJobID;
  int m_IdleWorkers;       // workers asleep or about to sleep on the semaphore
  int m_WakeupsPending;    // semaphore releases not yet taken by a worker
  int m_SpinningWorkers;   // workers watching the queue before they sleep
  // Jobs pending in all groups, changed under the lock and watched by spinning
  // workers: on a line of its own so that the watching does not slow the lock.
  alignas(64) std::atomic<int> m_PendingTotal;
  char m_PendingTotalPad[64 - sizeof(std::atomic<int>)];
  std::atomic<bool> m_Quit;
  bool m_ShutDown;

  alignas(64) Mutex m_Lock;
  alignas(64) Semaphore m_WorkSemaphore;
};

// The engine's scheduler: one worker per processor but the first.
void CreateJobScheduler();
// Same with a chosen worker count (tools and tests).
void CreateJobScheduler(int workerCount);
JobScheduler* GetJobSchedulerInstance();
void DestroyJobScheduler();

// Job IDs wrap: a is older than b when the unsigned difference is negative as signed.
inline bool IsJobIDOlder(uint32_t a, uint32_t b)
{
  return static_cast<int32_t>(a - b) < 0;
}
