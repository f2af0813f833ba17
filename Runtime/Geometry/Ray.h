#pragma once
// Half line origin + direction * t, t >= 0; distances are in units of the direction.

#include "Runtime/Math/Vector3.h"

class Ray
{
public:
  Vector3f origin;
  Vector3f direction;

  Ray() = default;
  Ray(const Vector3f& o, const Vector3f& d) : origin(o), direction(d) {}

  Vector3f GetPoint(float t) const { return origin + direction * t; }
};
