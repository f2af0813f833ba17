#pragma once
// Operations and waiters for the preload manager tests: an operation whose parts
// record where and when they ran and can be held at a gate, and a stand-in for a
// coroutine that waits on an operation.

#include <atomic>
#include <mutex>
#include <vector>
#include "Runtime/Loading/PreloadOperation.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// What the recorded operations did, in the order it happened.
struct OperationTrace
{
  std::mutex lock;
  std::vector<int> performed;   // tags, in Perform order
  std::vector<int> integrated;  // tags, in IntegrateMainThread order
  std::atomic<int> deleted{0};
  std::atomic<int> deletedWhileRunning{0};

  void Performed(int tag) { std::lock_guard<std::mutex> guard(lock); performed.push_back(tag); }
  std::vector<int> Performed() { std::lock_guard<std::mutex> guard(lock); return performed; }
};

class RecordedOperation : public PreloadOperation
{
public:
  struct Options
  {
    int tag = 0;
    int priority = 0;
    bool integrate = false;       // needs the main thread
    bool mustComplete = false;
    Semaphore* entered = nullptr; // signalled at the start of Perform
    Semaphore* reached = nullptr; // signalled at the end of Perform
    Semaphore* release = nullptr; // Perform waits for it
  };

  RecordedOperation(OperationTrace& trace, const Options& options) : m_Trace(trace), m_Options(options)
  {
    SetPriority(options.priority);
  }
  ~RecordedOperation() override
  {
    if (m_Running.load())
      m_Trace.deletedWhileRunning.fetch_add(1);
    m_Trace.deleted.fetch_add(1);
  }

  void Perform() override
  {
    m_Running = true;
    if (m_Options.entered != nullptr)
      m_Options.entered->Signal();
    performThread = Thread::GetCurrentThreadID();
    m_Trace.Performed(m_Options.tag);
    // Touches the operation's own memory: a freed operation shows under the sanitizers.
    for (int i = 0; i < 64; ++i)
      m_Scratch[i] = i * m_Options.tag;
    if (m_Options.release != nullptr)
      m_Options.release->WaitForSignal();
    if (!m_Options.integrate)
      SetDone();
    if (m_Options.reached != nullptr)
      m_Options.reached->Signal();
    m_Running = false;
  }
  void IntegrateMainThread() override
  {
    integrateThread = Thread::GetCurrentThreadID();
    m_Trace.integrated.push_back(m_Options.tag);
    SetDone();
  }
  bool NeedsMainThreadIntegration() override { return m_Options.integrate; }
  bool MustCompleteNextFrame() override { return m_Options.mustComplete; }

  std::atomic<ThreadID> performThread{0};
  ThreadID integrateThread = 0;

private:
  OperationTrace& m_Trace;
  Options m_Options;
  std::atomic<bool> m_Running{false};
  int m_Scratch[64] = {};
};

// Stands in for a script coroutine waiting on an operation: it registers and
// takes a reference as the coroutine code does, and counts resumes and cleanups.
struct TestWaiter
{
  int resumed = 0;
  int cleaned = 0;
  Object* resumedWith = nullptr;
  AsyncOperation* operation = nullptr;

  static void Resume(Object* behaviour, void* userData)
  {
    TestWaiter* waiter = static_cast<TestWaiter*>(userData);
    ++waiter->resumed;
    waiter->resumedWith = behaviour;
  }
  static void Cleanup(void* userData)
  {
    TestWaiter* waiter = static_cast<TestWaiter*>(userData);
    ++waiter->cleaned;
    AsyncOperation* operation = waiter->operation;
    waiter->operation = nullptr;
    if (operation != nullptr)
      operation->RemoveReference();
  }
  void WaitOn(AsyncOperation& op, Object* behaviour)
  {
    operation = &op;
    op.AddReference();
    op.SetCoroutineCallback(&Resume, behaviour, reinterpret_cast<Coroutine*>(this), &Cleanup);
  }
};
