#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "NavMesh/CrowdTestSupport.h"

namespace
{
// A strip of 8 cells whose cells 3 and 4 are excluded, joined by a link from
// (1.5, 0.5) to (5.5, 0.5): 4 units long.
struct LinkedStrip
{
  GridNav nav{8, 1, {3, 4}, {NavTileSource::OffMeshLink{{1.5f, 0, 0.5f}, {5.5f, 0, 0.5f}}}};
};

bool LinkOccupied(const GridNav& nav)
{
  uint32_t state = 0;
  nav.mesh.getOffMeshLinkState(nav.linkPoly(0), state);
  return (state & kDtLinkOccupied) != 0;
}

struct CountingProfiler : dtCrowdProfiler
{
  std::string calls;
  void startTimer(int label) override { calls += "+" + std::to_string(label); }
  void stopTimer(int label) override { calls += "-" + std::to_string(label); }
};
}

TEST(CrowdStep, APausedStepMovesNothingAndMeasuresNoNaN)
{
  GridNav nav(6, 6);
  CrowdOn c(nav);
  int a = c.add(0.5f, 0.4f), b = c.add(0.9f, 0.4f);
  c.order(a, 5.4f, 5.6f);
  c.order(b, 5.4f, 0.4f);
  c.run(5);
  const float before[3] = {c.m(a).position[0], c.m(a).position[1], c.m(a).position[2]};
  c.run(1, 0.0f);
  for (int i : {a, b})
  {
    EXPECT_TRUE(Finite3(c.m(i).position)) << i;
    EXPECT_TRUE(Finite3(c.m(i).velocity)) << i;
    EXPECT_TRUE(Finite3(c.m(i).measuredVelocity)) << i;
    EXPECT_EQ(c.m(i).measuredVelocity[0], 0.0f) << i;
  }
  EXPECT_NEAR(c.m(a).position[0], before[0], 0.05f);
  EXPECT_NEAR(c.m(a).position[2], before[2], 0.05f);
  // Walking resumes afterwards.
  c.run(1);
  EXPECT_GT(std::fabs(c.m(a).measuredVelocity[0]) + std::fabs(c.m(a).measuredVelocity[2]), 0.1f);
}

TEST(CrowdStep, ASingleMemberHasNoNeighbours)
{
  GridNav nav(4, 4);
  CrowdOn c(nav);
  int a = c.add(1.5f, 1.4f);
  c.order(a, 3.4f, 3.6f);
  c.run(3);
  EXPECT_EQ(c.m(a).neighbourCount, 0);
  EXPECT_GT(c.crowd.sampleCount(), 0);
}

TEST(CrowdStep, MembersOnOnePointPushApartSidewaysByTheTiePush)
{
  GridNav nav(4, 4);
  CrowdOn c(nav);
  // Tiny members: after the first pass they no longer overlap.
  dtMemberParams p = AgentParams(MEMBER_AVOID, 0.004f);
  int a = c.add(1.5f, 1.4f, p), b = c.add(1.5f, 1.4f, p);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  // Standing members keep the desired velocity they last had.
  c.crowd.member(a)->desiredVelocity[0] = 1.0f;
  c.crowd.member(b)->desiredVelocity[0] = 1.0f;
  c.run(1, 0.0f);
  EXPECT_EQ(c.m(a).neighbourCount, 1);
  EXPECT_NEAR(c.m(a).position[2], 1.4f - 0.01f, 1e-5f);
  EXPECT_NEAR(c.m(b).position[2], 1.4f + 0.01f, 1e-5f);
  EXPECT_NEAR(c.m(a).position[0], 1.5f, 1e-5f);
}

TEST(CrowdStep, OverlappingMembersSeparate)
{
  GridNav nav(6, 6);
  CrowdOn c(nav);
  int a = c.add(2.5f, 2.4f), b = c.add(2.7f, 2.4f);
  c.run(10);
  EXPECT_GE(Dist2D(c.m(a).position, c.m(b).position), 0.5f);
}

