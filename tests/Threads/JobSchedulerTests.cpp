#include <gtest/gtest.h>
#include <atomic>
#include <climits>
#include <string>
#include <vector>
#include "Runtime/Threads/Event.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
  void* Identity(void* data) { return data; }

  std::atomic<int> g_Counter;
  void* CountJob(void* data)
  {
    g_Counter.fetch_add(1, std::memory_order_relaxed);
    return data;
  }

  // A job that holds its worker until released, telling the test once it runs.
  struct Gate
  {
    Semaphore started{ 0, 255 };
    Event release;
  };
  void* GateJob(void* data)
  {
    Gate* gate = static_cast<Gate*>(data);
    gate->started.Signal(1);
    gate->release.WaitForSignal();
    return nullptr;
  }

  struct OrderRecord
  {
    std::vector<int> order;
    Semaphore done{ 0, 255 };
  };
  struct OrderedJob
  {
    OrderRecord* record;
    int tag;
  };
  void* RecordOrder(void* data)
  {
    OrderedJob* job = static_cast<OrderedJob*>(data);
    job->record->order.push_back(job->tag);   // one worker: no two writers
    job->record->done.Signal(1);
    return nullptr;
  }
}

TEST(JobScheduler, WithoutWorkersJobsRunAtOnce)
{
  JobScheduler scheduler(0);
  int value = 1;
  void* result = nullptr;
  int group = scheduler.OpenJobGroup(1);
  EXPECT_TRUE(scheduler.EnqueueJob(group, &Identity, &value, &result));
  EXPECT_EQ(result, &value);
  // The group is not looked at without workers.
  result = nullptr;
  EXPECT_TRUE(scheduler.EnqueueJob(-1, &Identity, &value, &result));
  EXPECT_EQ(result, &value);
  scheduler.CompleteJobGroup(group);
  EXPECT_EQ(scheduler.OpenJobGroup(1), group);
}

TEST(JobScheduler, FifthGroupIsRefusedWithMessage)
{
  JobScheduler scheduler(1);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(scheduler.OpenJobGroup(1), i);
  testing::internal::CaptureStdout();
  int fifth = scheduler.OpenJobGroup(1);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fifth, -1);
  EXPECT_NE(output.find("JobScheduler: too many job groups"), std::string::npos);
  scheduler.CompleteJobGroup(2);
  EXPECT_EQ(scheduler.OpenJobGroup(1), 2);   // the lowest free index
  for (int i = 0; i < 4; ++i)
    scheduler.CompleteJobGroup(i);
}

TEST(JobScheduler, InvalidGroupIDsAreRejected)
{
  JobScheduler scheduler(1);
  const int invalid[] = { -1, 4, 5, INT_MIN, INT_MAX };
  for (int id : invalid)
  {
    testing::internal::CaptureStdout();
    bool accepted = scheduler.EnqueueJob(id, &Identity, nullptr);
    scheduler.CompleteJobGroup(id);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(accepted) << id;
    EXPECT_NE(output.find("Invalid job group ID"), std::string::npos) << id;
  }
}

TEST(JobScheduler, HigherPriorityGroupRunsFirstThenOldestFirst)
{
  JobScheduler scheduler(1);
  Gate gate;
  int gateGroup = scheduler.OpenJobGroup(0);
  ASSERT_TRUE(scheduler.EnqueueJob(gateGroup, &GateJob, &gate));
  gate.started.WaitForSignal();   // the only worker is held

  OrderRecord record;
  OrderedJob jobs[6];
  int low = scheduler.OpenJobGroup(1);
  int high = scheduler.OpenJobGroup(2);
  for (int i = 0; i < 3; ++i)
  {
    jobs[i] = { &record, 10 + i };
    ASSERT_TRUE(scheduler.EnqueueJob(low, &RecordOrder, &jobs[i]));
  }
  for (int i = 0; i < 3; ++i)
  {
    jobs[3 + i] = { &record, 20 + i };
    ASSERT_TRUE(scheduler.EnqueueJob(high, &RecordOrder, &jobs[3 + i]));
  }
  gate.release.Set();
  for (int i = 0; i < 6; ++i)
    record.done.WaitForSignal();
  EXPECT_EQ(record.order, (std::vector<int>{ 20, 21, 22, 10, 11, 12 }));
  scheduler.CompleteJobGroup(gateGroup);
  scheduler.CompleteJobGroup(low);
  scheduler.CompleteJobGroup(high);
}

