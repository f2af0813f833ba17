#pragma once
// A speed limit over the particle's life, per axis or on the whole speed; dampen moves
// that share of the excess down every step.

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ClampVelocityModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(ClampVelocityModule)
  ClampVelocityModule() : ParticleSystemModule(false), separateAxis(false), dampen(1.0f) {}

  MinMaxCurve x, y, z, magnitude;
  bool separateAxis;
  float dampen;

  void Update(ParticleSystemParticles& ps, size_t first, size_t end) const;
  void CheckConsistency() override;

  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(m_Enabled, "enabled");
    transfer.AlignTo4();
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(magnitude, "magnitude");
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.AlignTo4();
    transfer.Transfer(dampen, "dampen");
  }
};
