#pragma once
// Axis-aligned box by centre and half size (extent, non-negative).

#include "Runtime/Geometry/MinMaxBox.h"

class Matrix4x4f;
struct Quaternionf;

class AABB
{
public:
  Vector3f center;
  Vector3f extent;

  AABB() = default;
  AABB(const Vector3f& c, const Vector3f& e) : center(c), extent(e) {}
  explicit AABB(const MinMaxBox& box) { FromMinMaxBox(box); }

  Vector3f GetMin() const { return center - extent; }
  Vector3f GetMax() const { return center + extent; }
  void FromMinMaxBox(const MinMaxBox& box)
  {
    center = (box.min + box.max) * 0.5f;
    extent = (box.max - box.min) * 0.5f;
  }
  MinMaxBox ToMinMaxBox() const { return MinMaxBox(GetMin(), GetMax()); }

  void ExtendToPoint(const Vector3f& p);
  // Faces included.
  bool ContainsPoint(const Vector3f& p) const;
  void TransformByTR(const Vector3f& position, const Quaternionf& rotation, AABB& out) const;
  void TransformByMatrix(const Matrix4x4f& matrix, AABB& out) const;
  void InverseTransformByTR(const Vector3f& position, const Quaternionf& rotation, AABB& out) const;

  bool operator==(const AABB& o) const { return center == o.center && extent == o.extent; }
};

// out = abs(upper 3x3 of matrix) * extent
void AbsTransformExtent(const Vector3f& extent, const Matrix4x4f& matrix, Vector3f& out);

// The box of nothing: centre and extent zero (made by start-up initialisation).
extern AABB gEmptyAABB;
