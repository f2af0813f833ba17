// Update dispatch to 10,000 script behaviours in one frame (the Update list
// calling each behaviour's script) beside a bare loop calling the same methods
// through the runtime's unmanaged thunks.
#include <benchmark/benchmark.h>
#include <vector>
#include "PlatformDependent/Win/File.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourUpdateList.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "ScriptingBenchSupport.h"
#include "bench/BenchClassSetup.h"

namespace
{
  const int kBehaviours = 10000;
  const int kPerGameObject = 100;

  struct Behaviours
  {
    std::vector<MonoBehaviour*> behaviours;
    bool ok = false;
  };

  const Behaviours& Setup()
  {
    static Behaviours made = [] {
      Behaviours result;
      MonoClass* klass = FindBenchTestScriptClass("EmptyUpdateProbe");
      if (klass == nullptr)
        return result;
      MonoScript* script = CreateMonoScriptForClass(klass);
      GameObject* owner = nullptr;
      for (int i = 0; i < kBehaviours; ++i)
      {
        if (i % kPerGameObject == 0)
          owner = CreateGameObjectWithComponents(EngineString("Bench"), "Transform", nullptr);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(PPtr<MonoScript>(script));
        owner->AddComponentInternal(behaviour);
        result.behaviours.push_back(behaviour);
      }
      result.ok = script->GetCallbackThunks().slots[kUpdate] != nullptr;
      return result;
    }();
    return made;
  }

  void BM_behaviours_UpdateDispatch10k(benchmark::State& state)
  {
    const Behaviours& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts did not load"); return; }
    for (auto _ : state)
      GetUpdateBehaviours().Update();
    state.SetItemsProcessed(state.iterations() * kBehaviours);
  }
  BENCHMARK(BM_behaviours_UpdateDispatch10k);

  // The peer: the same 10,000 instances and method, called straight through the thunk.
  void BM_behaviours_BareThunkLoop10k(benchmark::State& state)
  {
    const Behaviours& b = Setup();
    if (!b.ok) { state.SkipWithError("scripts did not load"); return; }
    ScriptCallbackThunk thunk = static_cast<MonoScript*>(b.behaviours.front()->GetScript())->GetCallbackThunks().slots[kUpdate];
    std::vector<MonoObject*> instances;
    for (MonoBehaviour* behaviour : b.behaviours)
      instances.push_back(behaviour->GetInstance());
    for (auto _ : state)
      for (MonoObject* instance : instances)
      {
        MonoObject* exception = nullptr;
        thunk(instance, &exception);
        benchmark::DoNotOptimize(exception);
      }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
  }
  BENCHMARK(BM_behaviours_BareThunkLoop10k);
}
