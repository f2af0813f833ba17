// The character controller: a Move through a level of 500 static boxes (a walker going
// round a ring among them, each move 0.1 with a fall of 0.05), its sweeps counted, beside
// the same number of Bullet convexSweepTest calls of the capsule on the same world.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <vector>
#include "BenchClassSetup.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
constexpr int kBoxes = 500;

struct Level
{
  PhysicsManager* manager = nullptr;
  Object* previous = nullptr;
  std::vector<GameObject*> objects;
  CharacterController* walker = nullptr;

  Level()
  {
    EnsureBenchMessageSystem();
    manager = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    previous = GetManagerBySlot(kPhysicsManager);
    SetManagerInSlot(kPhysicsManager, manager);
    Box(Vector3f(0, -0.5f, 0), Vector3f(200, 1, 200));
    // Pillars and low steps on a grid, the ring of the walk passing among them.
    for (int i = 0; i < kBoxes - 1; ++i)
    {
      float x = float(i % 25) * 3.0f - 36.0f, z = float(i / 25) * 3.0f - 30.0f;
      float h = i % 3 == 0 ? 0.25f : 2.0f;
      Box(Vector3f(x, h / 2, z), Vector3f(0.8f, h, 0.8f));
    }
    GameObject* go = CreateGameObjectWithComponents(EngineString("Walker"), "Transform", nullptr);
    go->QueryComponent<Transform>()->SetPosition(Vector3f(10, 1.1f, 0));
    walker = static_cast<CharacterController*>(AddComponentToGameObject(*go, ClassID::CharacterController, nullptr, nullptr));
    objects.push_back(go);
  }
  void Box(const Vector3f& centre, const Vector3f& size)
  {
    GameObject* go = CreateGameObjectWithComponents(EngineString("Box"), "Transform", nullptr);
    go->QueryComponent<Transform>()->SetPosition(centre);
    static_cast<BoxCollider*>(AddComponentToGameObject(*go, ClassID::BoxCollider, nullptr, nullptr))->SetSize(size);
    objects.push_back(go);
  }
  Vector3f Step(int i)
  {
    float a = float(i) * 0.01f;
    return Vector3f(-std::sin(a) * 0.1f, -0.05f, std::cos(a) * 0.1f);
  }
  ~Level()
  {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      DestroyObjectImmediate(*it);
    SetManagerInSlot(kPhysicsManager, previous);
    DeleteObject(manager);
  }
};

void BM_controller_MoveAmong500Boxes(benchmark::State& state)
{
  Level level;
  uint64_t sweeps = GetDynamicsScene()->GetControllerSweepCount();
  int i = 0, flags = 0;
  for (auto _ : state)
    flags |= level.walker->Move(level.Step(i++));
  benchmark::DoNotOptimize(flags);
  state.counters["sweeps_per_move"] = double(GetDynamicsScene()->GetControllerSweepCount() - sweeps) / double(std::max(i, 1));
}
BENCHMARK(BM_controller_MoveAmong500Boxes)->Unit(benchmark::kMicrosecond);

// The kit's own sweeps: a capsule of the walker's size swept 0.1 along the ring, as
// many per iteration as a move makes on average.
void BM_controller_BulletConvexSweeps_Peer(benchmark::State& state)
{
  Level level;
  uint64_t before = GetDynamicsScene()->GetControllerSweepCount();
  for (int i = 0; i < 200; ++i)
    level.walker->Move(level.Step(i));
  int perMove = int(std::lround(double(GetDynamicsScene()->GetControllerSweepCount() - before) / 200.0));
  btCollisionWorld& world = *static_cast<btCollisionWorld*>(GetDynamicsScene()->GetKitWorld());
  btCapsuleShape capsule(0.3f, 1.4f);
  Vector3f p = level.walker->GetControllerPosition();
  // The walker's own capsule out of the way: the layer's sweeps skip it too.
  level.walker->SetEnabled(false);
  int i = 0, hits = 0;
  for (auto _ : state)
  {
    for (int s = 0; s < perMove; ++s)
    {
      Vector3f d = level.Step(i + s);
      btTransform from(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
      btTransform to(btQuaternion::getIdentity(), btVector3(p.x + d.x, p.y + d.y, p.z + d.z));
      btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
      world.convexSweepTest(&capsule, from, to, cb, 0);
      hits += cb.hasHit() ? 1 : 0;
    }
    ++i;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["sweeps_per_iteration"] = perMove;
}
BENCHMARK(BM_controller_BulletConvexSweeps_Peer)->Unit(benchmark::kMicrosecond);
}
