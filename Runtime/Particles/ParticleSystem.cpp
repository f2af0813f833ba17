/*
 * Runs a particle system from its play controls through the simulation to the bounds its renderer
 * gets. BeginUpdate gathers transform, collision planes and step length on the main thread, Update
 * advances the clock in sub-steps, and EndUpdate reports and publishes the outcome. In a sub-step
 * the existing particles move and age first; then new ones are spawned and caught up by the part
 * of the step they have already lived. Events for sub-emitters wait in a buffer until
 * SpawnSubEmitterParticles turns them into particles of other systems. The clock, the pending
 * requests and the play flags that tie these phases together live in m_State.
 */
#include "Runtime/Particles/ParticleSystem.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Particles/ParticleKernels.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemUpdate.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(ParticleSystem, &ParticleSystem::InitializeClass, &ParticleSystem::CleanupClass)

namespace
{
  // Splits a variable frame into equal steps of at most 0.03 s: 0.05 gives ceil(1.67) = 2 steps of
  // 0.025, while 0.02 stays a single step.
  float StepLength(float d, bool fixedStep, float fixedLength)
  {
    if (fixedStep)
      return fixedLength;
    return d > 0.03f ? d / std::ceil(d / 0.03f) : d;
  }
  // With a length of 5, a time of 5.2 becomes 0.2 when looping and 5 when not.
  float WrapOrLimit(float t, float length, bool looping) { return looping ? std::fmod(t, length) : std::min(t, length); }
  // Sub-steps of one frame at the most: a playback speed or a fast-forward far beyond the
  // frame would otherwise step for hours; the time past them is dropped.
  constexpr int64_t kMaxSubStepsPerFrame = 10000;
  // And at most this many particle updates a frame (sub-steps x particles): a full
  // system at a huge playback speed would otherwise take seconds a frame.
  constexpr int64_t kMaxParticleStepsPerFrame = 4000000;

  float FixedStepLength()
  {
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
  }
  void UpdateAllParticleSystemsStep() { UpdateAllParticleSystems(); }
  // The sum is made in 64 bits and then clamped. A 32-bit sum could overflow to a negative count,
  // which EmitInterval would take for no requests.
  int32_t SaturatingAdd(int32_t a, int64_t b) { return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX)); }
}

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
  TransferModuleEnabled(transfer, m_Enabled);
  transfer.TransferWithTypeString(subEmitterBirth, "subEmitterBirth", GetPPtrTypeName<ParticleSystem>());
  transfer.TransferWithTypeString(subEmitterDeath, "subEmitterDeath", GetPPtrTypeName<ParticleSystem>());
  transfer.TransferWithTypeString(subEmitterCollision, "subEmitterCollision", GetPPtrTypeName<ParticleSystem>());
}

template<class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
  // One name per plane slot: if kMaxPlanes grows, names must be added too, or the new slots are
  // left with null names.
  static const char* const kNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
  TransferModuleEnabled(transfer, m_Enabled);
  transfer.Transfer(type, "type");
  for (int i = 0; i < kMaxPlanes; ++i)
    transfer.TransferWithTypeString(planes[i], kNames[i], GetPPtrTransformTypeName());
  transfer.Transfer(dampen, "dampen");
  transfer.Transfer(bounce, "bounce");
  transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
  transfer.Transfer(minKillSpeed, "minKillSpeed");
}

// tn is the system's time divided by its length, not a particle's age.
float EvaluateStartSpeed(const MinMaxCurve& curve, float tn, float r) { return curve.EvaluateWithConstants(tn, r); }

ParticleSystem::ParticleSystem(MemoryLabel label, CreationKind kind) : Component(label, kind)
{
  // The node points back to its system, so that a walk over the active list can get from node to
  // system.
  m_ActiveNode.SetData(this);
  m_Shape.SetOwner(this);
}

ParticleSystem::~ParticleSystem()
{
  m_ActiveNode.RemoveFromList();
}

void ParticleSystem::OnMeshDeletedHandler(Object* receiver, int, MessageArgument&) { static_cast<ParticleSystem*>(receiver)->OnMeshDeleted(); }
void ParticleSystem::OnMeshModifiedHandler(Object* receiver, int, MessageArgument&) { static_cast<ParticleSystem*>(receiver)->OnMeshModified(); }

void ParticleSystem::InitializeClass()
{
  RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnMeshDeletedHandler, 0);
  RegisterMessageHandler(kClassID, kDidModifyMesh, &OnMeshModifiedHandler, 0);
  SetPlayerLoopStep(kStepUpdateParticleSystems, &UpdateAllParticleSystemsStep);
}

