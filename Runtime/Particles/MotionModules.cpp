// The update-time motion modules: velocity, force and clamp velocity.
#include <algorithm>
#include "Runtime/Particles/ClampVelocityModule.h"
#include "Runtime/Particles/ForceModule.h"
#include "Runtime/Particles/ParticleSpaceConversion.h"
#include "Runtime/Particles/VelocityModule.h"

void VelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                            size_t first, size_t end, const float* ages) const
{
  Matrix4x4f c;
  const bool convert = GetSpaceConversion(c, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
  const bool draws = y.UsesRandom() || z.UsesRandom();
  const MinMaxCurveSampler sx = x.Sampler(), sy = y.Sampler(), sz = z.Sampler();
  Vector3f* animated = ps.animatedVelocity.data();
  const float* random = ps.randomValue.data();
  for (size_t i = first; i < end; ++i)
  {
    const float a = AgeAt(ages, ps, i, first);
    const ParticleRandomSequence r(random[i], draws);
    Vector3f v(sx.EvaluateWithConstants(a, r.r0), sy.EvaluateWithConstants(a, r.r1), sz.EvaluateWithConstants(a, r.r2));
    if (convert)
      v = c.MultiplyVector3(v);
    animated[i] = animated[i] + v;
  }
}

void ForceModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                         size_t first, size_t end, float dt, const float* ages)
{
  Matrix4x4f c;
  const bool convert = GetSpaceConversion(c, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
  const bool draws = y.UsesRandom() || z.UsesRandom();
  const MinMaxCurveSampler sx = x.Sampler(), sy = y.Sampler(), sz = z.Sampler();
  Vector3f* velocity = ps.velocity.data();
  const float* random = ps.randomValue.data();
  for (size_t i = first; i < end; ++i)
  {
    const float a = AgeAt(ages, ps, i, first);
    float r0, r1, r2;
    if (randomizePerFrame)
    {
      r0 = this->random.GetFloat();
      r1 = this->random.GetFloat();
      r2 = this->random.GetFloat();
    }
    else
    {
      const ParticleRandomSequence r(random[i], draws);
      r0 = r.r0;
      r1 = r.r1;
      r2 = r.r2;
    }
    Vector3f f(sx.EvaluateWithConstants(a, r0), sy.EvaluateWithConstants(a, r1), sz.EvaluateWithConstants(a, r2));
    if (convert)
      f = c.MultiplyVector3(f);
    velocity[i] = velocity[i] + f * dt;
  }
}

void ClampVelocityModule::Update(ParticleSystemParticles& ps, size_t first, size_t end, const float* ages) const
{
  for (size_t i = first; i < end; ++i)
  {
    const float a = AgeAt(ages, ps, i, first);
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
