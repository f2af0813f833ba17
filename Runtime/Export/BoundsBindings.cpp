// The native side of ZentuEngine.Bounds: containment, distance and ray tests.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  bool BoundsContains(const AABB* bounds, const Vector3f* point)
  {
    Vector3f d = *point - bounds->center;
    return Abs(d.x) <= bounds->extent.x && Abs(d.y) <= bounds->extent.y && Abs(d.z) <= bounds->extent.z;
  }

  float BoundsSqrDistance(const AABB* bounds, const Vector3f* point)
  {
    return AABBSqrDistance(*point, *bounds);
  }

  bool BoundsIntersectRay(const Ray* ray, const AABB* bounds, float* distance)
  {
    return IntersectRayAABB(*ray, *bounds, distance);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Bounds::INTERNAL_CALL_Internal_Contains", &BoundsContains);
REGISTER_INTERNAL_CALL("ZentuEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", &BoundsSqrDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay", &BoundsIntersectRay);
