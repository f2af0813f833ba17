// Script bindings timed from C#: Transform.position get/set pairs beside a bare internal
// call copying a Vector3, and GetComponent<T> on a GameObject of 8 components beside a
// bare internal call returning a cached wrapper. Each benchmark runs 1000 calls (pairs)
// per iteration inside one managed loop.
#include <benchmark/benchmark.h>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "ScriptingBenchSupport.h"
#include "bench/BenchClassSetup.h"

namespace
{
  // Pairs each engine binding with a bare internal call, so the difference between the two timings
  // is what the binding adds to a managed-to-native call. Setup builds the objects once and keeps
  // methods and wrappers in a static Bench that the four benchmarks share, skipping when ok is
  // false. Native code enters a managed loop through Invoke, and that loop makes its thousand
  // calls itself, which spreads the cost of entering it thin. The two loops over wrappers go
  // through RunWrapperLoop, which also reports managed allocation.
  const int kCallsPerIteration = 1000;

  // Null until Setup fills it; BareCachedWrapper hands it back with no lookup, which makes it the
  // floor for GetComponent.
  MonoObject* g_CachedWrapper = nullptr;

  // Both vectors arrive by address, so a call is one struct copy and nothing else.
  void BareCopyVector(const Vector3f* from, Vector3f* to) { *to = *from; }
  MonoObject* BareCachedWrapper() { return g_CachedWrapper; }

  struct Bench
  {
    MonoMethod* positionPairs = nullptr;
    MonoMethod* bareCopyPairs = nullptr;
    MonoMethod* getComponentLoop = nullptr;
    MonoMethod* bareWrapperLoop = nullptr;
    MonoObject* transform = nullptr;
    MonoObject* gameObject = nullptr;
    bool ok = false;
  };

  // The lambda runs on the first call only, and later calls return the same Bench. If the script
  // class is missing it returns early with ok still false and no objects made.
  const Bench& Setup()
  {
    static Bench made = [] {
      Bench result;
      MonoClass* klass = FindBenchTestScriptClass("BindingBench");
      if (klass == nullptr)
        return result;
      // The last argument is the parameter count: 2 for the loops that take an object and a call
      // count, 1 for the bare loops that take the count alone.
      result.positionPairs = gMono.mono_class_get_method_from_name(klass, "PositionPairs", 2);
      result.bareCopyPairs = gMono.mono_class_get_method_from_name(klass, "BareCopyPairs", 1);
      result.getComponentLoop = gMono.mono_class_get_method_from_name(klass, "GetComponentLoop", 2);
      result.bareWrapperLoop = gMono.mono_class_get_method_from_name(klass, "BareWrapperLoop", 1);

      // Transform, six script-less behaviours, then the Camera asked for last.
      GameObject* owner = CreateGameObjectWithComponents(EngineString("Bench"), "Transform", nullptr);
      // One Transform, these six and the Camera make the 8 components that the ok test below
      // insists on.
      for (int i = 0; i < 6; ++i)
        owner->AddComponentInternal(static_cast<MonoBehaviour*>(CreateObjectOfClass(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
      Component* camera = AddComponentByName(*owner, "Camera", nullptr);
      // The moved Transform has a GameObject of its own: its change messages reach no other component.
      GameObject* mover = CreateGameObjectWithComponents(EngineString("Mover"), "Transform", nullptr);
      result.transform = GetOrCreateScriptWrapper(mover->QueryComponent<Transform>());
      result.gameObject = GetOrCreateScriptWrapper(owner);
      g_CachedWrapper = GetOrCreateScriptWrapper(camera);
      // Pinned handles that are not released keep these wrappers alive and in place, so the raw
      // pointers in Bench stay valid for every later run.
      gMono.mono_gchandle_new(result.transform, true);
      gMono.mono_gchandle_new(result.gameObject, true);
      result.ok = result.positionPairs != nullptr && result.bareCopyPairs != nullptr && result.getComponentLoop != nullptr &&
                  result.bareWrapperLoop != nullptr && camera != nullptr && owner->GetComponentCount() == 8;
      return result;
    }();
    return made;
  }

  // Runs a static managed method. The result is null when the method threw, and also when it
  // returns nothing, so a caller that needs the value must test for null.
  MonoObject* Invoke(MonoMethod* method, void** arguments)
  {
    MonoObject* exception = nullptr;
    MonoObject* result = gMono.mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr ? result : nullptr;
  }

  void BM_bindings_TransformPositionPairs(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts did not load"); return; }
    int count = kCallsPerIteration;
    // The wrapper is passed as the object pointer itself, the int by address, in the order of the
    // managed parameters.
    void* arguments[] = {b.transform, &count};
    for (auto _ : state)
      Invoke(b.positionPairs, arguments);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
  }
  BENCHMARK(BM_bindings_TransformPositionPairs);

  void BM_bindings_BareVectorCopyPairs(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts did not load"); return; }
    int count = kCallsPerIteration;
    void* arguments[] = {&count};
    for (auto _ : state)
      Invoke(b.bareCopyPairs, arguments);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
  }
  BENCHMARK(BM_bindings_BareVectorCopyPairs);

  // The counter: managed bytes allocated per call after the first (aim: none).
  void RunWrapperLoop(benchmark::State& state, MonoMethod* method, void** arguments)
  {
    Invoke(method, arguments);   // the first call may make the wrapper
    double allocated = 0;
    for (auto _ : state)
    {
      // The managed loop returns a boxed 64-bit byte count, so it is unboxed to a pointer and
      // read; a call that threw gives null and adds nothing.
      MonoObject* bytes = Invoke(method, arguments);
      if (bytes != nullptr)
        allocated += double(*static_cast<int64_t*>(gMono.mono_object_unbox(bytes)));
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    // Averages over single calls: if every iteration reported 24000 bytes, the counter would show
    // 24. The warm-up call is in neither the sum nor the iteration count.
    state.counters["bytes_per_call"] = allocated / double(state.iterations() * kCallsPerIteration);
  }

  void BM_bindings_GetComponentOfEight(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts did not load"); return; }
    int count = kCallsPerIteration;
    void* arguments[] = {b.gameObject, &count};
    RunWrapperLoop(state, b.getComponentLoop, arguments);
  }
  BENCHMARK(BM_bindings_GetComponentOfEight);

  void BM_bindings_BareCachedWrapper(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts did not load"); return; }
    int count = kCallsPerIteration;
    void* arguments[] = {&count};
    RunWrapperLoop(state, b.bareWrapperLoop, arguments);
  }
  BENCHMARK(BM_bindings_BareCachedWrapper);
}

// The names carry the script class that Setup looks up, BindingBench, and tie its two bare calls
// to the native functions above.
REGISTER_INTERNAL_CALL("BindingBench::CopyVector", &BareCopyVector);
REGISTER_INTERNAL_CALL("BindingBench::CachedWrapper", &BareCachedWrapper);