TEST(CrowdStep, ArrivalSnapsOntoTheTarget)
{
  GridNav nav(6, 1);
  CrowdOn c(nav);
  int a = c.add(0.5f, 0.4f);
  c.order(a, 4.5f, 0.6f);
  const float goal[3] = {4.5f, 0, 0.6f};
  int steps = 0;
  while (steps < 100 && Dist2D(c.m(a).position, goal) > 0.0f)
  {
    c.run(1);
    ++steps;
  }
  ASSERT_LT(steps, 100);
  EXPECT_EQ(c.m(a).position[0], 4.5f);
  EXPECT_EQ(c.m(a).position[2], 0.6f);
  EXPECT_EQ(c.m(a).velocity[0], 0.0f);
  EXPECT_EQ(c.m(a).corridor.pathCount(), 1);
  EXPECT_EQ(c.m(a).state, MEMBER_WALKING);
  // About 4 units at 2 per second.
  EXPECT_GE(steps, 18);
  EXPECT_LE(steps, 40);
}

TEST(CrowdStep, AMemberWaitsAtAnOccupiedLinkAndCrossesItWhenFree)
{
  LinkedStrip strip;
  GridNav& nav = strip.nav;
  CrowdOn c(nav);
  int a = c.add(0.3f, 0.5f, AgentParams(MEMBER_AVOID | MEMBER_AUTO_LINK));
  ASSERT_EQ(nav.mesh.setOffMeshLinkOccupied(nav.linkPoly(0), true), kDtSucceeded);
  c.order(a, 7.5f, 0.5f);
  c.run(30);
  EXPECT_EQ(c.m(a).state, MEMBER_AT_LINK);
  EXPECT_EQ(c.m(a).stepSpeed, 0.0f);
  EXPECT_EQ(c.m(a).desiredVelocity[0], 0.0f);
  EXPECT_LT(c.m(a).position[0], 1.6f);
  // Freed: on the link next step, occupying it.
  nav.mesh.setOffMeshLinkOccupied(nav.linkPoly(0), false);
  c.run(1);
  ASSERT_EQ(c.m(a).state, MEMBER_ON_LINK);
  EXPECT_TRUE(LinkOccupied(nav));
  const dtLinkTraversal* t = c.crowd.linkTraversal(a);
  EXPECT_EQ(t->linkPoly, nav.linkPoly(0));
  EXPECT_NEAR(t->length, 4.0f, 1e-4f);
  // 4 units at 2 x maxSpeed (4 per second): one second, ten steps of 0.1.
  int steps = 1;
  while (c.m(a).state == MEMBER_ON_LINK && steps < 50)
  {
    c.run(1);
    ++steps;
  }
  EXPECT_GE(steps, 10);
  EXPECT_LE(steps, 11);
  EXPECT_EQ(c.m(a).state, MEMBER_WALKING);
  EXPECT_FALSE(LinkOccupied(nav));
  // Where the last animated step left it, near the link's end.
  EXPECT_GT(c.m(a).position[0], 4.9f);
  EXPECT_LE(c.m(a).position[0], 5.5f);
  c.run(30);
  EXPECT_NEAR(c.m(a).position[0], 7.5f, 1e-4f);
}

TEST(CrowdStep, WithoutAutoLinkTheOwnerFinishesTheLinkAndAHaltedMemberIsNotAnimated)
{
  LinkedStrip strip;
  GridNav& nav = strip.nav;
  CrowdOn c(nav);
  int manual = c.add(0.3f, 0.5f, AgentParams(MEMBER_AVOID));
  c.order(manual, 7.5f, 0.5f);
  for (int s = 0; s < 60 && c.m(manual).state != MEMBER_ON_LINK; ++s)
    c.run(1);
  ASSERT_EQ(c.m(manual).state, MEMBER_ON_LINK);
  const float at[3] = {c.m(manual).position[0], 0, c.m(manual).position[2]};
  c.run(30);
  EXPECT_EQ(c.m(manual).state, MEMBER_ON_LINK);
  EXPECT_EQ(c.m(manual).position[0], at[0]);
  c.crowd.finishLink(manual);
  EXPECT_EQ(c.m(manual).state, MEMBER_WALKING);
  EXPECT_FALSE(LinkOccupied(nav));

  LinkedStrip other;
  CrowdOn d(other.nav);
  int auto_ = d.add(0.3f, 0.5f, AgentParams(MEMBER_AVOID | MEMBER_AUTO_LINK));
  d.order(auto_, 7.5f, 0.5f);
  for (int s = 0; s < 60 && d.m(auto_).state != MEMBER_ON_LINK; ++s)
    d.run(1);
  ASSERT_EQ(d.m(auto_).state, MEMBER_ON_LINK);
  d.run(3);
  d.crowd.haltMember(auto_);
  const float elapsed = d.crowd.linkTraversal(auto_)->elapsed;
  d.run(20);
  EXPECT_EQ(d.crowd.linkTraversal(auto_)->elapsed, elapsed);
  EXPECT_EQ(d.m(auto_).state, MEMBER_ON_LINK);
  d.crowd.resumeMember(auto_);
  d.run(20);
  EXPECT_EQ(d.m(auto_).state, MEMBER_WALKING);
}

