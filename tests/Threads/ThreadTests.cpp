/*
 * Runs the engine's thread, mutex, semaphore and event classes against real threads. Each worker
 * is a plain function taking one void pointer, usually to a struct on the test's own stack, and it
 * reports back through that struct or through its return value. The join is therefore part of the
 * data path: it orders the worker's writes before the test's reads and keeps the struct alive for
 * as long as the worker uses it. The contention tests compare a final count with a computed total,
 * so a lost or doubled operation shows as a mismatch or a hang.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Threads/Event.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TempThreadAllocator.h"

namespace
{
  // Returning the argument lets a test compare GetResult() with the very pointer it gave to Start.
  void* ReturnArgument(void* data) { return data; }

  // Filled in by the worker and read after the join. kernelName has room for 31 characters, so a
  // name cut at 15 is the kernel's limit and not the size of this buffer.
  struct NameProbe
  {
    EngineString recorded;
    char kernelName[32];
    ThreadID id;
  };

  // Has to look up the names from inside the thread, because the recorded name is gone once the
  // thread has ended.
  void* ProbeName(void* data)
  {
    NameProbe* probe = static_cast<NameProbe*>(data);
    probe->id = Thread::GetCurrentThreadID();
    probe->recorded = GetThreadDebuggerName(probe->id);
    // The kernel name is read through the platform layer by the engine's own helper.
    PlatformGetCurrentThreadName(probe->kernelName, sizeof(probe->kernelName));
    return nullptr;
  }

  // Takes its own Thread object as the argument, so it can poll the quit flag of the thread it
  // runs on. It ends only after a quit request: joining it without one would wait forever.
  void* WaitForQuit(void* data)
  {
    Thread* self = static_cast<Thread*>(data);
    while (!self->IsQuitSignaled())
      Thread::SleepSeconds(0);
    return data;
  }
}

TEST(Thread, StartsAndJoinsWithResult)
{
  Thread thread;
  int value = 5;
  ASSERT_TRUE(thread.Start(&ReturnArgument, &value));
  EXPECT_NE(thread.GetThreadID(), 0u);
  // IsCallingThread compares with the caller, here the test's thread, so the worker's ID must not
  // match.
  EXPECT_FALSE(Thread::IsCallingThread(thread.GetThreadID()));
  thread.JoinAndClose();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_FALSE(thread.HasHandle());
  // The result is still readable after the handle has been closed.
  EXPECT_EQ(thread.GetResult(), &value);
}

TEST(Thread, HasItsOwnTemporaryAllocatorWhileRunning)
{
  // The thread function is a lambda without captures, since only such a lambda converts to a
  // function pointer. Everything it needs comes through the data pointer.
  struct Probe { void* stack = nullptr; void* block = nullptr; } probe;
  Thread thread;
  ASSERT_TRUE(thread.Start([](void* data) -> void* {
    Probe* p = static_cast<Probe*>(data);
    p->stack = GetMemoryManager().GetTempThreadAllocator()->GetCurrentThreadAllocator();
    // Temporary memory on this thread comes from its own stack allocator.
    void* block = ENGINE_MALLOC(kMemSTLTemp, 256);
    // Only the address is kept for the null check below; the block itself is freed before the
    // thread ends.
    p->block = block;
    ENGINE_FREE(kMemSTLTemp, block);
    return nullptr;
  }, &probe));
  thread.JoinAndClose();
  EXPECT_NE(probe.stack, nullptr);
  EXPECT_NE(probe.block, nullptr);
  // The right side is evaluated on the test's thread, so this compares two threads' allocators.
  // Only addresses are compared, as the worker has ended by now.
  EXPECT_NE(probe.stack, GetMemoryManager().GetTempThreadAllocator()->GetCurrentThreadAllocator());
}

TEST(Thread, JoinAndCloseWithQuitRequestStopsTheLoop)
{
  Thread thread;
  ASSERT_TRUE(thread.Start(&WaitForQuit, &thread));
  // The argument true raises the quit flag before waiting, which is the only thing that ends
  // WaitForQuit.
  thread.JoinAndClose(true);
  EXPECT_FALSE(thread.IsRunning());
  // WaitForQuit returns its argument, so this result shows that the loop was left through its
  // normal return.
  EXPECT_EQ(thread.GetResult(), &thread);
}

TEST(Thread, FullNameKeptWhileKernelGetsFifteenCharacters)
{
  Thread thread;
  NameProbe probe;
  // Zeroed so that the buffer reads as an empty string should nothing be written to it.
  std::memset(probe.kernelName, 0, sizeof(probe.kernelName));
  const char* longName = "ZentuWorkerWithALongName";
  // Set before Start, so the worker finds the name in place when it looks.
  thread.SetName(longName);
  ASSERT_TRUE(thread.Start(&ProbeName, &probe));
  thread.JoinAndClose();
  EXPECT_STREQ(thread.GetName(), longName);
  EXPECT_EQ(std::string(probe.recorded.c_str()), longName);
  // The name has 24 characters and the kernel keeps the first 15, "ZentuWorkerWith". Linux allows
  // 16 bytes for a thread name, including the terminator.
  EXPECT_EQ(std::string(probe.kernelName), std::string(longName, 15));
  // An ended thread's ID may be reused: its name is forgotten.
  EXPECT_TRUE(GetThreadDebuggerName(probe.id).empty());
}

TEST(Thread, PriorityIsStoredEvenWhenNotRunning)
{
  Thread thread;
  EXPECT_EQ(thread.GetPriority(), kNormalPriority);
  // No thread exists yet, so the value can only be stored in the object.
  thread.ChangePriority(kBelowNormalPriority);
  EXPECT_EQ(thread.GetPriority(), kBelowNormalPriority);
  // A number given directly comes back unchanged.
  thread.ChangePriority(7);
  EXPECT_EQ(thread.GetPriority(), 7);
  int value = 1;
  // Starting with a stored priority other than the default must still succeed and run the
  // function.
  ASSERT_TRUE(thread.Start(&ReturnArgument, &value));
  thread.JoinAndClose();
  EXPECT_EQ(thread.GetResult(), &value);
}

TEST(Thread, JoinOnFinishedThreadOnlyClosesHandle)
{
  Thread thread;
  int value = 3;
  ASSERT_TRUE(thread.Start(&ReturnArgument, &value));
  thread.JoinAndClose(false);
  testing::internal::CaptureStdout();
  // The handle is already closed, so this call has nothing to wait for. It must neither log nor
  // raise the quit flag, although it asks for a quit.
  thread.JoinAndClose(true);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(output.empty()) << output;
  EXPECT_FALSE(thread.IsQuitSignaled());
}

TEST(Thread, DestroyingUnjoinedThreadLogsAndStillJoins)
{
  testing::internal::CaptureStdout();
  {
    // The inner scope runs the destructor while WaitForQuit is still looping. The destructor must
    // request the quit itself before it joins, or this test would hang.
    Thread thread;
    ASSERT_TRUE(thread.Start(&WaitForQuit, &thread));
  }
  // The record outlives its thread: under ASan or TSan a thread still touching it
  // after destruction would be reported.
  std::string output = testing::internal::GetCapturedStdout();
  // Only the text up to "Line: " is matched, so the test does not depend on the line number that
  // follows.
  EXPECT_NE(output.find("Thread was not cleaned up!"), std::string::npos) << output;
  EXPECT_NE(output.find("(Filename: Runtime/Threads/Thread Line: "), std::string::npos) << output;
}

TEST(Mutex, IsRecursiveAndSeenLockedByOthers)
{
  Mutex mutex;
  mutex.Lock();
  // A second hold by the owning thread: the lock now needs two unlocks.
  EXPECT_TRUE(mutex.TryLock());
  EXPECT_FALSE(mutex.IsLockedByOtherThread());

  // Both flags start as the opposite of what is expected, so a worker that never ran fails the
  // checks.
  struct Context { Mutex* mutex; bool lockedByOther; bool tryLock; } context = { &mutex, false, true };
  Thread thread;
  thread.Start([](void* data) -> void* {
    Context* c = static_cast<Context*>(data);
    c->lockedByOther = c->mutex->IsLockedByOtherThread();
    c->tryLock = c->mutex->TryLock();
    return nullptr;
  }, &context);
  thread.JoinAndClose();
  EXPECT_TRUE(context.lockedByOther);
  EXPECT_FALSE(context.tryLock);
  // Drops the count from two holds to one. This thread still owns the mutex, so the query about
  // other threads stays false.
  mutex.Unlock();
  EXPECT_FALSE(mutex.IsLockedByOtherThread());
  mutex.Unlock();
  // A stray unlock of a free lock changes nothing.
  mutex.Unlock();
  EXPECT_TRUE(mutex.TryLock());
  mutex.Unlock();
}

TEST(Mutex, GuardsCounterAcrossThreads)
{
  // The counter is a plain long on purpose: only the mutex protects it.
  struct Context { Mutex mutex; long counter = 0; } context;
  const int kThreads = 6, kIterations = 20000;
  Thread threads[kThreads];
  for (Thread& t : threads)
    t.Start([](void* data) -> void* {
      Context* c = static_cast<Context*>(data);
      for (int i = 0; i < kIterations; ++i)
      {
        Mutex::AutoLock lock(c->mutex);
        // The nested lock exercises recursion under contention. The mutex is released only when
        // both guards have gone out of scope.
        Mutex::AutoLock again(c->mutex);
        // Reading and writing in two steps widens the window in which a broken lock would lose an
        // update.
        long v = c->counter;
        c->counter = v + 1;
      }
      return nullptr;
    }, &context);
  for (Thread& t : threads)
    t.JoinAndClose();
  // 6 threads times 20000 rounds gives 120000.
  EXPECT_EQ(context.counter, long(kThreads) * kIterations);
}

TEST(Semaphore, RefusesSignalsPastItsMaximum)
{
  // Starts at zero with a maximum of 255.
  Semaphore semaphore(0, 255);
  EXPECT_TRUE(semaphore.Signal(200));
  EXPECT_TRUE(semaphore.Signal(55));
  // 200 + 55 fills the semaphore exactly, so one more is refused. The loop below takes exactly
  // 255, which shows that the refused signal added nothing.
  EXPECT_FALSE(semaphore.Signal(1));
  for (int i = 0; i < 255; ++i)
    ASSERT_TRUE(semaphore.TryWaitForSignal());
  EXPECT_FALSE(semaphore.TryWaitForSignal());
  // The count is zero again, but 256 alone is above the maximum. A signal of zero is refused as
  // well.
  EXPECT_FALSE(semaphore.Signal(256));
  EXPECT_FALSE(semaphore.Signal(0));
}

TEST(Semaphore, EverySignalWakesOneWaiter)
{
  // Several producers hand tokens to several consumers; a lost or doubled wake-up
  // shows as a wrong count or a hang.
  struct Context { Semaphore semaphore{ 0, 255 }; std::atomic<int> consumed{ 0 }; } context;
  const int kConsumers = 4, kProducers = 3, kPerConsumer = 6000;
  // 4 * 6000 / 3 = 8000 tokens from each producer, 24000 on both sides. The division must come out
  // even: with fewer tokens than waits a consumer would block forever.
  const int kPerProducer = kConsumers * kPerConsumer / kProducers;
  Thread consumers[kConsumers];
  Thread producers[kProducers];
  for (Thread& t : consumers)
    t.Start([](void* data) -> void* {
      Context* c = static_cast<Context*>(data);
      for (int i = 0; i < kPerConsumer; ++i)
      {
        c->semaphore.WaitForSignal();
        c->consumed.fetch_add(1);
      }
      return nullptr;
    }, &context);
  for (Thread& t : producers)
    t.Start([](void* data) -> void* {
      Context* c = static_cast<Context*>(data);
      int given = 0;
      while (given < kPerProducer)
      {
        // Only accepted signals are counted; a refused one is tried again, so no token is dropped
        // when the count stands at 255.
        if (c->semaphore.Signal(1))
          ++given;
        else
          Thread::SleepSeconds(0);   // full: let a consumer take some
      }
      return nullptr;
    }, &context);
  for (Thread& t : producers)
    t.JoinAndClose();
  for (Thread& t : consumers)
    t.JoinAndClose();
  EXPECT_EQ(context.consumed.load(), kConsumers * kPerConsumer);
  // A token left over here would mean that more were released than consumed.
  EXPECT_FALSE(context.semaphore.TryWaitForSignal());
}

TEST(Event, AutoResetsAndKeepsASignalSetBeforeTheWait)
{
  Event event;
  event.Set();
  // The second Set merges with the first: an event holds one signal, not a count, so only one of
  // the two waits below succeeds.
  event.Set();
  EXPECT_TRUE(event.TryWaitForSignal());
  EXPECT_FALSE(event.TryWaitForSignal());
  event.Set();
  event.WaitForSignal();   // does not block: the signal was kept
  EXPECT_FALSE(event.TryWaitForSignal());
}

TEST(Event, PingPongBetweenThreads)
{
  // value is a plain int shared by both threads. The strict alternation of ping and pong is what
  // orders the accesses to it.
  struct Context { Event ping, pong; int value = 0; } context;
  const int kRounds = 10000;
  Thread thread;
  thread.Start([](void* data) -> void* {
    Context* c = static_cast<Context*>(data);
    for (int i = 0; i < kRounds; ++i)
    {
      c->ping.WaitForSignal();
      ++c->value;
      c->pong.Set();
    }
    return nullptr;
  }, &context);
  for (int i = 0; i < kRounds; ++i)
  {
    context.ping.Set();
    context.pong.WaitForSignal();
    ASSERT_EQ(context.value, i + 1);
  }
  thread.JoinAndClose();
}

// Timed waits: a wait that times out withdraws cleanly, so the count or signal
// seen afterwards is exactly what was released; a release during the wait wakes it.
TEST(TimedWait, TimeoutLeavesNoTraceAndAReleaseDuringTheWaitWakesIt)
{
  Semaphore semaphore(0, 255);
  EXPECT_FALSE(semaphore.WaitForSignal(0.005));
  EXPECT_FALSE(semaphore.TryWaitForSignal()) << "a timed-out wait takes nothing and leaves nothing";
  semaphore.Signal();
  EXPECT_TRUE(semaphore.TryWaitForSignal()) << "the next release is not swallowed by the withdrawn waiter";
  EXPECT_FALSE(semaphore.TryWaitForSignal());
  semaphore.Signal(2);
  // A zero timeout still succeeds when a count is available. The release of 2 covers this wait and
  // the next, and nothing is left after them.
  EXPECT_TRUE(semaphore.WaitForSignal(0));
  EXPECT_TRUE(semaphore.WaitForSignal(10));
  EXPECT_FALSE(semaphore.TryWaitForSignal());

  Event event;
  EXPECT_FALSE(event.WaitForSignal(0.005));
  event.Set();
  EXPECT_TRUE(event.WaitForSignal(10));
  EXPECT_FALSE(event.TryWaitForSignal());

  // Many short timed waits racing with releases from another thread: every
  // release is taken exactly once.
  struct Context { Semaphore semaphore{0, 100000}; std::atomic<int> taken{0}; } context;
  const int kReleases = 2000;
  Thread releaser;
  ASSERT_TRUE(releaser.Start([](void* data) -> void* {
    Context* c = static_cast<Context*>(data);
    for (int i = 0; i < kReleases; ++i)
    {
      c->semaphore.Signal();
      // Pausing on every 16th release varies the timing, so releases fall both during waits and
      // between them.
      if (i % 16 == 0)
        Thread::SleepSeconds(0);
    }
    return nullptr;
  }, &context));
  // A lost release would keep this loop running forever. One taken twice would end it early and
  // leave a count for the last check to find.
  while (context.taken.load() < kReleases)
    if (context.semaphore.WaitForSignal(0.0001))
      context.taken.fetch_add(1);
  releaser.JoinAndClose();
  EXPECT_EQ(context.taken.load(), kReleases);
  EXPECT_FALSE(context.semaphore.TryWaitForSignal());
}
