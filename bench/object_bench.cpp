// Instance-ID lookups and object creation beside std::unordered_map doing the
// same bookkeeping.
#include <benchmark/benchmark.h>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_map>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "bench/BenchClassSetup.h"

namespace
{
  // Times finding engine objects by instance ID, and creating and destroying them, each against a
  // std::unordered_map peer. The two lookup benchmarks share one world, built on first use ahead
  // of their timed loops, and walk the same ID sequence, so only the lookup itself differs. The
  // two creation benchmarks make a full batch of objects before destroying the first of them.
  constexpr int kLiveObjects = 100000;
  constexpr int kLookups = 1000000;

  void EnsureRegistry()
  {
    EnsureBenchClassesRegistered();
  }

  // 100k live engine objects, the same IDs in an unordered_map, and one random
  // lookup sequence over them.
  struct LookupWorld
  {
    std::vector<Object*> objects;
    std::unordered_map<int, Object*> peer;
    std::vector<int> queries;

    LookupWorld()
    {
      EnsureRegistry();
      objects.reserve(kLiveObjects);
      for (int i = 0; i < kLiveObjects; ++i)
      {
        Object* o = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
        objects.push_back(o);
        // The key is read back from the object, since creation was passed 0 and not an ID chosen
        // here.
        peer.emplace(o->GetInstanceID(), o);
      }
      // The fixed seed repeats the sequence from run to run. IDs are picked from live objects with
      // repetition, about ten lookups per object, so the lookups time hits and not misses.
      std::mt19937 rng(12345);
      std::uniform_int_distribution<int> pick(0, kLiveObjects - 1);
      queries.reserve(kLookups);
      for (int i = 0; i < kLookups; ++i)
        queries.push_back(objects[pick(rng)]->GetInstanceID());
    }
  };

  LookupWorld& GetLookupWorld()
  {
    static LookupWorld* world = new LookupWorld();   // lives to exit
    return *world;
  }
}

static void BM_object_Lookup1M_InstanceIDMap(benchmark::State& state)
{
  LookupWorld& world = GetLookupWorld();
  for (auto _ : state)
  {
    // Summing the pointers gives DoNotOptimize a result that depends on each lookup; the objects
    // themselves are not read.
    std::uintptr_t sum = 0;
    for (int id : world.queries)
      sum += reinterpret_cast<std::uintptr_t>(FindObjectByInstanceID(id));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_object_Lookup1M_InstanceIDMap)->Unit(benchmark::kMillisecond);

static void BM_object_Lookup1M_UnorderedMap(benchmark::State& state)
{
  LookupWorld& world = GetLookupWorld();
  for (auto _ : state)
  {
    std::uintptr_t sum = 0;
    for (int id : world.queries)
    {
      auto it = world.peer.find(id);
      sum += reinterpret_cast<std::uintptr_t>(it == world.peer.end() ? nullptr : it->second);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_object_Lookup1M_UnorderedMap)->Unit(benchmark::kMillisecond);

static void BM_object_CreateDestroy100k_Engine(benchmark::State& state)
{
  EnsureRegistry();
  std::vector<Object*> made(kLiveObjects);
  for (auto _ : state)
  {
    for (Object*& o : made)
      o = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    for (Object* o : made)
      DeleteObject(o);
  }
  state.SetItemsProcessed(state.iterations() * kLiveObjects);
}
BENCHMARK(BM_object_CreateDestroy100k_Engine)->Unit(benchmark::kMillisecond);

// The peer: operator new, a counter, an unordered_map entry, and the reverse.
static void BM_object_CreateDestroy100k_NewAndUnorderedMap(benchmark::State& state)
{
  std::unordered_map<int, Object*> map;
  std::vector<EditorExtension*> made(kLiveObjects);
  // Lowered by 2 before use and not reset between iterations: the first batch gets -12 down to
  // -200010, the second starts at -200012.
  int counter = -10;
  for (auto _ : state)
  {
    for (EditorExtension*& o : made)
    {
      o = new EditorExtension(kMemBaseObject, kCreateObjectDefault);
      counter -= 2;
      o->SetInstanceID(counter);
      map.emplace(counter, o);
    }
    for (EditorExtension* o : made)
    {
      // The entry goes first because its key is read from the object, and the next line overwrites
      // that ID with 0.
      map.erase(o->GetInstanceID());
      o->SetInstanceID(0);
      delete o;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLiveObjects);
}
BENCHMARK(BM_object_CreateDestroy100k_NewAndUnorderedMap)->Unit(benchmark::kMillisecond);
