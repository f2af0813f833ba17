/*
 * Maps Rand draws to integers, directions and points inside round shapes.
 */
#include "Runtime/Math/Random/RandomSampling.h"
#include <cmath>

namespace
{
  constexpr float kTwoPi = 6.2831855f;
}

int RandomRange(Rand& r, int min, int max)
{
  // An equal pair would make the modulus below zero.
  if (min == max)
    return min;
  uint32_t umin = uint32_t(min), umax = uint32_t(max);
  if (min < max)
    return int(umin + r.Get() % (umax - umin));
  // For min 5 and max 2 the span is 3, giving 5, 4 or 3; max is excluded.
  return int(umin - r.Get() % (umin - umax));
}

Vector3f RandomUnitVector(Rand& r)
{
  float z = 1.0f - 2.0f * r.GetFloat();
  float rho = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
  float theta = (1.0f - r.GetFloat()) * kTwoPi;
  return Vector3f(std::cos(theta) * rho, std::sin(theta) * rho, z);
}

Vector3f RandomPointInsideUnitSphere(Rand& r)
{
  Vector3f v = RandomUnitVector(r);
  // Volume grows with the cube of the radius, so the cube root spreads points evenly.
  return v * std::pow(r.GetFloat(), 0.33333334f);
}

Vector2f RandomPointInsideUnitCircle(Rand& r)
{
  float theta = (1.0f - r.GetFloat()) * kTwoPi;
  float rho = std::sqrt(1.0f - r.GetFloat());
  return Vector2f(std::cos(theta) * rho, std::sin(theta) * rho);
}