void ParticleSystem::CleanupClass()
{
  // Cleared only while the step is still this class's own function, so a step installed by someone
  // else in the meantime stays.
  if (GetPlayerLoopHooks().steps[kStepUpdateParticleSystems] == &UpdateAllParticleSystemsStep)
    SetPlayerLoopStep(kStepUpdateParticleSystems, nullptr);
}

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Settings.lengthInSec, "lengthInSec");
  transfer.Transfer(m_Settings.startDelay, "startDelay");
  transfer.Transfer(m_Settings.speed, "speed");
  transfer.TransferWithTypeString(m_Settings.randomSeed, "randomSeed", "UInt32");
  transfer.Transfer(m_Settings.looping, "looping");
  transfer.Transfer(m_Settings.prewarm, "prewarm");
  transfer.Transfer(m_Settings.playOnAwake, "playOnAwake");
  transfer.Transfer(m_Settings.moveWithTransform, "moveWithTransform");
  m_Settings.Clamp();
  // The initial module always runs: it is always stored as enabled.
  m_Initial.m_Enabled = true;
  // Stores each module under the name it gives itself and checks it straight after its transfer,
  // whichever way the data goes.
  auto module = [&transfer](auto& m) {
    transfer.Transfer(m, m.GetName());
    m.CheckConsistency();
  };
  module(m_Initial);
  module(m_Shape);
  module(m_Emission);
  module(m_Size);
  module(m_Rotation);
  module(m_Color);
  module(m_UV);
  module(m_Velocity);
  module(m_Force);
  module(m_ClampVelocity);
  module(m_SizeBySpeed);
  module(m_RotationBySpeed);
  module(m_ColorBySpeed);
  module(m_Collision);
  module(m_Sub);
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

void ParticleSystem::JoinActiveList()
{
  // Play, Emit, Simulate and Awake may all ask for this in turn; the test keeps the system in the
  // list once.
  if (!m_ActiveNode.IsInList())
    GetActiveParticleSystems().PushBack(m_ActiveNode);
}

void ParticleSystem::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // Seeded before Play, because a prewarm started there already draws random numbers.
  m_Initial.Seed(m_Settings.randomSeed);
  m_Shape.Init(m_Settings.randomSeed);
  GameObject* go = GetGameObjectPtr();
  if (go == nullptr || !go->IsActive())
    return;
  // Taken before the first update, so that the emitter velocity is measured from here and not from
  // a stale position.
  if (Transform* t = go->QueryComponent<Transform>())
    m_State.lastPosition = t->GetPosition();
  if (m_Settings.playOnAwake)
    Play(true);
  JoinActiveList();
}

void ParticleSystem::Deactivate(DeactivationKind)
{
  m_ActiveNode.RemoveFromList();
}

void ParticleSystem::AddDefaultRenderer()
{
  GameObject* go = GetGameObjectPtr();
  if (go == nullptr || go->QueryComponent<ParticleSystemRenderer>() != nullptr)
    return;
  EngineString error;
  Component* added = AddComponentToGameObject(*go, ClassID::ParticleSystemRenderer, nullptr, &error);
  // A failed add leaves the system without a renderer, which BeginUpdate and EndUpdate both
  // accept.
  if (!error.empty() || added == nullptr)
  {
    if (!error.empty())
      LogString(error.c_str());
    return;
  }
  ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(added);
  Material* material = static_cast<Material*>(GetBuiltinResourceManager().GetResource(ClassID::Material, EngineString("Default-Particle.mat")));
  // Slot 0 must exist before it is set; a renderer that already has more slots keeps them.
  renderer->SetMaterialCount(std::max(renderer->GetMaterialCount(), 1));
  renderer->SetMaterial(PPtr<Material>(material), 0);
}

// ---------------------------------------------------------------- play controls

void ParticleSystem::Restart(bool allowPrewarm)
{
  // Simulate(0) sets the clock back by the longest lifetime and runs it up to the start of a
  // cycle, so a loop appears already under way. It ends with playing cleared, so the flag and the
  // clock are set after it.
  if (m_Settings.prewarm && m_Settings.looping && allowPrewarm)
    Simulate(0.0f);
  // With prewarm set the start delay is not armed, even when this call may not prewarm.
  if (!m_Settings.prewarm)
    m_State.delayRemaining = m_Settings.startDelay;
  m_State.playing = true;
  m_State.time = 0.0f;
  m_State.accumulatedTime = 0.0f;
  m_State.emissionCounter = EmissionCounter();
  JoinActiveList();
}

void ParticleSystem::Play(bool allowPrewarm)
{
  // A sub-emitter is driven by the events of its parent and does not start by itself.
  if (m_State.isSubEmitter)
    return;
  m_State.emissionHalted = false;
  m_State.playing = true;
  // Pause and Simulate clear stopped, so after them Play goes on from the current time instead of
  // starting over.
  if (m_State.stopped)
    Restart(allowPrewarm);
}

void ParticleSystem::Stop()
{
  // playing stays set so that the living particles run out their time; EndUpdate clears it once
  // the last one is gone.
  m_State.stopped = true;
  m_State.emissionHalted = true;
}

void ParticleSystem::Pause()
{
  m_State.playing = false;
  m_State.stopped = false;
}

void ParticleSystem::Clear()
{
  m_Particles.Resize(0);
  // With emission halted the system was only waiting for its particles to die, so it ends here.
  if (m_State.emissionHalted)
    m_State.playing = false;
  m_ActiveNode.RemoveFromList();
  // Without particles the bounds shrink to zero, and EndUpdate passes that box on to the renderer.
  ComputeBounds();
  EndUpdate();
}

bool ParticleSystem::IsAlive() const
{
  // A paused system counts as alive even without particles, because Pause clears stopped.
  return m_State.playing || !m_State.stopped || m_Particles.GetParticleCount() > 0;
}

void ParticleSystem::Emit(int count)
{
  // An idle system is woken for these particles alone: halted emission keeps the emission module
  // from adding its own, and EndUpdate ends the system when they have died.
  if (!m_State.playing && m_State.stopped)
  {
    m_State.playing = true;
    m_State.emissionHalted = true;
    JoinActiveList();
  }
  // Only queued; the next EmitInterval makes the particles and clears the count.
  m_State.emitRequests = SaturatingAdd(m_State.emitRequests, count);
}

