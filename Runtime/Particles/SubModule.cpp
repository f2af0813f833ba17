/*
 * Turns particle births and deaths into queued events that other systems later emit from.
 * EmitOnBirth and KillParticle choose the trigger and check that the buffer has room;
 * QueueSubEmission then takes the particle's world position and velocity, asks the kind's emission
 * for a count and appends an event. The buffer and the hasSubEmitter flags live in
 * ParticleSystemRuntimeState, so neither of them resolves a PPtr.
 */
#include "Runtime/Particles/SubModule.h"
#include "Runtime/Particles/ParticleSystem.h"

bool SubModule::HasSubEmitter(int kind) const
{
  const PPtr<ParticleSystem>& p = kind == kSubEmitterBirth ? subEmitterBirth : (kind == kSubEmitterDeath ? subEmitterDeath : subEmitterCollision);
  // A reference that is set may still not resolve; that counts as no sub-emitter.
  return !p.IsNull() && p.Get() != nullptr;
}

void GetSubEmitterSystems(const SubModule& module, ParticleSystem* out[kSubEmitterKindCount])
{
  out[kSubEmitterBirth] = module.subEmitterBirth.IsNull() ? nullptr : module.subEmitterBirth.Get();
  out[kSubEmitterDeath] = module.subEmitterDeath.IsNull() ? nullptr : module.subEmitterDeath.Get();
  out[kSubEmitterCollision] = module.subEmitterCollision.IsNull() ? nullptr : module.subEmitterCollision.Get();
}

void RemoveDuplicateSubEmitters(ParticleSystem* systems[kSubEmitterKindCount])
{
  // {A, B, A} becomes {null, B, A}; of three equal entries only the collision one stays.
  for (int j = 0; j < kSubEmitterKindCount; ++j)
    for (int k = j + 1; k < kSubEmitterKindCount; ++k)
      if (systems[j] != nullptr && systems[j] == systems[k])
        systems[j] = nullptr;
}

void GetParticleWorldPositionAndVelocity(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                                         const ParticleSystemParticles& ps, size_t i, Vector3f& position, Vector3f& velocity)
{
  position = ps.position[i];
  velocity = ps.velocity[i] + ps.animatedVelocity[i];
  if (settings.moveWithTransform)
  {
    position = state.localToWorld.MultiplyPoint3(position);
    velocity = state.localToWorld.MultiplyVector3(velocity);
  }
}

int QueueSubEmission(EmissionCounter& counter, const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state,
                     const ParticleSystemParticles& ps, int kind, size_t i, float t0, float dt, float cycleLength)
{
  Vector3f position, velocity;
  GetParticleWorldPositionAndVelocity(settings, state, ps, i, position, velocity);
  int count = 0, rateCount = 0;
  state.subEmitterEmission[kind].Emit(counter, count, rateCount, velocity, t0, t0 + dt, dt, cycleLength);
  // An empty emission takes no slot in the buffer, but the counter may have moved on.
  if (count == 0)
    return 0;
  SubEmitterEvent& e = state.subEmitterEvents.data[state.subEmitterEvents.count++];
  e.interval = counter.interval;
  e.fraction = counter.accumulator;
  e.position = position;
  e.velocity = velocity;
  e.kind = kind;
  e.count = count;
  e.rateCount = rateCount;
  e.step = dt;
  e.startTime = t0;
  e.age = 0.0f;
  return count;
}

void KillParticle(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, ParticleSystemParticles& ps, size_t i,
                  size_t& count)
{
  if (state.hasSubEmitter[kSubEmitterDeath] && state.subEmitterEvents.HasRoom())
  {
    // A death has no earlier step to carry a fraction from, so it starts with a fresh counter.
    EmissionCounter fresh;
    QueueSubEmission(fresh, settings, state, ps, kSubEmitterDeath, i, 0.0f, 0.0001f, 1.0f);
  }
  // The event above had to read particle i before this overwrites it. Slot i now holds another
  // particle, so a caller's loop must visit i again; count must be at least 1.
  ps.CopyParticle(i, count - 1);
  --count;
}

void SubModule::EmitOnBirth(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                            size_t first, size_t end, float dt) const
{
  if (!state.hasSubEmitter[kSubEmitterBirth] || state.accumulatedTime > state.birthSubEmitterStartLifetime || !ps.hasEmitAccumulators)
    return;
  for (size_t i = first; i < end; ++i)
  {
    // Age at the start of the step: with start lifetime 5, 4 left and dt 0.25 it is 0.75. A delay
    // of 0.5 then gives x = 0.25, and the window runs from 0.25 to 0.5.
    const float age = std::fmax(ps.startLifetime[i] - ps.lifetime[i] - dt, 0.0f);
    const float x = age - state.birthSubEmitterStartDelay;
    if (x >= 0.0f && x < state.birthSubEmitterDuration && state.subEmitterEvents.HasRoom())
    {
      EmissionCounter counter;
      // The fraction left over is kept per particle between steps, so low rates still add up to
      // whole particles.
      counter.accumulator = ps.emitAccumulator[i];
      QueueSubEmission(counter, settings, state, ps, kSubEmitterBirth, i, x, dt, state.birthSubEmitterDuration);
      ps.emitAccumulator[i] = counter.accumulator;
    }
  }
}
