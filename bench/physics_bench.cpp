// Physics: the layer's own cost beside Bullet's. 1000 boxes settling on a plane, each
// iteration one step of 1/50 s: through the layer (its report walk, trigger sync and
// the pose read-back of the awake bodies included) against btDiscreteDynamicsWorld::
// stepSimulation on a world built the same way; then a ray through the physics manager
// against Bullet's rayTest on the same world. A step's cost depends on how far the pile
// has settled (sleeping bodies cost little), so both step benchmarks run the same first
// kSteps steps from the same start, with the layer's sleep thresholds and friction.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <memory>
#include <vector>
#include "BenchClassSetup.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"

namespace
{
constexpr int kBoxes = 1000;
// 3 s of simulated time: the pile falls, settles and mostly goes to sleep.
constexpr int kSteps = 150;

PxVec3 BoxPosition(int i)
{
  return PxVec3(float(i % 10) * 1.1f - 5.0f, 0.5f + float(i / 100) * 1.05f, float((i / 10) % 10) * 1.1f - 5.0f);
}

void FillLayerScene(PhysicsScene& scene, std::vector<PhysicsActor*>& bodies)
{
  PxPose ground;
  ground.p = PxVec3(0, -0.5f, 0);
  PhysicsActor* plane = scene.CreateActor(ground, nullptr, nullptr);
  PhysicsShapeDesc floor;
  floor.halfExtents = PxVec3(50, 0.5f, 50);
  scene.CreateShape(*plane, floor);
  for (int i = 0; i < kBoxes; ++i)
  {
    PxPose pose;
    pose.p = BoxPosition(i);
    PhysicsBodyDesc body;
    PhysicsActor* a = scene.CreateActor(pose, &body, nullptr);
    PhysicsShapeDesc box;
    scene.CreateShape(*a, box);
    a->UpdateMassFromShapes(0, 1);
    bodies.push_back(a);
  }
}

void BM_physics_LayerStep1000Boxes(benchmark::State& state)
{
  // The physics manager installs them in the engine; this scene is made without it.
  const bool kitInstalled = InstallPhysicsKitCallbacks();
  PhysicsScene scene;
  std::vector<PhysicsActor*> bodies;
  FillLayerScene(scene, bodies);
  float sum = 0;
  for (auto _ : state)
  {
    scene.Simulate(0.02f);
    scene.GetContactEvents().clear();
    scene.GetTriggerEvents().clear();
    // The write-back reads the awake bodies only.
    for (PhysicsActor* a : bodies)
      if (!a->IsSleeping())
        sum += a->GetGlobalPose().p.y;
  }
  benchmark::DoNotOptimize(sum);
  if (kitInstalled)
    RemovePhysicsKitCallbacks();
}
BENCHMARK(BM_physics_LayerStep1000Boxes)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

struct BulletWorld
{
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btBoxShape floorShape{btVector3(50, 0.5f, 50)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::unique_ptr<btCollisionObject> floor;

  BulletWorld()
  {
    world.setGravity(btVector3(0, -9.81f, 0));
    floor.reset(new btCollisionObject);
    floor->setCollisionShape(&floorShape);
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor->setFriction(std::sqrt(0.6f));
    world.addCollisionObject(floor.get());
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < kBoxes; ++i)
    {
      PxVec3 p = BoxPosition(i);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
      // The layer's defaults: sleep below 0.15 m/s and 0.14 rad/s, friction 0.6 per pair
      // (Bullet multiplies the two bodies' values).
      info.m_linearSleepingThreshold = 0.15f;
      info.m_angularSleepingThreshold = 0.14f;
      info.m_friction = std::sqrt(0.6f);
      bodies.emplace_back(new btRigidBody(info));
      world.addRigidBody(bodies.back().get());
    }
  }
  ~BulletWorld()
  {
    for (auto& b : bodies)
      world.removeRigidBody(b.get());
    world.removeCollisionObject(floor.get());
  }
};

void BM_physics_BulletStep1000Boxes_Peer(benchmark::State& state)
{
  BulletWorld bullet;
  for (auto _ : state)
    bullet.world.stepSimulation(0.02f, 0, 0.02f);
}
BENCHMARK(BM_physics_BulletStep1000Boxes_Peer)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

// Rays from above down onto the settled boxes, cycling over a grid of origins.
PxVec3 RayOrigin(int i)
{
  return PxVec3(float(i % 37) * 0.3f - 5.5f, 30, float((i / 37) % 37) * 0.3f - 5.5f);
}

// The physics manager in its slot over the settled pile: both ray benchmarks cast into
// the same world, the manager's scene (its default material is the manager's, so the
// pile settles as a game's would).
struct SettledManagerScene
{
  PhysicsManager* manager = nullptr;
  Object* previous = nullptr;
  std::vector<PhysicsActor*> bodies;

  SettledManagerScene()
  {
    EnsureBenchMessageSystem();
    manager = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    previous = GetManagerBySlot(kPhysicsManager);
    SetManagerInSlot(kPhysicsManager, manager);
    PhysicsScene& scene = *GetDynamicsScene();
    FillLayerScene(scene, bodies);
    for (int i = 0; i < 100; ++i)
      scene.Simulate(0.02f);
    scene.GetContactEvents().clear();
  }
  ~SettledManagerScene()
  {
    for (PhysicsActor* a : bodies)
      GetDynamicsScene()->ReleaseActor(a);
    SetManagerInSlot(kPhysicsManager, previous);
    DeleteObject(manager);
  }
};

// Built once for both ray benchmarks: with a pile each, whichever ran second was about
// 1.5x slower, so the two did not compare like with like.
SettledManagerScene& Settled()
{
  static SettledManagerScene* settled = new SettledManagerScene;
  return *settled;
}

void BM_physics_ManagerRaycast(benchmark::State& state)
{
  SettledManagerScene& settled = Settled();
  int i = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : state)
  {
    PxVec3 o = RayOrigin(i++);
    hits += settled.manager->Raycast(Ray(Vector3f(o.x, o.y, o.z), Vector3f(0, -1, 0)), 100, hit, ~0) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_physics_ManagerRaycast);

void BM_physics_BulletRayTest_Peer(benchmark::State& state)
{
  Settled();
  btCollisionWorld& world = *static_cast<btCollisionWorld*>(GetDynamicsScene()->GetKitWorld());
  int i = 0, hits = 0;
  for (auto _ : state)
  {
    PxVec3 o = RayOrigin(i++);
    btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 100, o.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    world.rayTest(from, to, cb);
    hits += cb.hasHit() ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_physics_BulletRayTest_Peer);
}