// Returns the array size after the spawn, not the number of new particles. With 900 living,
// maxNumParticles at 1000 and 300 requested, wanted is 1000 and 100 are born. Reaching
// maxNumParticles is normal and goes unreported; only the two fixed limits set m_CapHit.
size_t ParticleSystem::CappedParticleCount(size_t first, int64_t requests)
{
  const size_t stored = size_t(std::max(m_Initial.maxNumParticles, 0));
  const size_t wanted = std::min(first + size_t(std::max<int64_t>(requests, 0)), stored);
  const size_t count = std::min({wanted, kMaxParticlesPerSystem, first + kMaxSpawnPerStep});
  // Said by the main thread's end of the update: this runs in the system's job.
  if (count < wanted)
    m_CapHit = true;
  // The fixed limits do not take away living particles: if they fall below first, first is
  // returned. A maxNumParticles lowered below the living count does, since wanted is then smaller
  // than first.
  return std::max(count, std::min(first, wanted));
}

void ParticleSystem::GetParticles(ParticleSystemParticle* out, size_t n)
{
  EnsureRotationAxes();
  if (!m_Particles.hasEmitAccumulators)
    m_Particles.AddEmitAccumulators();
  m_Particles.CopyToScriptParticles(out, std::min(n, m_Particles.array_size()));
}

void ParticleSystem::SetParticles(const ParticleSystemParticle* in, size_t n)
{
  EnsureRotationAxes();
  if (!m_Particles.hasEmitAccumulators)
    m_Particles.AddEmitAccumulators();
  m_Particles.Resize(n);
  m_Particles.CopyFromScriptParticles(in, n);
  size_t count = n;
  // A negative lifetime marks a dead particle. KillParticle lowers count and fills slot i with the
  // last particle, so i stays put to test the newcomer.
  for (size_t i = 0; i < count;)
  {
    if (m_Particles.lifetime[i] < 0.0f)
      KillParticle(m_Settings, m_State, m_Particles, i, count);
    else
      ++i;
  }
  m_Particles.Resize(count);
}

void ParticleSystem::Simulate(float t)
{
  // The same resets as in Restart, without its prewarm run.
  if (!m_State.playing && !m_State.isSubEmitter)
  {
    m_State.emissionHalted = false;
    m_State.playing = true;
    if (m_State.stopped)
    {
      if (!m_Settings.prewarm)
        m_State.delayRemaining = m_Settings.startDelay;
      m_State.time = 0.0f;
      m_State.accumulatedTime = 0.0f;
      m_State.emissionCounter = EmissionCounter();
      JoinActiveList();
    }
  }
  // The delay is paid out of the requested time: with 2 s left, Simulate(5) passes on 3 s, while
  // Simulate(1) passes on 0 and leaves 1 s of delay.
  if (m_State.delayRemaining > 0.0f)
  {
    const float rest = std::max(t - m_State.delayRemaining, 0.0f);
    m_State.delayRemaining = std::max(m_State.delayRemaining - t, 0.0f);
    t = rest;
  }
  float d = 0.0f;
  if (!PrepareSimulation(t, d))
    return;
  UpdateParticleSystemList(std::vector<ParticleSystem*>{this}, d, true);
  // Leaves the system paused rather than stopped, so a later Play continues from the simulated
  // time.
  m_State.playing = false;
  m_State.stopped = false;
}

// Long times are not simulated in full: only about the last longest lifetime M is stepped, as
// older particles would be dead by then. The clock is put at the start of that stretch and its
// length returned in simulateTime. With t = 10.25, M = 2, F = 0.5 and a length of 5, r is 0.25, s
// is 8, the clock starts at 3 and 2.25 s are simulated.
bool ParticleSystem::PrepareSimulation(float t, float& simulateTime)
{
  const float L = m_Settings.lengthInSec, S = m_Initial.startLifetime.scalar, F = FixedStepLength();
  if (!m_Settings.looping && t > L + S)
    return false;
  const float M = m_Sub.m_Enabled ? std::max(S, GetMaxSubEmitterLifetime(S)) : S;
  const float r = std::fmod(t, F);
  float D = M + r;
  float s = t - M - r;
  // Without prewarm there is nothing before time zero, so the stretch is cut to t. With prewarm s
  // may go negative and reach into the cycle before: t = 0, M = 2 and a length of 5 start the
  // clock at 3 and simulate 2 s.
  if (!m_Settings.prewarm)
  {
    s = std::max(s, 0.0f);
    D = std::min(D, t);
  }
  const bool negative = s < 0.0f;
  const float A = std::fabs(s);
  // Into the cycle by a remainder, not by adding cycles one at a time.
  s = std::fmod(s, L);
  if (s < 0.0f)
    s += L;
  m_State.time = std::fmod(s, L);
  EmissionCounter counter;
  // Replays the emission of the skipped time just for the fraction left in the counter; the
  // particle counts are thrown away.
  if (m_Emission.m_Enabled && F > 0.0f)
  {
    // Counted steps: a step far smaller than the time would not move a running sum.
    for (int64_t k = 0; s + float(k) * F + 0.0001f < s + A && k < kMaxSubStepsPerFrame; ++k)
    {
      const float u = s + float(k) * F;
      int count = 0, rateCount = 0;
      m_Emission.Emit(counter, count, rateCount, Vector3f(0, 0, 0), std::fmod(u, L), std::fmod(u + F, L), F, L);
    }
  }
  // For a start before zero the fraction is mirrored, 0.3 becoming 0.7.
  m_State.emissionCounter.accumulator = (negative ? 1.0f - counter.accumulator : counter.accumulator) + 0.0001f;
  simulateTime = D;
  return true;
}

