#pragma once
// An operation that the preload manager queues: Perform runs on the loading
// thread, then (when NeedsMainThreadIntegration) IntegrateMainThread runs on the
// main thread while the loading thread waits. Whichever part finishes the work
// calls SetDone.
//
// done and progress are written by one of the two threads and read by the main
// thread at any time, so they are atomics; the completing writer stores progress,
// then done, then a full barrier.

#include <atomic>
#include "Runtime/Loading/AsyncOperation.h"

class PreloadOperation : public AsyncOperation
{
public:
  PreloadOperation();

  bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
  float GetProgress() override { return m_Progress.value.load(std::memory_order_acquire); }
  int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
  void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }
  // While false the main-thread part waits (and the loading thread with it); only
  // the frame's update honours it, waits for completion and Stop do not.
  bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(std::memory_order_acquire); }
  void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_release); }

  virtual void Perform() {}
  virtual void IntegrateMainThread() {}
  virtual bool NeedsMainThreadIntegration() { return true; }
  virtual bool MustCompleteNextFrame() { return false; }
  // Called on the main thread in each frame from the start of Perform until the
  // operation completes: work done ahead of IntegrateMainThread that nobody can see
  // (no object is awoken or entered in the ID map here).
  virtual void PrepareIntegration() {}

  // Out-of-range values are clamped to 0..1; progress never goes down.
  void SetProgress(float progress);
  // Progress 1, then done.
  void SetDone();

protected:
  // Where background loaders write their progress (see LoadProgress).
  std::atomic<float>& GetProgressCell() { return m_Progress.value; }

private:
  // Alone in its cache line: the loading thread stores it about a thousand times a
  // load while the main thread polls done every frame.
  struct alignas(64) ProgressCell
  {
    std::atomic<float> value{0.0f};
  };

  std::atomic<int> m_Priority;
  std::atomic<bool> m_Done;
  std::atomic<bool> m_AllowSceneActivation{true};
  ProgressCell m_Progress;
};
