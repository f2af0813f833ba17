#pragma once
// A number that varies over a normalized time and between particles: a constant
// (state 0), a curve (1), random between two curves (2) or between two constants (3).
// Curves of up to three keys spanning [0, 1] also keep a closed form of two cubics.

#include <cstdint>
#include "Runtime/Animation/Curves/AnimationCurve.h"

struct OptimizedCurvePolynomial
{
  float segments[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};   // a, b, c, d of each segment
  float splitTime = 1.0f;

  float Evaluate(float t) const
  {
    const float* s = segments[0];
    if (t > splitTime)
    {
      s = segments[1];
      t -= splitTime;
    }
    return ((s[0] * t + s[1]) * t + s[2]) * t + s[3];
  }
};

enum MinMaxCurveState : int16_t
{
  kMinMaxScalar = 0,
  kMinMaxCurve = 1,
  kMinMaxRandomBetweenCurves = 2,
  kMinMaxRandomBetweenScalars = 3
};

class MinMaxCurve;

// A copy of what one curve's evaluation reads, kept on the stack by the per-particle loops:
// stores into the particle arrays cannot alias it, so nothing is read again per particle.
struct MinMaxCurveSampler
{
  OptimizedCurvePolynomial maxPolynomial, minPolynomial;
  float scalar, minFirst, maxFirst;
  int16_t state;
  bool optimized;
  const MinMaxCurve* curve;

  inline float EvaluateAny(float t, float r) const;
  float EvaluateWithConstants(float t, float r) const
  {
    if (state == 0)
      return scalar;
    if (state == 3)
      return scalar * (minFirst * (1.0f - r) + maxFirst * r);
    return EvaluateAny(t, r);
  }
};

class MinMaxCurve
{
public:
  MinMaxCurve();

  OptimizedCurvePolynomial maxPolynomial;
  OptimizedCurvePolynomial minPolynomial;
  float scalar;
  int16_t minMaxState;
  bool isOptimized;
  AnimationCurve maxCurve;
  AnimationCurve minCurve;

  // The generic form over the curves; state 3 blends both curves as state 2 does.
  float Evaluate(float t, float r) const;
  float EvaluateOptimized(float t, float r) const
  {
    return minPolynomial.Evaluate(t) * (1.0f - r) + maxPolynomial.Evaluate(t) * r;
  }
  // The closed form when built, else the generic form.
  float EvaluateAny(float t, float r) const { return isOptimized ? EvaluateOptimized(t, r) : Evaluate(t, r); }
  // What the spawn and motion modules use: states 0 and 3 from the scalar and the first keys.
  float EvaluateWithConstants(float t, float r) const
  {
    if (minMaxState == kMinMaxScalar)
      return scalar;
    if (minMaxState == kMinMaxRandomBetweenScalars)
      return scalar * (FirstKeyValue(minCurve) * (1.0f - r) + FirstKeyValue(maxCurve) * r);
    return EvaluateAny(t, r);
  }

  // States 2 and 3 weigh by a random value; the others ignore it.
  bool UsesRandom() const { return minMaxState == kMinMaxRandomBetweenCurves || minMaxState == kMinMaxRandomBetweenScalars; }
  bool UpdateOptimized();
  MinMaxCurveSampler Sampler() const
  {
    return {maxPolynomial, minPolynomial, scalar, FirstKeyValue(minCurve), FirstKeyValue(maxCurve), minMaxState, isOptimized, this};
  }
  static bool IsOptimizable(const AnimationCurve& curve);
  static bool BuildPolynomial(OptimizedCurvePolynomial& out, const AnimationCurve& curve, float scale);
  static void MakeConstantCurve(AnimationCurve& curve, OptimizedCurvePolynomial& out, float value);

  void SetScalar(float value)
  {
    scalar = value;
    UpdateOptimized();
  }

  static const char* GetTypeString() { return "MinMaxCurve"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.AlignTo4();
    if constexpr (TransferFunction::kIsReading)
      UpdateOptimized();
  }

private:
  static float FirstKeyValue(const AnimationCurve& curve) { return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f; }
};

// The per-axis curves of the motion modules, stored as "x", "y", "z".
template<class TransferFunction>
void TransferCurveAxes(TransferFunction& transfer, MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
  transfer.Transfer(x, "x");
  transfer.Transfer(y, "y");
  transfer.Transfer(z, "z");
}

inline float MinMaxCurveSampler::EvaluateAny(float t, float r) const
{
  if (optimized)
    return minPolynomial.Evaluate(t) * (1.0f - r) + maxPolynomial.Evaluate(t) * r;
  return curve->Evaluate(t, r);
}
