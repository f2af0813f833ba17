// One empty batch-mode frame of the player loop with 100 behaviours whose Update
// does nothing, beside calling those Updates directly; and the frame limiter's
// cadence at 30 and 60 frames per second beside sleeping one frame time per frame.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Application/FrameRateLimiter.h"
#include "Runtime/Application/PlayerLoop.h"
#include "Runtime/Utilities/TimerStart.h"
#include "bench/BenchClassSetup.h"

// Two comparisons share this code: an engine frame against bare Update calls, and the engine's
// frame limiter against a plain sleep. Both frame benchmarks take their objects from
// MakeBehaviours, which also puts them on the engine's update list, and delete them before
// returning. The cadence pair runs through MeasureCadence and differs only in the wait it passes
// in. Classes must be registered before any object is created.
class EmptyUpdateBehaviour : public Behaviour
{
  DECLARE_ENGINE_CLASS(EmptyUpdateBehaviour, Behaviour, 211)
public:
  EmptyUpdateBehaviour(MemoryLabel label, CreationKind kind) : Behaviour(label, kind) { InitUpdateListNode(node); }
  // The compiler barrier keeps the empty body from being optimised away, so the direct loop still
  // has calls to time.
  void Update() override { benchmark::ClobberMemory(); }
  void AddToUpdateLists() override { GetUpdateBehaviours().Add(node, 0); }
  void RemoveFromUpdateLists() override { BehaviourUpdateList::Remove(node); }
  IntrusiveListNode node;
};
IMPLEMENT_ENGINE_CLASS(EmptyUpdateBehaviour, nullptr, nullptr)

namespace
{
constexpr int kBehaviours = 100;

void EnsureRegistry()
{
  EnsureBenchClassesRegistered();
}

// Callers run EnsureRegistry first, since creation goes by class ID, and must delete the returned
// objects themselves.
std::vector<EmptyUpdateBehaviour*> MakeBehaviours()
{
  std::vector<EmptyUpdateBehaviour*> behaviours;
  for (int i = 0; i < kBehaviours; ++i)
  {
    // 211 must match the ID in DECLARE_ENGINE_CLASS above; the static_cast would not notice a
    // different class.
    behaviours.push_back(static_cast<EmptyUpdateBehaviour*>(CreateObjectOfClass(211, 0, kMemBaseObject, kCreateObjectDefault)));
    behaviours.back()->AddToUpdateLists();
  }
  return behaviours;
}

// Google Benchmark may call this function several times while it settles on an iteration count, so
// everything set up here is undone at the end.
void BM_playerloop_EmptyBatchFrame_Engine(benchmark::State& state)
{
  EnsureRegistry();
  Object* time = CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault);
  Object* input = CreateObjectOfClass(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault);
  Object* calls = CreateObjectOfClass(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault);
  SetManagerInSlot(kTimeManager, time);
  SetManagerInSlot(kInputManager, input);
  SetManagerInSlot(kDelayedCallManager, calls);
  std::vector<EmptyUpdateBehaviour*> behaviours = MakeBehaviours();
  PlayerLoop(true);   // the first frame renders twice and is not the steady state
  for (auto _ : state)
  {
    // Every frame counts as late, so the limiter never waits: only the loop's own work is timed.
    static_cast<TimeManager*>(time)->SetLastFrameLimiterTime(-1e9);
    PlayerLoop(true);
  }
  // An item is a whole frame, not one Update, which matches the direct benchmark's count of one
  // pass over all 100 behaviours.
  state.SetItemsProcessed(state.iterations());
  for (EmptyUpdateBehaviour* behaviour : behaviours)
    DeleteObject(behaviour);
  // The slots are emptied before the managers are deleted, so none is left pointing at a freed
  // object.
  for (ManagerSlot slot : {kTimeManager, kInputManager, kDelayedCallManager})
    SetManagerInSlot(slot, nullptr);
  DeleteObject(calls);
  DeleteObject(input);
  DeleteObject(time);
  ResetPlayerLoopForTests();
}
BENCHMARK(BM_playerloop_EmptyBatchFrame_Engine)->Unit(benchmark::kMicrosecond);

void BM_playerloop_EmptyBatchFrame_DirectUpdates(benchmark::State& state)
{
  EnsureRegistry();
  std::vector<EmptyUpdateBehaviour*> behaviours = MakeBehaviours();
  for (auto _ : state)
    for (EmptyUpdateBehaviour* behaviour : behaviours)
      behaviour->Update();
  state.SetItemsProcessed(state.iterations());
  for (EmptyUpdateBehaviour* behaviour : behaviours)
    DeleteObject(behaviour);
}
BENCHMARK(BM_playerloop_EmptyBatchFrame_DirectUpdates)->Unit(benchmark::kMicrosecond);

// Frame starts over 30 frames, each doing a millisecond of work: the mean interval
// and the 99th-percentile distance from the target interval, in milliseconds.
template<class Wait>
void MeasureCadence(benchmark::State& state, Wait wait)
{
  const int target = int(state.range(0));
  const int frames = 30;
  std::vector<double> intervals;
  for (auto _ : state)
  {
    // Only the last iteration's intervals reach the statistics; both users register a single
    // iteration.
    intervals.clear();
    wait(target);   // starts the cadence
    double previous = GetSecondsSinceTimerStart();
    for (int i = 0; i < frames; ++i)
    {
      // Spins rather than sleeps, so the simulated work does not depend on when the scheduler
      // wakes the thread.
      for (double start = GetSecondsSinceTimerStart(); GetSecondsSinceTimerStart() - start < 0.001;)
      {
      }
      wait(target);
      double now = GetSecondsSinceTimerStart();
      intervals.push_back(now - previous);
      previous = now;
    }
  }
  double mean = 0;
  for (double interval : intervals)
    mean += interval;
  mean /= intervals.size();
  std::vector<double> jitter;
  for (double interval : intervals)
    jitter.push_back(std::fabs(interval - 1.0 / target));
  std::sort(jitter.begin(), jitter.end());
  state.counters["mean_ms"] = mean * 1000.0;
  // With 30 intervals the index is 30 * 0.99 = 29.7, cut to 29, so the figure is in effect the
  // largest deviation.
  state.counters["p99_jitter_ms"] = jitter[std::min(jitter.size() - 1, size_t(jitter.size() * 0.99))] * 1000.0;
}

void BM_playerloop_LimiterCadence_Engine(benchmark::State& state)
{
  // Captured by reference, so one timestamp serves every wait of the run.
  double last = GetSecondsSinceTimerStart();
  MeasureCadence(state, [&last](int target) { WaitForTargetFrameRate(last, target); });
}
// One iteration is already 30 frames, about a second at 30 fps; the counters, not the iteration
// time, carry the result.
BENCHMARK(BM_playerloop_LimiterCadence_Engine)->Arg(30)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_playerloop_LimiterCadence_SleepFor(benchmark::State& state)
{
  // The sleep comes on top of the millisecond of work: at 60 fps an interval is at least 16.7 + 1
  // = 17.7 ms.
  MeasureCadence(state, [](int target) { std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / target)); });
}
BENCHMARK(BM_playerloop_LimiterCadence_SleepFor)->Arg(30)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);
}
