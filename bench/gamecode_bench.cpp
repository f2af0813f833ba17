// Delayed-call scheduling and passes, and behaviour update-list passes, beside
// plain standard containers doing the same bookkeeping.
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "bench/BenchClassSetup.h"

namespace
{
  // Shared by both delayed-call benchmarks as loop bound and as item count, so their items per
  // second compare directly.
  constexpr int kCalls = 1000;

  void EnsureRegistry()
  {
    EnsureBenchClassesRegistered();
  }

  // Each callback and Update adds one here. DoNotOptimize reads it after the timed loops, so the
  // counted work has a visible result.
  int g_Sink = 0;
  void Count(Object*, void*) { ++g_Sink; }

  // Coroutine-like traffic: 1000 calls due now, then the pass that runs them all.
  void BM_gamecode_DelayedCallScheduleAndRun_Engine(benchmark::State& state)
  {
    // Registration comes first because the objects below are created by ClassID.
    EnsureRegistry();
    Object* target = CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    DelayedCallManager* manager = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
    for (auto _ : state)
    {
      // Each call has zero delay and is queued before the pass starts, so one Update below meets
      // the full 1000.
      for (int i = 0; i < kCalls; ++i)
        manager->CallDelayed(&Count, target, 0.0f, nullptr, 0.0f, nullptr, 3);
      manager->Update(kRunDynamicFrameRate);
    }
    benchmark::DoNotOptimize(g_Sink);
    state.SetItemsProcessed(state.iterations() * kCalls);
    // The manager goes before the target its calls were aimed at, so it never outlives that
    // object.
    DeleteObject(manager);
    DeleteObject(target);
  }
  BENCHMARK(BM_gamecode_DelayedCallScheduleAndRun_Engine);

  // The target is kept as an instance ID rather than a pointer, so the peer also pays for a lookup
  // when each call runs.
  struct PeerCall
  {
    void (*callback)(Object*, void*);
    void* userData;
    int target;
    int modes;
  };

  void BM_gamecode_DelayedCallScheduleAndRun_StdMultimap(benchmark::State& state)
  {
    EnsureRegistry();
    Object* target = CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    std::multimap<double, PeerCall> calls;
    for (auto _ : state)
    {
      // The key -1.0 is below the 0.0 limit of the pass, so each entry is due at once. Equal keys
      // in a multimap keep insertion order, so calls run in the order they were scheduled.
      for (int i = 0; i < kCalls; ++i)
        calls.emplace(-1.0, PeerCall{&Count, nullptr, target->GetInstanceID(), 3});
      for (auto it = calls.begin(); it != calls.end() && it->first <= 0.0;)
      {
        // The iterator moves on before the entry is handled. Erasing a multimap node invalidates
        // only iterators to that node, so the loop can continue from the next one.
        auto call = it++;
        // An entry without this mode bit stays in the map for a later pass.
        if ((call->second.modes & kRunDynamicFrameRate) == 0)
          continue;
        Object* resolved = FindObjectByInstanceID(call->second.target);
        // The entry is copied out because erase destroys it, and the callback runs after its
        // removal.
        PeerCall done = call->second;
        calls.erase(call);
        done.callback(resolved, done.userData);
      }
    }
    benchmark::DoNotOptimize(g_Sink);
    state.SetItemsProcessed(state.iterations() * kCalls);
    DeleteObject(target);
  }
  BENCHMARK(BM_gamecode_DelayedCallScheduleAndRun_StdMultimap);

  // The node lives inside the behaviour, so joining a list needs no separate node object. The
  // constructor prepares it before list.Add receives it.
  class BenchBehaviour : public Behaviour
  {
  public:
    BenchBehaviour() : Behaviour(kMemBaseObject, kCreateObjectDefault) { InitUpdateListNode(node); }
    void Update() override { ++g_Sink; }
    IntrusiveListNode node;
  };

  // One pass over 1000 or 10000 members in 4 execution orders.
  void BM_gamecode_UpdateListPass_Engine(benchmark::State& state)
  {
    const int kBehaviours = int(state.range(0));
    // Declared before the list, so the list is destroyed first, while the behaviours and their
    // nodes still exist.
    std::vector<std::unique_ptr<BenchBehaviour> > behaviours;
    // A pointer to a virtual member still dispatches virtually, so calling through it reaches
    // BenchBehaviour::Update.
    BehaviourUpdateList list(&Behaviour::Update);
    for (int i = 0; i < kBehaviours; ++i)
    {
      behaviours.push_back(std::make_unique<BenchBehaviour>());
      // Orders cycle 0, 1, 2, 3: behaviour 5 gets order 1, and 1000 behaviours give 250 per order.
      list.Add(behaviours.back()->node, i % 4);
    }
    for (auto _ : state)
      list.Update();
    benchmark::DoNotOptimize(g_Sink);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
  }
  BENCHMARK(BM_gamecode_UpdateListPass_Engine)->Arg(1000)->Arg(10000);

  void BM_gamecode_UpdateListPass_StdVector(benchmark::State& state)
  {
    const int kBehaviours = int(state.range(0));
    std::vector<std::unique_ptr<BenchBehaviour> > behaviours;
    // Map keys iterate in ascending order, so members run by order 0 to 3 and, within one, in
    // insertion order. The pointers are borrowed from behaviours, which owns the objects.
    std::map<int, std::vector<Behaviour*> > byOrder;
    for (int i = 0; i < kBehaviours; ++i)
    {
      behaviours.push_back(std::make_unique<BenchBehaviour>());
      byOrder[i % 4].push_back(behaviours.back().get());
    }
    for (auto _ : state)
    {
      for (auto& [order, members] : byOrder)
        for (Behaviour* b : members)
          b->Update();
    }
    benchmark::DoNotOptimize(g_Sink);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
  }
  BENCHMARK(BM_gamecode_UpdateListPass_StdVector)->Arg(1000)->Arg(10000);
}
