// Particle simulation and vertex fill beside fused reference loops of the same
// arithmetic written here.
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>
#include "bench/BenchClassSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemUpdate.h"
#include "Runtime/Particles/ParticleVertexGeneration.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Sets up its input outside the timed loop, runs one step or one fill per iteration and reports
// particles per second, so an engine call and its hand-written peer can be read side by side.
// BenchSystem makes a game object whose particle system holds 100000 live particles, and the
// simulation benchmarks pass such systems to UpdateParticleSystemList. FillInput gives both fill
// benchmarks equal arrays and an equal output buffer. Simulation state carries over from one
// iteration to the next.
constexpr int kParticles = 100000;

struct BenchSystem
{
  GameObject* go = nullptr;
  ParticleSystem* system = nullptr;

  BenchSystem()
  {
    EnsureBenchMessageSystem();
    go = static_cast<GameObject*>(CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    Object* t = CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault);
    t->Reset();
    go->AddComponentInternal(static_cast<Component*>(t));
    system = static_cast<ParticleSystem*>(CreateObjectOfClass(ClassID::ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    system->Reset();
    // Activate below must not start an empty system; Refill calls Play once the particles are in.
    system->SetPlayOnAwake(false);
    // With emission off the particle count stays what Refill put in, which the item counts rely
    // on.
    system->m_Emission.m_Enabled = false;
    system->m_Initial.gravityModifier = 1.0f;
    // Three curve modules over the particles' life.
    system->m_Velocity.m_Enabled = true;
    system->m_Force.m_Enabled = true;
    system->m_Rotation.m_Enabled = true;
    // The three curves run straight from 0 to 1 over a particle's life and are scaled by 0.5, so a
    // particle halfway through gets 0.25. The fused peer computes the same value as 0.5f * a, so a
    // change to the keys or the scalar has to be made there too.
    for (MinMaxCurve* c : {&system->m_Velocity.x, &system->m_Force.y, &system->m_Rotation.curve})
    {
      const Keyframe keys[2] = {Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, 1)};
      c->maxCurve.Assign(keys, keys + 2);
      c->minMaxState = kMinMaxCurve;
      c->SetScalar(0.5f);
    }
    go->AddComponentInternal(system);
    go->Activate();
    Refill();
  }
  ~BenchSystem()
  {
    system->Clear();
    DestroyGameObjectHierarchy(*go);
  }
  void Refill()
  {
    std::vector<ParticleSystemParticle> p(kParticles);
    for (int i = 0; i < kParticles; ++i)
    {
      p[size_t(i)] = {};
      // Remaining life equals starting life, so age begins at 0. At 0.02 s a step, 1e6 s outlasts
      // the benchmark and no particle expires.
      p[size_t(i)].lifetime = p[size_t(i)].startLifetime = 1e6f;
      p[size_t(i)].randomValue = float(i) / kParticles;
      p[size_t(i)].size = 1.0f;
    }
    system->SetParticles(p.data(), p.size());
    system->Play();
  }
};

void BM_particles_Simulate100k_OneCore(benchmark::State& state)
{
  BenchSystem s;
  for (auto _ : state)
    UpdateParticleSystemList({s.system}, 0.02f, false);
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_particles_Simulate100k_OneCore)->Unit(benchmark::kMillisecond);

// The same arithmetic fused into one loop: gravity, the three linear curves as closed
// forms, integration.
void BM_particles_Simulate100k_FusedPeer(benchmark::State& state)
{
  std::vector<Vector3f> position(kParticles), velocity(kParticles), animated(kParticles);
  std::vector<float> rotation(kParticles), angular(kParticles), lifetime(kParticles, 1e6f), start(kParticles, 1e6f), random(kParticles);
  for (int i = 0; i < kParticles; ++i)
    random[size_t(i)] = float(i) / kParticles;
  const float h = 0.02f;
  for (auto _ : state)
  {
    for (size_t i = 0; i < size_t(kParticles); ++i)
    {
      // Age as a fraction of life: 7.5e5 s left of 1e6 s gives 0.25, and c becomes 0.125.
      const float a = (start[i] - lifetime[i]) / start[i];
      const float c = 0.5f * a;
      velocity[i] = velocity[i] + Vector3f(0, -9.81f * h, 0) + Vector3f(0, c * h, 0);
      // Overwritten, not accumulated: the velocity curve moves the particle in this step without
      // entering its lasting velocity.
      animated[i] = Vector3f(c, 0, 0);
      angular[i] = c;
      lifetime[i] -= h;
      // Uses the velocity already updated in this step, so moving this line above that update
      // would change the integration.
      position[i] = position[i] + (velocity[i] + animated[i]) * h;
      rotation[i] += angular[i] * h;
    }
    benchmark::DoNotOptimize(position.data());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_particles_Simulate100k_FusedPeer)->Unit(benchmark::kMillisecond);

void Simulate16(benchmark::State& state, int workers)
{
  // An existing scheduler is used as it is and left running, in which case workers has no effect;
  // one created here is destroyed at the end.
  const bool own = GetJobSchedulerInstance() == nullptr;
  if (own)
    CreateJobScheduler(workers);
  {
    // The inner scope destroys the systems while the scheduler still exists.
    std::vector<std::unique_ptr<BenchSystem> > systems;
    std::vector<ParticleSystem*> list;
    for (int i = 0; i < 16; ++i)
    {
      // Held by pointer, so growing the vector does not copy a BenchSystem, whose destructor would
      // then destroy the same game object twice.
      systems.push_back(std::make_unique<BenchSystem>());
      list.push_back(systems.back()->system);
    }
    for (auto _ : state)
      UpdateParticleSystemList(list, 0.02f, false);
    state.SetItemsProcessed(state.iterations() * kParticles * 16);
  }
  if (own)
    DestroyJobScheduler();
}
void BM_particles_Simulate16Systems_NoWorkers(benchmark::State& state) { Simulate16(state, 0); }
void BM_particles_Simulate16Systems_SevenWorkers(benchmark::State& state) { Simulate16(state, 7); }
BENCHMARK(BM_particles_Simulate16Systems_NoWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_particles_Simulate16Systems_SevenWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

struct FillInput
{
  ParticleSystemParticles ps;
  ParticleRenderArrays arrays;
  ParticleRenderData data;
  std::vector<ParticleVertex> out;
  FillInput()
  {
    ps.Resize(kParticles);
    arrays.colors.resize_uninitialized(kParticles);
    arrays.sizes.resize_uninitialized(kParticles);
    for (size_t i = 0; i < size_t(kParticles); ++i)
    {
      // A grid 300 wide with 0.01 spacing, at z -10: particle 601 lands at x 0.01, y 0.02.
      ps.position[i] = Vector3f(float(i % 300) * 0.01f, float(i / 300) * 0.01f, -10.0f);
      ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
      ps.rotation[i] = float(i) * 0.001f;
      arrays.colors[i] = ColorRGBA32(255, 128, 0, 255);
      arrays.sizes[i] = 0.1f;
    }
    data.view = data.particleToWorld = Matrix4x4f::Identity();
    data.maxParticleSize = 1e6f;
    out.resize(size_t(kParticles) * 4);
  }
};

void BM_particles_FillBillboards100k(benchmark::State& state)
{
  FillInput in;
  for (auto _ : state)
  {
    FillParticleQuads(in.data, in.ps, in.arrays, 0, kParticles, in.out.data());
    benchmark::DoNotOptimize(in.out.data());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_particles_FillBillboards100k)->Unit(benchmark::kMillisecond);

// A plain quad fill: the centre through the view, four turned corners, the same 52-byte
// vertices with fixed uvs.
void BM_particles_FillBillboards100k_PlainPeer(benchmark::State& state)
{
  FillInput in;
  for (auto _ : state)
  {
    ParticleVertex* v = in.out.data();
    for (size_t i = 0; i < size_t(kParticles); ++i, v += 4)
    {
      const Vector3f c = in.data.view.MultiplyPoint3(in.ps.position[i]);
      // Half the size is folded into sine and cosine. With size 0.1 and rotation 0 the corners
      // come out top left, top right, bottom right, bottom left, each 0.05 from the centre in x
      // and y, which is the order of the uvs below. A positive angle turns the quad clockwise with
      // y up.
      const float h = in.arrays.sizes[i] * 0.5f, cr = std::cos(in.ps.rotation[i]) * h, sr = std::sin(in.ps.rotation[i]) * h;
      const Vector3f corners[4] = {Vector3f(c.x - cr + sr, c.y + cr + sr, c.z), Vector3f(c.x + cr + sr, c.y + cr - sr, c.z),
                                   Vector3f(c.x + cr - sr, c.y - cr - sr, c.z), Vector3f(c.x - cr - sr, c.y - cr + sr, c.z)};
      const Vector2f uv[4] = {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)};
      for (int k = 0; k < 4; ++k)
        v[k] = {corners[k], Vector3f(0, 0, 1), in.arrays.colors[i], uv[k], Vector4f(uv[k].x, uv[k].y, 0, 0)};
    }
    benchmark::DoNotOptimize(in.out.data());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_particles_FillBillboards100k_PlainPeer)->Unit(benchmark::kMillisecond);
}
