/*
 * Turns the plane Transforms into plane equations, then bounces, slows or kills particles that
 * crossed one during the step. BuildPlanes fills m_Planes, Update looks for a crossing on the path
 * each particle travelled, and Collide writes the outcome back. Update expects positions already
 * moved by dt.
 */
#include "Runtime/Particles/CollisionModule.h"
#include <algorithm>
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Particles/SubModule.h"

CollisionModule::CollisionModule() : ParticleSystemModule(false), type(kCollisionPlanes), dampen(0.0f), bounce(1.0f), energyLossOnCollision(0.0f), minKillSpeed(0.0f)
{
}

void CollisionModule::BuildPlanes(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state)
{
  ClearPlanes();
  Matrix4x4f inverse;
  // Without an inverse the planes stay in world space.
  const bool local = settings.moveWithTransform && InvertAffineMatrix(state.localToWorld, inverse);
  for (const PPtr<Transform>& reference : planes)
  {
    Transform* t = reference.IsNull() ? nullptr : reference.Get();
    if (t == nullptr)
      continue;
    Vector3f p = t->GetPosition();
    Vector3f n = RotateVectorByQuat(t->GetRotation(), Vector3f(0, 1, 0));
    if (local)
    {
      p = inverse.MultiplyPoint3(p);
      n = inverse.MultiplyVector3(n);
    }
    // Scale in the inverse can change the length, and the reflection in Collide needs a unit
    // normal.
    n = NormalizeSafe(n);
    AddPlane(n, -Dot(n, p));
  }
}

bool CollisionModule::Collide(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                              size_t i, size_t& count, const Vector3f& x, const Vector3f& n, const Vector3f& p1, const Vector3f& t) const
{
  const float dp = 1.0f - dampen, bp = 1.0f - bounce;
  const Vector3f r = p1 - x;
  const Vector3f r1 = (r - n * (2.0f * Dot(r, n))) * dp;
  // Scales the part along n by bounce: with n = (0, 1, 0), dampen 0 and bounce 0.5, r = (1, -2, 0)
  // reflects to (1, 2, 0) and ends as (1, 1, 0).
  const Vector3f r2 = r1 - n * (Dot(r1, n) * bp);
  ps.position[i] = x + r2;
  const Vector3f t1 = (t - n * (2.0f * Dot(t, n))) * dp;
  const Vector3f t2 = t1 - n * (Dot(t1, n) * bp);
  ps.velocity[i] = t2 - ps.animatedVelocity[i];
  // Queued before the kill below, which puts another particle into slot i.
  if (state.hasSubEmitter[kSubEmitterCollision] && state.subEmitterEvents.HasRoom())
  {
    EmissionCounter fresh;
    QueueSubEmission(fresh, settings, state, ps, kSubEmitterCollision, i, 0.0f, 0.0001f, 1.0f);
  }
  ps.lifetime[i] -= energyLossOnCollision * ps.startLifetime[i];
  if (ps.lifetime[i] < 0.0f || SqrMagnitude(ps.velocity[i] + ps.animatedVelocity[i]) < minKillSpeed * minKillSpeed)
  {
    KillParticle(settings, state, ps, i, count);
    return false;
  }
  return true;
}

void CollisionModule::Update(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                             size_t first, size_t end, size_t& count, float dt) const
{
  // Only the planes collide: any other type makes the module do nothing.
  if (type == kCollisionPlanes)
  {
    for (int k = 0; k < m_PlaneCount; ++k)
    {
      const CollisionPlane& plane = m_Planes[k];
      for (size_t i = first; i < std::min(end, count); ++i)
      {
        const Vector3f p1 = ps.position[i];
        const Vector3f t = ps.velocity[i] + ps.animatedVelocity[i];
        // Rebuilds the start of the step from the velocity; an earlier plane may already have
        // changed both.
        const Vector3f p0 = p1 - t * dt;
        const float d0 = Dot(plane.normal, p0) + plane.d, d1 = Dot(plane.normal, p1) + plane.d;
        // Crossings from either side count. Differing signs also mean d0 and d1 are not both 0, so
        // the division below is defined.
        if ((d0 < 0.0f) == (d1 < 0.0f))
          continue;
        // d0 = 3 and d1 = -1 give f = 0.25, and 3 * 0.25 - 1 * 0.75 = 0 puts x on the plane.
        const float f = std::fabs(d1) / (std::fabs(d0) + std::fabs(d1));
        const Vector3f x = p0 * f + p1 * (1.0f - f);
        // A killed particle's slot now holds the last one; it is tested against this plane next step.
        Collide(settings, state, ps, i, count, x, plane.normal, p1, t);
      }
    }
  }
}

void CollisionModule::CheckConsistency()
{
  dampen = std::clamp(dampen, 0.0f, 2.0f);
  bounce = std::clamp(bounce, 0.0f, 2.0f);
  energyLossOnCollision = std::clamp(energyLossOnCollision, 0.0f, 1.0f);
}
