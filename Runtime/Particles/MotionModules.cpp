// The update-time motion modules: velocity, force and clamp velocity.
#include <algorithm>
#include "Runtime/Particles/ClampVelocityModule.h"
#include "Runtime/Particles/ForceModule.h"
#include "Runtime/Particles/ParticleKernels.h"
#include "Runtime/Particles/ParticleSpaceConversion.h"
#include "Runtime/Particles/VelocityModule.h"

namespace
{
  // The weights of a per-axis module's y and z curves (0 without draws), as
  // ParticleRandomSequence gives them.
  void AxisWeights(const float* random, size_t n, bool draws, float* r1, float* r2)
  {
    for (size_t j = 0; j < n; ++j)
    {
      const ParticleRandomSequence r(random[j], draws);
      r1[j] = r.r1;
      r2[j] = r.r2;
    }
  }

  // The run's ages: the given ones, else computed into scratch.
  const float* RunAges(const float* ages, const ParticleSystemParticles& ps, size_t from, size_t first, size_t n, float* scratch)
  {
    // The given ages start at first, not at particle 0: with first 100 and from 164, the run
    // begins at ages[64].
    if (ages != nullptr)
      return ages + (from - first);
    NormalizedAgesRun(ps.startLifetime.data() + from, ps.lifetime.data() + from, scratch, n);
    return scratch;
  }

  // The run's vectors through c, each axis then held in its scratch array.
  void ConvertRun(const Matrix4x4f& c, CurveRun& x, CurveRun& y, CurveRun& z, float* sx, float* sy, float* sz, size_t n)
  {
    for (size_t j = 0; j < n; ++j)
    {
      // All three inputs of particle j are read before its outputs are stored, since the curves'
      // values may lie in the same scratch arrays. Constant axes are expanded too, because the
      // matrix can mix a varying axis into them.
      const Vector3f v = c.MultiplyVector3(Vector3f(x.values != nullptr ? x.values[j] : x.constant, y.values != nullptr ? y.values[j] : y.constant,
                                                    z.values != nullptr ? z.values[j] : z.constant));
      sx[j] = v.x;
      sy[j] = v.y;
      sz[j] = v.z;
    }
    x = {sx, 0.0f};
    y = {sy, 0.0f};
    z = {sz, 0.0f};
  }
}

// Works in runs that fit the stack arrays and puts the result into animatedVelocity; velocity
// itself is not touched.
void VelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                            size_t first, size_t end, const float* ages, bool onZero) const
{
  Matrix4x4f c;
  const bool convert = GetSpaceConversion(c, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
  const bool draws = y.UsesRandom() || z.UsesRandom();
  const MinMaxCurveSampler sx = x.Sampler(), sy = y.Sampler(), sz = z.Sampler();
  float age[kParticleKernelRun], r1[kParticleKernelRun], r2[kParticleKernelRun];
  float vx[kParticleKernelRun], vy[kParticleKernelRun], vz[kParticleKernelRun];
  for (size_t from = first; from < end; from += kParticleKernelRun)
  {
    const size_t n = std::min(kParticleKernelRun, end - from);
    const float* a = RunAges(ages, ps, from, first, n, age);
    const float* random = ps.randomValue.data() + from;
    if (draws)
      AxisWeights(random, n, true, r1, r2);
    CurveRun cx = EvaluateCurveRun(sx, true, a, random, vx, n);
    // x is weighed by the stored random value itself, y and z by values derived from it. A null
    // weight counts as 0, which is enough here because neither y nor z then uses a random value.
    CurveRun cy = EvaluateCurveRun(sy, true, a, draws ? r1 : nullptr, vy, n);
    CurveRun cz = EvaluateCurveRun(sz, true, a, draws ? r2 : nullptr, vz, n);
    if (convert)
      ConvertRun(c, cx, cy, cz, vx, vy, vz, n);
    // With onZero the values replace the old animatedVelocity without reading it; otherwise they
    // are added, so earlier contributions are kept.
    AddVectorsRun(ps.animatedVelocity.data() + from, cx, cy, cz, n, onZero);
  }
}

void ForceModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                         size_t first, size_t end, float dt, const float* ages, const Vector3f* gravity)
{
  Matrix4x4f c;
  const bool convert = GetSpaceConversion(c, !settings.moveWithTransform, inWorldSpace, state.localToWorld);
  const bool draws = y.UsesRandom() || z.UsesRandom();
  const MinMaxCurveSampler sx = x.Sampler(), sy = y.Sampler(), sz = z.Sampler();
  float age[kParticleKernelRun], r0[kParticleKernelRun], r1[kParticleKernelRun], r2[kParticleKernelRun];
  float fx[kParticleKernelRun], fy[kParticleKernelRun], fz[kParticleKernelRun];
  for (size_t from = first; from < end; from += kParticleKernelRun)
  {
    const size_t n = std::min(kParticleKernelRun, end - from);
    const float* a = RunAges(ages, ps, from, first, n, age);
    const float* w0 = ps.randomValue.data() + from;
    bool weighted = draws;
    if (randomizePerFrame)
    {
      // Three draws per particle in index order, as a particle at a time would take them.
      for (size_t j = 0; j < n; ++j)
      {
        // Three draws are taken whether or not the curves use them, so the generator advances by
        // the same amount per particle in every curve state.
        r0[j] = random.GetFloat();
        r1[j] = random.GetFloat();
        r2[j] = random.GetFloat();
      }
      w0 = r0;
      weighted = true;
    }
    else if (draws)
      AxisWeights(w0, n, true, r1, r2);
    CurveRun cx = EvaluateCurveRun(sx, true, a, w0, fx, n);
    CurveRun cy = EvaluateCurveRun(sy, true, a, weighted ? r1 : nullptr, fy, n);
    CurveRun cz = EvaluateCurveRun(sz, true, a, weighted ? r2 : nullptr, fz, n);
    if (convert)
      ConvertRun(c, cx, cy, cz, fx, fy, fz, n);
    // Only the curve values are scaled by dt; gravity, when given, is added as it stands and so
    // has to be the change for this step.
    AddScaledVectorsRun(ps.velocity.data() + from, cx, cy, cz, dt, n, gravity);
  }
}

// Limits the sum of velocity and animatedVelocity, then stores that sum less the animated part, so
// that adding the two again gives the limited motion. On one axis with velocity 8, animated 2,
// limit 4 and dampen 0.5, the sum 10 becomes 7 and velocity 5.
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
      // At speeds up to 1e-5 the direction is taken as zero, which avoids dividing by a vanishing
      // length.
      const Vector3f d = s > 1e-5f ? t / s : Vector3f(0, 0, 0);
      ps.velocity[i] = d * limited - animated;
    }
  }
}

void ClampVelocityModule::CheckConsistency()
{
  // 0 leaves the speed alone and 1 cuts it right down to the limit; values outside that range
  // would add speed or overshoot the limit.
  dampen = std::clamp(dampen, 0.0f, 1.0f);
  for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
  {
    curve->scalar = std::max(curve->scalar, 0.0f);
    // The polynomials have the scalar baked in, so they are rebuilt after the clamp.
    curve->UpdateOptimized();
  }
}
