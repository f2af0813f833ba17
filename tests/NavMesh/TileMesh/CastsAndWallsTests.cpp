/*
 * Runs ray casts, wall listings and nearest-wall lookups on small tile sets whose results can be
 * worked out by hand. Navigation loads a set and binds a query to it, and the tests pass polygon
 * ids straight to that query. The square from (0, 0) to (2, 2) is split along its diagonal into
 * 0x100 and 0x101; in set 'b' a half tile with 0x140 and 0x141 adjoins x = 2 for z from 0 to 1.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include "NavMesh/NavFixtures.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
struct Navigation
{
  // Declared before the query, which is given its address, so the mesh is built first and
  // destroyed last.
  dtTileMesh mesh;
  dtTileMeshQuery query;
  explicit Navigation(const std::vector<uint8_t>& set)
  {
    EXPECT_EQ(mesh.loadTileSet(set.data(), set.size()), kDtSucceeded);
    EXPECT_EQ(query.init(&mesh, 256), kDtSucceeded);
  }
};

// Writes x and z of both ends and the neighbour's id in hex; y is left out. Without ids each
// segment ends in /0, the same as a wall.
std::string Segments(const float* s, const dtPolyId* ids, int n)
{
  std::string out;
  char buf[96];
  for (int i = 0; i < n; ++i)
  {
    std::snprintf(buf, sizeof(buf), "(%.3g %.3g)-(%.3g %.3g)/%x ", s[i * 6], s[i * 6 + 2], s[i * 6 + 3], s[i * 6 + 5],
                  ids != nullptr ? ids[i] : 0);
    out += buf;
  }
  return out;
}
}

TEST(TileMeshQuery, CastRayStopsAtTheUncoveredPartOfABorder)
{
  Navigation nav(NavFixtureSet('b'));
  dtAreaFilter filter;
  const float start[3] = {0.5f, 0, 1.8f};
  struct Case
  {
    float end[3];
    float t;
    std::vector<dtPolyId> path;
    float normal[3];
  };
  const Case cases[] = {
      // Crosses x = 2 at z = 1.2, above the half tile: a wall facing back.
      {{3.5f, 0, 0.6f}, 0.5f, {0x100, 0x101}, {-1, 0, 0}},
      // Crosses at z = 0.95, inside the portal, and ends inside the half tile.
      {{3.5f, 0, 0.1f}, FLT_MAX, {0x100, 0x101, 0x140, 0x141}, {0, 0, 0}},
      // Ends inside the start polygon.
      {{0.2f, 0, 1.9f}, FLT_MAX, {0x100}, {0, 0, 0}},
  };
  // t is the fraction of the way to the end, and FLT_MAX means that nothing was hit. In the first
  // case x runs from 0.5 to 3.5, so x = 2 is reached at 1.5 / 3 = 0.5, where z = 1.8 - 0.5 * 1.2 =
  // 1.2.
  for (const Case& c : cases)
  {
    float t = -1, hit[3] = {9, 9, 9}, normal[3];
    dtPolyId path[8];
    int count = 0;
    EXPECT_EQ(nav.query.castRay(0x100, start, c.end, filter, t, hit, normal, path, 8, &count), kDtSucceeded);
    EXPECT_FLOAT_EQ(t, c.t) << c.end[2];
    EXPECT_EQ(std::vector<dtPolyId>(path, path + count), c.path) << c.end[2];
    for (int k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(normal[k], c.normal[k]) << c.end[2];
    if (c.t == 0.5f)
    {
      EXPECT_FLOAT_EQ(hit[0], 2.0f);
      EXPECT_FLOAT_EQ(hit[2], 1.2f);
    }
  }
  float t, hit[3], normal[3];
  dtPolyId one[1];
  int count = 0;
  // A full path buffer is no failure: the status keeps its success bit and the path is cut at one
  // polygon.
  EXPECT_EQ(nav.query.castRay(0x100, start, cases[1].end, filter, t, hit, normal, one, 1, &count),
            kDtSucceeded | kDtBufferTooSmall);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(nav.query.castRay(0x999, start, cases[1].end, filter, t, hit, normal, nullptr, 0, nullptr),
            kDtFailed | kDtInvalidParam);
  // Excluded polygons are walls too.
  dtAreaFilter noFirst;
  // Unfiltered, this ray reached its end with t = FLT_MAX, so a t below 1 shows that the filter
  // stopped it.
  noFirst.excludeMask = 1;
  EXPECT_EQ(nav.query.castRay(0x100, start, cases[1].end, noFirst, t, hit, normal, nullptr, 0, nullptr),
            kDtSucceeded);
  EXPECT_LT(t, 1.0f);
}

TEST(TileMeshQuery, WallSegmentsSplitPartlyCoveredBorders)
{
  Navigation nav(NavFixtureSet('b'));
  dtAreaFilter filter;
  float segments[16 * 6];
  dtPolyId ids[16];
  int count = 0;
  EXPECT_EQ(nav.query.polyWallSegments(0x101, filter, segments, nullptr, 16, count), kDtSucceeded);
  // Without an id buffer only walls are listed. The border at x = 2 is open from z = 0 to 1, so
  // just its part from z = 1 to 2 remains.
  EXPECT_EQ(Segments(segments, nullptr, count), "(2 0)-(0 0)/0 (2 2)-(2 1)/0 ");
  EXPECT_EQ(nav.query.polyWallSegments(0x101, filter, segments, ids, 16, count), kDtSucceeded);
  // With ids the passages come too, each with its neighbour, and the partly covered border gives
  // one segment of each kind.
  EXPECT_EQ(Segments(segments, ids, count), "(2 0)-(0 0)/0 (0 0)-(2 2)/100 (2 1)-(2 0)/140 (2 2)-(2 1)/0 ");
  EXPECT_EQ(nav.query.polyWallSegments(0x101, filter, segments, ids, 2, count), kDtSucceeded | kDtBufferTooSmall);
  EXPECT_EQ(count, 2);
  // A neighbour that fails the filter is a wall.
  dtAreaFilter none;
  none.includeMask = 0;
  // 0x100 fails this filter itself, yet the call succeeds: only neighbours are tested, so all
  // three edges count as walls.
  EXPECT_EQ(nav.query.polyWallSegments(0x100, none, segments, nullptr, 16, count), kDtSucceeded);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(nav.query.polyWallSegments(0, filter, segments, nullptr, 16, count), kDtFailed | kDtInvalidParam);
}

TEST(TileMeshQuery, ClosestEdgeFacesIntoTheArea)
{
  Navigation nav(NavFixtureSet('a'));
  dtAreaFilter filter;
  const float pos[3] = {0.5f, 0, 1.0f};
  float hit[3] = {7, 7, 7}, normal[3];
  uint32_t mask = 5;
  // The shared diagonal is nearer, about 0.35 away, but it is a passage; the nearest wall is x = 0
  // at 0.5. The mask starts at 5 to show that it is written.
  EXPECT_EQ(nav.query.findClosestEdge(0x100, pos, filter, hit, normal, mask), kDtSucceeded);
  EXPECT_FLOAT_EQ(hit[0], 0.0f);
  EXPECT_FLOAT_EQ(hit[2], 1.0f);
  EXPECT_FLOAT_EQ(normal[0], 1.0f);
  EXPECT_FLOAT_EQ(normal[2], 0.0f);
  EXPECT_EQ(mask, 0u);
  // A start that fails the filter has no edge to report.
  dtAreaFilter none;
  none.includeMask = 0;
  EXPECT_EQ(nav.query.findClosestEdge(0x100, pos, none, hit, normal, mask), kDtFailed);
  EXPECT_EQ(nav.query.findClosestEdge(0x555, pos, filter, hit, normal, mask), kDtFailed);
}
