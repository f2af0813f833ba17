#include "Runtime/Threads/JobScheduler.h"
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include <new>

struct JobScheduler::JobGroup
{
  bool free = true;
  int16_t priority = 0;
  IntrusiveList pending;
  IntrusiveList running;
  Event done;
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
  {
    Mutex::AutoLock lock(m_Lock);
    JobGroup& group = m_Groups[groupID];
    job->group = &group;
    job->jobID = m_NextJobID++;
    group.pending.PushBack(job->node);
  }
  // A full semaphore only means enough wake-ups are outstanding already.
  m_WorkSemaphore.Signal(1);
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
    best->group->running.PushBack(best->node);
  return best;
}

void JobScheduler::RunJob(Job* job)
{
  void* result = job->function(job->userData);
  if (job->resultTarget != nullptr)
  {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    *job->resultTarget = result;
  }
  {
    Mutex::AutoLock lock(m_Lock);
    job->node.RemoveFromList();
    job->group->done.Set();
  }
  delete job;
}

void* JobScheduler::WorkerLoop(void* context)
{
  JobScheduler* self = static_cast<JobScheduler*>(context);
  while (!self->m_Quit.load(std::memory_order_acquire))
  {
    // Drain what is pending: wake-ups are capped, jobs are not.
    for (;;)
    {
      self->m_Lock.Lock();
      Job* job = self->TakeNextJob();
      self->m_Lock.Unlock();
      if (job == nullptr)
        break;
      self->RunJob(job);
    }
    self->m_WorkSemaphore.WaitForSignal();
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
    std::atomic_thread_fence(std::memory_order_seq_cst);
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
