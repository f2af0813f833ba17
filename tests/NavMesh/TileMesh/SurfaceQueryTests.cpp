#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include "NavMesh/CrowdFixtures.h"

namespace
{
dtAreaFilter WalkableOnly()
{
  return dtAreaFilter(1);
}
}

TEST(SurfaceQuery, SlideStaysOnTheSurfaceAndListsThePolygonsWalked)
{
  GridNav nav(4, 1);
  dtAreaFilter filter;
  const dtPolyId start = nav.polyAt(0.6f, 0.3f);
  const float startPos[3] = {0.6f, 0, 0.3f};
  float result[3];
  dtPolyId visited[16];
  int count = 0;
  // Inside the start polygon: that point, and the start alone.
  const float inside[3] = {0.8f, 0, 0.2f};
  EXPECT_EQ(nav.query.slideAlongSurface(start, startPos, inside, filter, result, visited, 16, count), kDtSucceeded);
  EXPECT_FLOAT_EQ(result[0], 0.8f);
  EXPECT_FLOAT_EQ(result[2], 0.2f);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(visited[0], start);
  // Across the strip and out through its top: slides along the wall at z = 1.
  const float beyond[3] = {2.5f, 0, 1.6f};
  EXPECT_EQ(nav.query.slideAlongSurface(start, startPos, beyond, filter, result, visited, 16, count), kDtSucceeded);
  EXPECT_NEAR(result[0], 2.5f, 1e-5f);
  EXPECT_NEAR(result[2], 1.0f, 1e-5f);
  ASSERT_GE(count, 2);
  EXPECT_EQ(visited[0], start);
  for (int i = 1; i < count; ++i)
    EXPECT_NE(visited[i], visited[i - 1]);
  // A wall of excluded cells stops the walk at their edge.
  GridNav walled(4, 1, {2});
  dtAreaFilter walkable = WalkableOnly();
  const float far[3] = {3.5f, 0, 0.5f};
  EXPECT_EQ(walled.query.slideAlongSurface(walled.polyAt(0.6f, 0.3f), startPos, far, walkable, result, visited, 16,
                                           count),
            kDtSucceeded);
  EXPECT_NEAR(result[0], 2.0f, 1e-5f);
  // A buffer of one is full at once.
  EXPECT_EQ(nav.query.slideAlongSurface(start, startPos, beyond, filter, result, visited, 1, count),
            kDtSucceeded | kDtBufferTooSmall);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(nav.query.slideAlongSurface(0, startPos, beyond, filter, result, visited, 16, count),
            kDtFailed | kDtInvalidParam);
}