// Adds up lifetimes along the chain of sub-emitters: a base of 2 s, a sub-emitter of 3 s and its
// own of 1 s give 6. Without sub-emitters the result is 0, hence the caller's maximum with its own
// lifetime.
float ParticleSystem::GetMaxSubEmitterLifetime(float base) const
{
  // A cycle of references stops at a system already on the walk.
  std::vector<std::pair<const ParticleSystem*, float> > stack{{this, base}};
  std::set<const ParticleSystem*> visited{this};
  float result = 0.0f;
  while (!stack.empty())
  {
    const auto [system, lifetime] = stack.back();
    stack.pop_back();
    ParticleSystem* subs[kSubEmitterKindCount];
    GetSubEmitterSystems(system->m_Sub, subs);
    for (ParticleSystem* sub : subs)
    {
      if (sub == nullptr)
        continue;
      const float a = lifetime + sub->m_Initial.startLifetime.scalar;
      result = std::max(result, a);
      if (visited.insert(sub).second)
        stack.push_back({sub, a});
    }
  }
  return result;
}

// ---------------------------------------------------------------- the frame's update

void ParticleSystem::Update(float dt, bool fixedStep)
{
  // Playback speed scales the time before it is split into steps, so in variable mode a high speed
  // gives more steps, not ones above 0.03 s. A negative speed counts as zero.
  const float d = dt * std::max(m_Settings.speed, 0.0f);
  const float h = StepLength(d, fixedStep, jobFixedStepLength);
  if (h < 0.00001f)
    return;
  if (m_State.playing)
  {
    m_State.accumulatedTime += d;
    // Emission by distance is worked out once for the whole frame, ahead of the sub-steps, which
    // then leave the emission module out.
    if (m_State.distanceEmission)
    {
      const float t1 = WrapOrLimit(m_State.time + m_State.accumulatedTime, m_Settings.lengthInSec, m_Settings.looping);
      EmitInterval(m_State.time, t1, d, !m_State.emissionHalted);
    }
    RunSubSteps(h);
    // Must come before ComputeBounds, which pads the box by the maxSize found here.
    UpdateSizeAndTiles();
  }
  ComputeBounds();
  if (m_State.sortMode > 1)
    SortParticles(m_Particles, m_State.sortMode, Matrix4x4f::Identity());
}

void ParticleSystem::RunSubSteps(float h)
{
  ParticleSystemRuntimeState& s = m_State;
  // Only time past the delay is stepped: 0.1 left and 0.25 accumulated give 0.15 to step, while
  // 0.5 left and 0.25 accumulated leave 0.25 of delay and nothing to step.
  if (s.delayRemaining > 0.0f)
  {
    s.delayRemaining -= s.accumulatedTime;
    s.accumulatedTime = std::max(-s.delayRemaining, 0.0f);
    s.delayRemaining = std::max(s.delayRemaining, 0.0f);
  }
  if (s.accumulatedTime >= h)
  {
    const float steps = s.accumulatedTime / h;
    // The test guards the cast, since converting a float beyond the range of int is undefined.
    s.subStepsMinusOne = steps < 2147483647.0f ? int(steps) - 1 : 2147483646;
    // Counted as well: far beyond h a subtraction may leave the time unchanged.
    const int64_t limit = std::min(int64_t(s.subStepsMinusOne) + 2, kMaxSubStepsPerFrame);
    int64_t work = 0;   // particle updates so far, those just spawned included
    for (int64_t k = 0; s.accumulatedTime >= h && k < limit && work < kMaxParticleStepsPerFrame; ++k)
    {
      const float t0 = s.time;
      s.AdvanceTime(h, m_Settings.lengthInSec, m_Settings.looping);
      const float t1 = s.time;
      // Set before EmitInterval, so from the step that reaches the end onwards only particles
      // requested through Emit are still made.
      if (!m_Settings.looping && t1 >= m_Settings.lengthInSec)
      {
        s.stopped = true;
        s.emissionHalted = true;
      }
      // Existing particles move before new ones are emitted. The other way round, the newborn
      // would get a full step on top of the partial one SpawnParticles gives them.
      UpdateParticles(0, h);
      EmitInterval(t0, t1, h, !s.distanceEmission && !s.emissionHalted);
      s.accumulatedTime -= h;
      work += std::max<int64_t>(int64_t(m_Particles.array_size()), 1);
    }
    // A whole step still left means a limit ended the loop; carried over, such time would pile up
    // from frame to frame. An ordinary remainder below h is kept for the next update.
    if (s.accumulatedTime >= h)
      s.accumulatedTime = 0.0f;
  }
  // Back to zero for spawns outside this loop, such as those for sub-emitter events, which read it
  // in SpawnParticles.
  s.subStepsMinusOne = 0;
}

