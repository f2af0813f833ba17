// The loading thread: order of work, the hand-over to the main thread, the
// frame wait for operations that must complete, Stop, and operations dropped by
// their other owners while they run.
#include <gtest/gtest.h>
#include "PreloadTestSupport.h"
#include "../BaseClasses/ObjectTestSupport.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Utilities/MainThreadID.h"

namespace
{
// The fixture gives each test a manager of its own and counts references by hand. An operation has
// two owners, the creator (the test, through ours) and the manager's queue, and is deleted when
// the last of them lets go.
class PreloadManagerTest : public testing::Test
{
protected:
  // The thread runs unattached unless a test installs its own scripting table.
  void SetUp() override
  {
    EnsureEngineClassesRegistered();
    // The setter hands back the table it replaces. The table is shared beyond this fixture, so
    // TearDown puts the old one back; otherwise a table installed by one test would reach the
    // next.
    savedScripting = SetLoadingThreadScripting(nullptr);
  }
  void TearDown() override
  {
    // Drops the creator's references. A test that drops them itself has to empty ours first, or
    // they would be removed twice.
    for (RecordedOperation* op : ours)
      op->RemoveReference();
    SetLoadingThreadScripting(savedScripting);
  }
  const LoadingThreadScripting* savedScripting = nullptr;
  // Queued, with the test keeping the creator's reference until TearDown.
  RecordedOperation* Queue(const RecordedOperation::Options& options)
  {
    RecordedOperation* op = new RecordedOperation(trace, options);
    // Recorded before queueing and never removed here, so the pointer a test gets back stays valid
    // after the manager has released the operation.
    ours.push_back(op);
    manager.AddOperation(op);
    return op;
  }
  void RunUntilIdle()
  {
    // The wait also serves main-thread parts, so it returns even with integrating operations in
    // the queue. The second call then deals with the completed ones, which tests rely on before
    // they look at results.
    manager.WaitForAllOperations();
    manager.ProcessCompletedOperations();
  }

