#include <gtest/gtest.h>
#include <vector>
#include "NavMesh/CrowdFixtures.h"
#include "Runtime/NavMesh/Crowd/RouteCorridor.h"

namespace
{
typedef std::vector<dtPolyId> Ids;
typedef int (*Splice)(dtPolyId*, int, int, const dtPolyId*, int);

Ids Spliced(Splice splice, const Ids& path, int capacity, const Ids& list)
{
  Ids buffer(size_t(capacity), 0);
  for (size_t i = 0; i < path.size(); ++i)
    buffer[i] = path[i];
  int n = splice(buffer.data(), int(path.size()), capacity, list.data(), int(list.size()));
  EXPECT_LE(n, capacity);
  buffer.resize(size_t(n));
  return buffer;
}

Ids PathOf(const dtRouteCorridor& c)
{
  return Ids(c.path(), c.path() + c.pathCount());
}
}

TEST(RouteCorridor, SplicesFollowTheWalksAndNeverPassTheCapacity)
{
  struct Case
  {
    const char* what;
    Splice splice;
    Ids path;
    int capacity;
    Ids list;
    Ids expected;
  };
  const Case cases[] = {
      {"start walked forward", dtSpliceMovedStart, {1, 2, 3, 4}, 8, {1, 2}, {2, 3, 4}},
      {"start walked off the path", dtSpliceMovedStart, {1, 2, 3}, 8, {1, 9}, {9, 1, 2, 3}},
      {"start walk misses", dtSpliceMovedStart, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
      {"start walk at capacity", dtSpliceMovedStart, {1, 2, 3, 4}, 4, {1, 9, 8}, {8, 9, 1, 2}},
      {"start walk longer than the buffer", dtSpliceMovedStart, {1, 2}, 2, {1, 5, 6, 7}, {7, 6}},
      {"end walked on", dtSpliceMovedEnd, {1, 2, 3}, 8, {3, 4, 5}, {1, 2, 3, 4, 5}},
      {"end walked back", dtSpliceMovedEnd, {1, 2, 3}, 8, {3, 2}, {1, 2}},
      {"end walk at capacity", dtSpliceMovedEnd, {1, 2, 3}, 4, {3, 4, 5, 6}, {1, 2, 3, 4}},
      {"end walk misses", dtSpliceMovedEnd, {1, 2}, 8, {5, 6}, {1, 2}},
      {"shortcut over two", dtSpliceShortcut, {1, 2, 3, 4, 5}, 8, {1, 9, 4}, {1, 9, 4, 5}},
      {"shortcut from its first polygon only", dtSpliceShortcut, {1, 2, 3}, 8, {1, 7}, {1, 2, 3}},
      {"shortcut at capacity", dtSpliceShortcut, {1, 2, 3}, 3, {1, 7, 8, 9, 3}, {1, 7, 8}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Spliced(c.splice, c.path, c.capacity, c.list), c.expected) << c.what;
}

TEST(RouteCorridor, ResetAssignArriveAndTheValidFlag)
{
  GridNav nav(4, 1);
  dtRouteCorridor c;
  EXPECT_EQ(c.pathCount(), 0);
  EXPECT_TRUE(c.valid());
  EXPECT_EQ(c.meshVersion(), 0u);
  ASSERT_TRUE(c.init(&nav.mesh, 4));
  const float p[3] = {0.5f, 0, 0.3f};
  c.reset(nav.poly(1), p);
  EXPECT_EQ(PathOf(c), Ids{nav.poly(1)});
  EXPECT_EQ(c.meshVersion(), nav.mesh.linkStateCounter());
  const float target[3] = {3.5f, 0, 0.5f};
  const dtPolyId path[5] = {nav.poly(1), nav.poly(2), nav.poly(3), nav.poly(4), nav.poly(5)};
  // More than the buffer holds is refused and changes nothing.
  EXPECT_FALSE(c.assign(target, path, 5, false));
  EXPECT_EQ(c.pathCount(), 1);
  EXPECT_TRUE(c.assign(target, path, 4, true));
  EXPECT_EQ(c.flags(), kCorridorValid | kCorridorPartial);
  c.setValid(false);
  EXPECT_EQ(c.flags(), kCorridorPartial);
  c.markStale(true);
  EXPECT_EQ(c.meshVersion(), 0u);
  c.arrive();
  EXPECT_EQ(PathOf(c), Ids{nav.poly(4)});
  EXPECT_EQ(c.position()[0], 3.5f);
}

TEST(RouteCorridor, MovingTheEndsWalksTheSurface)
{
  GridNav nav(4, 1);
  dtAreaFilter filter;
  dtRouteCorridor c;
  ASSERT_TRUE(c.init(&nav.mesh, 256));
  const float start[3] = {0.6f, 0, 0.3f};
  c.reset(nav.polyAt(0.6f, 0.3f), start);
  // No horizontal move: nothing changes, not even the height.
  const float higher[3] = {0.6f, 5, 0.3f};
  c.moveStart(higher, nav.query, filter);
  EXPECT_EQ(c.position()[1], 0.0f);
  const float end[3] = {3.6f, 0, 0.3f};
  c.moveEnd(end, nav.query, filter);
  EXPECT_FLOAT_EQ(c.target()[0], 3.6f);
  EXPECT_EQ(c.lastPoly(), nav.polyAt(3.6f, 0.3f));
  const int walked = c.pathCount();
  EXPECT_GE(walked, 4);
  // The start catches up along the same polygons.
  const float mid[3] = {2.6f, 0, 0.3f};
  c.moveStart(mid, nav.query, filter);
  EXPECT_FLOAT_EQ(c.position()[0], 2.6f);
  EXPECT_EQ(c.firstPoly(), nav.polyAt(2.6f, 0.3f));
  EXPECT_LT(c.pathCount(), walked);
  EXPECT_EQ(c.lastPoly(), nav.polyAt(3.6f, 0.3f));
  // Off the mesh: clamped to its border.
  const float off[3] = {2.6f, 0, -3.0f};
  c.moveStart(off, nav.query, filter);
  EXPECT_NEAR(c.position()[2], 0.0f, 1e-5f);
}

TEST(RouteCorridor, TurnPointsDropThePositionAndStopAfterALink)
{
  NavTileSource::OffMeshLink link = {{1.5f, 0, 0.5f}, {5.5f, 0, 0.5f}};
  GridNav nav(8, 1, {3, 4}, {link});
  dtAreaFilter filter(1);
  dtRouteCorridor c;
  ASSERT_TRUE(c.init(&nav.mesh, 256));
  const float start[3] = {0.2f, 0, 0.5f};
  c.reset(nav.polyAt(0.2f, 0.5f), start);
  float points[12];
  uint8_t flags[4];
  dtPolyId polys[4];
  // Target at the position: the only point lies on it and is dropped.
  EXPECT_EQ(c.turnPoints(points, flags, polys, 4, nav.query, filter), 0);
  // A path over the link: its start is the last point even when more follow.
  const dtPolyId a = nav.linkGround(0, 0), b = nav.linkGround(0, 1);
  std::vector<dtPolyId> path = nav.run(c.firstPoly(), a);
  path.push_back(nav.linkPoly(0));
  std::vector<dtPolyId> after = nav.run(b, nav.polyAt(7.5f, 0.4f));
  path.insert(path.end(), after.begin(), after.end());
  const float target[3] = {7.5f, 0, 0.5f};
  ASSERT_TRUE(c.assign(target, path.data(), int(path.size()), false));
  int n = c.turnPoints(points, flags, polys, 4, nav.query, filter);
  ASSERT_GE(n, 1);
  EXPECT_TRUE(flags[n - 1] & kDtCornerOffMesh);
  EXPECT_EQ(polys[n - 1], nav.linkPoly(0));
  EXPECT_NEAR(points[(n - 1) * 3], 1.5f, 1e-4f);
}

TEST(RouteCorridor, ShortcutsAndLocalReplansShortenThePath)
{
  GridNav nav(6, 6);
  dtAreaFilter filter;
  dtRouteCorridor c;
  ASSERT_TRUE(c.init(&nav.mesh, 256));
  const float start[3] = {0.5f, 0, 0.4f};
  c.reset(nav.polyAt(0.5f, 0.4f), start);
  // A long way round: along the bottom row then up the right column.
  const float corner[3] = {5.5f, 0, 0.4f};
  c.moveEnd(corner, nav.query, filter);
  const float top[3] = {5.4f, 0, 5.6f};
  c.moveEnd(top, nav.query, filter);
  const int roundabout = c.pathCount();
  ASSERT_GT(roundabout, 8);
  // Next closer than 0.01: nothing.
  const float same[3] = {0.505f, 0, 0.4f};
  c.shortcut(same, 7.0f, nav.query, filter);
  EXPECT_EQ(c.pathCount(), roundabout);
  // A range beyond the mesh: the ray stops at its border, nothing changes.
  c.shortcut(top, 10.0f, nav.query, filter);
  EXPECT_EQ(c.pathCount(), roundabout);
  // Straight at the target within the range: the ray's polygons replace the walk.
  c.shortcut(top, 7.0f, nav.query, filter);
  EXPECT_LT(c.pathCount(), roundabout);
  EXPECT_EQ(c.firstPoly(), nav.polyAt(0.5f, 0.4f));
  EXPECT_EQ(c.lastPoly(), nav.polyAt(5.4f, 5.6f));

  dtRouteCorridor shortOne;
  ASSERT_TRUE(shortOne.init(&nav.mesh, 256));
  shortOne.reset(nav.poly(0), start);
  const dtPolyId two[2] = {nav.poly(0), nav.poly(1)};
  shortOne.assign(start, two, 2, false);
  EXPECT_FALSE(shortOne.localReplan(nav.query, filter));

  // A U-turn over a few cells: a search of 8 iterations finds the direct way.
  dtRouteCorridor u;
  ASSERT_TRUE(u.init(&nav.mesh, 256));
  u.reset(nav.polyAt(0.5f, 0.4f), start);
  const float right[3] = {2.5f, 0, 0.4f}, up[3] = {2.5f, 0, 1.6f}, back[3] = {0.4f, 0, 1.6f};
  u.moveEnd(right, nav.query, filter);
  u.moveEnd(up, nav.query, filter);
  u.moveEnd(back, nav.query, filter);
  const int detour = u.pathCount();
  ASSERT_GT(detour, 4);
  EXPECT_TRUE(u.localReplan(nav.query, filter));
  EXPECT_LT(u.pathCount(), detour);
  EXPECT_EQ(u.firstPoly(), nav.polyAt(0.5f, 0.4f));
  EXPECT_EQ(u.lastPoly(), nav.polyAt(0.4f, 1.6f));
}

TEST(RouteCorridor, CrossingALink)
{
  NavTileSource::OffMeshLink link = {{1.5f, 0, 0.5f}, {5.5f, 0, 0.5f}};
  GridNav nav(8, 1, {3, 4}, {link});
  dtRouteCorridor c;
  ASSERT_TRUE(c.init(&nav.mesh, 256));
  const dtPolyId a = nav.linkGround(0, 0), b = nav.linkGround(0, 1), l = nav.linkPoly(0);
  const float start[3] = {1.2f, 0, 0.5f}, target[3] = {5.8f, 0, 0.5f};
  dtPolyId refs[2];
  float s[3], e[3];
  const dtPolyId viaLink[3] = {a, l, b};
  // The link as the last polygon cannot be crossed.
  c.reset(a, start);
  c.assign(target, viaLink, 2, false);
  EXPECT_FALSE(c.crossLink(l, refs, s, e, nav.query));
  // In the middle: everything up to the link goes, the position jumps to its end.
  c.assign(target, viaLink, 3, false);
  EXPECT_TRUE(c.crossLink(l, refs, s, e, nav.query));
  EXPECT_EQ(refs[0], a);
  EXPECT_EQ(refs[1], l);
  EXPECT_EQ(PathOf(c), Ids{b});
  EXPECT_NEAR(c.position()[0], 5.5f, 1e-4f);
  EXPECT_NEAR(s[0], 1.5f, 1e-4f);
  // First in the path: nothing is dropped.
  const dtPolyId fromLink[2] = {l, b};
  c.assign(target, fromLink, 2, false);
  EXPECT_TRUE(c.crossLink(l, refs, s, e, nav.query));
  EXPECT_EQ(refs[0], 0u);
  EXPECT_EQ(c.pathCount(), 2);
  // A ground polygon named as the link: dropped before the end points are asked
  // for, so the corridor is left invalid.
  const dtPolyId ground[3] = {a, nav.poly(1), b};
  c.assign(target, ground, 3, false);
  EXPECT_TRUE(c.valid());
  EXPECT_FALSE(c.crossLink(nav.poly(1), refs, s, e, nav.query));
  EXPECT_EQ(PathOf(c), Ids{b});
  EXPECT_FALSE(c.valid());
}