// Returns the end of the range that is already integrated: first when integrate is false or the
// first block has a death, end when no particle dies. The caller has to integrate the rest.
size_t ParticleSystem::UpdateModules(size_t first, size_t end, float h, bool integrate)
{
  // Every module over one block before the next block: the block's arrays stay in the
  // cache. Each module still sees its particles in index order, so per-step draws come
  // out as from whole passes.
  constexpr size_t kBlock = 1024;
  ParticleSystemParticles& ps = m_Particles;
  size_t integrated = first;
  // Already multiplied by h, so this is the velocity gained in one step.
  const Vector3f gravity = m_Force.m_Enabled ? m_Initial.GetGravity(m_Settings, m_State) * h : Vector3f(0, 0, 0);
  for (size_t from = first; from < end; from += kBlock)
  {
    const size_t to = std::min(from + kBlock, end);
    // The rotation and velocity modules write over the zeroed values themselves, the
    // force module adds the gravity in its own pass over the velocities.
    m_Initial.Update(m_Settings, m_State, ps, from, to, h, !m_Velocity.m_Enabled, !m_Rotation.m_Enabled, !m_Force.m_Enabled);
    // The ages once for every module of the block (the same division each would make).
    float ages[kBlock];
    NormalizedAgesRun(ps.startLifetime.data() + from, ps.lifetime.data() + from, ages, to - from);
    if (m_Rotation.m_Enabled)
      m_Rotation.Update(ps, from, to, ages, true);
    if (m_Velocity.m_Enabled)
      m_Velocity.Update(m_Settings, m_State, ps, from, to, ages, true);
    if (m_Force.m_Enabled)
      m_Force.Update(m_Settings, m_State, ps, from, to, h, ages, &gravity);
    // Runs after velocity and force to work on the velocities they leave, and before rotation by
    // speed, which thus comes after the limit.
    if (m_ClampVelocity.m_Enabled)
      m_ClampVelocity.Update(ps, from, to, ages);
    if (m_RotationBySpeed.m_Enabled)
      m_RotationBySpeed.Update(ps, from, to);
    // While nothing dies the block is integrated here, still in the cache. A death moves
    // the last particle into its slot, so from the first block with one the integration
    // waits until every particle has its modules.
    if (integrate && integrated == from &&
        IntegrateRunWithoutDeaths(ps.lifetime.data() + from, ps.position.data() + from, ps.rotation.data() + from, ps.velocity.data() + from,
                                  ps.animatedVelocity.data() + from, ps.angularVelocity.data() + from, h, to - from))
      integrated = to;
  }
  return integrated;
}

void ParticleSystem::IntegrateParticles(size_t first, float h)
{
  ParticleSystemParticles& ps = m_Particles;
  size_t count = ps.array_size();
  // Raw pointers: the arrays keep their storage while particles only move within them.
  float* lifetime = ps.lifetime.data();
  float* rotation = ps.rotation.data();
  const float* angular = ps.angularVelocity.data();
  Vector3f* position = ps.position.data();
  const Vector3f* velocity = ps.velocity.data();
  const Vector3f* animated = ps.animatedVelocity.data();
  for (size_t i = first; i < count;)
  {
    // Aged before it is moved, so a dying particle reaches KillParticle at the position it had
    // before this step.
    lifetime[i] -= h;
    if (lifetime[i] < 0.0f)
    {
      // With count 5 and i = 1, particle 4 moves into slot 1 and count becomes 4. Going on without
      // advancing i gives the moved particle its own step.
      KillParticle(m_Settings, m_State, ps, i, count);
      continue;
    }
    position[i] = position[i] + (velocity[i] + animated[i]) * h;
    rotation[i] += angular[i] * h;
    ++i;
  }
  ps.Resize(count);
}

void ParticleSystem::UpdateCollisionAndSubEmitters(size_t first, size_t end, size_t& count, float h)
{
  // Birth sub-emitters run while the range is still whole. Collision may then kill particles and
  // lower count, so the caller must resize the arrays to count afterwards.
  if (m_Sub.m_Enabled)
    m_Sub.EmitOnBirth(m_Settings, m_State, m_Particles, first, std::min(end, count), h);
  if (m_Collision.m_Enabled)
    m_Collision.Update(m_Settings, m_State, m_Particles, first, end, count, h);
}

void ParticleSystem::UpdateParticles(size_t first, float h)
{
  // The modules run first, as the argument. IntegrateParticles then finishes what they left and
  // drops the dead, so count has to be read after it.
  IntegrateParticles(UpdateModules(first, m_Particles.array_size(), h, true), h);
  size_t count = m_Particles.array_size();
  UpdateCollisionAndSubEmitters(first, count, count, h);
  m_Particles.Resize(count);
}

void ParticleSystem::EmitInterval(float t0, float t1, float step, bool countRate)
{
  int rateCount = 0;
  if (countRate && m_Emission.m_Enabled)
  {
    int n = 0;
    m_Emission.Emit(m_State.emissionCounter, n, rateCount, m_State.emitterVelocity, t0, t1, step, m_Settings.lengthInSec);
    // Added to what Emit has queued, so both go through the same cap and the same spawn.
    m_State.emitRequests = SaturatingAdd(m_State.emitRequests, n);
  }
  if (m_State.emitRequests > 0)
  {
    const size_t first = m_Particles.array_size();
    const size_t count = CappedParticleCount(first, m_State.emitRequests);
    // Resized even when count is below first, which is how a lowered maxNumParticles trims the
    // living particles.
    m_Particles.Resize(count);
    // A system that moves with its transform keeps its particles in local space, so they are born
    // under the identity; otherwise localToWorld places them.
    if (count > first)
      SpawnParticles(first, step, t1, rateCount, m_State.emissionCounter, m_State.emitterVelocity,
                     m_Settings.moveWithTransform ? Matrix4x4f::Identity() : m_State.localToWorld);
  }
  // Requests beyond the cap are dropped here, not carried into the next step.
  m_State.emitRequests = 0;
}