TEST(CrowdStep, WallsAndNeighboursOnlyWhereTheyMeanSomething)
{
  GridNav nav(6, 6);
  CrowdOn c(nav);
  int a = c.add(2.5f, 2.4f), b = c.add(3.0f, 2.4f);
  c.run(1);
  // Both stand on single-polygon corridors: neighbours yes, walls none.
  EXPECT_EQ(c.m(a).neighbourCount, 1);
  EXPECT_EQ(c.m(a).walls.count(), 0);
  // Without avoidance the list is emptied, not left naming an old active list.
  dtMemberParams plain = AgentParams(0);
  c.crowd.setMemberParams(a, plain);
  c.crowd.removeMember(b);
  c.add(0.5f, 0.4f);
  c.run(1);
  EXPECT_EQ(c.m(a).neighbourCount, 0);
  // A member walking round a corner collects the walls near it.
  GridNav bent(6, 6, {6, 7, 8, 9, 10});
  CrowdOn d(bent);
  int w = d.add(0.5f, 0.4f);
  d.order(w, 0.5f, 2.5f);
  // The cache is rebuilt once the member has moved a quarter of its range.
  for (int s = 0; s < 20 && d.m(w).walls.count() == 0; ++s)
    d.run(1);
  ASSERT_GT(d.m(w).turnCount, 0);
  EXPECT_EQ(d.m(w).turnFlags[0] & (kDtCornerEnd | kDtCornerOffMesh), 0);
  ASSERT_GT(d.m(w).walls.count(), 0);
  bool excluded = false;
  for (int i = 0; i < d.m(w).walls.count(); ++i)
    excluded = excluded || d.m(w).walls.piece(i).border == 0;
  EXPECT_TRUE(excluded);
}

TEST(CrowdStep, PlannerSlotsBeyondTheLastFallBackToTheDefaults)
{
  GridNav nav(6, 6);
  int counts[2];
  for (int k = 0; k < 2; ++k)
  {
    CrowdOn c(nav);
    dtMemberParams p = AgentParams();
    p.plannerSlot = k == 0 ? 0 : 200;
    int a = c.add(1.5f, 1.4f, p);
    c.add(2.0f, 1.4f, p);
    c.order(a, 5.4f, 5.6f);
    c.run(3);
    counts[k] = c.crowd.sampleCount();
    EXPECT_TRUE(Finite3(c.m(a).position));
  }
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_GT(counts[0], 0);
  // Slot 2 at its defaults samples rings; a slot set to the grid samples that.
  CrowdOn g(nav);
  dtPlannerParams grid = *g.crowd.plannerParams(5);
  grid.gridCells = 5;
  g.crowd.setPlannerParams(5, grid);
  dtMemberParams p = AgentParams();
  p.plannerSlot = 5;
  int a = g.add(1.5f, 1.4f, p);
  g.order(a, 5.4f, 5.6f);
  g.run(3);
  EXPECT_GT(g.crowd.sampleCount(), 0);
  EXPECT_LE(g.crowd.sampleCount(), 25);
}

TEST(CrowdStep, TheProfilerBracketsThePhasesInOrder)
{
  GridNav nav(4, 4);
  CrowdOn c(nav);
  c.add(1.5f, 1.4f);
  CountingProfiler off;
  c.crowd.step(0.1f, nullptr, &off);
  EXPECT_EQ(off.calls, "");
  CountingProfiler on;
  on.timersOn = true;
  c.crowd.step(0.1f, nullptr, &on);
  EXPECT_EQ(on.calls, "+2-2+1-1+3-3+1-1+4-4+3-3");
}

