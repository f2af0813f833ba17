#include "Runtime/Threads/JobScheduler.h"
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

struct alignas(64) JobScheduler::JobGroup
{
  JobGroup() : queue(kQueueCapacity) {}

  std::atomic<bool> free{ true };
  std::atomic<int> priority{ 0 };   // read by workers choosing a group
  JobQueue queue;
  // Every job that ran, counted after its result is stored: equal to the queue's
  // push count, it publishes every result to the completing thread.
  alignas(64) std::atomic<uint64_t> finished{ 0 };
  std::atomic<bool> waiting{ false };   // the completing thread sleeps on done
  Event done;
};

static JobScheduler* s_JobScheduler = nullptr;

namespace
{
// The engine's worker semaphore: function-local so that it exists whatever order
// static initialisers run in; made at start-up, its destructor queued at exit there.
Semaphore& GetEngineWorkerSemaphore()
{
  static Semaphore s_Semaphore(0, JobScheduler::kWorkerSemaphoreMaximum);
  return s_Semaphore;
}

bool InitializeJobSchedulerSemaphore()
{
  GetEngineWorkerSemaphore();
  return true;
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(JobSchedulerSemaphore, kRuntimeInitializeJobScheduler, InitializeJobSchedulerSemaphore, nullptr);
}

JobScheduler::JobScheduler(int workerCount, int groupCount, Semaphore* workSemaphore)
  : m_Groups(nullptr)
  , m_GroupCount(groupCount < 1 ? 1 : groupCount)
  , m_WorkerCount(workerCount < 0 ? 0 : workerCount)
  , m_Workers(nullptr)
  , m_ShutDown(false)
  , m_Quit(false)
  , m_NextJobID(0)
  , m_Sleepers(0)
  , m_SpinningWorkers(0)
  , m_OwnSemaphore(0, kWorkerSemaphoreMaximum)
  , m_WorkSemaphore(workSemaphore != nullptr ? *workSemaphore : m_OwnSemaphore)
{
  // Wake-ups left by an earlier scheduler (its shutdown wakes every worker, also those
  // already on their way out) are not this one's.
  while (m_WorkSemaphore.TryWaitForSignal())
  {
  }
  m_Groups = new JobGroup[m_GroupCount];
  if (m_WorkerCount == 0)
    return;
  m_Workers = new Thread[m_WorkerCount];
  int started = 0;
  for (int i = 0; i < m_WorkerCount; ++i)
  {
    m_Workers[i].SetName("ZentuWorker");
    if (m_Workers[i].Start(&JobScheduler::WorkerLoop, this, 0))
      ++started;
  }
  if (started != m_WorkerCount)
    ErrorString("JobScheduler: not every worker thread could be started");
}

JobScheduler::~JobScheduler()
{
  Shutdown();
}

int JobScheduler::OpenJobGroup(int16_t priority)
{
  for (int i = 0; i < m_GroupCount; ++i)
  {
    bool isFree = true;
    if (m_Groups[i].free.compare_exchange_strong(isFree, false, std::memory_order_acquire, std::memory_order_relaxed))
    {
      m_Groups[i].priority.store(priority, std::memory_order_relaxed);
      return i;
    }
  }
  WriteLogEntry("JobScheduler: too many job groups", 0, __FILE__, __LINE__, kLogModeError);
  return -1;
}

bool JobScheduler::EnqueueJob(int groupID, JobFunction function, void* userData, void** resultTarget, int value)
{
  if (m_WorkerCount == 0)
  {
    void* result = function(userData);
    if (resultTarget != nullptr)
      *resultTarget = result;
    return true;
  }
  if (!IsValidGroup(groupID))
  {
    WriteLogEntry("Invalid job group ID", 0, __FILE__, __LINE__, kLogModeError);
    return false;
  }
  JobGroup& group = m_Groups[groupID];
  JobRecord job;
  job.function = function;
  job.userData = userData;
  job.resultTarget = resultTarget;
  job.value = value;
  job.jobID = m_NextJobID.fetch_add(1, std::memory_order_relaxed);
  while (!group.queue.TryPush(job))
  {
    // Full: the workers are behind or busy with long jobs, so this thread helps.
    JobRecord oldest;
    if (group.queue.TryPopBatch(&oldest, 1) == 1)
      RunJobs(group, &oldest, 1);
    else
      PlatformSpinPause();
  }
  // A spinning worker takes a new job; sleepers are woken when none spins or the
  // queue is long. The push above and these loads pair with a sleeper's count and
  // its last look at the queues (all sequentially consistent).
  if (m_Sleepers.load(std::memory_order_seq_cst) > 0 &&
      (m_SpinningWorkers.load(std::memory_order_seq_cst) == 0 || group.queue.GetPendingCount() > kJobsPerAwakeWorker))
    WakeOneSleeper();
  return true;
}

void JobScheduler::CompleteJobGroup(int groupID)
{
  if (!IsValidGroup(groupID))
  {
    WriteLogEntry("Invalid job group ID", 0, __FILE__, __LINE__, kLogModeError);
    return;
  }
  JobGroup& group = m_Groups[groupID];
  if (m_WorkerCount != 0)
  {
    JobRecord jobs[kWorkerBatch];
    int spins = 0;
    while (group.finished.load(std::memory_order_acquire) != group.queue.GetPushCount())
    {
      if (int count = TakeShare(group, jobs, kWorkerBatch))
      {
        RunJobs(group, jobs, count);
        continue;
      }
      if (++spins < kCompleteSpinCount)
      {
        PlatformSpinPause();
        continue;
      }
      // The last jobs run on workers: sleep until one of them finishes.
      group.waiting.store(true, std::memory_order_seq_cst);
      if (group.finished.load(std::memory_order_seq_cst) != group.queue.GetPushCount() &&
          group.queue.GetPendingCount() == 0)
        group.done.WaitForSignal();
      group.waiting.store(false, std::memory_order_relaxed);
    }
  }
  group.free.store(true, std::memory_order_release);
}

int JobScheduler::TakeShare(JobGroup& group, JobRecord* jobs, int maxJobs)
{
  // A share of a long queue at once, so that tiny jobs do not cost one take each.
  int share = static_cast<int>(group.queue.GetPendingCount() / static_cast<uint32_t>(m_WorkerCount + 1)) + 1;
  return group.queue.TryPopBatch(jobs, share < maxJobs ? share : maxJobs);
}

int JobScheduler::TakeNextJobs(JobRecord* jobs, int maxJobs, JobGroup*& taken)
{
  for (;;)
  {
    JobGroup* best = nullptr;
    uint32_t bestID = 0;
    int bestPriority = 0;
    for (int i = 0; i < m_GroupCount; ++i)
    {
      JobGroup& group = m_Groups[i];
      uint32_t oldest;
      if (!group.queue.PeekOldestID(oldest))
        continue;
      int priority = group.priority.load(std::memory_order_relaxed);
      if (best == nullptr || priority > bestPriority || (priority == bestPriority && IsJobIDOlder(oldest, bestID)))
      {
        best = &group;
        bestID = oldest;
        bestPriority = priority;
      }
    }
    if (best == nullptr)
      return 0;
    // Another thread may have emptied the group meanwhile: then look again.
    if (int count = TakeShare(*best, jobs, maxJobs))
    {
      taken = best;
      return count;
    }
  }
}

void JobScheduler::RunJobs(JobGroup& group, const JobRecord* jobs, int count)
{
  for (int i = 0; i < count; ++i)
  {
    void* result = jobs[i].function(jobs[i].userData);
    if (jobs[i].resultTarget != nullptr)
      *jobs[i].resultTarget = result;   // published by the count below
  }
  group.finished.fetch_add(static_cast<uint64_t>(count), std::memory_order_seq_cst);
  if (group.waiting.load(std::memory_order_seq_cst))
    group.done.Set();
}

uint32_t JobScheduler::GetPendingTotal() const
{
  uint32_t total = 0;
  for (int i = 0; i < m_GroupCount; ++i)
    total += m_Groups[i].queue.GetPendingCount();
  return total;
}

bool JobScheduler::TryClaimSleeper()
{
  int sleepers = m_Sleepers.load(std::memory_order_seq_cst);
  while (sleepers > 0)
  {
    if (m_Sleepers.compare_exchange_weak(sleepers, sleepers - 1, std::memory_order_seq_cst))
      return true;
  }
  return false;
}

void JobScheduler::WakeOneSleeper()
{
  if (!TryClaimSleeper())
    return;
  // A full semaphore (more workers than its maximum) gives no wake-up: the sleeper
  // stays counted so that a later job tries again.
  if (!m_WorkSemaphore.Signal(1))
    m_Sleepers.fetch_add(1, std::memory_order_seq_cst);
}

void* JobScheduler::WorkerLoop(void* context)
{
  JobScheduler* self = static_cast<JobScheduler*>(context);
  JobRecord jobs[kWorkerBatch];
  bool maySpin = true;   // one spell of watching per wake-up or finished batch
  while (!self->m_Quit.load(std::memory_order_acquire))
  {
    JobGroup* group = nullptr;
    int count = self->TakeNextJobs(jobs, kWorkerBatch, group);
    if (count != 0)
    {
      maySpin = true;
      // What is left goes to a sleeping worker when no one watches the queues (this
      // batch may be long) or when the queue is long, instead of to the enqueuing thread.
      if (self->m_Sleepers.load(std::memory_order_seq_cst) > 0)
      {
        uint32_t pending = self->GetPendingTotal();
        if (pending > kJobsPerAwakeWorker || (pending != 0 && self->m_SpinningWorkers.load(std::memory_order_seq_cst) == 0))
          self->WakeOneSleeper();
      }
      self->RunJobs(*group, jobs, count);
      continue;
    }
    if (maySpin)
    {
      maySpin = false;
      if (self->m_SpinningWorkers.fetch_add(1, std::memory_order_seq_cst) < kMaxSpinningWorkers)
      {
        // Watch the queues a little before sleeping: the next job often comes at once.
        // A lone job is left a few microseconds to the thread completing its group,
        // which then runs it without any hand-over between threads.
        // The queues are looked at only every few pauses: each look takes the lines
        // the enqueuing thread writes away from it.
        int loneFor = 0;
        for (int spin = 0; spin < kWorkerSpinCount; spin += kPausesPerLook)
        {
          uint32_t pending = self->GetPendingTotal();
          loneFor = pending == 1 ? loneFor + kPausesPerLook : 0;
          if (pending > 1 || loneFor > kLoneJobSpinCount || self->m_Quit.load(std::memory_order_relaxed))
            break;
          for (int pause = 0; pause < kPausesPerLook; ++pause)
            PlatformSpinPause();
        }
        self->m_SpinningWorkers.fetch_sub(1, std::memory_order_seq_cst);
        if (self->GetPendingTotal() != 0)
          continue;
      }
      else
        self->m_SpinningWorkers.fetch_sub(1, std::memory_order_seq_cst);
    }
    // Counted asleep first, then one last look: an enqueue either sees the count or
    // its job is seen here.
    self->m_Sleepers.fetch_add(1, std::memory_order_seq_cst);
    if ((self->GetPendingTotal() != 0 || self->m_Quit.load(std::memory_order_seq_cst)) && self->TryClaimSleeper())
      continue;
    // Otherwise a wake-up is on its way (or none is needed yet).
    self->m_WorkSemaphore.WaitForSignal();
    maySpin = true;
  }
  return nullptr;
}

void JobScheduler::Shutdown()
{
  if (m_ShutDown)
    return;
  m_ShutDown = true;
  if (m_WorkerCount != 0)
  {
    m_Quit.store(true, std::memory_order_seq_cst);
    // Each worker needs one wake-up; the semaphore holds at most its maximum at once.
    for (int i = 0; i < m_WorkerCount; ++i)
    {
      while (!m_WorkSemaphore.Signal(1))
        PlatformYieldThread();
    }
    for (int i = 0; i < m_WorkerCount; ++i)
      m_Workers[i].JoinAndClose(true);
    delete[] m_Workers;   // destroyed in reverse order
    m_Workers = nullptr;
  }
  // Jobs never completed are dropped with their groups.
  delete[] m_Groups;
  m_Groups = nullptr;
}

void CreateJobScheduler()
{
  CreateJobScheduler(PlatformGetProcessorCount() - 1);
}

void CreateJobScheduler(int workerCount)
{
  if (s_JobScheduler != nullptr)
    return;
  s_JobScheduler = new JobScheduler(workerCount, JobScheduler::kGroupCount, &GetEngineWorkerSemaphore());
}

JobScheduler* GetJobSchedulerInstance()
{
  return s_JobScheduler;
}

void DestroyJobScheduler()
{
  delete s_JobScheduler;
  s_JobScheduler = nullptr;
}