TEST(SurfaceQuery, ThickRayIsTheThinRayAtRadiusZeroAndStopsEarlierBesideAWall)
{
  GridNav grid(8, 3, {8 + 5});
  dtAreaFilter filter = WalkableOnly();
  const float start[3] = {0.5f, 0, 1.5f}, end[3] = {7.5f, 0, 0.5f};
  const dtPolyId startId = grid.polyAt(0.5f, 1.4f);
  float t0, t1, hit0[3], hit1[3], n0[3], n1[3];
  dtPolyId p0[32], p1[32];
  int c0 = 0, c1 = 0;
  dtResult r0 = grid.query.castRay(startId, start, end, filter, t0, hit0, n0, p0, 32, &c0);
  dtResult r1 = grid.query.castThickRay(startId, start, end, filter, 0.0f, t1, hit1, n1, p1, 32, &c1);
  EXPECT_EQ(r0, r1);
  EXPECT_EQ(t0, t1);
  EXPECT_EQ(std::vector<dtPolyId>(p0, p0 + c0), std::vector<dtPolyId>(p1, p1 + c1));

  // A wide start polygon (x 0..10, z 0..4), then a lane of two: below z 2.5
  // walkable, above it excluded, then open again from x 14 to 20. The corner at
  // (10.5, 2.5) keeps the start polygon's right edges off one line.
  NavTileSource s;
  s.vertices = {0, 0, 0, 0, 0, 4, 10, 0, 4, 10.5f, 0, 2.5f, 10, 0, 0, 14, 0, 2.5f, 14, 0, 0, 14, 0, 4, 20, 0, 4, 20, 0, 0};
  s.polygons.resize(4);
  s.polygons[0].corners = {0, 1, 2, 3, 4};
  s.polygons[1].corners = {4, 3, 5, 6};
  s.polygons[2].corners = {3, 2, 7, 5};
  s.polygons[2].flags = 2;
  s.polygons[3].corners = {6, 5, 7, 8, 9};
  s.boundsMax[0] = 20, s.boundsMax[2] = 4;
  dtTileGridParams params = {{0, 0, 0}, 20, 4, 1, 16};
  std::vector<uint8_t> set = BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(s)}});
  dtTileMesh mesh;
  ASSERT_EQ(mesh.loadTileSet(set.data(), set.size()), kDtSucceeded);
  dtTileMeshQuery query;
  ASSERT_EQ(query.init(&mesh, 64), kDtSucceeded);
  const dtPolyId first = mesh.polyIdBase(mesh.tileAt(0));
  const float a[3] = {2, 0, 2}, b[3] = {18, 0, 2};
  // The thin ray passes under the excluded lane and ends in the last polygon.
  EXPECT_EQ(query.castRay(first, a, b, filter, t0, hit0, n0, nullptr, 0, nullptr), kDtSucceeded);
  EXPECT_EQ(t0, FLT_MAX);
  // Radius 1 over the tiles' agent radius 0.5: side rays at 0.5 and 1 each way;
  // the one at z 3 meets the lane at x 10 1/3 after 8 1/3 of its 17 units.
  EXPECT_EQ(query.castThickRay(first, a, b, filter, 1.0f, t1, hit1, n1, p1, 32, &c1), kDtSucceeded);
  const float expected = ((25.0f / 3.0f / 17.0f) * 16.0f - 1.0f) / 16.0f;
  EXPECT_NEAR(t1, expected, 1e-5f);
  EXPECT_NEAR(hit1[0], 2.0f + 16.0f * expected, 1e-4f);
  EXPECT_NEAR(n1[0], -3.0f / std::sqrt(10.0f), 1e-5f);
  ASSERT_EQ(c1, 1);
  EXPECT_EQ(p1[0], first);
  // Without a tile in slot 0 there is no step for the side rays.
  dtTileMesh none;
  dtTileMeshQuery bare;
  bare.init(&none, 16);
  EXPECT_EQ(bare.castThickRay(first, a, b, filter, 1.0f, t1, hit1, n1, p1, 32, &c1), kDtFailed);
}

TEST(SurfaceQuery, CostedRayAddsEachAreasLengthTimesItsCost)
{
  // Cells 0-1 area 0, cells 2-3 area 1.
  GridNav nav(4, 1, {}, {}, {0, 0, 1, 1});
  dtAreaFilter filter;
  filter.areaCost[1] = 3.0f;
  const float start[3] = {0.5f, 0, 0.5f}, end[3] = {3.5f, 0, 0.5f};
  float t, normal[3], cost;
  uint32_t mask = 99;
  EXPECT_EQ(nav.query.castRayWithCost(nav.polyAt(0.5f, 0.4f), start, end, filter, t, normal, mask, cost),
            kDtSucceeded);
  EXPECT_FLOAT_EQ(t, 1.0f);
  EXPECT_NEAR(cost, 1.5f * 1.0f + 1.5f * 3.0f, 1e-4f);
  EXPECT_EQ(mask, 0u);
  // An excluded cell stops it and reports its flags.
  GridNav walled(4, 1, {2});
  dtAreaFilter walkable = WalkableOnly();
  EXPECT_EQ(walled.query.castRayWithCost(walled.polyAt(0.5f, 0.4f), start, end, walkable, t, normal, mask, cost),
            kDtSucceeded);
  EXPECT_EQ(mask, 2u);
  EXPECT_NEAR(t, 0.5f, 1e-4f);
  EXPECT_NEAR(cost, 1.5f, 1e-4f);
  EXPECT_NEAR(normal[0], -1.0f, 1e-5f);
  EXPECT_EQ(nav.query.castRayWithCost(0, start, end, filter, t, normal, mask, cost), kDtFailed | kDtInvalidParam);
}

