#pragma once
// The update step's inner loops over runs of particles, four lanes at a time. Every
// lane does the same float operations in the same order as the one-particle forms
// (MinMaxCurve, Matrix4x4f), so results are bit for bit those of a particle at a time.

#include <cstddef>
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/MinMaxCurve.h"

// The modules work on runs of at most this many particles (their scratch arrays).
constexpr size_t kParticleKernelRun = 256;

// A run of curve values: values[i], or constant for all when values is null.
struct CurveRun
{
  const float* values;
  float constant;
};

// The curve at t[i] weighed by r[i] (r null: weight 0), as the sampler's
// EvaluateWithConstants (withConstants) or EvaluateAny, written to out unless constant;
// the curve's state is tested once.
CurveRun EvaluateCurveRun(const MinMaxCurveSampler& s, bool withConstants, const float* t, const float* r, float* out, size_t n);
// The normalized ages: (start - lifetime) / start, 1 without a start lifetime.
void NormalizedAgesRun(const float* startLifetime, const float* lifetime, float* out, size_t n);
// The start of a step: no animated velocity, no angular velocity, g added to the
// velocity (each left alone when null).
void ResetStepRun(Vector3f* velocity, Vector3f* animated, float* angular, const Vector3f& g, size_t n);
// dst[i] = dst[i] + (x[i], y[i], z[i]); onZero: dst counts as zero (not read).
void AddVectorsRun(Vector3f* dst, const CurveRun& x, const CurveRun& y, const CurveRun& z, size_t n, bool onZero = false);
// dst[i] = dst[i] + (x[i], y[i], z[i]) * s; with first, (dst[i] + first) + ... .
void AddScaledVectorsRun(Vector3f* dst, const CurveRun& x, const CurveRun& y, const CurveRun& z, float s, size_t n,
                         const Vector3f* first = nullptr);
// dst[i] += add[i]; onZero: dst counts as zero (not read).
void AddFloatsRun(float* dst, const CurveRun& add, size_t n, bool onZero = false);
// One integration step when no particle of the run dies in it (false, nothing written,
// when one would): lifetime -= h, position += (velocity + animated) * h, rotation +=
// angular * h.
bool IntegrateRunWithoutDeaths(float* lifetime, Vector3f* position, float* rotation, const Vector3f* velocity, const Vector3f* animated,
                               const float* angular, float h, size_t n);
// The component-wise least and greatest of n >= 1 points, the same bits as a fold of
// Min and Max from the first point.
void PointBounds(const Vector3f* p, size_t n, Vector3f& lo, Vector3f& hi);
