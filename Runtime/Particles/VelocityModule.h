#pragma once
// A velocity over the particle's life added for one step (the animated velocity).

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemState.h"

class VelocityModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(VelocityModule)
  VelocityModule() : ParticleSystemModule(false), inWorldSpace(false) {}

  MinMaxCurve x, y, z;
  bool inWorldSpace;

  // ages: the particles' normalized ages from first on (computed here when null);
  // onZero: the animated velocities count as zero (the step's reset was left to this).
  void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps, size_t first,
              size_t end, const float* ages = nullptr, bool onZero = false) const;

  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    TransferCurveAxes(transfer, x, y, z);
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.AlignTo4();
  }
};
