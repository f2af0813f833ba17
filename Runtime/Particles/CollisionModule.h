#pragma once
// Particles bounce off up to six planes (Transforms: position and local y axis); any type
// but the planes' makes the module do nothing (the legacy WorldParticleCollider is the
// one that meets the physics world). A collision reflects the rest of the step and the
// velocity, damps and bounces them, takes life and may trigger the collision sub-emitter
// or kill the particle.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemState.h"

class Transform;

struct CollisionPlane
{
  Vector3f normal;
  float d;
};

enum ParticleCollisionType
{
  kCollisionPlanes = 0
};

class CollisionModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(CollisionModule)
  static constexpr int kMaxPlanes = 6;
  CollisionModule();

  int type;
  PPtr<Transform> planes[kMaxPlanes];
  float dampen;
  float bounce;
  float energyLossOnCollision;
  float minKillSpeed;

  // Main thread, once per frame before the update.
  void BuildPlanes(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state);
  void ClearPlanes() { m_PlaneCount = 0; }
  // n unit length, n.p + d = 0 on the plane; ignored past six.
  void AddPlane(const Vector3f& n, float d)
  {
    if (m_PlaneCount < kMaxPlanes)
      m_Planes[m_PlaneCount++] = {n, d};
  }
  int GetPlaneCount() const { return m_PlaneCount; }
  const CollisionPlane& GetPlane(int i) const { return m_Planes[i]; }
  // Tests particles [first, min(end, count)); a killed particle shrinks count (the
  // caller resizes the storage afterwards).
  void Update(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, ParticleSystemParticles& ps, size_t first,
              size_t end, size_t& count, float dt) const;
  void CheckConsistency() override;

  template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
  // Reflects particle i off the plane through hit with unit normal n; false when it died.
  bool Collide(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, ParticleSystemParticles& ps, size_t i,
               size_t& count, const Vector3f& x, const Vector3f& n, const Vector3f& p1, const Vector3f& t) const;
  CollisionPlane m_Planes[kMaxPlanes];
  int m_PlaneCount = 0;
};
