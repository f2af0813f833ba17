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

  void Update(ParticleSystemParticles& ps, size_t first, size_t end, const float* ages = nullptr) const;
  void CheckConsistency() override;

  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    TransferCurveAxes(transfer, x, y, z);
    transfer.Transfer(magnitude, "magnitude");
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.AlignTo4();
    transfer.Transfer(dampen, "dampen");
  }
};