void ParticleSystem::SpawnParticles(size_t first, float h, float t, int rateCount, const EmissionCounter& counter, const Vector3f& emitterVelocity,
                                    const Matrix4x4f& birth)
{
  ParticleSystemParticles& ps = m_Particles;
  m_Initial.Spawn(m_Settings, ps, birth, first, t);
  if (m_Shape.m_Enabled)
    m_Shape.Spawn(ps, birth, first);
  const float tn = t / m_Settings.lengthInSec;
  const Vector3f inherited = emitterVelocity * m_Initial.inheritVelocity;
  const float back = float(m_State.subStepsMinusOne);
  size_t count = ps.array_size();
  for (size_t i = first; i < count;)
  {
    const size_t j = i - first;
    // f is the part of the step a particle has already lived. Those emitted by rate are spaced
    // evenly: an accumulator of 0.25 and an interval of 0.5 give 0.125, 0.625 and so on. The ones
    // after rateCount get 0 and are born at the end of the step.
    const float f = j < size_t(std::max(rateCount, 0)) ? (float(j) + counter.accumulator) * counter.interval : 0.0f;
    ps.velocity[i] = ps.velocity[i] * EvaluateStartSpeed(m_Initial.startSpeed, tn, ps.randomValue[i]);
    const float a = f * h;
    // One particle with its own age as the step. It is not integrated in there, because the
    // inherited velocity and the shift of its position have to come first.
    UpdateModules(i, i + 1, a);
    // Added after the modules, so in this first partial step a speed limit does not act on the
    // emitter's own motion.
    ps.velocity[i] = ps.velocity[i] + inherited;
    // Moves the birth point back along the emitter's path: f = 0.25, back = 2 and h = 0.02 make
    // 0.045 s, which at 10 units per second is 0.45 units.
    ps.position[i] = ps.position[i] - emitterVelocity * ((f + back) * h);
    ps.lifetime[i] -= a;
    // A lifetime shorter than the age at birth ends the particle at once. The last new particle
    // takes its slot and has not been handled yet, so i stays.
    if (ps.lifetime[i] < 0.0f)
    {
      KillParticle(m_Settings, m_State, ps, i, count);
      continue;
    }
    ps.position[i] = ps.position[i] + (ps.velocity[i] + ps.animatedVelocity[i]) * a;
    ps.rotation[i] += ps.angularVelocity[i] * a;
    const size_t before = count;
    UpdateCollisionAndSubEmitters(i, i + 1, count, a);
    // A lower count means that the collision killed this particle and slot i now holds another one
    // that still needs its turn.
    if (count == before)
      ++i;
  }
  ps.Resize(count);
}

void ParticleSystem::UpdateSizeAndTiles()
{
  // Built up anew from 1 by the modules that are on. It is a bound taken from their curves, so no
  // pass over the particles is needed.
  m_State.maxSize = 1.0f;
  m_State.tilesX = m_State.tilesY = 1;
  m_Initial.ScaleSizeBound(m_State);
  if (m_Size.m_Enabled)
    SizeModule::ScaleSizeBound(m_Size.curve, m_State);
  if (m_UV.m_Enabled)
    m_UV.PublishTiles(m_State);
  if (m_SizeBySpeed.m_Enabled)
    SizeModule::ScaleSizeBound(m_SizeBySpeed.curve, m_State);
}

void ParticleSystem::ComputeBounds()
{
  const size_t n = m_Particles.array_size();
  // PointBounds needs at least one point, so an empty system is handled here.
  if (n == 0)
  {
    m_State.boundsMin = m_State.boundsMax = Vector3f(0, 0, 0);
    return;
  }
  Vector3f lo, hi;
  PointBounds(m_Particles.position.data(), n, lo, hi);
  // A maxSize of 2 pads each side by 1.42, just over half the diagonal of a 2 by 2 square (1.414),
  // so a square of that size stays inside however it is turned.
  const float grow = m_State.maxSize * 1.42f * 0.5f;
  m_State.boundsMin = lo - Vector3f(grow, grow, grow);
  m_State.boundsMax = hi + Vector3f(grow, grow, grow);
}

