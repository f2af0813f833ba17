#include "Runtime/Threads/JobScheduler.h"
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include <new>

struct alignas(64) JobScheduler::JobGroup
{
  bool free = true;
  int16_t priority = 0;
  IntrusiveList pending;
  int pendingCount = 0;
  IntrusiveList running;
  // Set by workers as jobs finish: kept off the line the enqueuing thread writes.
  alignas(64) Event done;
};

struct JobScheduler::Job
{
  IntrusiveListNode node;
  JobFunction function;
  void* userData;
  void** resultTarget;
  int value;
  JobGroup* group;
  uint32_t jobID;
};

static JobScheduler* s_JobScheduler = nullptr;

JobScheduler::JobScheduler(int workerCount, int groupCount)
  : m_Groups(nullptr)
  , m_GroupCount(groupCount < 1 ? 1 : groupCount)
  , m_WorkerCount(workerCount < 0 ? 0 : workerCount)
  , m_Workers(nullptr)
  , m_NextJobID(0)
  , m_IdleWorkers(0)
  , m_WakeupsPending(0)
  , m_SpinningWorkers(0)
  , m_PendingTotal(0)
  , m_Quit(false)
  , m_ShutDown(false)
  , m_WorkSemaphore(0, kWorkerSemaphoreMaximum)
{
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
  Mutex::AutoLock lock(m_Lock);
  for (int i = 0; i < m_GroupCount; ++i)
  {
    if (m_Groups[i].free)
    {
      m_Groups[i].free = false;
      m_Groups[i].priority = priority;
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
  Job* job = new (std::nothrow) Job;
  if (job == nullptr)
    return false;
  job->node.SetData(job);
  job->function = function;
  job->userData = userData;
  job->resultTarget = resultTarget;
  job->value = value;
  bool wake;
  {
    Mutex::AutoLock lock(m_Lock);
    JobGroup& group = m_Groups[groupID];
    job->group = &group;
    job->jobID = m_NextJobID++;
    group.pending.PushBack(job->node);
    ++group.pendingCount;
    m_PendingTotal.fetch_add(1, std::memory_order_relaxed);
    wake = NeedsWakeup();
    if (wake)
      ++m_WakeupsPending;
  }
  if (wake)
    WakeOneWorker();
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
  m_Lock.Lock();
  if (m_WorkerCount != 0)
  {
    while (!group.pending.empty())
    {
      Job* job = group.pending.First()->GetData<Job>();
      group.running.PushBack(job->node);
      --group.pendingCount;
      m_PendingTotal.fetch_sub(1, std::memory_order_relaxed);
      m_Lock.Unlock();
      RunJob(job);
      m_Lock.Lock();
    }
    while (!group.running.empty())
    {
      m_Lock.Unlock();
      group.done.WaitForSignal();
      m_Lock.Lock();
    }
  }
  group.free = true;
  m_Lock.Unlock();
}

JobScheduler::Job* JobScheduler::TakeNextJob()
{
  Job* best = nullptr;
  for (int i = 0; i < m_GroupCount; ++i)
  {
    JobGroup& group = m_Groups[i];
    if (group.pending.empty())
      continue;
    Job* candidate = group.pending.First()->GetData<Job>();
    if (best == nullptr || group.priority > best->group->priority ||
        (group.priority == best->group->priority && IsJobIDOlder(candidate->jobID, best->jobID)))
      best = candidate;
  }
  if (best != nullptr)
  {
    best->group->running.PushBack(best->node);
    --best->group->pendingCount;
    m_PendingTotal.fetch_sub(1, std::memory_order_relaxed);
  }
  return best;
}

int JobScheduler::TakeNextJobs(Job** jobs, int maxJobs)
{
  Job* first = TakeNextJob();
  if (first == nullptr)
    return 0;
  jobs[0] = first;
  // A worker takes a share of a long queue at once, so that a queue of tiny jobs is
  // not one lock hold per job; the share leaves work for every other thread.
  JobGroup* group = first->group;
  int share = group->pendingCount / (m_WorkerCount + 1);
  int count = 1;
  while (count < maxJobs && count <= share && !group->pending.empty())
  {
    Job* job = group->pending.First()->GetData<Job>();
    group->running.PushBack(job->node);
    --group->pendingCount;
    m_PendingTotal.fetch_sub(1, std::memory_order_relaxed);
    jobs[count++] = job;
  }
  return count;
}

void JobScheduler::RunJob(Job* job)
{
  void* result = job->function(job->userData);
  // The result reaches the completing thread through the lock and the group's event.
  if (job->resultTarget != nullptr)
    *job->resultTarget = result;
  {
    Mutex::AutoLock lock(m_Lock);
    job->node.RemoveFromList();
    job->group->done.Set();
  }
  delete job;
}

void JobScheduler::WakeOneWorker()
{
  // A full semaphore (more workers than its maximum) gives no wake-up: take the
  // count back so that a later job tries again.
  if (!m_WorkSemaphore.Signal(1))
  {
    Mutex::AutoLock lock(m_Lock);
    if (m_WakeupsPending > 0)
      --m_WakeupsPending;
  }
}

bool JobScheduler::NeedsWakeup() const
{
  // Under the lock. Workers watching the queue and workers already woken will take
  // new jobs; a sleeper is woken only when the pending jobs outnumber them. Workers
  // busy with a job do not count: their job may be long.
  if (m_IdleWorkers <= m_WakeupsPending)
    return false;
  int available = m_SpinningWorkers + m_WakeupsPending;
  return m_PendingTotal.load(std::memory_order_relaxed) > available * kJobsPerAwakeWorker;
}

void* JobScheduler::WorkerLoop(void* context)
{
  JobScheduler* self = static_cast<JobScheduler*>(context);
  Job* jobs[kWorkerBatch];
  bool maySpin = true;   // one spell of watching per wake-up or finished batch
  self->m_Lock.Lock();
  while (!self->m_Quit.load(std::memory_order_acquire))
  {
    // Finishing jobs and taking the next share one hold of the lock; what is pending
    // is drained before sleeping (wake-ups are capped, jobs are not).
    int count = self->TakeNextJobs(jobs, kWorkerBatch);
    if (count != 0)
    {
      maySpin = true;
      // Pass a long queue on to a sleeping worker instead of the enqueuing thread.
      bool wake = self->NeedsWakeup();
      if (wake)
        ++self->m_WakeupsPending;
      self->m_Lock.Unlock();
      if (wake)
        self->WakeOneWorker();
      for (int i = 0; i < count; ++i)
      {
        Job* job = jobs[i];
        void* result = job->function(job->userData);
        if (job->resultTarget != nullptr)
          *job->resultTarget = result;   // published by the lock taken below
      }
      self->m_Lock.Lock();
      for (int i = 0; i < count; ++i)
      {
        jobs[i]->node.RemoveFromList();
        jobs[i]->group->done.Set();
      }
      self->m_Lock.Unlock();
      for (int i = 0; i < count; ++i)
        delete jobs[i];
      self->m_Lock.Lock();
      continue;
    }
    if (maySpin && self->m_SpinningWorkers < kMaxSpinningWorkers)
    {
      maySpin = false;
      // Watch the queue a little before sleeping: the next job often comes at once.
      // A lone job is left a few microseconds to the thread completing its group,
      // which then runs it without any hand-over between threads.
      ++self->m_SpinningWorkers;
      self->m_Lock.Unlock();
      int loneFor = 0;
      for (int spin = 0; spin < kWorkerSpinCount; ++spin)
      {
        int pending = self->m_PendingTotal.load(std::memory_order_relaxed);
        loneFor = pending == 1 ? loneFor + 1 : 0;
        if (pending > 1 || loneFor > kLoneJobSpinCount || self->m_Quit.load(std::memory_order_relaxed))
          break;
        PlatformSpinPause();
      }
      self->m_Lock.Lock();
      --self->m_SpinningWorkers;
      if (self->m_PendingTotal.load(std::memory_order_relaxed) != 0)
        continue;
    }
    ++self->m_IdleWorkers;
    self->m_Lock.Unlock();
    self->m_WorkSemaphore.WaitForSignal();
    self->m_Lock.Lock();
    --self->m_IdleWorkers;
    if (self->m_WakeupsPending > 0)
      --self->m_WakeupsPending;
    maySpin = true;
  }
  self->m_Lock.Unlock();
  return nullptr;
}

void JobScheduler::Shutdown()
{
  if (m_ShutDown)
    return;
  m_ShutDown = true;
  if (m_WorkerCount != 0)
  {
    m_Quit.store(true, std::memory_order_release);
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
  // Jobs never completed are released with their groups.
  for (int i = 0; i < m_GroupCount; ++i)
  {
    while (!m_Groups[i].pending.empty())
    {
      Job* job = m_Groups[i].pending.First()->GetData<Job>();
      job->node.RemoveFromList();
      --m_Groups[i].pendingCount;
      m_PendingTotal.fetch_sub(1, std::memory_order_relaxed);
      delete job;
    }
  }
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
  s_JobScheduler = new JobScheduler(workerCount);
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
