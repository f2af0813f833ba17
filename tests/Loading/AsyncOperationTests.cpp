// Reference counting, the waiting coroutine's resume and cleanup, and the
// accessors of plain and preload operations.
#include <gtest/gtest.h>
#include <cmath>
#include "PreloadTestSupport.h"
#include "../BaseClasses/ObjectTestSupport.h"

namespace
{
// An operation that is never queued, like an authorisation request.
class PlainOperation : public AsyncOperation
{
public:
  explicit PlainOperation(int* deleted) : m_Deleted(deleted) {}
  ~PlainOperation() override { ++*m_Deleted; }
  bool IsDone() override { return false; }
  float GetProgress() override { return 0.5f; }

private:
  // Borrowed from the test and incremented by the destructor, so the int must outlive the
  // operation.
  int* m_Deleted;
};

class AsyncOperationTest : public testing::Test
{
protected:
  // Classes have to be registered before MakeBehaviour can create an object by class ID.
  void SetUp() override { EnsureEngineClassesRegistered(); }
  Object* MakeBehaviour()
  {
    // Any live object stands for the behaviour that runs the coroutine.
    return CreateObjectOfClass(1, 0, kMemBaseObject, kCreateObjectDefault);
  }
};

TEST_F(AsyncOperationTest, LastReleaseDeletesExactlyOnce)
{
  int deleted = 0;
  PlainOperation* op = new PlainOperation(&deleted);
  // A new operation starts with one reference that belongs to its creator, so one AddReference
  // needs two RemoveReference calls before the object goes.
  EXPECT_EQ(op->GetReferenceCount(), 1);
  op->AddReference();
  EXPECT_EQ(op->GetReferenceCount(), 2);
  op->RemoveReference();
  EXPECT_EQ(deleted, 0);
  op->RemoveReference();
  // The operation is gone by now; only the counter outside it may still be read.
  EXPECT_EQ(deleted, 1);
}

TEST_F(AsyncOperationTest, ReferencesFromManyThreadsBalance)
{
  // Every thread pairs each add with a remove while the creator keeps its own reference, so the
  // count can't reach zero during the 40,000 pairs. A lost update would show as a final count
  // other than 1, or as an early delete.
  int deleted = 0;
  PlainOperation* op = new PlainOperation(&deleted);
  struct Context { AsyncOperation* op; } context{op};
  Thread threads[4];
  for (Thread& thread : threads)
    ASSERT_TRUE(thread.Start([](void* c) -> void* {
      AsyncOperation* op = static_cast<Context*>(c)->op;
      for (int i = 0; i < 10000; ++i)
      {
        op->AddReference();
        op->RemoveReference();
      }
      return nullptr;
    }, &context));
  // All threads must have finished before the count is read and before context, which lives on
  // this stack, goes out of scope.
  for (Thread& thread : threads)
    thread.JoinAndClose();
  EXPECT_EQ(op->GetReferenceCount(), 1);
  EXPECT_EQ(deleted, 0);
  op->RemoveReference();
  EXPECT_EQ(deleted, 1);
}

TEST_F(AsyncOperationTest, InvokeResumesALiveBehaviourOnceAndAlwaysCleansUp)
{
  // Cleanup is expected whenever a waiter was registered; a resume also needs a behaviour that
  // still exists.
  struct Case
  {
    const char* name;
    bool register_;
    bool behaviourGone;
    bool noBehaviour;
    int resumed;
    int cleaned;
  };
  const Case cases[] = {
    {"nothing registered", false, false, false, 0, 0},
    {"live behaviour", true, false, false, 1, 1},
    {"behaviour destroyed before completion", true, true, false, 0, 1},
    {"no behaviour", true, false, true, 0, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OperationTrace trace;
    RecordedOperation* op = new RecordedOperation(trace, {});
    Object* behaviour = MakeBehaviour();
    TestWaiter waiter;
    if (c.register_)
      waiter.WaitOn(*op, c.noBehaviour ? nullptr : behaviour);
    // Deleting after WaitOn leaves the operation with a behaviour that has since died, which it
    // has to notice when it completes. In the case without a behaviour this merely disposes of the
    // unused object.
    if (c.behaviourGone || c.noBehaviour)
    {
      DeleteObject(behaviour);
      behaviour = nullptr;
    }
    op->InvokeCoroutine();
    op->InvokeCoroutine();   // a second call finds nothing registered
    EXPECT_EQ(waiter.resumed, c.resumed);
    EXPECT_EQ(waiter.cleaned, c.cleaned);
    if (c.resumed != 0)
    {
      EXPECT_EQ(waiter.resumedWith, behaviour);
    }
    EXPECT_FALSE(op->HasCoroutineCallback());
    EXPECT_EQ(op->GetReferenceCount(), 1) << "the waiter's reference went with its cleanup";
    op->RemoveReference();
    EXPECT_EQ(trace.deleted.load(), 1);
    if (behaviour != nullptr)
      DeleteObject(behaviour);
  }
}

TEST_F(AsyncOperationTest, CleanCoroutineReleasesTheWaiterWithoutResuming)
{
  OperationTrace trace;
  RecordedOperation* op = new RecordedOperation(trace, {});
  Object* behaviour = MakeBehaviour();
  TestWaiter waiter;
  waiter.WaitOn(*op, behaviour);
  op->CleanCoroutine();
  EXPECT_EQ(waiter.resumed, 0);
  EXPECT_EQ(waiter.cleaned, 1);
  // The registration went with the cleanup, so completing later must not resume the waiter.
  op->InvokeCoroutine();
  EXPECT_EQ(waiter.resumed, 0);
  op->RemoveReference();
  EXPECT_EQ(trace.deleted.load(), 1);
  DeleteObject(behaviour);
}

TEST_F(AsyncOperationTest, OnlyPreloadOperationsKeepAPriority)
{
  int deleted = 0;
  PlainOperation* plain = new PlainOperation(&deleted);
  plain->SetPriority(4);
  // A plain operation accepts the call but keeps reporting 0, unlike the preload operation below,
  // which keeps the last value set.
  EXPECT_EQ(plain->GetPriority(), 0);
  plain->RemoveReference();

  OperationTrace trace;
  RecordedOperation* op = new RecordedOperation(trace, {});
  EXPECT_EQ(op->GetPriority(), 0);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(op->GetProgress(), 0.0f);
  op->SetPriority(-3);
  op->SetPriority(7);
  EXPECT_EQ(op->GetPriority(), 7);
  op->RemoveReference();
}

TEST_F(AsyncOperationTest, ProgressStaysWithinZeroAndOneAndNeverGoesDown)
{
  OperationTrace trace;
  RecordedOperation* op = new RecordedOperation(trace, {});
  struct Step { float set; float shown; };
  // The steps share one operation because each result depends on the highest value so far: 0.2, -5
  // and NaN all leave 0.3 standing, 7 is cut to 1, and 0.5 can't bring it down again.
  const Step steps[] = {{0.3f, 0.3f}, {0.2f, 0.3f}, {-5.0f, 0.3f}, {std::nanf(""), 0.3f}, {0.8f, 0.8f}, {7.0f, 1.0f}, {0.5f, 1.0f}};
  for (const Step& step : steps)
  {
    op->SetProgress(step.set);
    EXPECT_EQ(op->GetProgress(), step.shown) << "after " << step.set;
  }
  // Full progress alone does not finish an operation; only SetDone does.
  EXPECT_FALSE(op->IsDone());
  op->SetDone();
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(op->GetProgress(), 1.0f);
  op->RemoveReference();
}
}
