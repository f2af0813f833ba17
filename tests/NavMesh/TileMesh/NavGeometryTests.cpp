/*
 * Checks the plane and triangle helpers one by one against values that can be worked out by hand.
 * Most of them work in the xz plane and ignore y, so several inputs carry odd heights that must
 * not change the result. The tests share no state beyond the constant unit square, whose edge i
 * runs from vertex i to the next: edge 0 lies at x = 0 and edge 2 at x = 1.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"

namespace
{
// A unit square wound as the tiles store polygons.
const float kSquare[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
}

// One point for each region around the triangle, since corners, edges and the inside are separate
// outcomes. For the edge bc, (2, 2) falls on the middle of the line from (2, 0) to (0, 2), which
// is (1, 1).
TEST(NavGeometry, ClosestPointOnTriangleByRegion)
{
  const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 0, 2};
  struct Case
  {
    float p[3], expect[3];
  };
  const Case cases[] = {
      {{-1, 0, -1}, {0, 0, 0}},        // corner a
      {{3, 1, -1}, {2, 0, 0}},         // corner b
      {{-1, 0, 3}, {0, 0, 2}},         // corner c
      {{1, 0, -1}, {1, 0, 0}},         // edge ab
      {{-1, 0, 1}, {0, 0, 1}},         // edge ac
      {{2, 0, 2}, {1, 0, 1}},          // edge bc
      {{0.5f, 3, 0.5f}, {0.5f, 0, 0.5f}},   // inside, above
  };
  for (const Case& k : cases)
  {
    float out[3];
    dtClosestPointOnTriangle(out, k.p, a, b, c);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(out[i], k.expect[i], 1e-6f) << k.p[0] << " " << k.p[2];
  }
  // A degenerate triangle still gives a point of it.
  float out[3];
  const float p[3] = {1, 0, 1};
  // With all corners in one place there is no area or edge length to divide by, and the answer
  // must still be that corner.
  dtClosestPointOnTriangle(out, p, a, a, a);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
}

TEST(NavGeometry, SegmentDistanceHeightsAndInsideTests)
{
  const float a[3] = {0, 0, 0}, b[3] = {2, 5, 0};
  float t;
  const float p[3] = {1, 9, 1};
  // The result is a squared distance, and y plays no part: p is 1 away from the middle of the
  // segment although the heights are 9 and 2.5.
  EXPECT_FLOAT_EQ(dtDistPtSegSq2D(p, a, b, t), 1.0f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  const float q[3] = {-3, 0, 0};
  EXPECT_FLOAT_EQ(dtDistPtSegSq2D(q, a, a, t), 9.0f);   // a point segment
  EXPECT_EQ(t, 0.0f);

  // This plane rises with x as y = 1 + x, so the height at x = 1 is 2. The query point's own y is
  // ignored.
  const float ta[3] = {0, 1, 0}, tb[3] = {0, 1, 2}, tc[3] = {2, 3, 0};
  float h = 0;
  const float in[3] = {1, 0, 0.5f};
  EXPECT_TRUE(dtTriangleHeightAt(in, ta, tb, tc, h));
  EXPECT_FLOAT_EQ(h, 2.0f);
  const float out[3] = {3, 0, 3};
  EXPECT_FALSE(dtTriangleHeightAt(out, ta, tb, tc, h));
  EXPECT_FALSE(dtTriangleHeightAt(in, ta, ta, tc, h));   // no area: under nothing

  struct Case
  {
    float p[3];
    bool inside;
  };
  // Points on an edge or a corner count as inside.
  const Case cases[] = {{{0.5f, 0, 0.5f}, true}, {{0, 0, 0.5f}, true}, {{1, 0, 1}, true},
                        {{1.01f, 0, 0.5f}, false}, {{0.5f, 0, -0.01f}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(dtPointInConvexPoly(c.p, kSquare, 4), c.inside) << c.p[0] << " " << c.p[2];
  // With no vertices there is no edge that could rule the point out, so even a point outside the
  // square passes. Callers must not take true as proof of a polygon.
  EXPECT_TRUE(dtPointInConvexPoly(cases[3].p, kSquare, 0));

  float ed[4], et[4];
  const float onEdge[3] = {0, 0, 0.25f};
  // et is the position along the edge, so z = 0.25 on edge 0 gives 0.25. The return value tells
  // whether the point is inside.
  dtPolyEdgeDistances(onEdge, kSquare, 4, ed, et);
  EXPECT_EQ(ed[0], 0.0f);
  EXPECT_FLOAT_EQ(et[0], 0.25f);
  const float centre[3] = {0.5f, 0, 0.5f}, away[3] = {2, 0, 0.5f};
  EXPECT_TRUE(dtPolyEdgeDistances(centre, kSquare, 4, ed, et));
  EXPECT_FALSE(dtPolyEdgeDistances(away, kSquare, 4, ed, et));
}

TEST(NavGeometry, RaysLinesAndClipping)
{
  float t;
  const float o[3] = {0, 0, 0}, d[3] = {4, 0, 0}, c[3] = {2, 0, 0};
  // d is a displacement, not an end point. The ray enters the circle at x = 1, which is 1 / 4 of
  // the way.
  EXPECT_TRUE(dtRayCircle2D(o, d, c, 1, t));
  EXPECT_FLOAT_EQ(t, 0.25f);
  const float inside[3] = {2, 0, 0};
  // From inside, t is the way out: x = 3 is 1 unit from the start, again 1 / 4 of d.
  EXPECT_TRUE(dtRayCircle2D(inside, d, c, 1, t));
  EXPECT_FLOAT_EQ(t, 0.25f);
  const float behind[3] = {-3, 0, 0};
  EXPECT_FALSE(dtRayCircle2D(o, d, behind, 1, t));
  const float still[3] = {0, 0, 0};
  EXPECT_FALSE(dtRayCircle2D(o, still, c, 1, t));

  float nx, k, nz;
  const float a[3] = {0, 0, 0}, b[3] = {0, 0, 2};
  EXPECT_TRUE(dtLineThrough2D(a, b, nx, k, nz));
  EXPECT_FLOAT_EQ(nx, -1.0f);
  EXPECT_FLOAT_EQ(nz, 0.0f);
  EXPECT_FALSE(dtLineThrough2D(a, a, nx, k, nz));

  float tmin, tmax;
  int segMin, segMax;
  const float p0[3] = {0.5f, 0, 0.5f};
  // A segment of no length inside the polygon keeps the whole range from 0 to 1, and -1 says that
  // no edge limited that end.
  EXPECT_TRUE(dtClipSegmentByPoly2D(p0, p0, kSquare, 4, tmin, tmax, segMin, segMax));
  EXPECT_EQ(tmin, 0.0f);
  EXPECT_EQ(tmax, 1.0f);
  EXPECT_EQ(segMin, -1);
  EXPECT_EQ(segMax, -1);
  const float from[3] = {-1, 0, 0.5f}, to[3] = {3, 0, 0.5f};
  // x runs from -1 to 3, so it enters at 1 / 4 and leaves at 2 / 4 of the way.
  EXPECT_TRUE(dtClipSegmentByPoly2D(from, to, kSquare, 4, tmin, tmax, segMin, segMax));
  EXPECT_FLOAT_EQ(tmin, 0.25f);
  EXPECT_FLOAT_EQ(tmax, 0.5f);
  EXPECT_EQ(segMin, 0);   // the edge at x = 0
  EXPECT_EQ(segMax, 2);   // the edge at x = 1
  const float miss0[3] = {-1, 0, 2}, miss1[3] = {3, 0, 2};
  EXPECT_FALSE(dtClipSegmentByPoly2D(miss0, miss1, kSquare, 4, tmin, tmax, segMin, segMax));

  float v[3] = {3, 0, 4};
  dtNormalize3(v);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  float zero[3] = {0, 0, 0};
  // A zero vector has no direction; it stays zero rather than turning into NaN.
  dtNormalize3(zero);
  EXPECT_EQ(zero[0], 0.0f);
  EXPECT_FALSE(std::isnan(zero[0]));
}

TEST(NavGeometry, PolygonOverlapAndCircleSweeps)
{
  const float shifted[] = {0.5f, 0, 0.5f, 0.5f, 0, 1.5f, 1.5f, 0, 1.5f, 1.5f, 0, 0.5f};
  const float touching[] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
  const float apart[] = {3, 0, 0, 3, 0, 1, 4, 0, 1, 4, 0, 0};
  EXPECT_TRUE(dtPolysOverlap2D(kSquare, 4, shifted, 4));
  EXPECT_FALSE(dtPolysOverlap2D(kSquare, 4, touching, 4));   // a shared edge is no overlap
  EXPECT_FALSE(dtPolysOverlap2D(kSquare, 4, apart, 4));
  float lo, hi;
  const float axis[3] = {1, 0, 0};
  dtProjectPoly2D(axis, apart, 4, lo, hi);
  EXPECT_EQ(lo, 3.0f);
  EXPECT_EQ(hi, 4.0f);

  const float a[3] = {2, 0, -1}, b[3] = {2, 0, 1};
  float t;
  struct Case
  {
    // Here e is the end point of the sweep, unlike the displacement that dtRayCircle2D takes.
    float s[3], e[3], r;
    bool hit;
    float t;
  };
  // The circle touches x = 2 when its centre is at 1.5, so t = 1.5 / 4 = 0.375. At the end point
  // the centre is 0.3 off in z, leaving sqrt(0.25 - 0.09) = 0.4 in x: contact at 1.6, t = 0.4. A
  // miss sets t to -1.
  const Case cases[] = {
      {{0, 0, 0}, {4, 0, 0}, 0.5f, true, 0.375f},     // across the segment's middle
      {{1.8f, 0, 0}, {-4, 0, 0}, 0.5f, true, 0.0f},   // touching at the start, any direction
      {{0, 0, 3}, {4, 0, 3}, 0.5f, false, -1.0f},     // passes beyond the end
      {{0, 0, 1.3f}, {4, 0, 1.3f}, 0.5f, true, 0.4f},   // meets the end point at x = 1.6
      {{0, 0, 0}, {0, 0, 0}, 0.5f, false, -1.0f},     // no movement
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(dtSweepCircleEdge(a, b, c.s, c.e, c.r, t), c.hit) << c.s[0] << " " << c.s[2];
    EXPECT_NEAR(t, c.t, 1e-4f) << c.s[0] << " " << c.s[2];
  }
}
