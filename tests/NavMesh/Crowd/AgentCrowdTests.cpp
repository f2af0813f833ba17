/*
 * Drives a crowd's slot storage directly, mostly between steps: adding, removing and growing
 * members, refusing bad input, assigning paths and releasing. Most tests build a small grid mesh
 * and a crowd on it, then read the slots back through the crowd. Slot indices are the members'
 * identities, so the checks keep asking that an index stays with its member while the storage
 * around it changes. The mesh must outlive the crowd, hence it is declared first in each test.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>
#include "NavMesh/CrowdTestSupport.h"

TEST(AgentCrowd, AFifthMemberDoublesTheCapacityAndKeepsTheOthers)
{
  GridNav nav(8, 8);
  CrowdOn c(nav, 4);
  EXPECT_EQ(c.crowd.capacity(), 4);
  // The grid holds four items per slot: 4 slots give 16, and the 8 after growth give 32.
  EXPECT_EQ(c.crowd.grid()->itemCapacity(), 16);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(c.add(0.5f + float(i), 0.4f), i);
  // Halted before the growth, so that the flag can be checked afterwards as part of the moved
  // state.
  c.crowd.haltMember(2);
  EXPECT_EQ(c.add(5.5f, 5.4f), 4);
  EXPECT_EQ(c.crowd.capacity(), 8);
  EXPECT_EQ(c.crowd.grid()->itemCapacity(), 32);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_TRUE(c.m(i).active);
    EXPECT_FLOAT_EQ(c.m(i).position[0], 0.5f + float(i));
    // The corridors kept their buffers through the move.
    EXPECT_EQ(c.m(i).corridor.pathCount(), 1);
    EXPECT_EQ(c.m(i).corridor.firstPoly(), nav.polyAt(0.5f + float(i), 0.4f));
  }
  EXPECT_TRUE(c.m(2).halted);
  EXPECT_EQ(c.m(4).state, MEMBER_NO_PATH);
  // The new slots start empty, their traversals zeroed.
  EXPECT_FALSE(c.m(7).active);
  const dtLinkTraversal* t = c.crowd.linkTraversal(7);
  EXPECT_EQ(t->linkPoly, 0u);
  EXPECT_EQ(t->active, 0);
  EXPECT_EQ(t->length, 0.0f);
  // No check follows: the step only has to run over the grown arrays.
  c.run(1);
}

TEST(AgentCrowd, MembersNeedAPolygonNearbyAndFinitePositions)
{
  GridNav nav(4, 4);
  CrowdOn c(nav, 4);
  // Query box (1, 0.75, 1) around a point 3 units off the mesh: nothing.
  EXPECT_EQ(c.add(10.0f, 10.0f), -1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(c.add(nan, 1.0f), -1);
  // Passed straight to the crowd, so the refusal is seen in addMember itself.
  const float inf[3] = {std::numeric_limits<float>::infinity(), 0, 0};
  EXPECT_EQ(c.crowd.addMember(inf, AgentParams()), -1);
  // A refused add must not leave a slot marked active.
  for (int i = 0; i < c.crowd.capacity(); ++i)
    EXPECT_FALSE(c.m(i).active);
  // Near the mesh the member is placed on it.
  int i = c.add(-0.5f, 1.5f);
  ASSERT_EQ(i, 0);
  // The point lay half a unit outside the border x = 0, so x is clamped from -0.5 to 0.
  EXPECT_NEAR(c.m(i).position[0], 0.0f, 1e-5f);
  // Non-finite positions and velocities are refused later too.
  const float bad[3] = {nan, 0, 0};
  c.crowd.setMemberPosition(i, bad);
  c.crowd.setMemberVelocity(i, bad);
  c.crowd.moveMember(i, bad);
  EXPECT_TRUE(Finite3(c.m(i).position));
  EXPECT_TRUE(Finite3(c.m(i).velocity));
  EXPECT_FALSE(c.order(i, nan, 1.0f));
  // Bad indices are ignored.
  EXPECT_EQ(c.crowd.member(-1), nullptr);
  // With a capacity of 4 the last valid index is 3, so 4 is the first one past the end.
  EXPECT_EQ(c.crowd.member(4), nullptr);
  c.crowd.removeMember(99);
  c.crowd.haltMember(-3);
}

TEST(AgentCrowd, AFreedSlotIsReusedAndOthersKeepTheirIndices)
{
  GridNav nav(4, 4);
  CrowdOn c(nav, 4);
  EXPECT_EQ(c.add(0.5f, 0.4f), 0);
  EXPECT_EQ(c.add(1.5f, 0.4f), 1);
  EXPECT_EQ(c.add(2.5f, 0.4f), 2);
  c.crowd.removeMember(1);
  EXPECT_FALSE(c.m(1).active);
  // Removal gives up the corridor's buffer as well as clearing the active flag.
  EXPECT_EQ(c.m(1).corridor.capacity(), 0);
  // Slots 1 and 3 are both free here; the lower one is taken.
  EXPECT_EQ(c.add(3.5f, 3.4f), 1);
  EXPECT_FLOAT_EQ(c.m(1).position[0], 3.5f);
  EXPECT_FLOAT_EQ(c.m(2).position[0], 2.5f);
}

TEST(AgentCrowd, PlannerSlotsAreZeroToSeven)
{
  GridNav nav(2, 2);
  CrowdOn c(nav, 2);
  EXPECT_EQ(c.crowd.plannerParams(8), nullptr);
  EXPECT_EQ(c.crowd.plannerParams(-1), nullptr);
  const dtPlannerParams* slot7 = c.crowd.plannerParams(7);
  ASSERT_NE(slot7, nullptr);
  EXPECT_FLOAT_EQ(slot7->desiredBias, 0.7f);
  EXPECT_EQ(slot7->ringDivisions, 7);
  dtPlannerParams changed = *slot7;
  changed.ringCount = 1;
  // A write outside the range must be dropped, not land in a neighbouring slot: all eight still
  // read the default ring count of 3.
  c.crowd.setPlannerParams(8, changed);
  c.crowd.setPlannerParams(-1, changed);
  for (int s = 0; s < 8; ++s)
    EXPECT_EQ(c.crowd.plannerParams(s)->ringCount, 3) << s;
  c.crowd.setPlannerParams(3, changed);
  EXPECT_EQ(c.crowd.plannerParams(3)->ringCount, 1);
}

TEST(AgentCrowd, AssignedPathsStartFromTheMembersPolygonOrGiveNoPath)
{
  GridNav nav(48, 1);
  CrowdOn c(nav, 2);
  int i = c.add(1.5f, 0.4f);
  ASSERT_GE(i, 0);
  const dtPolyId current = c.m(i).corridor.firstPoly();
  const float target[3] = {5.5f, 0, 0.4f};
  // Runs from the strip's first polygon, so the member's own lies further along and the part
  // before it has to be dropped.
  std::vector<dtPolyId> path = nav.run(nav.poly(0), nav.polyAt(5.5f, 0.4f));
  // The path holds the member's polygon: the corridor starts there.
  c.crowd.assignPath(i, target, path.data(), int(path.size()), false);
  EXPECT_EQ(c.m(i).state, MEMBER_WALKING);
  EXPECT_EQ(c.m(i).corridor.firstPoly(), current);
  EXPECT_EQ(c.m(i).corridor.lastPoly(), path.back());
  EXPECT_TRUE(c.m(i).corridor.valid());
  struct Case
  {
    const char* what;
    std::vector<dtPolyId> path;
  };
  const Case cases[] = {
      {"empty", {}},
      // Farther than a surface walk reaches.
      {"elsewhere and not leading back", {nav.polyAt(45.5f, 0.4f), nav.polyAt(45.5f, 0.6f)}},
      {"more than the corridor holds", std::vector<dtPolyId>(300, current)},
  };
  // A copy, because the member's own position could change while the cases run.
  const float position[3] = {c.m(i).position[0], c.m(i).position[1], c.m(i).position[2]};
  for (const Case& k : cases)
  {
    // The cases run in turn on one member: the first replaces a walking path, the later ones start
    // from MEMBER_NO_PATH.
    c.crowd.assignPath(i, target, k.path.data(), int(k.path.size()), false);
    EXPECT_EQ(c.m(i).state, MEMBER_NO_PATH) << k.what;
    EXPECT_FALSE(c.m(i).corridor.valid()) << k.what;
    EXPECT_EQ(c.m(i).corridor.firstPoly(), current) << k.what;
    EXPECT_EQ(c.m(i).corridor.pathCount(), 1) << k.what;
    EXPECT_FLOAT_EQ(c.m(i).corridor.position()[0], position[0]) << k.what;
  }
  // A path starting a polygon away that the member can walk back onto.
  std::vector<dtPolyId> ahead = nav.run(nav.polyAt(2.5f, 0.4f), nav.polyAt(5.5f, 0.4f));
  ahead.insert(ahead.begin(), nav.polyAt(2.5f, 0.6f));
  c.crowd.assignPath(i, target, ahead.data(), int(ahead.size()), true);
  // Either result is accepted; the call only has to leave one of these two states.
  EXPECT_TRUE(c.m(i).state == MEMBER_WALKING || c.m(i).state == MEMBER_NO_PATH);
  c.crowd.dropPath(i);
  EXPECT_EQ(c.m(i).state, MEMBER_NO_PATH);
  EXPECT_EQ(c.m(i).corridor.pathCount(), 1);
}

TEST(AgentCrowd, AReleasedCrowdGrowsFromAFewSlots)
{
  GridNav nav(4, 4);
  dtAgentCrowd crowd;
  // No slots at all: the crowd is built but has no capacity.
  EXPECT_FALSE(crowd.init(0, 0.5f, &nav.mesh, 100));
  EXPECT_EQ(crowd.capacity(), 0);
  const float pos[3] = {1.5f, 0, 1.4f};
  EXPECT_EQ(crowd.addMember(pos, AgentParams()), 0);
  EXPECT_EQ(crowd.capacity(), dtAgentCrowd::kMinGrowth);
  crowd.release();
  EXPECT_EQ(crowd.capacity(), 0);
  // After release an add no longer grows the crowd, unlike the one after an init with 0 slots.
  EXPECT_EQ(crowd.addMember(pos, AgentParams()), -1);
  crowd.step(0.1f, nullptr, nullptr);
  // And it can be built again on the same mesh.
  EXPECT_TRUE(crowd.init(2, 0.5f, &nav.mesh, 100));
  EXPECT_EQ(crowd.addMember(pos, AgentParams()), 0);
}

TEST(AgentCrowd, TheCapacityStopsWhereTheGridsItemsEnd)
{
  GridNav nav(2, 2);
  dtAgentCrowd crowd;
  ASSERT_TRUE(crowd.init(dtAgentCrowd::kMaxCapacity - 1, 0.5f, &nav.mesh, 100));
  // Asking for twice the limit still succeeds, because one more slot could be added; the capacity
  // is clamped.
  EXPECT_TRUE(crowd.reserve(dtAgentCrowd::kMaxCapacity * 2));
  EXPECT_EQ(crowd.capacity(), dtAgentCrowd::kMaxCapacity);
  EXPECT_EQ(crowd.grid()->itemCapacity(), dtAgentCrowd::kMaxCapacity * 4);
  // Already at the limit, so nothing can grow and the call fails.
  EXPECT_FALSE(crowd.reserve(dtAgentCrowd::kMaxCapacity + 1));
}

TEST(AgentCrowd, FinishingALinkFreesOnlyTheLinkTheSlotCrossed)
{
  NavTileSource::OffMeshLink link = {{1.5f, 0, 0.5f}, {5.5f, 0, 0.5f}};
  GridNav nav(8, 1, {3, 4}, {link});
  CrowdOn c(nav, 2);
  // Occupied by the test, not by the member, which never steps onto the link. Neither finishing
  // nor removing that member may clear the flag.
  ASSERT_EQ(nav.mesh.setOffMeshLinkOccupied(nav.linkPoly(0), true), kDtSucceeded);
  int i = c.add(0.5f, 0.4f);
  c.crowd.finishLink(i);
  c.crowd.removeMember(i);
  uint32_t state = 0;
  nav.mesh.getOffMeshLinkState(nav.linkPoly(0), state);
  EXPECT_TRUE(state & kDtLinkOccupied);
  // A fresh member starts as MEMBER_NO_PATH, so this state was set by the calls above even though
  // no link was crossed.
  EXPECT_EQ(c.m(i).state, MEMBER_WALKING);
}