TEST(SurfaceQuery, CircleCastFindsTheFirstWallItsRadiusTouches)
{
  GridNav nav(6, 2, {4});
  dtAreaFilter filter = WalkableOnly();
  const dtPolyId start = nav.polyAt(0.5f, 0.9f);
  uint32_t mask = 77;
  float normal[3], t;
  // Free: t 1, mask untouched.
  const float s[3] = {0.5f, 0, 1.0f}, e[3] = {2.5f, 0, 1.0f};
  EXPECT_EQ(nav.query.castCircle(start, s, e, 0.3f, filter, mask, normal, t), kDtSucceeded);
  EXPECT_EQ(t, 1.0f);
  EXPECT_EQ(mask, 77u);
  // Towards the excluded cell (x 4..5, z 0..1): stops at its flags.
  const float lowS[3] = {0.5f, 0, 0.5f}, lowE[3] = {5.5f, 0, 0.5f};
  EXPECT_EQ(nav.query.castCircle(nav.polyAt(0.5f, 0.4f), lowS, lowE, 0.25f, filter, mask, normal, t), kDtSucceeded);
  EXPECT_EQ(mask, 2u);
  EXPECT_NEAR(t, (4.0f - 0.25f - 0.5f) / 5.0f, 1e-4f);
  EXPECT_NEAR(normal[0], -1.0f, 1e-5f);
  // Starting with the circle over the mesh border: touches at once.
  const float edgeS[3] = {0.5f, 0, 0.1f}, edgeE[3] = {0.5f, 0, -2.0f};
  EXPECT_EQ(nav.query.castCircle(nav.polyAt(0.5f, 0.05f), edgeS, edgeE, 0.2f, filter, mask, normal, t),
            kDtSucceeded);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(nav.query.castCircle(0, s, e, 0.3f, filter, mask, normal, t), kDtFailed);
}

TEST(SurfaceQuery, LocalNeighbourhoodKeepsPolygonsWhosePortalsLieWithinTheRadius)
{
  GridNav nav(5, 5);
  dtAreaFilter filter;
  const float centre[3] = {2.5f, 0, 2.5f};
  const dtPolyId start = nav.polyAt(2.6f, 2.4f);
  dtPolyId ids[64], parents[64];
  int count = 0;
  EXPECT_EQ(nav.query.localNeighbourhood(start, centre, 0.6f, filter, ids, parents, 64, count), kDtSucceeded);
  ASSERT_GT(count, 1);
  EXPECT_EQ(ids[0], start);
  EXPECT_EQ(parents[0], 0u);
  // Every polygon found touches the cells next to the centre's one.
  for (int i = 0; i < count; ++i)
  {
    const dtTile* tile;
    const dtPolygon* poly;
    ASSERT_EQ(nav.mesh.resolvePolyId(ids[i], tile, poly), kDtSucceeded);
    uint32_t salt, tileIndex, polyIndex;
    nav.mesh.decodePolyId(ids[i], salt, tileIndex, polyIndex);
    int cell = int(polyIndex / 2);
    EXPECT_LE(std::abs(cell % 5 - 2), 1) << i;
    EXPECT_LE(std::abs(cell / 5 - 2), 1) << i;
  }
  int small = 0;
  EXPECT_EQ(nav.query.localNeighbourhood(start, centre, 0.6f, filter, ids, nullptr, 2, small),
            kDtSucceeded | kDtBufferTooSmall);
  EXPECT_EQ(small, 2);
  EXPECT_EQ(nav.query.localNeighbourhood(start, centre, 0.6f, filter, ids, nullptr, 0, small),
            kDtSucceeded | kDtBufferTooSmall);
  EXPECT_EQ(small, 0);
  EXPECT_EQ(nav.query.localNeighbourhood(0, centre, 1.0f, filter, ids, nullptr, 8, small),
            kDtFailed | kDtInvalidParam);
}