TEST(JobScheduler, CompleteRunsPendingJobsWhenWorkersAreBusy)
{
  // Both workers are held; far more jobs than the 255 wake-ups the semaphore holds.
  JobScheduler scheduler(2);
  // One gate per worker: two Sets of one auto-reset event before either worker
  // waits would release only one of them.
  Gate gates[2];
  int gateGroup = scheduler.OpenJobGroup(1);
  ASSERT_TRUE(scheduler.EnqueueJob(gateGroup, &GateJob, &gates[0]));
  ASSERT_TRUE(scheduler.EnqueueJob(gateGroup, &GateJob, &gates[1]));
  gates[0].started.WaitForSignal();
  gates[1].started.WaitForSignal();

  g_Counter = 0;
  const int kJobs = 1000;
  std::vector<void*> results(kJobs, nullptr);
  int group = scheduler.OpenJobGroup(1);
  for (int i = 0; i < kJobs; ++i)
    ASSERT_TRUE(scheduler.EnqueueJob(group, &CountJob, &results[i], &results[i]));
  scheduler.CompleteJobGroup(group);
  EXPECT_EQ(g_Counter.load(), kJobs);
  for (int i = 0; i < kJobs; ++i)
    ASSERT_EQ(results[i], &results[i]) << i;

  gates[0].release.Set();
  gates[1].release.Set();
  scheduler.CompleteJobGroup(gateGroup);
}

TEST(JobScheduler, BusyWorkerDoesNotHoldBackJobsFromIdleOnes)
{
  // One worker is held by a long job; jobs enqueued now must reach the other worker
  // without anyone completing a group (the test waits for them first).
  JobScheduler scheduler(2);
  Gate held;
  int heldGroup = scheduler.OpenJobGroup(1);
  ASSERT_TRUE(scheduler.EnqueueJob(heldGroup, &GateJob, &held));
  held.started.WaitForSignal();

  Semaphore ran(0, 255);
  int group = scheduler.OpenJobGroup(1);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(scheduler.EnqueueJob(group, [](void* data) -> void* {
      static_cast<Semaphore*>(data)->Signal(1);
      return nullptr;
    }, &ran));
  for (int i = 0; i < 3; ++i)
    ran.WaitForSignal();
  scheduler.CompleteJobGroup(group);
  held.release.Set();
  scheduler.CompleteJobGroup(heldGroup);
}

namespace
{
  struct Submitter
  {
    JobScheduler* scheduler;
    int jobs;
    std::vector<void*> results;
    std::atomic<int> ran{ 0 };
    bool allStored = false;
    int rounds;
  };

  void* AddToSubmitter(void* data)
  {
    static_cast<std::atomic<int>*>(data)->fetch_add(1, std::memory_order_relaxed);
    return data;
  }

  void* SubmitAndComplete(void* data)
  {
    Submitter* s = static_cast<Submitter*>(data);
    s->allStored = true;
    for (int round = 0; round < s->rounds; ++round)
    {
      int group = s->scheduler->OpenJobGroup(static_cast<int16_t>(round % 3));
      if (group < 0)
      {
        s->allStored = false;
        return nullptr;
      }
      std::fill(s->results.begin(), s->results.end(), nullptr);
      for (int i = 0; i < s->jobs; ++i)
        s->scheduler->EnqueueJob(group, &AddToSubmitter, &s->ran, &s->results[i]);
      s->scheduler->CompleteJobGroup(group);
      // Every result is in place the moment the group completes.
      for (int i = 0; i < s->jobs; ++i)
        if (s->results[i] != &s->ran)
          s->allStored = false;
    }
    return nullptr;
  }
}

