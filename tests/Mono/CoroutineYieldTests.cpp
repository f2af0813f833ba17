// Coroutines that yield a download, an asynchronous operation or a long chain of
// other coroutines, and Coroutine objects dropped by scripts in large numbers.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/AsyncOperationScripting.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  MonoString* Text(const char* text) { return CreateMonoString(text); }

  class ManualOperation : public AsyncOperation
  {
  public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
  };

  // What the managed finaliser does, without waiting for the collector.
  void DropScriptOperation(MonoObject* managed)
  {
    typedef void Destroy(MonoObject*);
    reinterpret_cast<Destroy*>(const_cast<void*>(FindRegisteredInternalCall("ZentuEngine.AsyncOperation::InternalDestroy")))(managed);
  }
}

class CoroutineYieldTest : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    baseline = Settle(-1);
    probe = AddScript("YieldProbe");
  }

  // Records of Coroutine objects scripts dropped go once the collector finalised
  // those objects and the main thread released them. Returns the live count.
  int Settle(int target)
  {
    int live = Coroutine::GetLiveCount();
    for (int round = 0; round < 10 && live != target; ++round)
    {
      InvokeStatic("YieldProbe", "Collect", nullptr);
      ReleaseDroppedCoroutines();
      int now = Coroutine::GetLiveCount();
      if (target == -1 && now == live)
        break;
      live = now;
    }
    return live;
  }

  int baseline = 0;
  MonoBehaviour* probe = nullptr;
};

TEST_F(CoroutineYieldTest, YieldingADownloadResumesOnceItIsDone)
{
  std::string path = std::string(ENGINE_TEST_GAME_DATA) + "/../yield_download.txt";
  std::ofstream(path) << "payload";
  CallScript(probe, "WaitForDownload", {Text(("file://" + path).c_str())});
  EXPECT_EQ(Take(), "asked");
  std::string trace;
  for (int frame = 0; frame < 400 && trace.empty(); ++frame)
  {
    Frame();
    trace = Take();
    if (trace.empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(trace, "downloaded True payload");
  EXPECT_EQ(calls->GetPendingCallCount(), 0);
  EXPECT_EQ(Settle(baseline), baseline);
  std::remove(path.c_str());
}

TEST_F(CoroutineYieldTest, StoppingCoroutinesEndsADownloadWait)
{
  // A server that never answers is not needed: the wait is cancelled before the next frame.
  std::string path = std::string(ENGINE_TEST_GAME_DATA) + "/../yield_stopped.txt";
  std::ofstream(path) << "unused";
  CallScript(probe, "WaitForDownload", {Text(("file://" + path).c_str())});
  EXPECT_EQ(Take(), "asked");
  EXPECT_EQ(calls->GetPendingCallCount(), 1);
  probe->StopAllCoroutines();
  EXPECT_EQ(calls->GetPendingCallCount(), 0);
  Frame();
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(Settle(baseline), baseline);
  std::remove(path.c_str());
}

TEST_F(CoroutineYieldTest, YieldingAnAsynchronousOperationResumesWhenItCompletes)
{
  ManualOperation* operation = new ManualOperation();
  MonoObject* managed = CreateScriptAsyncOperation(operation);
  ASSERT_NE(managed, nullptr);
  CallScript(probe, "WaitForOperation", {managed, Text("first")});
  EXPECT_EQ(Take(), "first waits");
  EXPECT_TRUE(operation->HasCoroutineCallback());
  EXPECT_EQ(operation->GetReferenceCount(), 3);   // test, script object, waiting coroutine

  // A second coroutine may not wait on it too: it goes on at the next frame.
  LogCapture capture;
  CallScript(probe, "WaitForOperation", {managed, Text("second")});
  EXPECT_EQ(capture.Count("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once."), 1u) << capture.Text();
  Frame();
  EXPECT_EQ(Take(), "second waits second resumed False");

  Frame();
  EXPECT_EQ(Take(), "");
  operation->done = true;
  operation->InvokeCoroutine();   // as the preload manager does once the operation completed
  EXPECT_EQ(Take(), "first resumed True");
  EXPECT_EQ(operation->GetReferenceCount(), 2);

  // Yielding a finished operation resumes at the next frame.
  CallScript(probe, "WaitForOperation", {managed, Text("third")});
  Frame();
  EXPECT_EQ(Take(), "third waits third resumed True");
  EXPECT_EQ(Settle(baseline), baseline);
  DropScriptOperation(managed);
  EXPECT_EQ(operation->GetReferenceCount(), 1);
  operation->RemoveReference();
}

TEST_F(CoroutineYieldTest, StoppedCoroutineLetsGoOfItsOperation)
{
  ManualOperation* operation = new ManualOperation();
  MonoObject* managed = CreateScriptAsyncOperation(operation);
  CallScript(probe, "WaitForOperation", {managed, Text("op")});
  EXPECT_EQ(Take(), "op waits");
  probe->StopAllCoroutines();
  EXPECT_FALSE(operation->HasCoroutineCallback());
  EXPECT_EQ(operation->GetReferenceCount(), 2);
  EXPECT_EQ(Settle(baseline), baseline);
  operation->done = true;
  operation->InvokeCoroutine();
  EXPECT_EQ(Take(), "");
  DropScriptOperation(managed);
  operation->RemoveReference();
}

TEST_F(CoroutineYieldTest, LongChainOfWaitingCoroutinesResumesWithoutRecursion)
{
  // Recursing once per link would need far more stack than a thread has.
  const int length = 50000;
  CallScript(probe, "StartChain", {const_cast<int*>(&length)});
  EXPECT_EQ(Take(), "");
  Frame();
  EXPECT_EQ(Take(), "chain done");
  EXPECT_EQ(calls->GetPendingCallCount(), 0);
}

TEST_F(CoroutineYieldTest, DroppedCoroutineObjectsAreReleasedOnTheMainThread)
{
  const int count = 100000;
  // Dropped while still waiting: the finaliser only queues the records, which live
  // on until their last resume on the main thread.
  CallScript(probe, "StartMany", {const_cast<int*>(&count)});
  EXPECT_EQ(Coroutine::GetLiveCount(), baseline + count);
  InvokeStatic("YieldProbe", "DropHeld", nullptr);
  InvokeStatic("YieldProbe", "Collect", nullptr);
  EXPECT_EQ(Coroutine::GetLiveCount(), baseline + count);
  Frame();
  EXPECT_EQ(calls->GetPendingCallCount(), 0);
  EXPECT_EQ(Settle(baseline), baseline);

  // Dropped after they ended: the queue drained by the next behaviour update frees them.
  CallScript(probe, "StartMany", {const_cast<int*>(&count)});
  Frame();
  EXPECT_EQ(Coroutine::GetLiveCount(), baseline + count);
  InvokeStatic("YieldProbe", "DropHeld", nullptr);
  for (int round = 0; round < 10 && Coroutine::GetLiveCount() != baseline; ++round)
  {
    InvokeStatic("YieldProbe", "Collect", nullptr);
    Frame();
  }
  EXPECT_EQ(Coroutine::GetLiveCount(), baseline);
}
