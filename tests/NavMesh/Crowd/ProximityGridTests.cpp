#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/NavMesh/Crowd/ProximityGrid.h"

namespace
{
std::vector<int> Cells(float x, float y, float radius)
{
  int cells[8];
  int n = dtProximityGrid::cellsNearPoint(1.0f, x, y, radius, cells);
  return std::vector<int>(cells, cells + n * 2);
}

std::vector<uint16_t> Query(const dtProximityGrid& grid, float x, float y, float r, int max = 64)
{
  std::vector<uint16_t> ids(size_t(max > 0 ? max : 1));
  int n = grid.query(x, y, r, ids.data(), max);
  ids.resize(size_t(n));
  return ids;
}
}

TEST(ProximityGrid, ChooseTheCellsNearAPointByItsDistanceToTheSides)
{
  struct Case
  {
    float x, y, r;
    std::vector<int> cells;
  };
  const Case cases[] = {
      // Middle of the cell, radius below the distance to every side: its own cell.
      {0.5f, 0.5f, 0.3f, {0, 0}},
      // Near the left side only.
      {0.1f, 0.5f, 0.2f, {0, 0, -1, 0}},
      // Near the top only.
      {0.5f, 0.95f, 0.2f, {0, 0, 0, 1}},
      // Near a corner, the left side nearer: the cell across it first.
      {0.05f, 0.85f, 0.2f, {0, 0, -1, 0, 0, 1, -1, 1}},
      // Near a corner, the top nearer.
      {0.85f, 0.95f, 0.2f, {0, 0, 0, 1, 1, 0, 1, 1}},
      // A radius above the cell size still gives 4 cells at most.
      {2.3f, -0.6f, 5.0f, {2, -1, 1, -1, 2, -2, 1, -2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cells(c.x, c.y, c.r), c.cells) << c.x << "," << c.y;
}

TEST(ProximityGrid, ChainCountIsThePowerOfTwoAtOrAboveTheCapacity)
{
  dtProximityGrid grid;
  ASSERT_TRUE(grid.init(16, 1.0f));
  EXPECT_EQ(grid.chainCount(), 16);
  ASSERT_TRUE(grid.init(17, 1.0f));
  EXPECT_EQ(grid.chainCount(), 32);
  EXPECT_FALSE(grid.init(0, 1.0f));
  EXPECT_FALSE(grid.init(8, 0.0f));
  // Item links are 16 bits: more items than they can name are refused.
  EXPECT_FALSE(grid.init(0x10000, 1.0f));
}

TEST(ProximityGrid, QueriesFindIdsOnceAndOnlyInTheCellsLookedAt)
{
  dtProximityGrid grid;
  ASSERT_TRUE(grid.init(64, 1.0f));
  // Id 1 spans cells (0,0) and (1,0); id 2 sits in (0,0); id 3 two cells away.
  grid.insert(1, 0.6f, 0.2f, 1.4f, 0.4f);
  grid.insert(2, 0.1f, 0.1f, 0.3f, 0.3f);
  grid.insert(3, 2.5f, 0.5f, 2.7f, 0.7f);
  EXPECT_EQ(grid.itemsUsed(), 4);
  std::vector<uint16_t> near = Query(grid, 0.95f, 0.5f, 0.2f);
  std::sort(near.begin(), near.end());
  EXPECT_EQ(near, (std::vector<uint16_t>{1, 2}));
  // From cell (1, 0) near its left side the grid looks back into (0, 0) too; id 3
  // is two cells away even though the radius reaches it.
  std::vector<uint16_t> wide = Query(grid, 1.05f, 0.5f, 3.0f);
  std::sort(wide.begin(), wide.end());
  EXPECT_EQ(wide, (std::vector<uint16_t>{1, 2}));
  // The own cell holding max ids returns them without looking further.
  EXPECT_EQ(Query(grid, 0.2f, 0.2f, 0.5f, 1).size(), 1u);
  grid.clear();
  EXPECT_EQ(grid.itemsUsed(), 0);
  EXPECT_TRUE(Query(grid, 0.5f, 0.5f, 0.5f).empty());
}

TEST(ProximityGrid, InsertStopsWhenTheItemsRunOutAndClampsFarOrNaNCoordinates)
{
  dtProximityGrid grid;
  ASSERT_TRUE(grid.init(4, 1.0f));
  // A rectangle over 3 x 3 cells fills the 4 items and drops the rest.
  grid.insert(7, 0.5f, 0.5f, 2.5f, 2.5f);
  EXPECT_EQ(grid.itemsUsed(), 4);
  grid.insert(8, 0.5f, 0.5f, 0.6f, 0.6f);
  EXPECT_EQ(grid.itemsUsed(), 4);

  ASSERT_TRUE(grid.init(8, 1.0f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Far beyond a 16-bit column: stored in the last cell, not wrapped around.
  grid.insert(1, 1e9f, 1e9f, 1e9f, 1e9f);
  grid.insert(2, nan, nan, nan, nan);
  grid.insert(3, -1e9f, 0.5f, -1e9f, 0.5f);
  EXPECT_EQ(grid.itemsUsed(), 3);
  EXPECT_EQ(Query(grid, 40000.0f, 40000.0f, 0.1f), (std::vector<uint16_t>{1}));
  EXPECT_EQ(Query(grid, nan, nan, 0.1f), (std::vector<uint16_t>{2}));
  EXPECT_EQ(Query(grid, -32767.5f, 0.5f, 0.1f), (std::vector<uint16_t>{3}));
}

TEST(ProximityGrid, LargeIdRequestsReturnEveryDistinctId)
{
  dtProximityGrid grid;
  ASSERT_TRUE(grid.init(2048, 1.0f));
  for (int i = 0; i < 1200; ++i)
    grid.insert(uint16_t(i), 1.1f, 0.5f, 1.2f, 0.6f);
  // 1200 ids in the cell next door: a scratch list too large for the stack.
  std::vector<uint16_t> ids = Query(grid, 0.95f, 0.5f, 0.2f, 1200);
  EXPECT_EQ(ids.size(), 1200u);
}
