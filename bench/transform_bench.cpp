// Transform hierarchies: world matrices after the root moves, beside a flat
// array that multiplies the same matrices; message delivery to 10k GameObjects
// beside direct virtual calls.
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "bench/BenchClassSetup.h"

// Times two kinds of work on 10,000 objects: reading world matrices after the root of a hierarchy
// moves, and delivering one message to each object. The hierarchy is built on first use and shared
// by both matrix benchmarks; the flat one copies its local transforms and follows its parent
// indices. The message benchmark has its own set of GameObjects, each carrying this component,
// whose handler counts deliveries in received. EnsureEngine has to run before the first object is
// created, so both object sets call it first in their constructors.
class BenchReceiver : public Component
{
  DECLARE_ENGINE_CLASS(BenchReceiver, Component, 210)
public:
  BenchReceiver(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  int received = 0;
};

namespace
{
  // The cast is unchecked. It relies on the handler being registered for class 210 alone, the ID
  // declared by BenchReceiver.
  void OnLayersChangedBench(Object* receiver, int, MessageArgument&) { ++static_cast<BenchReceiver*>(receiver)->received; }
  // The 210 here, in the class declaration and in MakeObject must stay equal, or messages would
  // miss the component or reach an object of another type.
  void InitBenchReceiver() { RegisterMessageHandler(210, kLayersChanged, &OnLayersChangedBench, 0); }
}

IMPLEMENT_ENGINE_CLASS(BenchReceiver, &InitBenchReceiver, nullptr)

namespace
{
  constexpr int kTransforms = 10000;
  // The root counts as a level, so each chain below it holds 9 Transforms. The 9,999 objects under
  // the root make exactly 1,111 chains.
  constexpr int kDepth = 10;

  void EnsureEngine()
  {
    EnsureBenchMessageSystem();
  }

