/*
 * Implements the min/max box helpers and the centre and extent box: growing, point tests and
 * transforms. Transformed boxes stay axis-aligned by passing the extent through the absolute
 * values of the rotation or matrix.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

AABB gEmptyAABB;

namespace
{
bool ComputeEmptyAABB()
{
  gEmptyAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  return true;
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(EmptyAABB, kRuntimeInitializeMathConstants, ComputeEmptyAABB, nullptr);
}

bool MinMaxBox::IsValid() const
{
  const float inf = std::numeric_limits<float>::infinity();
  // A box counts as empty when one corner is infinite on all three axes; the order of min and max
  // is not compared.
  bool minEmpty = min.x == inf && min.y == inf && min.z == inf;
  bool maxEmpty = max.x == -inf && max.y == -inf && max.z == -inf;
  return !(minEmpty || maxEmpty);
}

void MinMaxBox::GetCorners(Vector3f out[8]) const
{
  // Corners 0 to 3 go round the min.z face and 4 to 7 repeat them at max.z, so i and i + 4 share
  // an edge.
  out[0] = Vector3f(min.x, min.y, min.z);
  out[1] = Vector3f(max.x, min.y, min.z);
  out[2] = Vector3f(max.x, max.y, min.z);
  out[3] = Vector3f(min.x, max.y, min.z);
  out[4] = Vector3f(min.x, min.y, max.z);
  out[5] = Vector3f(max.x, min.y, max.z);
  out[6] = Vector3f(max.x, max.y, max.z);
  out[7] = Vector3f(min.x, max.y, max.z);
}

MinMaxBox MinMaxBoxUnion(const MinMaxBox& a, const MinMaxBox& b)
{
  MinMaxBox result;
  if (a.IsValid())
    result = a;
  if (b.IsValid())
  {
    result.ExtendToPoint(b.max);
    result.ExtendToPoint(b.min);
  }
  return result;
}

void AABB::ExtendToPoint(const Vector3f& p)
{
  MinMaxBox box = ToMinMaxBox();
  box.ExtendToPoint(p);
  FromMinMaxBox(box);
}

bool AABB::ContainsPoint(const Vector3f& p) const
{
  Vector3f lo = GetMin(), hi = GetMax();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

static Vector3f AbsMultiply(const Matrix3x3f& m, const Vector3f& v)
{
  // Absolute values add up the largest reach along each axis. A quarter turn about z takes extent
  // (1, 2, 3) to (2, 1, 3), with no negative sizes.
  return Vector3f(Abs(m(0, 0)) * v.x + Abs(m(0, 1)) * v.y + Abs(m(0, 2)) * v.z,
                  Abs(m(1, 0)) * v.x + Abs(m(1, 1)) * v.y + Abs(m(1, 2)) * v.z,
                  Abs(m(2, 0)) * v.x + Abs(m(2, 1)) * v.y + Abs(m(2, 2)) * v.z);
}

void AABB::TransformByTR(const Vector3f& position, const Quaternionf& rotation, AABB& out) const
{
  Matrix3x3f r;
  rotation.ToMatrix3x3(r);
  // Computed before out is written, so out may be this same box.
  Vector3f e = AbsMultiply(r, extent);
  out.center = r.MultiplyVector3(center) + position;
  out.extent = e;
}

void AABB::TransformByMatrix(const Matrix4x4f& matrix, AABB& out) const
{
  Vector3f e;
  AbsTransformExtent(extent, matrix, e);
  out.center = matrix.MultiplyPoint3(center);
  out.extent = e;
}

void AABB::InverseTransformByTR(const Vector3f& position, const Quaternionf& rotation, AABB& out) const
{
  Matrix3x3f r;
  // For a unit quaternion the conjugate is the inverse. The position is subtracted before
  // rotating, which reverses the order in TransformByTR.
  Conjugate(rotation).ToMatrix3x3(r);
  Vector3f e = AbsMultiply(r, extent);
  out.center = r.MultiplyVector3(center - position);
  out.extent = e;
}

void AbsTransformExtent(const Vector3f& extent, const Matrix4x4f& matrix, Vector3f& out)
{
  // Only the 3x3 part is used, as translation doesn't change a size.
  out = AbsMultiply(Matrix3x3f(matrix), extent);
}