TEST(JobScheduler, ConcurrentGroupsCompleteWithEveryResult)
{
  JobScheduler scheduler(6);
  const int kSubmitters = 3, kJobs = 3000, kRounds = 8;
  Submitter submitters[kSubmitters];
  Thread threads[kSubmitters];
  for (int i = 0; i < kSubmitters; ++i)
  {
    submitters[i].scheduler = &scheduler;
    submitters[i].jobs = kJobs;
    submitters[i].rounds = kRounds;
    submitters[i].results.assign(kJobs, nullptr);
    threads[i].Start(&SubmitAndComplete, &submitters[i]);
  }
  for (Thread& t : threads)
    t.JoinAndClose();
  for (Submitter& s : submitters)
  {
    EXPECT_TRUE(s.allStored);
    EXPECT_EQ(s.ran.load(), kJobs * kRounds);
  }
}

TEST(JobScheduler, JobIDOrderSurvivesWrapping)
{
  struct Case { uint32_t a, b; bool older; };
  const Case cases[] = {
    { 0, 1, true }, { 1, 0, false }, { 5, 5, false },
    { 0xFFFFFFFFu, 0, true },          // the counter wrapped between the two
    { 0, 0xFFFFFFFFu, false },
    { 0x7FFFFFFFu, 0x80000000u, true },
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsJobIDOlder(c.a, c.b), c.older) << c.a << " " << c.b;
}

namespace
{
  struct WorkerName
  {
    EngineString name;
  };
  void* ReadWorkerName(void* data)
  {
    WorkerName* w = static_cast<WorkerName*>(data);
    w->name = GetThreadDebuggerName(Thread::GetCurrentThreadID());
    return nullptr;
  }
}

TEST(JobScheduler, GlobalSchedulerHasOneWorkerPerProcessorButOne)
{
  CreateJobScheduler();
  JobScheduler* scheduler = GetJobSchedulerInstance();
  ASSERT_NE(scheduler, nullptr);
  EXPECT_EQ(scheduler->GetWorkerCount(), PlatformGetProcessorCount() - 1);
  EXPECT_EQ(scheduler->GetGroupCount(), 4);
  if (scheduler->GetWorkerCount() > 0)
  {
    // The job signals from inside itself, before the group is completed: so it
    // ran on a worker, not on the completing thread.
    Gate gate;
    WorkerName worker;
    int group = scheduler->OpenJobGroup(1);
    struct Both { Gate* gate; WorkerName* worker; } both = { &gate, &worker };
    ASSERT_TRUE(scheduler->EnqueueJob(group, [](void* d) -> void* {
      Both* b = static_cast<Both*>(d);
      ReadWorkerName(b->worker);
      b->gate->started.Signal(1);
      return nullptr;
    }, &both));
    gate.started.WaitForSignal();
    scheduler->CompleteJobGroup(group);
    EXPECT_EQ(std::string(worker.name.c_str()), "ZentuWorker");
  }
  DestroyJobScheduler();
  EXPECT_EQ(GetJobSchedulerInstance(), nullptr);
}

