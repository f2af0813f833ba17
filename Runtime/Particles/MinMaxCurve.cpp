/*
 * Evaluates curves directly and, where their keys allow it, bakes them into two cubics with the
 * scalar already multiplied in. UpdateOptimized therefore has to run again after a change to a
 * curve, the scalar or the state; isOptimized tells readers whether the cubics may be used.
 */
#include "Runtime/Particles/MinMaxCurve.h"
#include <cmath>

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMinMaxScalar), isOptimized(false)
{
  MakeConstantCurve(maxCurve, maxPolynomial, 1.0f);
  MakeConstantCurve(minCurve, minPolynomial, 0.0f);
}

float MinMaxCurve::Evaluate(float t, float r) const
{
  const float m = maxCurve.Evaluate(t) * scalar;
  if (minMaxState != kMinMaxRandomBetweenCurves && minMaxState != kMinMaxRandomBetweenScalars)
    return m;
  return minCurve.Evaluate(t) * scalar * (1.0f - r) + m * r;
}

bool MinMaxCurve::IsOptimizable(const AnimationCurve& curve)
{
  const int n = curve.GetKeyCount();
  if (n >= 4)
    return false;
  if (n <= 1)
    return true;
  return std::fabs(curve.GetKey(0).time) < 0.0001f && std::fabs(curve.GetKey(n - 1).time - 1.0f) < 0.0001f;
}

bool MinMaxCurve::BuildPolynomial(OptimizedCurvePolynomial& p, const AnimationCurve& curve, float scale)
{
  if (!IsOptimizable(curve))
    return false;
  OptimizedCurvePolynomial out;
  const int n = curve.GetKeyCount();
  if (n == 0)
  {
    p = out;
    return true;
  }
  if (n == 1)
  {
    out.segments[0][3] = out.segments[1][3] = scale * curve.GetKey(0).value;
    p = out;
    return true;
  }
  float starts[2] = {0, 1};
  for (int i = 0; i < 2; ++i)
  {
    if (i + 1 < n)
    {
      AnimationCurve::CalculateSegmentCubic(curve.GetKey(i), curve.GetKey(i + 1), out.segments[i]);
      starts[i] = curve.GetKey(i).time;
    }
    else
    {
      for (int c = 0; c < 4; ++c)
        out.segments[i][c] = out.segments[i - 1][c];
      starts[i] = 1.0f;
    }
  }
  for (auto& segment : out.segments)
    for (float& c : segment)
      c *= scale;
  // For keys at 0, 0.4 and 1 the split becomes 0.4, and t = 0.7 is evaluated in the second cubic
  // at 0.3.
  out.splitTime = starts[1];
  p = out;
  return true;
}

bool MinMaxCurve::UpdateOptimized()
{
  const bool ok = BuildPolynomial(maxPolynomial, maxCurve, scalar);
  const bool usesMin = minMaxState == kMinMaxRandomBetweenCurves || minMaxState == kMinMaxRandomBetweenScalars;
  // States without a random value get the max curve in both polynomials, so the blend in
  // EvaluateOptimized does not depend on r. BuildPolynomial leaves its output untouched on
  // failure, so earlier cubics may remain and the flag must be checked first.
  isOptimized = ok && BuildPolynomial(minPolynomial, usesMin ? minCurve : maxCurve, scalar);
  return isOptimized;
}

void MinMaxCurve::MakeConstantCurve(AnimationCurve& curve, OptimizedCurvePolynomial& p, float value)
{
  const Keyframe keys[2] = {Keyframe(0.0f, value, 0.0f, 0.0f), Keyframe(1.0f, value, 0.0f, 0.0f)};
  curve.Assign(keys, keys + 2);
  curve.InvalidateCache();
  BuildPolynomial(p, curve, 1.0f);
}
