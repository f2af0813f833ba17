// The update-time motion modules: velocity, force and clamp velocity.
#include <algorithm>
#include "Runtime/Particles/ClampVelocityModule.h"
#include "Runtime/Particles/ForceModule.h"
#include "Runtime/Particles/ParticleSpaceConversion.h"
#include "Runtime/Particles/VelocityModule.h"

void VelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                            size_t first, size_t end) const
{
  Matrix4x4f c;
  const bool convert = GetSpaceConversion(c, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
  const bool draws = y.UsesRandom() || z.UsesRandom();
  for (size_t i = first; i < end; ++i)
  {
    const float a = NormalizedAge(ps, i);
    const ParticleRandomSequence r(ps.randomValue[i], draws);
    Vector3f v(x.EvaluateWithConstants(a, r.r0), y.EvaluateWithConstants(a, r.r1), z.EvaluateWithConstants(a, r.r2));
    if (convert)
      v = c.MultiplyVector3(v);
    ps.animatedVelocity[i] = ps.animatedVelocity[i] + v;
  }
}

void ForceModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                         size_t first, size_t end, float dt)
{
  Matrix4x4f c;
  const bool convert = GetSpaceConversion(c, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
  const bool draws = y.UsesRandom() || z.UsesRandom();
  for (size_t i = first; i < end; ++i)
  {
    const float a = NormalizedAge(ps, i);
    float r0, r1, r2;
    if (randomizePerFrame)
    {
      r0 = random.GetFloat();
      r1 = random.GetFloat();
      r2 = random.GetFloat();
    }
    else
    {
      const ParticleRandomSequence r(ps.randomValue[i], draws);
      r0 = r.r0;
      r1 = r.r1;
      r2 = r.r2;
    }
    Vector3f f(x.EvaluateWithConstants(a, r0), y.EvaluateWithConstants(a, r1), z.EvaluateWithConstants(a, r2));
    if (convert)
      f = c.MultiplyVector3(f);
    ps.velocity[i] = ps.velocity[i] + f * dt;
  }
}

void ClampVelocityModule::Update(ParticleSystemParticles& ps, size_t first, size_t end) const
{
  for (size_t i = first; i < end; ++i)
  {
    const float a = NormalizedAge(ps, i);
    const Vector3f animated = ps.animatedVelocity[i];
    const Vector3f t = ps.velocity[i] + animated;
    if (separateAxis)
    {
      const ParticleRandomSequence r(ps.randomValue[i], y.UsesRandom() || z.UsesRandom());
      const float limits[3] = {x.EvaluateWithConstants(a, r.r0), y.EvaluateWithConstants(a, r.r1), z.EvaluateWithConstants(a, r.r2)};
      Vector3f v;
      for (int k = 0; k < 3; ++k)
      {
        float m = std::fabs(t[k]);
        if (limits[k] < m)
          m = (1.0f - dampen) * (m - limits[k]) + limits[k];
        v[k] = m * (t[k] < 0.0f ? -1.0f : 1.0f) - animated[k];
      }
      ps.velocity[i] = v;
    }
    else
    {
      const float s = Magnitude(t);
      const float limit = magnitude.EvaluateAny(a, ps.randomValue[i]);
      const float limited = limit < s ? (s - limit) * (1.0f - dampen) + limit : s;
      const Vector3f d = s > 1e-5f ? t / s : Vector3f(0, 0, 0);
      ps.velocity[i] = d * limited - animated;
    }
  }
}

void ClampVelocityModule::CheckConsistency()
{
  dampen = std::clamp(dampen, 0.0f, 1.0f);
  for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
  {
    curve->scalar = std::max(curve->scalar, 0.0f);
    curve->UpdateOptimized();
  }
}