TEST(JobScheduler, MoreJobsThanTheQueueHoldsWhileEveryWorkerIsHeld)
{
  // The group's queue fills; the enqueuing thread then runs the oldest jobs itself
  // instead of waiting for a worker that cannot come.
  JobScheduler scheduler(1);
  Gate gate;
  int gateGroup = scheduler.OpenJobGroup(1);
  ASSERT_TRUE(scheduler.EnqueueJob(gateGroup, &GateJob, &gate));
  gate.started.WaitForSignal();

  g_Counter = 0;
  const int kJobs = JobScheduler::kQueueCapacity * 3 + 5;
  std::vector<void*> results(kJobs, nullptr);
  int group = scheduler.OpenJobGroup(1);
  for (int i = 0; i < kJobs; ++i)
    ASSERT_TRUE(scheduler.EnqueueJob(group, &CountJob, &results[i], &results[i]));
  EXPECT_GE(g_Counter.load(), kJobs - JobScheduler::kQueueCapacity);
  scheduler.CompleteJobGroup(group);
  EXPECT_EQ(g_Counter.load(), kJobs);
  for (int i = 0; i < kJobs; ++i)
    ASSERT_EQ(results[i], &results[i]) << i;
  gate.release.Set();
  scheduler.CompleteJobGroup(gateGroup);
}

TEST(JobScheduler, GroupsOfEveryPriorityShareTheWorkersAndStayApart)
{
  // Four groups of different priorities filled at once from four threads while the
  // workers take from all of them; each group completes with exactly its own jobs.
  JobScheduler scheduler(3);
  const int kSubmitters = 4, kJobs = 5000, kRounds = 4;
  Submitter submitters[kSubmitters];
  Thread threads[kSubmitters];
  for (int i = 0; i < kSubmitters; ++i)
  {
    submitters[i].scheduler = &scheduler;
    submitters[i].jobs = kJobs;
    submitters[i].rounds = kRounds + i;   // priorities cycle differently per thread
    submitters[i].results.assign(kJobs, nullptr);
    threads[i].Start(&SubmitAndComplete, &submitters[i]);
  }
  for (Thread& t : threads)
    t.JoinAndClose();
  for (int i = 0; i < kSubmitters; ++i)
  {
    EXPECT_TRUE(submitters[i].allStored) << i;
    EXPECT_EQ(submitters[i].ran.load(), kJobs * (kRounds + i)) << i;
  }
}

// Lone jobs, each of which must reach a worker without its group being completed; every
// napEvery rounds the workers are given time to stop watching and sleep. A lost wake-up
// hangs a round: the count of such rounds (the first ends the run).
static int LoneJobsLost(JobScheduler& scheduler, int rounds, int napEvery)
{
  Semaphore ran(0, 255);
  int group = scheduler.OpenJobGroup(1);
  int lost = 0;
  for (int round = 0; round < rounds && lost == 0; ++round)
  {
    if (!scheduler.EnqueueJob(group, [](void* data) -> void* {
          static_cast<Semaphore*>(data)->Signal(1);
          return nullptr;
        }, &ran))
    {
      ADD_FAILURE() << "round " << round << " was refused";
      break;
    }
    if (!ran.WaitForSignal(10.0))
      ++lost;
    if (round % napEvery == 0)
      Thread::SleepSeconds(0.005);
  }
  scheduler.CompleteJobGroup(group);
  return lost;
}

TEST(JobScheduler, WorkersThatFellAsleepAreWokenForEveryLoneJob)
{
  JobScheduler scheduler(2);
  EXPECT_EQ(LoneJobsLost(scheduler, 400, 40), 0);
}

// The engine's scheduler sleeps on the semaphore made at start-up, which outlives it: a
// scheduler made on such a semaphore first takes what an earlier one left there, and
// its sleeping workers still get every lone job.
TEST(JobScheduler, ASchedulerOnASharedSemaphoreTakesNoStaleWakeUps)
{
  Semaphore shared(0, JobScheduler::kWorkerSemaphoreMaximum);
  ASSERT_TRUE(shared.Signal(7));
  {
    JobScheduler scheduler(0, JobScheduler::kGroupCount, &shared);
    EXPECT_FALSE(shared.TryWaitForSignal());
  }
  for (int lifetime = 0; lifetime < 2; ++lifetime)
  {
    SCOPED_TRACE(lifetime);
    JobScheduler scheduler(2, JobScheduler::kGroupCount, &shared);
    EXPECT_EQ(LoneJobsLost(scheduler, 100, 20), 0);
  }
}
