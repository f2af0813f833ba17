/*
 * Checks a bounded first-in, first-out queue of job records, first from one thread and then with
 * three producer and three consumer threads. A record's value is derived from its ID, so a popped
 * record can be checked for both order and intact fields. In the threaded test producers count
 * themselves out after their last push, and consumers leave only on an empty pop that follows a
 * count of zero. The shared tallies are read once all threads are joined.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Threads/JobQueue.h"
#include "Runtime/Threads/Thread.h"

namespace
{
  // The value is three times the ID, so a record mixed from two pushes shows up: job 5 must carry
  // 15.
  JobRecord MakeJob(uint32_t id)
  {
    JobRecord job = {};
    job.jobID = id;
    job.value = static_cast<int>(id * 3);
    return job;
  }
}

TEST(JobQueue, CapacityIsRoundedUpToAPowerOfTwo)
{
  struct Case { uint32_t asked, capacity; };
  const Case cases[] = { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 4 }, { 1000, 1024 }, { 1024, 1024 } };
  for (const Case& c : cases)
    EXPECT_EQ(JobQueue(c.asked).GetCapacity(), c.capacity) << c.asked;
}

TEST(JobQueue, FullQueueRefusesUntilAPopMakesRoom)
{
  JobQueue queue(4);
  for (uint32_t i = 0; i < 4; ++i)
    ASSERT_TRUE(queue.TryPush(MakeJob(i)));
  EXPECT_FALSE(queue.TryPush(MakeJob(99)));
  EXPECT_EQ(queue.GetPendingCount(), 4u);

  JobRecord job;
  ASSERT_EQ(queue.TryPopBatch(&job, 1), 1);
  EXPECT_EQ(job.jobID, 0u);
  EXPECT_TRUE(queue.TryPush(MakeJob(4)));
  EXPECT_FALSE(queue.TryPush(MakeJob(99)));
  // Counts accepted pushes only: IDs 0 to 4 make five, and the two refused tries with ID 99 add
  // nothing.
  EXPECT_EQ(queue.GetPushCount(), 5u);
}

TEST(JobQueue, OrderAndFieldsSurviveManyLaps)
{
  // Pushes and pops out of step, so that cells are reused at every offset.
  JobQueue queue(8);
  uint32_t next = 0, expected = 0;
  JobRecord jobs[8];
  for (int round = 0; round < 500; ++round)
  {
    // Rounds offer 1 to 7 jobs but take at most 1 to 5, so the queue also runs full. A refused
    // push ends the loop without advancing next, and the same ID is offered again in the next
    // round.
    int pushes = 1 + round % 7;
    for (int i = 0; i < pushes && queue.TryPush(MakeJob(next)); ++i)
      ++next;
    int count = queue.TryPopBatch(jobs, 1 + round % 5);
    for (int i = 0; i < count; ++i, ++expected)
    {
      ASSERT_EQ(jobs[i].jobID, expected);
      ASSERT_EQ(jobs[i].value, static_cast<int>(expected * 3));
    }
  }
  while (int count = queue.TryPopBatch(jobs, 8))
    for (int i = 0; i < count; ++i, ++expected)
      ASSERT_EQ(jobs[i].jobID, expected);
  EXPECT_EQ(expected, next);
  // More than 400 accepted pushes through 8 cells means over fifty laps.
  EXPECT_GT(next, 8u * 50);
}

TEST(JobQueue, BatchTakesOnlyWhatIsThereAndPeekDoesNotTake)
{
  JobQueue queue(16);
  JobRecord jobs[8];
  uint32_t oldest = 0;
  EXPECT_FALSE(queue.PeekOldestID(oldest));
  EXPECT_EQ(queue.TryPopBatch(jobs, 8), 0);
  EXPECT_EQ(queue.TryPopBatch(jobs, 0), 0);
  for (uint32_t i = 10; i < 13; ++i)
    ASSERT_TRUE(queue.TryPush(MakeJob(i)));
  ASSERT_TRUE(queue.PeekOldestID(oldest));
  EXPECT_EQ(oldest, 10u);
  EXPECT_EQ(queue.GetPendingCount(), 3u);
  ASSERT_EQ(queue.TryPopBatch(jobs, 8), 3);
  EXPECT_EQ(jobs[0].jobID, 10u);
  EXPECT_EQ(jobs[2].jobID, 12u);
  EXPECT_EQ(queue.GetPendingCount(), 0u);
  EXPECT_FALSE(queue.PeekOldestID(oldest));
}

namespace
{
  constexpr int kProducers = 3, kConsumers = 3, kJobsPerProducer = 20000;

  struct Shared
  {
    JobQueue queue{ 64 };
    std::atomic<int> producersLeft{ kProducers };
    // Built at full size, one counter per job ID, because atomics can be neither copied nor moved
    // when a vector grows.
    std::vector<std::atomic<int>> seen = std::vector<std::atomic<int>>(kProducers * kJobsPerProducer);
    std::atomic<bool> orderBroken{ false };
  };
  struct Producer { Shared* shared; int index; };

  void* Produce(void* data)
  {
    Producer* p = static_cast<Producer*>(data);
    for (int i = 0; i < kJobsPerProducer; ++i)
    {
      // Each producer has its own ID range: producer 1 uses 20000 to 39999, so dividing an ID by
      // kJobsPerProducer gives the producer back.
      JobRecord job = MakeJob(static_cast<uint32_t>(p->index * kJobsPerProducer + i));
      while (!p->shared->queue.TryPush(job))
        std::this_thread::yield();
    }
    p->shared->producersLeft.fetch_sub(1);
    return nullptr;
  }

  void* Consume(void* data)
  {
    Shared* shared = static_cast<Shared*>(data);
    JobRecord jobs[8];
    // Within one producer the IDs a consumer sees only grow (the queue is first in, first out).
    std::vector<int> last(kProducers, -1);
    for (;;)
    {
      // Must be read before the pop. Once it is zero no push can follow, so an empty pop proves
      // the queue is drained; read afterwards, a job pushed between the two steps could be left
      // behind.
      bool producersDone = shared->producersLeft.load() == 0;
      int count = shared->queue.TryPopBatch(jobs, 8);
      for (int i = 0; i < count; ++i)
      {
        int id = static_cast<int>(jobs[i].jobID);
        shared->seen[id].fetch_add(1, std::memory_order_relaxed);
        if (jobs[i].value != id * 3 || id <= last[id / kJobsPerProducer])
          shared->orderBroken.store(true);
        last[id / kJobsPerProducer] = id;
      }
      if (count == 0 && producersDone)
        return nullptr;
    }
  }
}

TEST(JobQueue, ConcurrentPushersAndPoppersTakeEveryJobOnce)
{
  Shared shared;
  Producer producers[kProducers];
  Thread threads[kProducers + kConsumers];
  for (int i = 0; i < kConsumers; ++i)
    threads[i].Start(&Consume, &shared);
  for (int i = 0; i < kProducers; ++i)
  {
    producers[i] = { &shared, i };
    threads[kConsumers + i].Start(&Produce, &producers[i]);
  }
  for (Thread& t : threads)
    t.JoinAndClose();
  int missing = 0, twice = 0;
  for (std::atomic<int>& s : shared.seen)
  {
    missing += s.load() == 0;
    twice += s.load() > 1;
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(twice, 0);
  EXPECT_FALSE(shared.orderBroken.load());
}
