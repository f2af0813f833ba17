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
#include "Runtime/GameObjects/ObjectDestruction.h"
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

  // Made for one benchmark and destroyed after it: behaviours left registered would
  // be updated by every later benchmark of the process that runs a frame.
  struct Behaviours
  {
    Behaviours()
    {
      MonoClass* klass = FindBenchTestScriptClass("EmptyUpdateProbe");
      if (klass == nullptr)
        return;
      MonoScript* script = CreateMonoScriptForClass(klass);
      GameObject* owner = nullptr;
      for (int i = 0; i < kBehaviours; ++i)
      {
        if (i % kPerGameObject == 0)
        {
          owner = CreateGameObjectWithComponents(EngineString("Bench"), "Transform", nullptr);
          owners.push_back(owner);
        }
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(PPtr<MonoScript>(script));
        owner->AddComponentInternal(behaviour);
        behaviours.push_back(behaviour);
      }
      ok = script->GetCallbackThunks().slots[kUpdate] != nullptr;
    }
    ~Behaviours()
    {
      for (GameObject* owner : owners)
        DestroyObjectImmediate(owner);
    }
    Behaviours(const Behaviours&) = delete;
    Behaviours& operator=(const Behaviours&) = delete;

    std::vector<GameObject*> owners;
    std::vector<MonoBehaviour*> behaviours;
    bool ok = false;
  };

  void BM_behaviours_UpdateDispatch10k(benchmark::State& state)
  {
    const Behaviours b;
    if (!b.ok) { state.SkipWithError("scripts did not load"); return; }
    for (auto _ : state)
      GetUpdateBehaviours().Update();
    state.SetItemsProcessed(state.iterations() * kBehaviours);
  }
  BENCHMARK(BM_behaviours_UpdateDispatch10k);

  // The peer: the same 10,000 instances and method, called straight through the thunk.
  void BM_behaviours_BareThunkLoop10k(benchmark::State& state)
  {
    const Behaviours b;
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
