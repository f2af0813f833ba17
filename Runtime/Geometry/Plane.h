#pragma once
// Plane dot(normal, p) + distance = 0; p is in front when the sum is >= 0.

#include "Runtime/Math/Vector3.h"

class Plane
{
public:
  Vector3f normal;
  float distance;

  Plane() = default;
  Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}
  Plane(const Vector3f& n, float d) : normal(n), distance(d) {}

  float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
  bool GetSide(const Vector3f& p) const { return GetDistanceToPoint(p) >= 0.0f; }

  // normal must be unit length.
  void SetNormalAndPosition(const Vector3f& n, const Vector3f& point)
  {
    normal = n;
    distance = -Dot(n, point);
  }
  // Front side by counter-clockwise winding a, b, c; a zero normal for collinear points.
  void Set3Points(const Vector3f& a, const Vector3f& b, const Vector3f& c)
  {
    normal = NormalizeSafe(Cross(b - a, c - a));
    distance = -Dot(normal, a);
  }
  // Scales the plane to a unit normal; a plane without a normal is left as it is.
  void NormalizeRobust()
  {
    float len = Magnitude(normal);
    if (len > kZeroLengthEpsilon)
    {
      normal /= len;
      distance /= len;
    }
  }
};