void ParticleSystem::ApplyRenderModules(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const
{
  const size_t n = ps.array_size();
  // The modules change these copies while ps stays as simulated, so effects do not build up from
  // one draw to the next.
  arrays.colors.assign(ps.color.begin(), ps.color.begin() + n);
  arrays.sizes.assign(ps.size.begin(), ps.size.begin() + n);
  if (m_Color.m_Enabled)
    m_Color.Apply(ps, arrays);
  if (m_ColorBySpeed.m_Enabled)
    m_ColorBySpeed.Apply(ps, arrays);
  if (m_Size.m_Enabled)
    m_Size.Apply(ps, arrays);
  if (m_SizeBySpeed.m_Enabled)
    m_SizeBySpeed.Apply(ps, arrays);
  // When false, frames may still hold values of an earlier draw, so readers have to check this
  // flag first.
  arrays.hasFrames = m_UV.m_Enabled;
  if (m_UV.m_Enabled)
  {
    // Left uninitialized, so Apply has to write all n frames.
    arrays.frames.resize_uninitialized(n);
    m_UV.Apply(ps, arrays);
  }
}

// ---------------------------------------------------------------- main-thread preparation and end

bool ParticleSystem::BeginUpdate(float dt)
{
  GameObject* go = GetGameObjectPtr();
  if (go == nullptr || !go->IsActive())
    return false;
  m_State.distanceEmission = m_Emission.m_Type == 1;
  Transform* transform = go->QueryComponent<Transform>();
  if (transform != nullptr)
    transform->GetLocalToWorldMatrixNoScale(m_State.localToWorld);
  // dt is the divisor, so frames of 0.0001 s or less keep the previous velocity. A move of 0.5 in
  // 0.02 s gives 25 units per second; a system that moves with its transform gets zero.
  if (m_State.playing && dt > 0.0001f && transform != nullptr)
  {
    const Vector3f p = transform->GetPosition();
    m_State.emitterVelocity = m_Settings.moveWithTransform ? Vector3f(0, 0, 0) : (p - m_State.lastPosition) / dt;
    m_State.lastPosition = p;
  }
  if (m_Collision.m_Enabled)
    m_Collision.BuildPlanes(m_Settings, m_State);
  if (ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>())
  {
    m_State.sortMode = renderer->m_SortMode;
    if (renderer->m_RenderMode == kParticleRenderMesh)
      PrepareParticleSystemTreeForMeshes(*this);
  }
  // Added before the update because the birth events of EmitOnBirth are worked out during it.
  if (m_Sub.m_Enabled && m_Sub.HasSubEmitter(kSubEmitterBirth) && !m_Particles.hasEmitAccumulators)
    m_Particles.AddEmitAccumulators();
  // Read on the main thread; Update runs in a job and uses this copy instead of asking the time
  // manager.
  jobFixedStepLength = FixedStepLength();
  return true;
}

void ParticleSystem::EndUpdate()
{
  // The flag is raised during the update and reported here, once per system, since m_CapReported
  // is not cleared again.
  if (m_CapHit && !m_CapReported)
  {
    m_CapReported = true;
    WarningStringObject(FormatToString("ParticleSystem '%s' asks for more particles than a system may have (%zu) or make in one step (%zu); the "
                                       "rest are not made.",
                                       GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "", kMaxParticlesPerSystem, kMaxSpawnPerStep),
                        this);
  }
  // The common end for Stop, a one-shot that ran out and a single Emit: emission is halted and the
  // last particle has died.
  if (m_Particles.array_size() == 0 && m_State.playing && m_State.emissionHalted)
  {
    m_State.playing = false;
    m_ActiveNode.RemoveFromList();
  }
  GameObject* go = GetGameObjectPtr();
  ParticleSystemRenderer* renderer = go != nullptr ? go->QueryComponent<ParticleSystemRenderer>() : nullptr;
  if (renderer == nullptr)
    return;
  AABB box((m_State.boundsMin + m_State.boundsMax) * 0.5f, (m_State.boundsMax - m_State.boundsMin) * 0.5f);
  // The bounds are in the space of the particles, so for a local simulation the box is taken into
  // the world first.
  if (m_Settings.moveWithTransform)
  {
    if (Transform* t = go->QueryComponent<Transform>())
    {
      AABB moved;
      box.TransformByTR(t->GetPosition(), t->GetRotation(), moved);
      box = moved;
    }
  }
  renderer->SetWorldAABB(box);
}

// ---------------------------------------------------------------- sub-emitters

int ParticleSystem::EstimateSubEmitterEvents(float dt, bool fixedStep)
{
  // Does more than estimate: it also copies what birth events need from the sub-emitters into this
  // system's state, and marks them as sub-emitters with their own emission halted.
  ParticleSystem* subs[kSubEmitterKindCount];
  GetSubEmitterSystems(m_Sub, subs);
  if (!m_Sub.m_Enabled)
    return 0;
  int n = 0;
  for (int k = 0; k < kSubEmitterKindCount; ++k)
  {
    if (subs[k] == nullptr)
      continue;
    m_State.hasSubEmitter[k] = true;
    m_State.subEmitterEmission[k] = subs[k]->m_Emission;
    subs[k]->m_State.emissionHalted = true;
    subs[k]->m_State.isSubEmitter = true;
    ++n;
  }
  if (ParticleSystem* birth = subs[kSubEmitterBirth])
  {
    m_State.birthSubEmitterStartDelay = birth->m_Settings.startDelay;
    // A looping sub-emitter has no end, which FLT_MAX expresses without a separate flag.
    m_State.birthSubEmitterDuration = birth->m_Settings.looping ? FLT_MAX : birth->m_Settings.lengthInSec;
    m_State.birthSubEmitterStartLifetime = birth->m_Initial.startLifetime.scalar;
  }
  if (n == 0)
    return 0;
  const float h = StepLength(dt, fixedStep, FixedStepLength());
  int steps = 0;
  // A dt of 0.05 gives floor(2.5) = 2 fixed steps of 0.02, or ceil(1.67) = 2 variable ones. The
  // limit is applied as a double, before the cast to int.
  if (h > 0.0f)
    steps = int(std::min<double>(fixedStep ? std::floor(double(dt) / h) : (dt > 0.03f ? std::ceil(dt / 0.03f) : 1.0), double(kMaxSubStepsPerFrame)));
  int64_t c = m_Particles.GetParticleCount(), sum = 0;
  float T = m_State.time;
  EmissionCounter counter;
  const float L = m_Settings.lengthInSec;
  // A trial run of the emission on a local counter, so the real one is untouched. It ignores
  // deaths and adds the whole count at each step: 10 particles with 3 more in each of 2 steps give
  // c = 13 and 16, sum = 29 and, for one sub-emitter, 29 + 16 + 5 = 50.
  for (int i = 0; i < steps; ++i)
  {
    const float next = WrapOrLimit(T + h, L, m_Settings.looping);
    // When looping, next may have wrapped to below T, so their difference cannot serve as the
    // length of the step.
    const float span = m_Settings.looping ? h : next - T;
    int b = 0, rate = 0;
    if (m_Emission.m_Enabled)
      m_Emission.Emit(counter, b, rate, m_State.emitterVelocity, T, next, span, L);
    c += b;
    sum += c;
    T = next;
  }
  const int64_t estimate = int64_t(n) * (sum + c + 5);
  return int(std::min<int64_t>(estimate, kMaxSubEmitterEventsPerSystem));
}

void ParticleSystem::SpawnSubEmitterParticles(bool fixedStep)
{
  ParticleSystem* subs[kSubEmitterKindCount];
  GetSubEmitterSystems(m_Sub, subs);
  SubEmitterEventBuffer& buffer = m_State.subEmitterEvents;
  // Records made while spawning (a sub-emitter of this same system) wait for the next pass.
  const int recorded = buffer.count;
  std::vector<SubEmitterEvent> events(buffer.data, buffer.data + recorded);
  buffer.count = 0;
  for (const SubEmitterEvent& e : events)
  {
    // Events of an unknown kind, without a system to receive them or without particles are
    // skipped.
    ParticleSystem* sub = e.kind >= 0 && e.kind < kSubEmitterKindCount ? subs[e.kind] : nullptr;
    if (sub == nullptr || e.count <= 0)
      continue;
    const float speed = Magnitude(e.velocity);
    const Vector3f d = speed > 0.00001f ? e.velocity / speed : Vector3f(0, 0, 0);
    const float w = std::fabs(Dot(d, Vector3f(0, 0, 1)));
    // The up vector turns with the direction: y for motion along z, and z for motion in the xy
    // plane, so in both cases it is at right angles to d. Without speed d is zero, and the
    // identity serves if no rotation can be made from it.
    const Vector3f up = Vector3f(0, 1, 0) * w + Vector3f(0, 0, 1) * (1.0f - w);
    Matrix3x3f rotation;
    Matrix4x4f birth;
    if (LookRotationToMatrix(d, up, &rotation))
      birth = Matrix4x4f(rotation);
    else
      birth = Matrix4x4f::Identity();
    birth.SetPosition(e.position);
    Vector3f v = e.velocity;
    if (sub->m_Settings.moveWithTransform)
    {
      // A stopped sub-emitter is not prepared by the pass: take its placement now.
      if (GameObject* go = sub->GetGameObjectPtr())
        if (Transform* t = go->QueryComponent<Transform>())
          t->GetLocalToWorldMatrixNoScale(sub->m_State.localToWorld);
      Matrix4x4f inverse, local;
      // The particles of such a system are local to its transform, so placement and velocity both
      // go through the inverse. If the matrix has none, both stay in world space.
      if (InvertAffineMatrix(sub->m_State.localToWorld, inverse))
      {
        MultiplyMatrices3x4(inverse, birth, local);
        birth = local;
        v = inverse.MultiplyVector3(e.velocity);
      }
    }
    const float h = StepLength(e.age, fixedStep, FixedStepLength());
    const float T = sub->m_Settings.looping ? std::fmod(e.startTime, sub->m_Settings.lengthInSec) : e.startTime;
    ParticleSystemParticles& ps = sub->m_Particles;
    const size_t first = ps.array_size();
    const size_t count = sub->CappedParticleCount(first, e.count);
    if (count > first)
    {
      ps.Resize(count);
      // Rebuilt from the event, so SpawnParticles spreads these births over the step just as it
      // does for a system's own emission.
      EmissionCounter counter;
      counter.interval = e.interval;
      counter.accumulator = e.fraction;
      sub->SpawnParticles(first, e.step, T, e.rateCount, counter, v, birth);
    }
    // Wakes an idle sub-emitter so that its new particles get updated. With emission halted,
    // EndUpdate puts it back to rest once they are gone.
    if (first == 0 && !sub->m_State.playing && sub->m_State.stopped)
    {
      sub->m_State.playing = true;
      sub->m_State.emissionHalted = true;
      sub->JoinActiveList();
    }
    if (h > 0.0001f)
    {
      // Catches the new particles up with the time since the event, for example an age of 0.05 in
      // two steps of 0.025; a rest shorter than h is left out. The updates begin at first, so the
      // older particles are not aged twice.
      for (float remaining = e.age; h <= remaining; remaining -= h)
        sub->UpdateParticles(first, h);
    }
  }
}
