#pragma once
// Axis-aligned box by its corners; the empty box has min +inf and max -inf.

#include <limits>
#include "Runtime/Math/Vector3.h"

class MinMaxBox
{
public:
  Vector3f min;
  Vector3f max;

  MinMaxBox() { Init(); }
  MinMaxBox(const Vector3f& inMin, const Vector3f& inMax) : min(inMin), max(inMax) {}

  void Init()
  {
    const float inf = std::numeric_limits<float>::infinity();
    min = Vector3f(inf, inf, inf);
    max = Vector3f(-inf, -inf, -inf);
  }

  bool IsValid() const;
  void ExtendToPoint(const Vector3f& p)
  {
    min = Min(min, p);
    max = Max(max, p);
  }
  // Corners in the frustum-corner order: the min.z face (-,-), (+,-), (+,+), (-,+), then max.z.
  void GetCorners(Vector3f out[8]) const;
  Vector3f GetCenter() const { return (min + max) * 0.5f; }
  Vector3f GetExtent() const { return (max - min) * 0.5f; }
};

MinMaxBox MinMaxBoxUnion(const MinMaxBox& a, const MinMaxBox& b);
