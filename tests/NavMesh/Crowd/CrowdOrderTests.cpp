#include <gtest/gtest.h>
#include <cmath>
#include "NavMesh/CrowdTestSupport.h"

TEST(CrowdOrders, TwoOrdersInOneFrameKeepOneOrderWithTheSecondGoal)
{
  GridNav nav(6, 6);
  CrowdOn c(nav);
  int i = c.add(0.5f, 0.4f);
  EXPECT_TRUE(c.order(i, 5.5f, 0.4f));
  EXPECT_TRUE(c.order(i, 5.4f, 5.6f));
  EXPECT_EQ(c.crowd.orderCount(), 1);
  EXPECT_FLOAT_EQ(c.crowd.order(0)->goal[2], 5.6f);
  EXPECT_EQ(c.m(i).state, MEMBER_WALKING);
  EXPECT_TRUE(c.m(i).orderPending);
  c.run(1);
  EXPECT_EQ(c.crowd.orderCount(), 0);
  EXPECT_FALSE(c.m(i).orderPending);
  EXPECT_EQ(c.m(i).corridor.lastPoly(), nav.polyAt(5.4f, 5.6f));
  EXPECT_FLOAT_EQ(c.m(i).corridor.target()[2], 5.6f);
  // A goal polygon of 0 or a bad index places nothing.
  const float goal[3] = {1, 0, 1};
  EXPECT_FALSE(c.crowd.orderMove(i, 0, goal));
  EXPECT_FALSE(c.crowd.orderMove(-1, nav.poly(0), goal));
  EXPECT_FALSE(c.crowd.retargetMove(8, nav.poly(0), goal));
}

TEST(CrowdOrders, ARetargetWithoutAnOrderMovesOnlyTheCorridorEnd)
{
  GridNav nav(6, 1);
  CrowdOn c(nav);
  int i = c.add(0.5f, 0.4f);
  const float goal[3] = {3.5f, 0, 0.4f};
  EXPECT_TRUE(c.crowd.retargetMove(i, nav.polyAt(3.5f, 0.4f), goal));
  EXPECT_EQ(c.crowd.order(0)->state, ORDER_RETARGET);
  c.run(1);
  EXPECT_EQ(c.crowd.orderCount(), 0);
  EXPECT_EQ(c.crowd.requests().pendingCount(), 0);
  EXPECT_FLOAT_EQ(c.m(i).corridor.target()[0], 3.5f);
  EXPECT_EQ(c.m(i).corridor.lastPoly(), nav.polyAt(3.5f, 0.4f));
}

TEST(CrowdOrders, ARetargetDuringTheSearchExtendsTheFoundPathByTheGoalsWalk)
{
  GridNav nav(40, 2);
  // A budget too small to finish in one step.
  CrowdOn c(nav, 4, 20);
  int i = c.add(0.5f, 0.4f);
  ASSERT_TRUE(c.order(i, 30.5f, 0.4f));
  c.run(1);
  ASSERT_EQ(c.crowd.orderCount(), 1);
  ASSERT_EQ(c.crowd.order(0)->state, ORDER_SEARCHING);
  const float moved[3] = {33.5f, 0, 1.6f};
  EXPECT_TRUE(c.crowd.retargetMove(i, nav.polyAt(33.5f, 1.6f), moved));
  for (int s = 0; s < 40 && c.crowd.orderCount() > 0; ++s)
    c.run(1);
  ASSERT_EQ(c.crowd.orderCount(), 0);
  EXPECT_EQ(c.m(i).corridor.lastPoly(), nav.polyAt(33.5f, 1.6f));
  EXPECT_NEAR(c.m(i).corridor.target()[0], 33.5f, 1e-4f);
  EXPECT_NEAR(c.m(i).corridor.target()[2], 1.6f, 1e-4f);
  EXPECT_FALSE(c.m(i).corridor.flags() & kCorridorPartial);
}

TEST(CrowdOrders, AnUnreachableGoalGivesAPartialPathToTheNearestPoint)
{
  // Cells 3 of a 6 x 1 strip block the way for a walkable mask of 1.
  GridNav nav(6, 1, {3});
  CrowdOn c(nav);
  int i = c.add(0.5f, 0.4f);
  ASSERT_TRUE(c.order(i, 5.5f, 0.4f));
  c.run(2);
  EXPECT_EQ(c.crowd.orderCount(), 0);
  EXPECT_TRUE(c.m(i).corridor.flags() & kCorridorPartial);
  EXPECT_NEAR(c.m(i).corridor.target()[0], 3.0f, 1e-4f);
}

TEST(CrowdOrders, AnOrderOutlivingItsMemberFailsOrServesTheSlotsNextMember)
{
  GridNav nav(6, 6);
  CrowdOn c(nav);
  c.add(0.5f, 0.4f);
  int i = c.add(1.5f, 0.4f);
  ASSERT_TRUE(c.order(i, 5.4f, 5.6f));
  c.crowd.removeMember(i);
  c.run(1);
  EXPECT_EQ(c.crowd.orderCount(), 0);
  EXPECT_EQ(c.crowd.requests().pendingCount(), 0);
  // Placed again, and the slot taken by a new member before the step.
  ASSERT_TRUE(c.order(i, 5.4f, 5.6f));
  c.crowd.removeMember(i);
  EXPECT_EQ(c.add(2.5f, 2.4f), i);
  c.run(1);
  EXPECT_EQ(c.crowd.orderCount(), 0);
  EXPECT_EQ(c.m(i).corridor.firstPoly(), nav.polyAt(2.5f, 2.4f));
  EXPECT_EQ(c.m(i).corridor.lastPoly(), nav.polyAt(5.4f, 5.6f));
}

TEST(CrowdOrders, ANewOrderCancelsTheOldSearchAndGrowthKeepsQueuedFiltersIntact)
{
  // A long strip with a wall in the middle row: the walkable mask must steer
  // the search around it.
  GridNav nav(40, 3, {40 + 10, 40 + 11, 40 + 12});
  CrowdOn c(nav, 2, 20);
  int i = c.add(0.5f, 1.4f);
  ASSERT_TRUE(c.order(i, 35.5f, 1.4f));
  c.run(1);
  ASSERT_EQ(c.crowd.order(0)->state, ORDER_SEARCHING);
  EXPECT_EQ(c.crowd.requests().pendingCount(), 1);
  // Resetting the searching order frees its request at once.
  ASSERT_TRUE(c.order(i, 30.5f, 1.4f));
  EXPECT_EQ(c.crowd.requests().pendingCount(), 0);
  c.run(1);
  ASSERT_EQ(c.crowd.order(0)->state, ORDER_SEARCHING);
  // The crowd grows (its filters move) while the request is queued.
  for (int k = 0; k < 3; ++k)
    c.add(0.5f + float(k), 0.4f);
  ASSERT_GT(c.crowd.capacity(), 2);
  for (int s = 0; s < 60 && c.crowd.orderCount() > 0; ++s)
    c.run(1);
  ASSERT_EQ(c.crowd.orderCount(), 0);
  const dtRouteCorridor& corridor = c.m(i).corridor;
  EXPECT_EQ(corridor.lastPoly(), nav.polyAt(30.5f, 1.4f));
  EXPECT_FALSE(corridor.flags() & kCorridorPartial);
  for (int k = 0; k < corridor.pathCount(); ++k)
    EXPECT_EQ(nav.query.polyFlags(corridor.path()[k]), 1u) << k;
}
