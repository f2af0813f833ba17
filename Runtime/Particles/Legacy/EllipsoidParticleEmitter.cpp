/*
 * Places new legacy particles at random points of an ellipsoid shell and gives them their start
 * velocity, spin, colour and size. InitNewParticles works on the particles from firstIndex on,
 * combining helpers of the base class with RandomPointInEllipsoidShell, and widens the shared
 * bounding box as it goes. All draws come from one generator, so their order decides the result
 * for a given seed.
 */
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include <cmath>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Random/RandomSampling.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

IMPLEMENT_ENGINE_CLASS(EllipsoidParticleEmitter, nullptr, nullptr)

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemoryLabel label, CreationKind kind)
  : ParticleEmitter(label, kind), m_Ellipsoid(1, 1, 1), m_MinEmitterRange(0.0f)
{
}

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // The fields added here hold no references, so a PPtr visitor is done after the base class.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.AlignTo4();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", TransferMetaFlags(0x800));
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

Vector3f RandomPointInEllipsoidShell(Rand& r, const Vector3f& extents, float minRange)
{
  const Vector3f d = RandomUnitVector(r);
  const float u = r.GetFloat();
  // The blend is of the radius cubed, which spreads points evenly by volume: minRange 0.125 gives
  // radii from 0.5 to 1.
  const float radius = std::cbrt((1.0f - u) * 1.0f + u * minRange);
  return Vector3f(extents.x * d.x * radius, extents.y * d.y * radius, extents.z * d.z * radius);
}

namespace
{
// A point at or near the centre has no usable direction; zero avoids dividing by almost nothing.
Vector3f UnitOrZero(const Vector3f& v)
{
  const float length = Magnitude(v);
  return length > 1e-5f ? v / length : Vector3f(0, 0, 0);
}
}

void EllipsoidParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& m, int firstIndex)
{
  TimeManager* time = GetTimeManagerPtr();
  const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
  LevelRandomScope scope(3);
  Rand& r = scope.Get();
  PrivateParticleInfo& info = GetInfo();
  for (size_t i = size_t(firstIndex); i < particles.size(); ++i)
  {
    Particle& p = particles[i];
    InitParticleEnergy(r, p, dt);
    InitParticleMotion(r, p, baseVelocity, dt);
    const Vector3f s = RandomPointInEllipsoidShell(r, m_Ellipsoid, m_MinEmitterRange);
    p.position += m.MultiplyVector3(s);
    // Replaces the velocity, while the position above is added to what InitParticleMotion left.
    p.velocity = baseVelocity;
    const Vector3f b = RandomPointInsideUnitSphere(r);
    p.velocity += m.MultiplyVector3(Scale(b, rndVelocity));
    InitParticleSpin(r, p);
    // Horizontal and at right angles to s: (1, 0, 0) gives (0, 0, -1).
    const Vector3f t1 = UnitOrZero(Vector3f(s.z, 0, -s.x));
    const Vector3f t2 = UnitOrZero(Vector3f(s.x, 0, -s.y));
    const Vector3f t3 = UnitOrZero(s);
    p.velocity += m.MultiplyVector3(t1 * tangentVelocity.x) + m.MultiplyVector3(t2 * tangentVelocity.y) + m.MultiplyVector3(t3 * tangentVelocity.z);
    p.color = ColorRGBA32(255, 255, 255, 255);
    const float u = r.GetFloat();
    p.size = (1.0f - u) * maxSize + u * minSize;
    // Covers the centre of the particle, not its size.
    info.aabb.ExtendToPoint(p.position);
  }
}
