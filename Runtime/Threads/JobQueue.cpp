#include "Runtime/Threads/JobQueue.h"

struct alignas(64) JobQueue::Cell
{
  std::atomic<uint64_t> sequence;
  JobFunction function;
  void* userData;
  void** resultTarget;
  int value;
  // Peeked at by threads that do not own the cell, so read and written atomically.
  std::atomic<uint32_t> jobID;
};

JobQueue::JobQueue(uint32_t capacity)
  : m_Cells(nullptr)
  , m_Mask(0)
  , m_PushPosition(0)
  , m_PopPosition(0)
{
  uint32_t size = 2;
  while (size < capacity && size < 0x80000000u)
    size <<= 1;
  m_Mask = size - 1;
  m_Cells = new Cell[size];
  for (uint32_t i = 0; i < size; ++i)
  {
    m_Cells[i].sequence.store(i, std::memory_order_relaxed);
    m_Cells[i].jobID.store(0, std::memory_order_relaxed);
  }
}

JobQueue::~JobQueue()
{
  delete[] m_Cells;
}

bool JobQueue::TryPush(const JobRecord& job)
{
  uint64_t position = m_PushPosition.load(std::memory_order_relaxed);
  for (;;)
  {
    Cell& cell = m_Cells[position & m_Mask];
    uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
    int64_t lap = static_cast<int64_t>(sequence - position);
    if (lap == 0)
    {
      // seq_cst: a worker about to sleep either sees this position or is seen asleep.
      if (m_PushPosition.compare_exchange_weak(position, position + 1, std::memory_order_seq_cst, std::memory_order_relaxed))
      {
        cell.function = job.function;
        cell.userData = job.userData;
        cell.resultTarget = job.resultTarget;
        cell.value = job.value;
        cell.jobID.store(job.jobID, std::memory_order_relaxed);
        cell.sequence.store(position + 1, std::memory_order_release);
        return true;
      }
    }
    else if (lap < 0)
      return false;   // the cell still holds the job of the previous lap
    else
      position = m_PushPosition.load(std::memory_order_relaxed);
  }
}

int JobQueue::TryPopBatch(JobRecord* jobs, int maxJobs)
{
  if (maxJobs <= 0)
    return 0;
  uint64_t position = m_PopPosition.load(std::memory_order_relaxed);
  for (;;)
  {
    // Only a run of filled cells from the oldest on may be taken.
    int count = 0;
    while (count < maxJobs &&
           m_Cells[(position + count) & m_Mask].sequence.load(std::memory_order_acquire) == position + count + 1)
      ++count;
    if (count == 0)
    {
      uint64_t now = m_PopPosition.load(std::memory_order_relaxed);
      if (now == position)
        return 0;
      position = now;
      continue;
    }
    if (m_PopPosition.compare_exchange_weak(position, position + count, std::memory_order_relaxed, std::memory_order_relaxed))
    {
      for (int i = 0; i < count; ++i)
      {
        Cell& cell = m_Cells[(position + i) & m_Mask];
        jobs[i].function = cell.function;
        jobs[i].userData = cell.userData;
        jobs[i].resultTarget = cell.resultTarget;
        jobs[i].value = cell.value;
        jobs[i].jobID = cell.jobID.load(std::memory_order_relaxed);
        // Free for the push one lap on.
        cell.sequence.store(position + i + m_Mask + 1, std::memory_order_release);
      }
      return count;
    }
  }
}

bool JobQueue::PeekOldestID(uint32_t& jobID) const
{
  uint64_t position = m_PopPosition.load(std::memory_order_acquire);
  const Cell& cell = m_Cells[position & m_Mask];
  if (cell.sequence.load(std::memory_order_acquire) != position + 1)
    return false;
  jobID = cell.jobID.load(std::memory_order_relaxed);
  return true;
}

uint32_t JobQueue::GetPendingCount() const
{
  uint64_t popped = m_PopPosition.load(std::memory_order_seq_cst);
  uint64_t pushed = m_PushPosition.load(std::memory_order_seq_cst);
  return pushed > popped ? static_cast<uint32_t>(pushed - popped) : 0;
}
