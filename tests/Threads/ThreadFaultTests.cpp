/*
 * Makes chosen platform calls fail and checks that threads, the job scheduler, semaphores and
 * thread-local lookups carry on. A ScopedPlatformFault names the operation and can limit how many
 * calls fail; its counters then tell whether the failures really happened. Helper threads that are
 * to meet the fault arm themselves first and disarm before they end. Log captures check that a
 * refusal is reported, and how often.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TempThreadAllocator.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Support/LogCapture.h"
#include "Support/PlatformFaultInjection.h"

namespace
{
void* ReturnArgument(void* data) { return data; }

void* CountJob(void* data)
{
  static_cast<std::atomic<int>*>(data)->fetch_add(1);
  return nullptr;
}
}

TEST(ThreadFaults, AThreadTheSystemRefusesIsReportedAndTheRecordStaysReusable)
{
  Thread thread;
  int value = 7;
  {
    LogCapture log;
    // The limit of one lets the second Start below succeed while the fault is still in scope.
    ScopedPlatformFault refuse(kPlatformOpCreateThread, 1);
    EXPECT_FALSE(thread.Start(&ReturnArgument, &value));
    EXPECT_EQ(refuse.Failures(), 1);
    EXPECT_EQ(log.Count("Thread could not be started"), 1u);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.HasHandle());
    // Joining a thread that never ran returns at once.
    thread.JoinAndClose();
    // The second attempt is not refused.
    ASSERT_TRUE(thread.Start(&ReturnArgument, &value));
    thread.JoinAndClose();
    EXPECT_EQ(thread.GetResult(), &value);
    EXPECT_EQ(log.Count("Thread was not cleaned up!"), 0u);
  }
}

TEST(ThreadFaults, ASchedulerWithoutWorkersStillCompletesItsGroupsAndShutsDown)
{
  std::atomic<int> ran{0};
  {
    LogCapture log;
    ScopedPlatformFault refuse(kPlatformOpCreateThread);
    JobScheduler scheduler(3);
    EXPECT_EQ(refuse.Failures(), 3);
    // Three refused workers give one message, not three.
    EXPECT_EQ(log.Count("JobScheduler: not every worker thread could be started"), 1u);
    int group = scheduler.OpenJobGroup(0);
    ASSERT_GE(group, 0);
    for (int i = 0; i < 50; ++i)
      ASSERT_TRUE(scheduler.EnqueueJob(group, &CountJob, &ran));
    // No worker exists, so all fifty jobs must have run on this thread by the time this call
    // returns.
    scheduler.CompleteJobGroup(group);
    EXPECT_EQ(ran.load(), 50);
    scheduler.Shutdown();
  }
}

TEST(ThreadFaults, ASchedulerWithSomeWorkersRefusedRunsEveryJob)
{
  // Declared before the scheduler and so destroyed after it, because jobs on the workers write to
  // it.
  std::atomic<int> ran{0};
  LogCapture log;
  // Two of the four thread starts fail, so two workers remain to share the 20 * 40 = 800 jobs with
  // the completing thread.
  ScopedPlatformFault refuse(kPlatformOpCreateThread, 2);
  JobScheduler scheduler(4);
  EXPECT_EQ(refuse.Failures(), 2);
  EXPECT_EQ(log.Count("JobScheduler: not every worker thread could be started"), 1u);
  for (int round = 0; round < 20; ++round)
  {
    int group = scheduler.OpenJobGroup(0);
    ASSERT_GE(group, 0);
    for (int i = 0; i < 40; ++i)
      ASSERT_TRUE(scheduler.EnqueueJob(group, &CountJob, &ran));
    scheduler.CompleteJobGroup(group);
  }
  EXPECT_EQ(ran.load(), 800);
  scheduler.Shutdown();
}

// A signal arriving while a thread sleeps on a semaphore wakes the kernel wait early;
// the waiter must sleep again and still take exactly one unit.
TEST(ThreadFaults, AnInterruptedSemaphoreWaitSleepsAgainAndTakesOneUnit)
{
  PlatformSemaphore semaphore(0, 4);
  ScopedPlatformFault interrupt(kPlatformOpSemaphoreWait, 3);
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    ScopedPlatformFault::ArmCurrentThread();
    semaphore.Wait();
    woke = true;
    ScopedPlatformFault::DisarmCurrentThread();
  });
  // The fourth call is the sleep that is not interrupted, so the checks below look at a waiter
  // that has been woken three times without a unit.
  while (interrupt.Calls() < 4)   // three interrupted sleeps, then the real one
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(woke.load());
  // One sleeper is counted as -1; going back to sleep must not count it again.
  EXPECT_EQ(semaphore.GetCountForTesting(), -1);
  // Two units on a count of -1 leave 1: the waiter takes one, the first TryWait the other, and the
  // second TryWait finds none.
  ASSERT_TRUE(semaphore.Release(2));
  waiter.join();
  EXPECT_TRUE(woke.load());
  EXPECT_EQ(semaphore.GetCountForTesting(), 1);
  EXPECT_TRUE(semaphore.TryWait());
  EXPECT_FALSE(semaphore.TryWait());
}

TEST(ThreadFaults, AnInterruptedTimedWaitKeepsItsDeadlineAndWithdrawsItsSleeper)
{
  PlatformSemaphore semaphore(0, 4);
  ScopedPlatformFault interrupt(kPlatformOpSemaphoreWait, 5);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(semaphore.WaitFor(0.05));
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(interrupt.Failures(), 5);
  // The bound leaves 5 ms for timer rounding. A wait that gave up at an interruption would return
  // far sooner.
  EXPECT_GE(waited, 0.045);
  // No sleeper left counted: one release is one unit for the next taker.
  EXPECT_EQ(semaphore.GetCountForTesting(), 0);
  // Had the timed-out sleeper stayed counted, this release would only bring the count from -1 back
  // to 0, with no unit for the next wait.
  ASSERT_TRUE(semaphore.Release());
  EXPECT_TRUE(semaphore.WaitFor(0.0));
  EXPECT_EQ(semaphore.GetCountForTesting(), 0);
}

// Without a thread-local slot the thread ID is asked of the kernel each time, and
// the thread's temporary allocator is still found through its own cache.
TEST(ThreadFaults, AThreadWhoseSlotsCannotBeSetStillKnowsItsIDAndTemporaryMemory)
{
  struct Probe { uint32_t first = 0, second = 0; bool onStack = false; } probe;
  ScopedPlatformFault refuse(kPlatformOpSetThreadLocalValue);
  std::thread worker([&] {
    ScopedPlatformFault::ArmCurrentThread();
    probe.first = PlatformGetCurrentThreadID();
    probe.second = PlatformGetCurrentThreadID();
    // Has to come before the temporary allocation, and ThreadCleanup after its free, since the
    // block is expected to lie in this thread's own allocator.
    GetMemoryManager().ThreadInitialize(0x4000);
    void* p = ENGINE_MALLOC(kMemSTLTemp, 64);
    probe.onStack = GetMemoryManager().GetTempThreadAllocator()->Contains(p);
    ENGINE_FREE(kMemSTLTemp, p);
    GetMemoryManager().ThreadCleanup();
    ScopedPlatformFault::DisarmCurrentThread();
  });
  worker.join();
  EXPECT_GT(refuse.Failures(), 0);
  EXPECT_NE(probe.first, 0u);
  EXPECT_EQ(probe.first, probe.second);
  // The test's thread is still alive, so the system cannot have given its ID to the worker as
  // well.
  EXPECT_NE(probe.first, PlatformGetCurrentThreadID());
  EXPECT_TRUE(probe.onStack);
}
