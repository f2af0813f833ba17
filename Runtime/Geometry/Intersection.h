#pragma once
// Distance, overlap, culling, ray and clipping tests on the plain geometry types.

#include <cstdint>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/GeometryArrays.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"

class Matrix4x4f;

// Boxes and spheres.
void CalculateClosestPointOnAABB(const Vector3f& point, const AABB& aabb, Vector3f& closest, float& sqrDistance);
float AABBSqrDistance(const Vector3f& point, const AABB& aabb);
// Touching boxes do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBSphere(const AABB& aabb, const Sphere& sphere);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Culling: false when the volume lies wholly behind one of the planes.
inline bool TestAABBAgainstPlanes(const AABB& aabb, const Plane* planes, int count)
{
  for (int i = 0; i < count; ++i)
  {
    const Plane& p = planes[i];
    // Summed pairwise, exactly as the batch test sums them.
    float d = (p.normal.x * aabb.center.x + p.normal.y * aabb.center.y) + (p.normal.z * aabb.center.z + p.distance);
    float r = (Abs(p.normal.x) * aabb.extent.x + Abs(p.normal.y) * aabb.extent.y) + Abs(p.normal.z) * aabb.extent.z;
    if (d + r < 0.0f)
      return false;
  }
  return true;
}
inline bool TestAABBAgainstFrustum(const AABB& aabb, const Plane planes[6]) { return TestAABBAgainstPlanes(aabb, planes, 6); }
// Bit n of the mask selects plane n.
bool TestAABBAgainstPlaneMask(const AABB& aabb, const Plane* planes, uint32_t mask);
// The first count planes (at most 32); true for count <= 0.
bool TestPlanesAABB(const Plane* planes, int count, const AABB& aabb);
bool TestSphereAgainstFrustum(const Vector3f& center, float radius, const Plane planes[6]);
// Culls count boxes at once: visible[i] = TestAABBAgainstFrustum(boxes[i], planes).
void TestAABBsAgainstFrustum(const AABB* boxes, int count, const Plane planes[6], uint8_t* visible);

// Rays, segments and polygons.
// Slab test; enter is negative when the origin is inside. A zero direction component
// means the ray runs parallel to that slab: it misses unless its origin lies within it.
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* enter, float* exit);
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* enter);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* point);
// Where start + direction * t (t >= 0) leaves the box.
bool RayExitFromMinMaxBox(Vector3f& point, const Vector3f& start, const Vector3f& direction, const MinMaxBox& box);

constexpr int kMaxPolygonVertices = 255;
// Keeps the part of a convex polygon in front of the plane; outVertices needs room for
// count + 1 vertices. The points on the plane are appended to newPoints (when given).
bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, int& outCount, Vector3f* outVertices,
                        int& newCount, Vector3f* newPoints);
// Polygons back to back in vertices, counts[i] vertices each; bounds is extended by the
// projections of the clipped polygons, x and y clamped to [-1, 1].
void CalculateProjectedPolygonBounds(const Vector3f* vertices, const uint8_t* counts, int polygonCount, const Plane& plane,
                                     const Matrix4x4f& matrix, MinMaxBox& bounds);

// The part of a frustum inside the box, each point followed by its exit from the box along -direction.
void ClipFrustumAgainstBox(const Vector3f corners[8], const MinMaxBox& box, const Vector3f& direction, Vector3fArray& points);
