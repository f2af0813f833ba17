#pragma once
// An acceleration over the particle's life, optionally drawn afresh every step.

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemState.h"

class ForceModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(ForceModule)
  ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false) {}

  MinMaxCurve x, y, z;
  bool inWorldSpace;
  bool randomizePerFrame;
  Rand random;

  // gravity: the step's gravity, added to each velocity before the force (left to this).
  void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps, size_t first,
              size_t end, float dt, const float* ages = nullptr, const Vector3f* gravity = nullptr);

  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    TransferCurveAxes(transfer, x, y, z);
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    transfer.AlignTo4();
  }
};
