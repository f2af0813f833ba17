#pragma once
// Short jobs run on a pool of worker threads ("ZentuWorker"), in job groups that the
// caller opens, fills and then completes (waits for). The completing thread runs its
// group's pending jobs itself, so a group finishes even when every worker is busy.
// Each group queues its jobs in a bounded queue without a lock; a job pushed into a
// full queue first makes room by running that group's oldest job on the pushing thread.

#include <atomic>
#include <cstdint>
#include "Runtime/Threads/Event.h"
#include "Runtime/Threads/JobQueue.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class JobScheduler
{
public:
  enum { kGroupCount = 4, kWorkerSemaphoreMaximum = 255, kQueueCapacity = 1024 };

  // workerCount threads (none: jobs run at once on the enqueuing thread). The workers
  // sleep on workSemaphore when one is given (emptied first; it outlives the
  // scheduler), else on the scheduler's own.
  explicit JobScheduler(int workerCount, int groupCount = kGroupCount, Semaphore* workSemaphore = nullptr);
  ~JobScheduler();
  JobScheduler(const JobScheduler&) = delete;
  JobScheduler& operator=(const JobScheduler&) = delete;

  // The first free group, now open with this priority; -1 (logged) when all are open.
  int OpenJobGroup(int16_t priority);
  // False for an invalid group.
  bool EnqueueJob(int groupID, JobFunction function, void* userData, void** resultTarget = nullptr, int value = 0);
  // Runs the group's pending jobs here, waits for those on workers, frees the group.
  void CompleteJobGroup(int groupID);
  void Shutdown();

  int GetWorkerCount() const { return m_WorkerCount; }
  int GetGroupCount() const { return m_GroupCount; }

  struct JobGroup;

private:
  static void* WorkerLoop(void* self);
  // The highest-priority group's oldest jobs (ties: the oldest job first), taken at
  // once: one job, or from a long queue a share that leaves work for every other thread.
  int TakeNextJobs(JobRecord* jobs, int maxJobs, JobGroup*& group);
  int TakeShare(JobGroup& group, JobRecord* jobs, int maxJobs);
  void RunJobs(JobGroup& group, const JobRecord* jobs, int count);
  uint32_t GetPendingTotal() const;
  // A sleeping worker, if any, is woken (and no longer counted as asleep).
  void WakeOneSleeper();
  bool TryClaimSleeper();
  enum { kWorkerBatch = 32, kJobsPerAwakeWorker = 32, kMaxSpinningWorkers = 1, kWorkerSpinCount = 20000, kLoneJobSpinCount = 500, kPausesPerLook = 16, kCompleteSpinCount = 1000 };
  bool IsValidGroup(int groupID) const { return static_cast<unsigned>(groupID) < static_cast<unsigned>(m_GroupCount); }

  JobGroup* m_Groups;
  int m_GroupCount;
  int m_WorkerCount;
  Thread* m_Workers;
  bool m_ShutDown;
  std::atomic<bool> m_Quit;
  // Each on a line of its own: the first is written by every enqueue, the others are
  // read by every enqueue and written as workers fall asleep, wake or spin.
  alignas(64) std::atomic<uint32_t> m_NextJobID;
  alignas(64) std::atomic<int> m_Sleepers;          // asleep or about to sleep, not yet woken
  alignas(64) std::atomic<int> m_SpinningWorkers;   // watching the queues before they sleep

  alignas(64) Semaphore m_OwnSemaphore;
  Semaphore& m_WorkSemaphore;
};

// The engine's scheduler: one worker per processor but the first. Its workers sleep
// on the worker semaphore made at start-up (count 0, at most 255).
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
