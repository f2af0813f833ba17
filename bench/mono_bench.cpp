// Native-to-managed calls of an empty script method: the engine's call path
// beside a bare mono_runtime_invoke loop and a bare unmanaged-thunk loop.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include "PlatformDependent/Win/File.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "ScriptingBenchSupport.h"
#include "bench/BenchClassSetup.h"

namespace
{
  // ok is set only after the method was found, so each benchmark tests it before it uses the two
  // pointers.
  struct Scripts
  {
    MonoObject* instance = nullptr;
    MonoMethod* empty = nullptr;
    bool ok = false;
  };

  const Scripts& Setup()
  {
    // The lambda runs on the first call and its result stays for the life of the process, so all
    // three benchmarks invoke the same method on the same object and differ only in the call path.
    static Scripts scripts = [] {
      Scripts made;
      MonoClass* klass = FindBenchTestScriptClass("InvocationTarget");
      if (klass == nullptr)
        return made;
      made.empty = gMono.mono_class_get_method_from_name(klass, "Nothing", 0);
      made.instance = gMono.mono_object_new(gMono.mono_domain_get(), klass);
      // The raw pointer is kept in native memory for the whole run; the pinned handle keeps the
      // object alive and at that address.
      gMono.mono_gchandle_new(made.instance, true);
      made.ok = made.empty != nullptr;
      return made;
    }();
    return scripts;
  }

  void BM_mono_EngineCallPath(benchmark::State& state)
  {
    const Scripts& s = Setup();
    if (!s.ok) { state.SkipWithError("runtime did not start"); return; }
    for (auto _ : state)
      benchmark::DoNotOptimize(CallManagedMethod(nullptr, s.instance, s.empty, nullptr, nullptr));
  }
  BENCHMARK(BM_mono_EngineCallPath);

  void BM_mono_BareRuntimeInvoke(benchmark::State& state)
  {
    const Scripts& s = Setup();
    if (!s.ok) { state.SkipWithError("runtime did not start"); return; }
    for (auto _ : state)
    {
      // With somewhere to store it, Mono hands a managed exception back through this pointer. It
      // is cleared for each call.
      MonoObject* exception = nullptr;
      benchmark::DoNotOptimize(gMono.mono_runtime_invoke(s.empty, s.instance, nullptr, &exception));
    }
  }
  BENCHMARK(BM_mono_BareRuntimeInvoke);

  void BM_mono_BareUnmanagedThunk(benchmark::State& state)
  {
    const Scripts& s = Setup();
    if (!s.ok) { state.SkipWithError("runtime did not start"); return; }
    typedef void* (*GetThunk)(MonoMethod*);
    // The entry point is looked up by name, so it may be absent; a null result ends in the skip
    // below. Lookup and thunk creation stay ahead of the loop and are not measured.
    GetThunk getThunk = reinterpret_cast<GetThunk>(dlsym(gMono.module, "mono_method_get_unmanaged_thunk"));
    typedef int (*Thunk)(MonoObject*, MonoObject**);
    Thunk thunk = getThunk != nullptr ? reinterpret_cast<Thunk>(getThunk(s.empty)) : nullptr;
    if (thunk == nullptr) { state.SkipWithError("no thunk"); return; }
    for (auto _ : state)
    {
      MonoObject* exception = nullptr;
      benchmark::DoNotOptimize(thunk(s.instance, &exception));
    }
  }
  BENCHMARK(BM_mono_BareUnmanagedThunk);
}
