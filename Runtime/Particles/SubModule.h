#pragma once
// Sub-emitters: other systems that emit while a particle is young (birth), when it
// dies (death) or when it collides (collision). Triggers are recorded during the update
// into the system's own buffer and spawned on the main thread after all jobs.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemState.h"

class ParticleSystem;

class SubModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(SubModule)
  SubModule() : ParticleSystemModule(false) {}

  PPtr<ParticleSystem> subEmitterBirth;
  PPtr<ParticleSystem> subEmitterDeath;
  PPtr<ParticleSystem> subEmitterCollision;

  bool HasSubEmitter(int kind) const;
  void EmitOnBirth(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, ParticleSystemParticles& ps, size_t first,
                   size_t end, float dt) const;

  template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The three systems in the order birth, death, collision (null where none resolves).
void GetSubEmitterSystems(const SubModule& module, ParticleSystem* out[kSubEmitterKindCount]);
// The earlier of two equal entries becomes null.
void RemoveDuplicateSubEmitters(ParticleSystem* systems[kSubEmitterKindCount]);

// Position and velocity (with the animated part) of particle i in world space.
void GetParticleWorldPositionAndVelocity(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
                                         const ParticleSystemParticles& ps, size_t i, Vector3f& position, Vector3f& velocity);
// Counts the kind's emission for the trigger and records it when not empty; the caller
// made sure the buffer has room.
int QueueSubEmission(EmissionCounter& counter, const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state,
                     const ParticleSystemParticles& ps, int kind, size_t i, float t0, float dt, float cycleLength);
// Queues a death emission when one is active and there is room, then moves the last
// particle into slot i and shrinks count.
void KillParticle(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, ParticleSystemParticles& ps, size_t i,
                  size_t& count);
