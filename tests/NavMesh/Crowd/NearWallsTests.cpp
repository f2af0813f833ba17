#include <gtest/gtest.h>
#include <cfloat>
#include <vector>
#include "NavMesh/CrowdFixtures.h"
#include "Runtime/NavMesh/Crowd/NearWalls.h"

namespace
{
std::vector<float> Distances(const dtNearWalls& walls)
{
  std::vector<float> d;
  for (int i = 0; i < walls.count(); ++i)
    d.push_back(walls.piece(i).distance);
  return d;
}
}

TEST(NearWalls, KeepsTheEightNearestPiecesSorted)
{
  dtNearWalls walls;
  EXPECT_EQ(walls.count(), 0);
  EXPECT_EQ(walls.centre()[0], FLT_MAX);
  const float seg[6] = {0, 0, 0, 1, 0, 0};
  for (int i = 1; i <= 9; ++i)
    walls.insert(float(i), seg, 1);
  EXPECT_EQ(Distances(walls), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Nearer than all: the others move up and the farthest falls out.
  walls.insert(0.5f, seg, 0);
  EXPECT_EQ(Distances(walls), (std::vector<float>{0.5f, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(walls.piece(0).border, 0);
  EXPECT_EQ(walls.piece(1).border, 1);
  // In the middle, and out of order.
  dtNearWalls few;
  few.insert(3, seg, 1);
  few.insert(1, seg, 1);
  few.insert(2, seg, 1);
  few.insert(2, seg, 0);
  EXPECT_EQ(Distances(few), (std::vector<float>{1, 2, 2, 3}));
  few.clear();
  EXPECT_EQ(few.count(), 0);
}

TEST(NearWalls, RebuildTakesBordersAndExcludedEdgesWithinTheRange)
{
  // Cell 2 of a 5 x 1 strip is excluded by the walkable filter.
  GridNav nav(5, 1, {2});
  dtAreaFilter filter(1);
  dtNearWalls walls;
  const float pos[3] = {1.5f, 0, 0.5f};
  walls.rebuild(nav.polyAt(1.4f, 0.4f), pos, 0.6f, nav.query, filter);
  EXPECT_EQ(walls.centre()[0], 1.5f);
  ASSERT_GT(walls.count(), 0);
  bool excludedEdge = false, border = false;
  for (int i = 0; i < walls.count(); ++i)
  {
    const dtWallPiece& p = walls.piece(i);
    EXPECT_LE(p.distance, 0.36f + 1e-6f);
    if (i > 0)
    {
      EXPECT_GE(p.distance, walls.piece(i - 1).distance);
    }
    // The edge x = 2 against the excluded cell, and the strip's borders.
    if (p.p[0] == 2.0f && p.q[0] == 2.0f)
    {
      excludedEdge = true;
      EXPECT_EQ(p.border, 0);
      EXPECT_NEAR(p.distance, 0.25f, 1e-6f);
    }
    else
      border = border || p.border == 1;
  }
  EXPECT_TRUE(excludedEdge);
  EXPECT_TRUE(border);
  // Edges between walkable polygons are never pieces: with every cell walkable
  // the only pieces are on the strip's outline.
  GridNav open(5, 1);
  dtAreaFilter all;
  walls.rebuild(open.polyAt(1.4f, 0.4f), pos, 0.6f, open.query, all);
  for (int i = 0; i < walls.count(); ++i)
  {
    EXPECT_EQ(walls.piece(i).border, 1);
    EXPECT_TRUE(walls.piece(i).p[2] == walls.piece(i).q[2]) << i;
  }
  // A piece at exactly the range is kept, one just beyond is not.
  walls.rebuild(open.polyAt(1.4f, 0.4f), pos, 0.5f, open.query, all);
  EXPECT_EQ(walls.count(), 2);   // the edges z = 0 and z = 1 of the cell
  walls.rebuild(open.polyAt(1.4f, 0.4f), pos, 0.49f, open.query, all);
  EXPECT_EQ(walls.count(), 0);
  walls.rebuild(0, pos, 1.0f, open.query, all);
  EXPECT_EQ(walls.count(), 0);
  EXPECT_EQ(walls.centre()[0], FLT_MAX);
}
