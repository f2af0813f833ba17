#pragma once
// The start values of new particles (lifetime, colour, size, rotation, direction,
// random value) and, every step, the reset of the per-step motion and gravity.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemState.h"

class InitialModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(InitialModule)
  InitialModule();

  MinMaxCurve startLifetime;
  MinMaxCurve startSpeed;
  MinMaxGradient startColor;
  MinMaxCurve startSize;
  MinMaxCurve startRotation;
  float gravityModifier;
  float inheritVelocity;
  int maxNumParticles;
  Rand random;

  // Seed 0 takes the next value of a process-wide counter (the first is 4920).
  void Seed(uint32_t seed);
  void Spawn(const ParticleSystemMainSettings& settings, ParticleSystemParticles& ps, const Matrix4x4f& emitter, size_t first, float t);
  // The step's start: gravity, no animated and no angular velocity. A module that
  // writes one of those next may take its part over (the flag false).
  void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
              size_t first, size_t end, float dt, bool resetAnimated = true, bool resetAngular = true, bool addGravity = true) const;
  Vector3f GetGravity(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state) const;
  void ScaleSizeBound(ParticleSystemRuntimeState& state) const { state.maxSize *= startSize.scalar; }
  void CheckConsistency() override;

  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(inheritVelocity, "inheritVelocity");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
  }
};

// Both seed counters back to their start (tests, so seeds can be predicted).
void ResetParticleSeedCounters();
uint32_t NextInitialModuleSeed();
uint32_t NextShapeModuleSeed();
