/*
 * Exercises polygon clipping, frustum and box clipping, projected bounds, plane extraction, corner
 * slicing and bounding spheres on shapes simple enough to work out by hand. The Clip tests feed
 * small quads and cubes through the clippers and compare points, counts or bounds. The Frustum
 * tests build a projection, invert it, and use the inverse to carry clip-space points and corners
 * back to world space, where planes and spheres are checked. Corner order matters throughout: 0 to
 * 3 are near, 4 to 7 far.
 */
#include <gtest/gtest.h>
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

TEST(Clip, PolygonByPlane)
{
  Plane p(1, 0, 0, 0);  // keep x >= 0
  const Vector3f behind[3] = {{-1, 0, 0}, {-2, 1, 0}, {-1, 2, 0}};
  Vector3f out[8], cut[8];
  // The stale 7 shows that the output count is reset even when nothing survives, whereas the cut
  // count is added to and so must start at 0.
  int outCount = 7, cutCount = 0;
  EXPECT_FALSE(ClipPolygonByPlane(3, behind, p, outCount, out, cutCount, cut));
  EXPECT_EQ(outCount, 0);
  EXPECT_EQ(cutCount, 0);

  // Edges 0-1 and 2-3 cross x = 0, giving the two cut points. Edge 3-0 lies wholly behind and adds
  // nothing, so the output starts at the first crossing.
  const Vector3f quad[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  EXPECT_TRUE(ClipPolygonByPlane(4, quad, p, outCount, out, cutCount, cut));
  ASSERT_EQ(outCount, 4);
  ASSERT_EQ(cutCount, 2);
  const Vector3f expected[4] = {{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(cut[0], Vector3f(0, -1, 0));
  EXPECT_EQ(cut[1], Vector3f(0, 1, 0));
  // The count of cut points carries across calls.
  EXPECT_TRUE(ClipPolygonByPlane(4, quad, p, outCount, out, cutCount, cut));
  // Two points from the earlier call plus two from this one; a caller gathering cuts over several
  // polygons must leave room for the sum.
  EXPECT_EQ(cutCount, 4);

  // Two vertices make no polygon: the call fails and clears the 4 left in outCount.
  EXPECT_FALSE(ClipPolygonByPlane(2, quad, p, outCount, out, cutCount, cut));
  EXPECT_EQ(outCount, 0);
}

TEST(Clip, FrustumAgainstBoxKeepsThePointsInsideAndTheirExits)
{
  // A unit cube "frustum" half inside the box.
  MinMaxBox cube(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
  Vector3f corners[8];
  cube.GetCorners(corners);
  MinMaxBox box(Vector3f(1, -5, -5), Vector3f(5, 5, 5));
  Vector3fArray points;
  ClipFrustumAgainstBox(corners, box, Vector3f(0, 0, 1), points);
  ASSERT_FALSE(points.empty());
  // Has to start out empty: if it already held the origin, min.x could not come out as 1 below.
  MinMaxBox bounds;
  for (const Vector3f& v : points)
  {
    // The box begins at x = 1 and the cube ends at x = 2, so x stays in their overlap.
    EXPECT_GE(v.x, 1 - 1e-5f);
    EXPECT_LE(v.x, 2 + 1e-5f);
    bounds.ExtendToPoint(v);
  }
  // The exits along -z land on the box's min.z face.
  EXPECT_FLOAT_EQ(bounds.min.z, -5);
  // The box reaches z = 5, but points are carried only against the given direction, so the top
  // stays at the cube's own 2.
  EXPECT_FLOAT_EQ(bounds.max.z, 2);
  EXPECT_FLOAT_EQ(bounds.min.x, 1);

  Vector3fArray none;
  ClipFrustumAgainstBox(corners, MinMaxBox(Vector3f(10, 10, 10), Vector3f(11, 11, 11)), Vector3f(0, 0, 1), none);
  EXPECT_TRUE(none.empty());
}

TEST(Clip, ProjectedPolygonBoundsAreClampedInXY)
{
  // With the identity matrix, projected coordinates equal these inputs. The plane keeps y >= 0,
  // which lifts min.y from -0.5 to 0, and x = -3..3 is clamped to -1..1.
  const Vector3f quads[8] = {{-3, -0.5f, 0}, {3, -0.5f, 0}, {3, 0.5f, 0}, {-3, 0.5f, 0},
                             {-0.25f, -0.25f, 1}, {0.25f, -0.25f, 1}, {0.25f, 0.25f, 1}, {-0.25f, 0.25f, 1}};
  // Vertices per polygon, taken in turn from the flat array: the second quad starts at vertex 4.
  // Its z = 1 shows up in max.z, which is not clamped to the first quad's depth.
  const uint8_t counts[2] = {4, 4};
  MinMaxBox bounds;
  CalculateProjectedPolygonBounds(quads, counts, 2, Plane(0, 1, 0, 0), Matrix4x4f::Identity(), bounds);
  EXPECT_EQ(bounds.min.x, -1);
  EXPECT_EQ(bounds.max.x, 1);
  EXPECT_EQ(bounds.min.y, 0);
  EXPECT_EQ(bounds.max.y, 0.5f);
  EXPECT_EQ(bounds.min.z, 0);
  EXPECT_EQ(bounds.max.z, 1);
}

TEST(Frustum, ExtractedPlanesAgreeWithClipSpace)
{
  Matrix4x4f proj, view, viewProj;
  proj.MakePerspective(60, 1.5f, 0.3f, 100);
  view.MakeInverseTR(Vector3f(1, 2, 3), Quaternionf(0, 0.38268343f, 0, 0.9238795f));
  Matrix4x4fProduct(proj, view, viewProj);
  Plane planes[6];
  ExtractProjectionPlanes(viewProj, planes);
  // Unit normals make GetDistanceToPoint a true distance, which the tolerances at the end rely on.
  for (const Plane& p : planes)
    EXPECT_NEAR(Magnitude(p.normal), 1, 1e-5f);

  Matrix4x4f inverse;
  ASSERT_TRUE(InvertGeneralMatrix(viewProj, inverse));
  Vector3f corners[8];
  CalculateFrustumCorners(inverse, corners);
  // Points well inside the clip cube are inside, points outside it are culled.
  const Vector3f inside[] = {{0, 0, 0}, {0.9f, -0.9f, 0.5f}, {-0.5f, 0.5f, -0.9f}};
  // Clip depth runs from -1 to 1. Depth tends to about 1.006 at infinity for near 0.3 and far 100,
  // so z = 1.1 comes back as a point behind the eye, still outside the planes.
  const Vector3f outside[] = {{1.2f, 0, 0}, {0, -1.3f, 0.2f}, {0, 0, 1.1f}, {0, 0, -1.2f}};
  for (const Vector3f& c : inside)
  {
    Vector3f world;
    ASSERT_TRUE(inverse.PerspectiveTransformPoint(c, world));
    // Zero extents turn the box test into a point test.
    EXPECT_TRUE(TestAABBAgainstFrustum(AABB(world, Vector3f(0, 0, 0)), planes));
  }
  for (const Vector3f& c : outside)
  {
    Vector3f world;
    ASSERT_TRUE(inverse.PerspectiveTransformPoint(c, world));
    EXPECT_FALSE(TestAABBAgainstFrustum(AABB(world, Vector3f(0, 0, 0)), planes)) << c.x << c.y << c.z;
  }
  // The corners lie on the near and far planes.
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(planes[kPlaneFrustumNear].GetDistanceToPoint(corners[i]), 0, 1e-3f);
    // Far corners lie over 100 units away, where float rounding is larger, hence the wider
    // tolerance.
    EXPECT_NEAR(planes[kPlaneFrustumFar].GetDistanceToPoint(corners[i + 4]), 0, 1e-2f);
  }
}

TEST(Frustum, SlicesAndBoundingSpheres)
{
  Matrix4x4f ortho, inverse;
  // Near 0 and far 4 look down -z, so the near corners sit at z = 0 and the far ones at z = -4.
  ortho.MakeOrtho(-1, 1, -1, 1, 0, 4);
  ASSERT_TRUE(InvertGeneralMatrix(ortho, inverse));
  Vector3f corners[8];
  CalculateFrustumCorners(inverse, corners);
  EXPECT_TRUE(CompareApproximately(corners[0], Vector3f(-1, -1, 0), 1e-5f));
  EXPECT_TRUE(CompareApproximately(corners[6], Vector3f(1, 1, -4), 1e-5f));

  Vector3f slice[8];
  // The fractions run along the near-to-far edges: 0.25 * 4 = 1 gives z = -1, and 0.5 * 4 = 2
  // gives z = -2.
  SliceFrustumCorners(corners, 0.25f, 0.5f, slice);
  EXPECT_TRUE(CompareApproximately(slice[0], Vector3f(-1, -1, -1), 1e-5f));
  EXPECT_TRUE(CompareApproximately(slice[4], Vector3f(-1, -1, -2), 1e-5f));

  // A box slice: the midpoint of the far diagonal (corners 5 and 7) holds everything.
  Vector3f center;
  float radius;
  CalculateBoundingSphereFromCorners(corners, center, radius);
  for (const Vector3f& c : corners)
    EXPECT_LE(Magnitude(c - center), radius * 1.0001f + 1e-5f);
}

TEST(Frustum, CircumsphereOfATetrahedron)
{
  // All four are unit vectors, so the sphere is the unit sphere about the origin.
  const Vector3f tetra[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vector3f center;
  float radius;
  EXPECT_TRUE(CircumsphereOf4Points(tetra, center, radius));
  EXPECT_TRUE(CompareApproximately(center, Vector3f(0, 0, 0), 1e-6f));
  EXPECT_NEAR(radius, 1, 1e-6f);

  // The same points moved by (10, 5, 5); larger coordinates lose precision, so the tolerance
  // widens.
  const Vector3f shifted[4] = {{11, 5, 5}, {9, 5, 5}, {10, 6, 5}, {10, 5, 6}};
  EXPECT_TRUE(CircumsphereOf4Points(shifted, center, radius));
  EXPECT_TRUE(CompareApproximately(center, Vector3f(10, 5, 5), 1e-4f));
  EXPECT_NEAR(radius, 1, 1e-4f);
}

TEST(Frustum, CoplanarPointsGetAFiniteEnclosingSphere)
{
  // Four points of a square: no circumsphere; the fallback is the square's circle.
  const Vector3f square[4] = {{-1, -1, 3}, {1, -1, 3}, {1, 1, 3}, {-1, 1, 3}};
  Vector3f center;
  float radius;
  // False means no true circumsphere, yet center and radius are still written and usable.
  EXPECT_FALSE(CircumsphereOf4Points(square, center, radius));
  EXPECT_TRUE(IsFinite(center));
  EXPECT_TRUE(CompareApproximately(center, Vector3f(0, 0, 3), 1e-5f));
  EXPECT_NEAR(radius, std::sqrt(2.0f), 1e-5f);

  // The farthest point is third, not last: taking first and last as the ends would give center 1
  // instead of 1.5.
  const Vector3f line[4] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}};
  EXPECT_FALSE(CircumsphereOf4Points(line, center, radius));
  EXPECT_TRUE(CompareApproximately(center, Vector3f(1.5f, 0, 0), 1e-5f));
  EXPECT_NEAR(radius, 1.5f, 1e-5f);

  const Vector3f same[4] = {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}};
  EXPECT_FALSE(CircumsphereOf4Points(same, center, radius));
  EXPECT_EQ(center, Vector3f(2, 2, 2));
  EXPECT_EQ(radius, 0.0f);

  // A degenerate frustum slice (all corners in one plane) takes the same road.
  Vector3f corners[8];
  // Lays the corners out on a grid in z = 0: corner 5 is (2, 1) and corner 7 is (1, 2).
  for (int i = 0; i < 8; ++i)
    corners[i] = Vector3f(float(i % 3), float(i / 3), 0);
  CalculateBoundingSphereFromCorners(corners, center, radius);
  EXPECT_TRUE(IsFinite(center));
  EXPECT_TRUE(IsFinite(radius));
  for (int i : {0, 3, 5, 7})
    EXPECT_LE(Magnitude(corners[i] - center), radius * 1.0001f + 1e-5f);
}