TEST(CrowdStep, FourMembersFollowTheGoldenTrajectory)
{
  GridNav nav(10, 10, {44, 45, 54, 55});
  CrowdOn c(nav);
  const float starts[4][2] = {{0.5f, 0.4f}, {9.5f, 0.4f}, {0.5f, 9.6f}, {9.5f, 9.6f}};
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(c.add(starts[i][0], starts[i][1]), i);
  // Each to the opposite corner, through the middle where a block stands.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(c.order(i, starts[3 - i][0], starts[3 - i][1]));
  dtCrowdTrace trace = {1, {0, 0, 0}, {0, 0, 0}, nullptr};
  for (int s = 0; s < 120; ++s)
    c.crowd.step(1.0f / 30.0f, &trace, nullptr);
  // Recorded from this implementation; any change to the step's arithmetic shows here.
  const float golden[4][3] = {
      {4.878877f, 0.000000f, 6.488114f},
      {3.338574f, 0.000000f, 4.651449f},
      {6.609582f, 0.000000f, 5.397402f},
      {5.423751f, 0.000000f, 3.640559f},
  };
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_TRUE(c.m(i).state == MEMBER_WALKING) << i;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(c.m(i).position[k], golden[i][k], 1e-4f) << i << " " << k;
  }
}

TEST(CrowdStep, CorridorsTurnInvalidWhenTheirPolygonsFailTheFilter)
{
  GridNav nav(6, 1);
  CrowdOn c(nav);
  int a = c.add(0.5f, 0.4f);
  c.order(a, 5.5f, 0.4f);
  c.run(2);
  EXPECT_TRUE(c.m(a).corridor.valid());
  // The member may no longer walk on flag 1: its corridor is no longer usable;
  // the crowd only flags it, the owner asks again.
  dtMemberParams p = c.m(a).params;
  p.walkableMask = 2;
  c.crowd.setMemberParams(a, p);
  c.run(1);
  EXPECT_FALSE(c.m(a).corridor.valid());
  p.walkableMask = 1;
  c.crowd.setMemberParams(a, p);
  c.run(1);
  EXPECT_TRUE(c.m(a).corridor.valid());
  c.crowd.markPathStale(a);
  EXPECT_EQ(c.m(a).corridor.meshVersion(), 0u);
}

TEST(CrowdStep, MovingAMemberFollowsTheSurfaceAndKeepsClearOfWallsWithAQueryRadius)
{
  GridNav nav(6, 6);
  CrowdOn c(nav);
  int a = c.add(2.5f, 2.4f);
  const float to[3] = {4.5f, 0, 2.4f};
  c.crowd.moveMember(a, to);
  EXPECT_FLOAT_EQ(c.m(a).position[0], 4.5f);
  EXPECT_EQ(c.m(a).corridor.firstPoly(), nav.polyAt(4.5f, 2.4f));
  // Beyond the border: clamped onto it; with a query radius, pushed in by it.
  const float out[3] = {8.0f, 0, 2.4f};
  c.crowd.moveMember(a, out);
  EXPECT_NEAR(c.m(a).position[0], 6.0f, 1e-4f);
  c.crowd.member(a)->queryRadius = 0.5f;
  c.crowd.moveMember(a, out);
  EXPECT_LE(c.m(a).position[0], 5.5f + 1e-4f);
  EXPECT_GT(c.m(a).position[0], 5.0f);
}

TEST(CrowdStep, TheTracedMemberReportsItsShortcutAndSamples)
{
  GridNav nav(8, 8, {9, 10, 17, 18});
  CrowdOn c(nav);
  int a = c.add(0.5f, 0.4f);
  c.add(7.5f, 7.6f);
  c.order(a, 7.4f, 7.6f);
  c.run(2);
  dtSampleLog* log = dtCreateSampleLog(512);
  dtCrowdTrace trace = {0, {9, 9, 9}, {9, 9, 9}, log};
  c.crowd.step(0.1f, &trace, nullptr);
  // The traced member (active index 0) logged every candidate it scored.
  EXPECT_GT(log->count, 0);
  EXPECT_LE(log->count, c.crowd.sampleCount());
  // Its shortcut bounds were reset, and set when a shortcut was tried.
  EXPECT_NE(trace.shortcutStart[0], 9.0f);
  dtDestroySampleLog(log);
}
