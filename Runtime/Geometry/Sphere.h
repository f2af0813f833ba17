#pragma once
// Sphere by centre and radius: four consecutive floats.

#include "Runtime/Math/Vector3.h"

class Sphere
{
public:
  Vector3f center;
  float radius;

  Sphere() = default;
  Sphere(const Vector3f& c, float r) : center(c), radius(r) {}

  bool ContainsPoint(const Vector3f& p) const { return SqrMagnitude(p - center) <= radius * radius; }
};

static_assert(sizeof(Sphere) == 4 * sizeof(float), "Sphere is four floats");