TEST(SurfaceQuery, WallDistanceAndPushingClearOfWalls)
{
  GridNav nav(6, 6);
  dtAreaFilter filter;
  const float middle[3] = {3.1f, 0, 3.2f};
  float dist, hit[3] = {9, 9, 9}, normal[3];
  EXPECT_EQ(nav.query.measureWallDistance(nav.polyAt(3.1f, 3.2f), middle, 1.5f, filter, dist, hit, normal),
            kDtSucceeded);
  EXPECT_FLOAT_EQ(dist, 1.5f);
  EXPECT_EQ(hit[0], 9.0f);
  const float nearWall[3] = {0.3f, 0, 3.2f};
  EXPECT_EQ(nav.query.measureWallDistance(nav.polyAt(0.3f, 3.2f), nearWall, 1.5f, filter, dist, hit, normal),
            kDtSucceeded);
  EXPECT_NEAR(dist, 0.3f, 1e-5f);
  EXPECT_NEAR(hit[0], 0.0f, 1e-5f);
  EXPECT_NEAR(normal[0], 1.0f, 1e-5f);

  dtAreaFilter wide;
  wide.radius = 0.5f;
  // Clear already: the same point and polygon.
  dtPolyId id = nav.polyAt(3.1f, 3.2f);
  const dtPolyId before = id;
  float out[3];
  EXPECT_EQ(nav.query.pushClearOfWalls(id, middle, wide, middle, out), kDtSucceeded);
  EXPECT_EQ(id, before);
  EXPECT_EQ(out[0], middle[0]);
  // Beside the wall at x = 0: pushed out to at least the radius.
  id = nav.polyAt(0.3f, 3.2f);
  EXPECT_EQ(nav.query.pushClearOfWalls(id, nearWall, wide, nearWall, out), kDtSucceeded);
  EXPECT_GE(out[0], 0.5f - 1e-4f);
  EXPECT_NEAR(out[2], 3.2f, 1e-5f);
  EXPECT_EQ(id, nav.polyAt(out[0], out[2]));
  // The keeping-clear placement pushes the nearest point the same way.
  dtPolyId placed = 0;
  float point[3];
  const float ext[3] = {1, 1, 1};
  EXPECT_EQ(nav.query.locateNearestPolyKeepingClear(nearWall, ext, wide, placed, point), kDtSucceeded);
  EXPECT_GE(point[0], 0.5f - 1e-4f);
  // A corridor too narrow for the radius: the push cannot complete and fails.
  GridNav strip(6, 1);
  dtAreaFilter fat;
  fat.radius = 0.8f;
  const float inStrip[3] = {3.0f, 0, 0.3f};
  id = strip.polyAt(3.0f, 0.3f);
  EXPECT_EQ(strip.query.pushClearOfWalls(id, inStrip, fat, inStrip, out), kDtFailed);
}

TEST(SurfaceQuery, ASlideVisitsAtMostTheSmallPoolsPolygons)
{
  // 200 cells in a row: 400 polygons, far more than a slide may visit.
  GridNav nav(200, 1);
  dtAreaFilter filter;
  const float start[3] = {0.5f, 0, 0.4f}, end[3] = {199.5f, 0, 0.4f};
  float result[3];
  dtPolyId visited[256];
  int count = 0;
  EXPECT_FALSE(dtFailed(
      nav.query.slideAlongSurface(nav.polyAt(0.5f, 0.4f), start, end, filter, result, visited, 256, count)));
  EXPECT_LE(count, 64);
  EXPECT_LT(result[0], 40.0f);
  EXPECT_GT(result[0], 1.0f);
}