  // Components are attached before Activate, so the object is complete when it becomes active. The
  // Transform goes in first, and the receiver is added just for the message benchmark.
  GameObject* MakeObject(bool withReceiver)
  {
    GameObject* g = static_cast<GameObject*>(CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    g->Reset();
    Component* t = static_cast<Component*>(CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    t->Reset();
    g->AddComponentInternal(t);
    if (withReceiver)
    {
      Component* r = static_cast<Component*>(CreateObjectOfClass(210, 0, kMemBaseObject, kCreateObjectDefault));
      g->AddComponentInternal(r);
    }
    g->Activate();
    return g;
  }

  Transform* TransformOf(GameObject* g) { return static_cast<Transform*>(g->FindComponentByExactClass(ClassID::Transform)); }

  // One root with chains below it: 10 levels, 10k Transforms, listed parents first.
  struct Hierarchy
  {
    // The three vectors run in parallel: index i names the same object in each. Entry 0 is the
    // root, with parent -1.
    std::vector<GameObject*> objects;
    std::vector<Transform*> transforms;
    std::vector<int> parent;

    Hierarchy()
    {
      EnsureEngine();
      objects.push_back(MakeObject(false));
      transforms.push_back(TransformOf(objects.back()));
      parent.push_back(-1);
      int level = 1;
      int chainTop = 0;
      while (int(transforms.size()) < kTransforms)
      {
        // Level 1 hangs on the root and deeper levels on the Transform added last. Indices 1 to 9
        // form the first chain, and index 10 starts the next one at the root.
        int father = level == 1 ? 0 : int(transforms.size()) - 1;
        objects.push_back(MakeObject(false));
        Transform* t = TransformOf(objects.back());
        // The index before the push makes each local transform different. Index 100 gets x = 1.0
        // and the unit quaternion (0, sin 0.1, 0, cos 0.1), a turn of 0.2 radians about y. Indices
        // divisible by 7 also get a non-uniform scale.
        float f = float(transforms.size());
        t->SetLocalTRS(Vector3f(f * 0.01f, 1, -0.5f), Quaternionf(0, std::sin(f * 0.001f), 0, std::cos(f * 0.001f)),
                       (transforms.size() % 7) == 0 ? Vector3f(1.5f, 1, 1) : Vector3f(1, 1, 1));
        t->SetParent(transforms[std::size_t(father)], 0);
        transforms.push_back(t);
        parent.push_back(father);
        level = level == kDepth - 1 ? 1 : level + 1;
        (void)chainTop;
      }
    }
  };

  Hierarchy& GetHierarchy()
  {
    // Never deleted, so no engine object is torn down during static destruction at exit.
    static Hierarchy* h = new Hierarchy();
    return *h;
  }

  void BM_transform_WorldMatricesAfterRootMove_Engine(benchmark::State& state)
  {
    Hierarchy& h = GetHierarchy();
    float x = 0;
    for (auto _ : state)
    {
      // A new position each iteration makes the move a real change, so world matrices from the
      // previous iteration are out of date.
      x += 0.001f;
      h.transforms[0]->SetLocalPosition(Vector3f(x, 0, 0));
      float sum = 0;
      // Summing one element per Transform asks for each world matrix and gives DoNotOptimize a
      // result that depends on them all.
      for (Transform* t : h.transforms)
        sum += t->GetLocalToWorldMatrix()[12];
      benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTransforms);
  }
  BENCHMARK(BM_transform_WorldMatricesAfterRootMove_Engine)->Unit(benchmark::kMicrosecond);

  // The flat baseline: the same local matrices, parent index order, one product each.
  void BM_transform_WorldMatricesAfterRootMove_FlatArray(benchmark::State& state)
  {
    Hierarchy& h = GetHierarchy();
    std::vector<Matrix4x4f> local(h.transforms.size()), world(h.transforms.size());
    // Built before timing starts, so the loop below measures products and the root's own matrix,
    // not the conversion of 10,000 local transforms.
    for (std::size_t i = 0; i < h.transforms.size(); ++i)
      local[i].MakeTRS(h.transforms[i]->GetLocalPosition(), h.transforms[i]->GetLocalRotation(), h.transforms[i]->GetLocalScale());
    float x = 0;
    for (auto _ : state)
    {
      x += 0.001f;
      local[0].MakeTR(Vector3f(x, 0, 0), Quaternionf::identity());
      // The root has no parent to multiply by. The product loop starts at 1 so that parent[0] = -1
      // is never used as an index.
      world[0] = local[0];
      // One forward pass is enough because a parent always has a lower index than its child, so
      // its world matrix is already this iteration's.
      for (std::size_t i = 1; i < world.size(); ++i)
        Matrix4x4fProduct(world[std::size_t(h.parent[i])], local[i], world[i]);
      float sum = 0;
      for (const Matrix4x4f& m : world)
        sum += m[12];
      benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTransforms);
  }
  BENCHMARK(BM_transform_WorldMatricesAfterRootMove_FlatArray)->Unit(benchmark::kMicrosecond);

  struct Receivers
  {
    std::vector<GameObject*> objects;
    Receivers()
    {
      EnsureEngine();
      for (int i = 0; i < kTransforms; ++i)
        objects.push_back(MakeObject(true));
    }
  };

  void BM_transform_SendMessage10k_Engine(benchmark::State& state)
  {
    static Receivers* r = new Receivers();
    for (auto _ : state)
    {
      MessageArgument none;
      for (GameObject* g : r->objects)
        g->SendEngineMessage(kLayersChanged, none);
    }
    state.SetItemsProcessed(state.iterations() * kTransforms);
  }
  BENCHMARK(BM_transform_SendMessage10k_Engine)->Unit(benchmark::kMicrosecond);

  // Peer: each receiver reached by one virtual call, its class known in advance.
  struct VirtualReceiver
  {
    // Needed because the unique_ptrs delete CountingReceiver objects through this base type.
    virtual ~VirtualReceiver() {}
    virtual void OnLayersChanged() = 0;
  };
  struct CountingReceiver : VirtualReceiver
  {
    int received = 0;
    void OnLayersChanged() override { ++received; }
  };

  void BM_transform_SendMessage10k_VirtualCall(benchmark::State& state)
  {
    std::vector<std::unique_ptr<VirtualReceiver> > owned;
    // The timed loop walks plain pointers, as the engine loop does, while owned keeps the objects
    // alive.
    std::vector<VirtualReceiver*> receivers;
    for (int i = 0; i < kTransforms; ++i)
    {
      owned.push_back(std::make_unique<CountingReceiver>());
      receivers.push_back(owned.back().get());
    }
    for (auto _ : state)
    {
      for (VirtualReceiver* receiver : receivers)
        receiver->OnLayersChanged();
      // Forces the counters to be written out each iteration; otherwise the compiler could merge
      // increments across iterations.
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTransforms);
  }
  BENCHMARK(BM_transform_SendMessage10k_VirtualCall)->Unit(benchmark::kMicrosecond);
}
