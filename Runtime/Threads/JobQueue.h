#pragma once
// Bounded queue of job records for any number of pushing and popping threads, without
// a lock. Each cell carries a sequence number that says, for one lap of the ever
// growing 64-bit positions, whether the cell is free for that position's push or
// filled for its pop; a thread that fell behind by a lap never takes a cell it does
// not own.

#include <atomic>
#include <cstdint>

typedef void* (*JobFunction)(void* userData);

struct JobRecord
{
  JobFunction function;
  void* userData;
  void** resultTarget;
  int value;
  uint32_t jobID;
};

class JobQueue
{
public:
  // capacity is rounded up to a power of two (at least 2).
  explicit JobQueue(uint32_t capacity);
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // False when the queue is full.
  bool TryPush(const JobRecord& job);
  // Up to maxJobs of the oldest jobs, in order, taken at once; 0 when none is ready.
  int TryPopBatch(JobRecord* jobs, int maxJobs);
  // The oldest ready job's ID, read without taking it; false when none is ready.
  bool PeekOldestID(uint32_t& jobID) const;
  // Pushes begun minus pops done: exact when no other thread is pushing or popping.
  uint32_t GetPendingCount() const;
  // Every push so far, over the queue's whole life.
  uint64_t GetPushCount() const { return m_PushPosition.load(std::memory_order_acquire); }
  uint32_t GetCapacity() const { return m_Mask + 1; }

private:
  struct Cell;
  Cell* m_Cells;
  uint32_t m_Mask;
  // Pushers and poppers each move their own position: kept on lines of their own.
  alignas(64) std::atomic<uint64_t> m_PushPosition;
  alignas(64) std::atomic<uint64_t> m_PopPosition;
  char m_Pad[64 - sizeof(std::atomic<uint64_t>)];
};
