// Script access to the plane tests (ZentuEngine.GeometryUtility): the six planes of a
// projection matrix and the box-against-planes test. Plane crosses as normal, distance.
#include <algorithm>
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Writes only the elements the array has: a short array is never written past its end.
  void ExtractPlanes(MonoArray* planes, const Matrix4x4f* matrix)
  {
    Plane six[6];
    ExtractPlanesFromMatrix(*matrix, six);
    const int count = std::min(GetMonoArrayLengthOrZero(planes), 6);
    std::copy(six, six + count, GetMonoArrayElements<Plane>(planes));
  }

  bool TestPlanesAABBCall(MonoArray* planes, const AABB* bounds)
  {
    const int count = GetMonoArrayLengthOrZero(planes);
    return count == 0 || TestPlanesAABB(GetMonoArrayElements<Plane>(planes), count, *bounds);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes", &ExtractPlanes);
REGISTER_INTERNAL_CALL("ZentuEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB", &TestPlanesAABBCall);
