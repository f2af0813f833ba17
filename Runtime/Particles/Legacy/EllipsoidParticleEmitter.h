#pragma once
// The legacy emitter whose particles start inside an ellipsoid shell around its
// Transform (class 15).

#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
  DECLARE_ENGINE_CLASS(EllipsoidParticleEmitter, ParticleEmitter, 15)
  DECLARE_OBJECT_SERIALIZE()
public:
  EllipsoidParticleEmitter(MemoryLabel label, CreationKind kind);

  Vector3f m_Ellipsoid;
  float m_MinEmitterRange;

protected:
  void InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& rotation, int firstIndex) override;
};

// A point in the shell between minRange and 1 of the ellipsoid of half sizes extents:
// a direction, then a radius from a third draw.
Vector3f RandomPointInEllipsoidShell(Rand& r, const Vector3f& extents, float minRange);
