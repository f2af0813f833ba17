/*
 * Checks ray against box, segment against plane, and the point where a ray leaves a box, mostly
 * through tables of cases. Distances are ray parameters, in multiples of the direction as given,
 * not lengths. The cases centre on the edges of each rule: zero direction components, starts
 * inside the box, and hits exactly on a boundary.
 */
#include <gtest/gtest.h>
#include "Runtime/Geometry/Intersection.h"

TEST(Ray, SlabTestEnterAndExit)
{
  AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
  struct Case { Ray ray; bool hit; float enter, exit; };
  // The first ray enters at x = -1 and leaves at x = 1, so 4 and 6. The second has direction
  // length 2 and covers one unit in 0.5. A zero direction inside the box never leaves it, hence
  // the infinite range.
  const Case cases[] = {
    {Ray(Vector3f(-5, 0, 0), Vector3f(1, 0.1f, 0.1f)), true, 4, 6},
    {Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 2)), true, -0.5f, 0.5f},      // inside: enter negative
    {Ray(Vector3f(0, 0, 5), Vector3f(0, 0, 1)), false, 0, 0},            // box behind the origin
    {Ray(Vector3f(-5, 3, 0), Vector3f(1, 0, 0)), false, 0, 0},           // parallel and outside
    {Ray(Vector3f(-5, 1, 0), Vector3f(1, 0, 0)), true, 4, 6},            // parallel along a face
    {Ray(Vector3f(-5, -1, 1), Vector3f(1, 0, 0)), true, 4, 6},           // along an edge
    {Ray(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0)), true, -INFINITY, INFINITY},
    {Ray(Vector3f(2, 0.5f, 0.5f), Vector3f(0, 0, 0)), false, 0, 0},
  };
  int i = 0;
  for (const Case& c : cases)
  {
    float enter = 123, exit = 456;
    bool hit = IntersectRayAABB(c.ray, box, &enter, &exit);
    EXPECT_EQ(hit, c.hit) << "case " << i;
    if (hit && c.hit)
    {
      // A ray lying in a face can produce zero times infinity in a slab test, and a NaN would
      // spoil the later comparisons.
      EXPECT_FALSE(std::isnan(enter)) << "case " << i;
      EXPECT_FLOAT_EQ(enter, c.enter) << "case " << i;
      EXPECT_FLOAT_EQ(exit, c.exit) << "case " << i;
    }
    ++i;
  }
  float enter = 0;
  // The exit pointer may be left out.
  EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(0, -3, 0), Vector3f(0, 1, 0)), box, &enter));
  EXPECT_FLOAT_EQ(enter, 2);
}

TEST(Ray, SegmentPlane)
{
  Plane p(0, 1, 0, -1);  // y = 1
  Vector3f hit;
  EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 1, 0), p, &hit));  // t = 1
  EXPECT_EQ(hit, Vector3f(0, 1, 0));
  // y goes from 0 to 4, so the plane is met at t = 0.25.
  EXPECT_TRUE(IntersectSegmentPlane(Vector3f(2, 0, 0), Vector3f(2, 4, 0), p, &hit));
  EXPECT_EQ(hit, Vector3f(2, 1, 0));
  EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0.5f, 0), p, &hit));
  EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(5, 0, 0), p, &hit));  // parallel
}

TEST(Ray, ExitFromMinMaxBox)
{
  MinMaxBox box(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
  struct Case { Vector3f start, direction; bool ok; Vector3f exit; };
  // The diagonal ray reaches x = 2 and y = 2 together and leaves through an edge. In the last case
  // x is inside for t 1 to 3 but y only for t -50 to -30, so the ranges never meet.
  const Case cases[] = {
    {{1, 1, 1}, {1, 0, 0}, true, {2, 1, 1}},
    {{1, 1, 1}, {0, 0, -2}, true, {1, 1, 0}},
    {{1, 1, 1}, {1, 1, 0}, true, {2, 2, 1}},
    {{-1, 1, 1}, {1, 0, 0}, true, {2, 1, 1}},     // enters, then leaves
    {{-1, 1, 1}, {-1, 0, 0}, false, {0, 0, 0}},   // points away
    {{3, 3, 1}, {0, 0, 1}, false, {0, 0, 0}},     // parallel outside
    {{-1, 5, 1}, {1, 0.1f, 0}, false, {0, 0, 0}}, // misses
  };
  for (const Case& c : cases)
  {
    Vector3f exit(9, 9, 9);
    bool ok = RayExitFromMinMaxBox(exit, c.start, c.direction, box);
    EXPECT_EQ(ok, c.ok) << c.start.x << " " << c.direction.x;
    if (ok)
    {
      EXPECT_TRUE(CompareApproximately(exit, c.exit, 1e-5f)) << exit.x << " " << exit.y << " " << exit.z;
    }
  }
}