  // Declared first and so destroyed last: an operation's destructor still writes to the trace,
  // even when the manager's own destruction releases it.
  OperationTrace trace;
  PreloadManager manager;
  std::vector<RecordedOperation*> ours;
};

TEST_F(PreloadManagerTest, RunsHighestPriorityFirstAndQueueOrderOnTies)
{
  EXPECT_FALSE(manager.IsLoading());
  // Tag 6 is queued last with priority 0 but raised to 9, so it runs first. Then come 3 and 4
  // (both 5, in queue order), 1 and 2 (both 0) and last 5 (-1).
  RecordedOperation* a = Queue({.tag = 1, .priority = 0});
  Queue({.tag = 2, .priority = 0});
  Queue({.tag = 3, .priority = 5});
  Queue({.tag = 4, .priority = 5});
  Queue({.tag = 5, .priority = -1});
  RecordedOperation* f = Queue({.tag = 6, .priority = 0});
  EXPECT_TRUE(manager.IsLoading()) << "loading from the moment of queueing";
  // This also makes the test deterministic: with no thread running, no operation can start before
  // the priority of tag 6 is raised.
  EXPECT_FALSE(manager.IsThreadRunning()) << "queueing does not start the thread";
  // A script raising the priority after queueing.
  f->SetPriority(9);
  RunUntilIdle();
  EXPECT_EQ(trace.Performed(), (std::vector<int>{6, 3, 4, 1, 2, 5}));
  EXPECT_FALSE(manager.IsLoading());
  EXPECT_TRUE(a->IsDone());
  EXPECT_NE(a->performThread.load(), Thread::GetCurrentThreadID());
}

TEST_F(PreloadManagerTest, LaterHigherPriorityOvertakesOperationsNotYetStarted)
{
  Semaphore entered, reached, release;
  Queue({.tag = 1, .entered = &entered, .reached = &reached, .release = &release});
  // Queueing starts no thread, so without this call entered would never be signalled and the next
  // line would wait for ever.
  manager.UpdatePreloading();
  entered.WaitForSignal();
  // Operation 1 is now inside Perform, held by release. Tags 2 and 3 therefore both arrive before
  // the thread picks again, and the later one with priority 2 must win over the earlier one with
  // 0.
  Queue({.tag = 2, .priority = 0});
  Queue({.tag = 3, .priority = 2});
  release.Signal();
  // The semaphores are locals of the test and signalling reached is the last use Perform makes of
  // them, so this wait must come before they go out of scope.
  reached.WaitForSignal();
  RunUntilIdle();
  EXPECT_EQ(trace.Performed(), (std::vector<int>{1, 3, 2}));
}

TEST_F(PreloadManagerTest, TheThreadIsNamedStartsBelowNormalAndKeepsAScriptPriority)
{
  Semaphore entered, reached, release;
  Queue({.tag = 1, .entered = &entered, .reached = &reached, .release = &release});
  manager.UpdatePreloading();
  // From here until release is signalled the thread sits in Perform, so its name and priority are
  // read from a thread known to be alive.
  entered.WaitForSignal();
  EXPECT_TRUE(manager.IsThreadRunning());
  EXPECT_EQ(GetThreadDebuggerName(manager.GetLoadingThreadID()), "ZentuPreload");
  EXPECT_EQ(manager.GetThreadPriority(), kBelowNormalPriority);
  manager.SetThreadPriority(kHighestPriority);
  EXPECT_EQ(manager.GetThreadPriority(), kHighestPriority);
  release.Signal();
  reached.WaitForSignal();
  RunUntilIdle();
}

TEST(PreloadManagerBudget, PriorityPicksTheFrameBudget)
{
  // Only 0, 2 and 4 have budgets of their own. Other values get the 4 ms of priority 1: 3 is not
  // placed between 10 and 50, and 7 is not clamped to the budget of 4.
  const struct { int priority; int milliseconds; } cases[] = {
    {0, 2}, {1, 4}, {2, 10}, {4, 50}, {3, 4}, {7, 4}, {-1, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PreloadManager::IntegrationBudgetMilliseconds(c.priority), c.milliseconds) << "priority " << c.priority;
}

TEST_F(PreloadManagerTest, MainThreadPartRunsOnTheMainThreadWhileTheThreadWaits)
{
  RecordedOperation* a = Queue({.tag = 1, .integrate = true});
  RecordedOperation* b = Queue({.tag = 2});
  // Operation 1 needs FrameUpdate to run its main-thread part, so the test must keep pumping
  // frames. The cap turns a hang into a failure at the ASSERT below: 100000 frames of at least 0.5
  // ms are 50 seconds or more.
  for (int frame = 0; frame < 100000 && !b->IsDone(); ++frame)
  {
    manager.FrameUpdate();
    // The rendezvous: the second operation starts only after the first's main-thread part.
    if (trace.Performed().size() == 2)
    {
      EXPECT_EQ(trace.integrated, std::vector<int>{1});
    }
    Thread::SleepSeconds(0.0005);
  }
  ASSERT_TRUE(b->IsDone());
  EXPECT_TRUE(a->IsDone());
  EXPECT_EQ(a->GetProgress(), 1.0f);
  // integrateThread is a plain field because the main thread both writes and reads it;
  // performThread is atomic because the loading thread writes it.
  EXPECT_EQ(a->integrateThread, Thread::GetCurrentThreadID());
  EXPECT_NE(a->performThread.load(), Thread::GetCurrentThreadID());
  RunUntilIdle();
}

TEST_F(PreloadManagerTest, OneOperationThatMustCompleteMakesTheFrameWaitForAll)
{
  Object* behaviour = CreateObjectOfClass(1, 0, kMemBaseObject, kCreateObjectDefault);
  RecordedOperation* a = Queue({.tag = 1, .integrate = true});
  // By priority this one runs between a (0) and c (-2). A single FrameUpdate must finish c as
  // well, although c comes after the operation that asked for the wait.
  RecordedOperation* b = Queue({.tag = 2, .priority = -1, .mustComplete = true});
  RecordedOperation* c = Queue({.tag = 3, .priority = -2, .integrate = true});
  TestWaiter waiter;
  waiter.WaitOn(*c, behaviour);
  manager.FrameUpdate();
  EXPECT_TRUE(a->IsDone());
  EXPECT_TRUE(b->IsDone());
  EXPECT_TRUE(c->IsDone());
  EXPECT_FALSE(manager.IsLoading());
  EXPECT_EQ(trace.integrated, (std::vector<int>{1, 3}));
  // The waiter is checked only after a second update, so the test does not demand that a coroutine
  // resumes in the same frame that completes its operation.
  manager.FrameUpdate();
  EXPECT_EQ(waiter.resumed, 1);
  EXPECT_EQ(waiter.resumedWith, behaviour);
  EXPECT_EQ(waiter.cleaned, 1);
  DeleteObject(behaviour);
}

TEST_F(PreloadManagerTest, StopFinishesTheRunningOperationAndReleasesTheQueuedOnes)
{
  Object* behaviour = CreateObjectOfClass(1, 0, kMemBaseObject, kCreateObjectDefault);
  Semaphore reached, release;
  RecordedOperation* running = Queue({.tag = 1, .integrate = true, .reached = &reached, .release = &release});
  RecordedOperation* queued1 = Queue({.tag = 2});
  RecordedOperation* queued2 = Queue({.tag = 3, .integrate = true});
  TestWaiter onRunning, on1, on2;
  onRunning.WaitOn(*running, behaviour);
  on1.WaitOn(*queued1, behaviour);
  on2.WaitOn(*queued2, behaviour);
  manager.UpdatePreloading();
  // Held until UpdatePreloading has returned, so that only Stop can serve it.
  release.Signal();
  // The thread has performed the first and waits for the main thread.
  reached.WaitForSignal();
  manager.Stop();

  EXPECT_FALSE(manager.IsThreadRunning());
  EXPECT_EQ(trace.Performed(), std::vector<int>{1}) << "nothing new starts after the quit request";
  EXPECT_TRUE(running->IsDone()) << "its main-thread part was served during Stop";
  EXPECT_EQ(onRunning.resumed, 1);
  // The queued operations never complete, so their waiters are cleaned up without being resumed.
  // Cleanup also gives back the reference taken in WaitOn, which the count of 1 below depends on.
  EXPECT_EQ(on1.resumed + on2.resumed, 0);
  EXPECT_EQ(on1.cleaned + on2.cleaned, 2);
  EXPECT_FALSE(queued1->IsDone());
  EXPECT_FALSE(manager.IsLoading());
  for (RecordedOperation* op : ours)
    EXPECT_EQ(op->GetReferenceCount(), 1) << "only the creator's reference is left";
  // Emptied first so that TearDown does not remove the same references again. Dropping them here
  // lets the test see that each was the last one: three removals, three deletions.
  ours.clear();
  running->RemoveReference();
  queued1->RemoveReference();
  queued2->RemoveReference();
  EXPECT_EQ(trace.deleted.load(), 3);

  // The manager stays usable: the thread starts again for new work.
  RecordedOperation* later = Queue({.tag = 4});
  RunUntilIdle();
  EXPECT_TRUE(later->IsDone());
  // The trace was not reset, so it still starts with 1. Tags 2 and 3 are missing because Stop
  // released them unperformed.
  EXPECT_EQ(trace.Performed(), (std::vector<int>{1, 4}));
  DeleteObject(behaviour);
}

TEST_F(PreloadManagerTest, StopWithNothingStartedOnlyCleansTheQueue)
{
  // No UpdatePreloading follows, so Stop finds a queue but no thread and only has to give up the
  // manager's reference.
  Queue({.tag = 1});
  manager.Stop();
  EXPECT_TRUE(trace.Performed().empty());
  EXPECT_FALSE(manager.IsLoading());
  EXPECT_EQ(ours[0]->GetReferenceCount(), 1);
}

TEST_F(PreloadManagerTest, LockProcessingHoldsTheThreadBetweenOperations)
{
  Semaphore reached, release;
  Queue({.tag = 1, .reached = &reached, .release = &release});
  Queue({.tag = 2});
  manager.UpdatePreloading();
  release.Signal();
  reached.WaitForSignal();
  // The thread may get through operation 2 before the lock is taken, so the snapshot below can be
  // {1} or {1, 2}. The test accepts both and only requires that it stays the same while the lock
  // is held.
  manager.LockProcessing();
  // Held here: the thread may take the next operation but cannot perform it.
  std::vector<int> performed = trace.Performed();
  Thread::SleepSeconds(0.02);
  EXPECT_EQ(trace.Performed(), performed);
  // With a snapshot of {1}, operation 2 is still outstanding and the manager must report loading.
  // With {1, 2} either answer is right.
  EXPECT_TRUE(manager.IsLoading() || performed.size() == 2);
  manager.UnlockProcessing();
  RunUntilIdle();
  EXPECT_EQ(trace.Performed(), (std::vector<int>{1, 2}));
}

TEST_F(PreloadManagerTest, OperationsDroppedByTheirCreatorWhileRunningLiveUntilTheThreadIsDone)
{
  const int kCount = 300;
  for (int i = 0; i < kCount; ++i)
  {
    // Queue is not used, as it would keep the creator's reference. Priorities cycle through 0, 1
    // and 2, and every fourth operation, 75 of the 300, needs the main thread.
    RecordedOperation* op = new RecordedOperation(trace, {.tag = i, .priority = i % 3, .integrate = i % 4 == 0});
    manager.AddOperation(op);
    // Started with the first operation, so that the thread performs and releases operations while
    // the rest are still being queued.
    if (i == 0)
      manager.UpdatePreloading();
    // The creator lets go at once, often while the thread performs it.
    op->RemoveReference();
    if (i % 7 == 0)
      manager.FrameUpdate();
  }
  // Pumped rather than just waited for, since the thread cannot get past an integrating operation
  // until a frame serves it.
  while (manager.IsLoading())
    manager.FrameUpdate();
  manager.ProcessCompletedOperations();
  // Only the number is checked: the order depends on how far the thread had got when each
  // operation was queued.
  EXPECT_EQ(trace.Performed().size(), size_t(kCount));
  EXPECT_EQ(trace.deleted.load(), kCount);
  EXPECT_EQ(trace.deletedWhileRunning.load(), 0);
}

// Static because the callbacks below capture nothing and need a fixed place to record into, and
// atomic because the attach callback runs on the loading thread. The two tokens serve only as
// distinct addresses to recognise.
struct ScriptingRecord
{
  static inline std::atomic<int> attached{0};
  static inline std::atomic<int> detached{0};
  static inline std::atomic<void*> attachedDomain{nullptr};
  static inline std::atomic<ThreadID> attachedOn{0};
  static inline std::atomic<void*> detachedHandle{nullptr};
  static inline int domainToken = 0;
  static inline int threadToken = 0;
};

TEST_F(PreloadManagerTest, TheThreadIsAttachedToTheScriptingDomainForItsWholeLife)
{
  // Static counters keep their values when the test is repeated in one process, so they start from
  // zero here.
  ScriptingRecord::attached = 0;
  ScriptingRecord::detached = 0;
  static LoadingThreadScripting scripting;   // installed, not copied: outlives the test
  scripting.getCurrentDomain = [] { return static_cast<void*>(&ScriptingRecord::domainToken); };
  scripting.attachThread = [](void* domain) {
    ScriptingRecord::attached.fetch_add(1);
    ScriptingRecord::attachedDomain = domain;
    ScriptingRecord::attachedOn = Thread::GetCurrentThreadID();
    return static_cast<void*>(&ScriptingRecord::threadToken);
  };
  scripting.detachThread = [](void* thread) {
    ScriptingRecord::detached.fetch_add(1);
    ScriptingRecord::detachedHandle = thread;
  };
  SetLoadingThreadScripting(&scripting);

  RecordedOperation* a = Queue({.tag = 1});
  // A second operation shows that attaching happens once for the thread and not once for each
  // operation.
  RecordedOperation* b = Queue({.tag = 2});
  RunUntilIdle();
  EXPECT_EQ(ScriptingRecord::attached.load(), 1);
  EXPECT_EQ(ScriptingRecord::attachedDomain.load(), &ScriptingRecord::domainToken);
  EXPECT_EQ(ScriptingRecord::attachedOn.load(), a->performThread.load());
  EXPECT_EQ(b->performThread.load(), a->performThread.load());
  EXPECT_EQ(ScriptingRecord::detached.load(), 0) << "attached while idle too";
  manager.Stop();
  EXPECT_EQ(ScriptingRecord::detached.load(), 1);
  // What attachThread returned must come back as the argument of detachThread.
  EXPECT_EQ(ScriptingRecord::detachedHandle.load(), &ScriptingRecord::threadToken);
}

TEST(PreloadManagerGlobal, MadeOnFirstUseAndRemadeAfterDestroy)
{
  StopPreloadManager();   // nothing made yet: nothing happens
  PreloadManager* first = GetPreloadManager();
  EXPECT_EQ(GetPreloadManager(), first);
  DestroyPreloadManager();
  PreloadManager* second = GetPreloadManager();
  // Not compared with first: the allocator may hand out the same address again.
  EXPECT_NE(second, nullptr);
  DestroyPreloadManager();
}
}

// A held activation keeps the frame's update from running the main-thread part (the
// loading thread waits with it); letting go runs it the next frame. A wait for all
// operations serves it anyway, so a blocking load never hangs behind a held one.
TEST_F(PreloadManagerTest, AHeldSceneActivationWaitsForTheFrameButNotForAWaitForAll)
{
  Semaphore reached;
  RecordedOperation* held = Queue({.tag = 1, .integrate = true, .reached = &reached});
  held->SetAllowSceneActivation(false);
  manager.FrameUpdate();
  // Perform has finished after this, so only the held activation can keep the main-thread part
  // from running in the next five frames. Without the wait, an empty trace could just mean a slow
  // thread.
  reached.WaitForSignal();
  for (int frame = 0; frame < 5; ++frame)
  {
    manager.FrameUpdate();
    Thread::SleepSeconds(0.002);
  }
  EXPECT_TRUE(trace.integrated.empty());
  EXPECT_FALSE(held->IsDone());
  EXPECT_TRUE(manager.IsLoading());
  held->SetAllowSceneActivation(true);
  while (!held->IsDone())
    manager.FrameUpdate();
  EXPECT_EQ(trace.integrated, std::vector<int>{1});

  // The flag of this one stays false to the end, so RunUntilIdle returns only because a wait for
  // all ignores it.
  RecordedOperation* forced = Queue({.tag = 2, .integrate = true});
  forced->SetAllowSceneActivation(false);
  RunUntilIdle();
  EXPECT_EQ(trace.integrated, (std::vector<int>{1, 2}));
}

namespace
{
int g_QueuedWork = 0;
std::vector<bool> g_Updates;
}

// The frame step runs the procedural materials' update only while they have work, with
// the frame's flag.
TEST_F(PreloadManagerTest, TheFrameStepUpdatesTheProceduralMaterialsWhileTheyHaveWork)
{
  static const LoadingProceduralMaterials functions{[] { return g_QueuedWork > 0; }, [](bool all) {
                                                      g_Updates.push_back(all);
                                                      --g_QueuedWork;
                                                    },
                                                    nullptr};
  const LoadingProceduralMaterials* previous = SetLoadingProceduralMaterials(&functions);
  // Each update uses up one unit of work: the first call records true (2 to 1), the second false
  // (1 to 0), and the third finds no work and records nothing.
  g_QueuedWork = 2;
  g_Updates.clear();
  manager.UpdatePreloading(true);
  manager.UpdatePreloading(false);
  manager.UpdatePreloading(false);
  EXPECT_EQ(g_Updates, (std::vector<bool>{true, false}));
  SetLoadingProceduralMaterials(previous);
}
