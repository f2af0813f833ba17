// Agents in the crowd: settings and their parameter block, joining and leaving, the
// frame the player loop runs (walking to a destination, stopping, heading), the
// script operations and their messages, off-mesh links and the crowd manager.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <string>
#include "Input/InputTestSupport.h"
#include "NavMesh/NavSceneFixture.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Support/LogCapture.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265f;

// An agent made before LoadLevel stays out of the crowd, so a test that needs a crowd member loads
// its grid first and calls NewAgent afterwards. MemberOf reaches the crowd's record of the agent,
// AgentOf the component on the GameObject.
class NavMeshAgentTest : public NavSceneTest
{
protected:
  // Scans the corridor the crowd member holds at this moment, not a copy, so the answer can change
  // after any frame that plans the path again.
  bool PathUses(GameObject* go, dtPolyId poly)
  {
    const dtRouteCorridor& c = MemberOf(go).corridor;
    for (int i = 0; i < c.pathCount(); ++i)
      if (c.path()[i] == poly)
        return true;
    return false;
  }
};

TEST_F(NavMeshAgentTest, ResetGivesTheDefaultSettings)
{
  LoadLevel(NavSceneGridSet(4, 4));
  NavMeshAgent& a = AgentOf(NewAgent(Vector3f(1, 0, 1)));
  // Two settings, a number and a flag, are moved off their defaults so that a Reset that did
  // nothing would be caught.
  a.SetSpeed(9);
  a.SetUpdatePosition(false);
  a.Reset();
  EXPECT_EQ(a.GetRadius(), 0.5f);
  EXPECT_EQ(a.GetSpeed(), 3.5f);
  EXPECT_EQ(a.GetAcceleration(), 8.0f);
  EXPECT_EQ(a.GetAngularSpeed(), 120.0f);
  EXPECT_EQ(a.GetStoppingDistance(), 0.0f);
  EXPECT_TRUE(a.GetAutoTraverseOffMeshLink());
  EXPECT_TRUE(a.GetAutoRepath());
  EXPECT_EQ(a.GetHeight(), 2.0f);
  EXPECT_EQ(a.GetBaseOffset(), 0.0f);
  EXPECT_EQ(a.GetWalkableMask(), 0xFFFFFFFFu);
  EXPECT_EQ(a.GetObstacleAvoidanceType(), 4);
  EXPECT_TRUE(a.GetUpdatePosition());
  EXPECT_TRUE(a.GetUpdateRotation());
}

TEST_F(NavMeshAgentTest, TheParameterBlockScalesAndKeepsItsValuesInRange)
{
  LoadLevel(NavSceneGridSet(4, 4));
  GameObject* go = NewAgent(Vector3f(1, 0, 1));
  NavMeshAgent& a = AgentOf(go);
  Transform& t = *go->QueryComponent<Transform>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the first row the z scale wins over x for the radius, 0.5 * 3 = 1.5, while the height takes
  // y, 2 * 1 = 2. A zero scale gives the small floor 1e-5, not 0. Type 0 switches avoidance off,
  // but -3 keeps it on although it also lands in slot 0: the flag follows the type as set, the
  // slot follows the type after clamping.
  const struct { Vector3f scale; float radius; int avoidance; float wantRadius, wantHeight; int wantSlot; uint8_t avoid; } cases[] = {
    {Vector3f(2, 1, 3), 0.5f, 4, 1.5f, 2.0f, 4, MEMBER_AVOID},
    {Vector3f(0, 0, 0), 0.5f, 0, 1e-5f, 1e-5f, 0, 0},
    // A NaN radius is no radius, and a type past 4 uses the highest set the crowd has.
    {Vector3f(1, 1, 1), nan, 260, 1e-5f, 2.0f, 4, MEMBER_AVOID},
    {Vector3f(1, 1, 1), 0.5f, -3, 0.5f, 2.0f, 0, MEMBER_AVOID}};
  // One agent goes through every row, so each row sets all three inputs and nothing is carried
  // over from the row before.
  for (const auto& c : cases)
  {
    t.SetLocalScale(c.scale);
    a.SetRadius(c.radius);
    a.SetObstacleAvoidanceType(c.avoidance);
    dtMemberParams p;
    a.FillAgentParams(p);
    EXPECT_FLOAT_EQ(p.radius, c.wantRadius) << c.avoidance;
    EXPECT_FLOAT_EQ(p.height, c.wantHeight) << c.avoidance;
    EXPECT_EQ(p.plannerSlot, c.wantSlot) << c.avoidance;
    EXPECT_EQ(p.updateFlags & MEMBER_AVOID, c.avoid) << c.avoidance;
    // These four flags are on in every row, whatever the avoidance type; together their bits make
    // 60.
    EXPECT_EQ(p.updateFlags & (MEMBER_SEPARATE | MEMBER_SHORTCUT | MEMBER_LOCAL_REPLAN | MEMBER_AUTO_LINK), 60);
    // The block carries the component's address, which leads from a crowd member back to its
    // agent.
    EXPECT_EQ(p.userData, &a);
    // No frame has run, yet the live member has the new radius: changes to the settings reach the
    // crowd at once.
    EXPECT_FLOAT_EQ(MemberOf(go).params.radius, c.wantRadius);
  }
}

TEST_F(NavMeshAgentTest, SpeedsAreHeldTo1e15WhetherSetOrStored)
{
  LoadLevel(NavSceneGridSet(4, 4));
  NavMeshAgent& a = AgentOf(NewAgent(Vector3f(1, 0, 1)));
  a.SetSpeed(1e20f);
  EXPECT_EQ(a.GetSpeed(), 1e15f);
  // The limit works on the magnitude, so a negative speed stays negative and is not raised to 0.
  a.SetSpeed(-1e20f);
  EXPECT_EQ(a.GetSpeed(), -1e15f);

  a.SetSpeed(3.5f);
  MemoryStreamBuffer bytes;
  WriteObjectToBuffer(a, bytes);
  const float stored = 3.5f, huge = 1e20f;
  size_t at = 0;
  // Looks for the four bytes of 3.5 one byte at a time, which needs no knowledge of where the
  // speed is stored but relies on no earlier field holding the same bytes. The size test comes
  // first so that memcmp stays inside the buffer.
  while (at + 4 <= bytes.size() && std::memcmp(&bytes[at], &stored, 4) != 0)
    ++at;
  // Without a match the loop ends with at = size - 3, and the copy below would write past the end.
  ASSERT_LT(at + 4, bytes.size());
  std::memcpy(&bytes[at], &huge, 4);
  // Reading fills the field without SetSpeed, so the limit has to be applied on this way in as
  // well.
  ReadObjectDirect(a, bytes);
  EXPECT_EQ(a.GetSpeed(), 1e15f);
}

TEST_F(NavMeshAgentTest, JoiningNeedsANavMeshAndAPlaceNearIt)
{
  LogCapture log;
  GameObject* early = NewAgent(Vector3f(1, 0, 1));
  EXPECT_EQ(log.Count("Failed to create agent because there is no valid NavMesh"), 1u);
  EXPECT_FALSE(AgentOf(early).InCrowd());

  LoadLevel(NavSceneGridSet(4, 4));
  // The grid covers 0 to 4 on both axes, so (40, 40) has no polygon anywhere near it.
  GameObject* far = NewAgent(Vector3f(40, 0, 40));
  EXPECT_EQ(log.Count("Failed to create agent because it is not close enough to the NavMesh"), 1u);
  EXPECT_FALSE(AgentOf(far).InCrowd());

  // The start lies 0.2 above the floor. Joining projects it onto the mesh, and the destination
  // begins at that projected point: x stays 1.5 and y becomes 0.
  GameObject* near = NewAgent(Vector3f(1.5f, 0.2f, 2.5f));
  NavMeshAgent& a = AgentOf(near);
  ASSERT_TRUE(a.InCrowd());
  EXPECT_FLOAT_EQ(a.GetDestination().x, 1.5f);
  EXPECT_FLOAT_EQ(a.GetDestination().y, 0.0f);
  EXPECT_FALSE(a.HasPath());

  // Disabled and enabled again: back in at the Transform's place, destination reset to it.
  a.SetEnabled(false);
  EXPECT_FALSE(a.InCrowd());
  // Moved while it has no crowd member, so the new place can only be picked up when the agent
  // joins again.
  near->QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 3));
  a.SetEnabled(true);
  ASSERT_TRUE(a.InCrowd());
  EXPECT_FLOAT_EQ(a.GetDestination().x, 3.0f);
}

// The frame a game runs: the time manager's step, then the player loop's crowd step.
TEST_F(NavMeshAgentTest, AnAgentWalksToItsDestinationInThePlayerLoopAndStops)
{
  ManualClock clock;
  TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
  ScopedManagerSlot timeSlot(kTimeManager, time);
  // A capture rate of 10 makes each Update a step of a tenth of a second whatever the real time,
  // so the walk below is the same on every machine.
  time->SetCaptureFramerate(10);
  // Cells are numbered row by row, so 9 to 14 in a grid 8 wide are columns 1 to 6 of row 1. Only
  // columns 0 and 7 stay open there, and the agent has to walk round the wall instead of straight
  // to its goal.
  LoadLevel(NavSceneGridSet(8, 8, {}, {9, 10, 11, 12, 13, 14}));
  GameObject* go = NewAgent(Vector3f(0.5f, 0, 0.5f));
  NavMeshAgent& a = AgentOf(go);
  a.SetStoppingDistance(0.1f);
  ASSERT_TRUE(a.SetDestination(Vector3f(4.5f, 0, 4.5f)));
  // SetDestination only files the request; the search runs in a later crowd step.
  EXPECT_TRUE(a.PathPending());
  int frames = 0;
  // The cap keeps a stuck agent from hanging the test, and the check on frames after the loop
  // tells arrival from running out.
  for (; frames < 200 && Magnitude(PositionOf(go) - Vector3f(4.5f, 0, 4.5f)) > 0.2f; ++frames)
  {
    time->Update();
    RunPlayerLoopStep(kStepCrowdUpdate);
  }
  EXPECT_LT(frames, 200);
  // The loop above ends at 0.2 from the goal, before the stopping distance of 0.1 is reached.
  // These extra steps let the agent brake and drop its path, which the checks below depend on.
  for (int i = 0; i < 20; ++i)
  {
    time->Update();
    RunPlayerLoopStep(kStepCrowdUpdate);
  }
  EXPECT_LT(Magnitude(PositionOf(go) - Vector3f(4.5f, 0, 4.5f)), 0.2f);
  EXPECT_FALSE(a.HasPath());
  EXPECT_LT(Magnitude(a.GetVelocity()), 0.05f);
  // The heading follows the walk and the GameObject stays upright.
  Quaternionf r = go->QueryComponent<Transform>()->GetRotation();
  EXPECT_NEAR(r.x, 0.0f, 1e-5f);
  EXPECT_NEAR(r.z, 0.0f, 1e-5f);
  DeleteObject(time);
}

TEST_F(NavMeshAgentTest, TheHeadingStaysInsideMinusPiToPi)
{
  LoadLevel(NavSceneGridSet(6, 6));
  GameObject* go = NewAgent(Vector3f(3, 0, 3));
  NavMeshAgent& a = AgentOf(go);
  Transform& t = *go->QueryComponent<Transform>();
  // Facing 3.1 rad, walking towards -3.1 rad: the short turn crosses pi.
  t.SetRotation(Quaternionf(0, std::sin(1.55f), 0, std::cos(1.55f)));
  // The yaw of a velocity comes from x as the sine and z as the cosine, here at speed 2. From 3.1
  // to -3.1 the short way is 2 * pi - 6.2, about 0.08 rad, while the long way would sweep through
  // 0.
  const float v[3] = {std::sin(-3.1f) * 2.0f, 0, std::cos(-3.1f) * 2.0f};
  for (int i = 0; i < 5; ++i)
  {
    // Written before every update so that each of the five turns aims at the same heading.
    std::memcpy(MemberOf(go).velocity, v, sizeof(v));
    a.UpdateFromCrowd(0.1f);
    // The range is open at -pi and closed at pi, so each heading has just one value.
    EXPECT_GT(a.GetYaw(), -kPi);
    EXPECT_LE(a.GetYaw(), kPi);
  }
  // Turned the short way, past pi, and closing in on the walk's heading.
  EXPECT_LT(a.GetYaw(), 0.0f);
  EXPECT_NEAR(a.GetYaw(), -3.1f, 0.03f);

  // Exactly opposite: the turn goes the positive way.
  t.SetRotation(Quaternionf(0, 0, 0, 1));
  a.SetUpdateRotation(true);
  const float back[3] = {0, 0, -2};
  std::memcpy(MemberOf(go).velocity, back, sizeof(back));
  a.UpdateFromCrowd(0.1f);
  EXPECT_GT(a.GetYaw(), 0.0f);
}

TEST_F(NavMeshAgentTest, TheFramesOwnWritesDoNotEchoAndTheMessageBitComesBack)
{
  LoadLevel(NavSceneGridSet(6, 6));
  GameObject* go = NewAgent(Vector3f(1, 0, 1));
  NavMeshAgent& a = AgentOf(go);
  ASSERT_TRUE(a.SetDestination(Vector3f(5, 0, 5)));
  Frames(5);
  // After the frames the callback must be registered again; if it stayed off, the agent would not
  // hear of the move below and its member would be left behind.
  EXPECT_TRUE(GetMessageHandler().HasMessageCallback(kTransformChanged.messageID, ClassID::NavMeshAgent));
  // A Transform moved by other code takes the member along.
  go->QueryComponent<Transform>()->SetPosition(Vector3f(2.5f, 0, 4.5f));
  EXPECT_FLOAT_EQ(MemberOf(go).position[0], 2.5f);
  EXPECT_FLOAT_EQ(MemberOf(go).position[2], 4.5f);
}

TEST_F(NavMeshAgentTest, OperationsOutsideTheCrowdLogTheirNameOrAnswerQuietly)
{
  LogCapture log;
  GameObject* go = NewAgent(Vector3f(1, 0, 1));
  NavMeshAgent& a = AgentOf(go);
  NavSurfaceHit hit = {};
  NavMeshPath path;
  // A count that is not zero, so that CopyPathTo can be seen to clear it further down.
  path.polygonCount = 3;
  // Each entry pairs the name that the message must quote with a call that also checks its answer
  // outside the crowd, such as infinity for the remaining distance and 0 for a layer cost.
  const std::pair<const char*, std::function<void()>> logged[] = {
    {"SetDestination", [&] { EXPECT_FALSE(a.SetDestination(Vector3f(1, 0, 1))); }},
    {"ResetPath", [&] { a.ResetPath(); }},
    {"GetRemainingDistance", [&] { EXPECT_EQ(a.GetRemainingDistance(), kInf); }},
    {"CalculatePolygonPath", [&] { EXPECT_EQ(a.CalculatePolygonPath(Vector3f(1, 0, 1), path), 0); }},
    {"DistanceToEdge", [&] { EXPECT_FALSE(a.DistanceToEdge(hit)); }},
    {"Raycast", [&] { EXPECT_FALSE(a.Raycast(Vector3f(1, 0, 1), hit)); }},
    {"SamplePathPosition", [&] { EXPECT_FALSE(a.SamplePathPosition(1, 1, hit)); }},
    {"SetLayerCost", [&] { a.SetLayerCost(1, 2); }},
    {"GetLayerCost", [&] { EXPECT_EQ(a.GetLayerCost(1), 0.0f); }},
    {"Move", [&] { a.Move(Vector3f(1, 0, 0)); }},
    {"Stop", [&] { a.Stop(true); }},
    {"Resume", [&] { a.Resume(); }},
    {"CompleteOffMeshLink", [&] { a.CompleteOffMeshLink(); }}};
  for (const auto& op : logged)
  {
    const std::string text = std::string("\"") + op.first + "\" can only be called on an active agent that has been placed on a NavMesh.";
    const size_t before = log.Count(text);
    op.second();
    // Measured against the count before the call, so a message logged twice fails just like a
    // missing one.
    EXPECT_EQ(log.Count(text), before + 1) << op.first;
  }
  // The operations from here on must stay silent: the length of the log is kept now and compared
  // at the end.
  const size_t errors = log.Text().size();
  // Three different coordinates show where the fallback answers come from: the steering target's z
  // of 4 and the next position's y of 3 are the Transform's own.
  go->QueryComponent<Transform>()->SetPosition(Vector3f(2, 3, 4));
  EXPECT_FALSE(a.SetPath(path));
  a.CopyPathTo(path);
  EXPECT_EQ(path.polygonCount, 0);
  EXPECT_EQ(path.status, kPathInvalid);
  EXPECT_FALSE(a.HasPath());
  EXPECT_FALSE(a.PathPending());
  EXPECT_FALSE(a.IsPathStale());
  EXPECT_EQ(a.GetPathStatus(), kPathInvalid);
  EXPECT_EQ(a.GetPathEndPosition().x, 0.0f);
  EXPECT_EQ(a.GetSteeringTarget().z, 4.0f);
  EXPECT_EQ(a.GetNextPosition().y, 3.0f);
  a.SetNextPosition(Vector3f(1, 1, 1));
  a.SetVelocity(Vector3f(1, 1, 1));
  EXPECT_EQ(a.GetVelocity().x, 0.0f);
  EXPECT_EQ(a.GetDesiredVelocity().x, 0.0f);
  EXPECT_FALSE(a.IsOnOffMeshLink());
  a.ActivateCurrentOffMeshLink(false);
  EXPECT_EQ(a.GetCurrentOffMeshLinkData().valid, 0);
  // With no crowd member the destination is infinite, not the origin, so it cannot be taken for a
  // real place.
  EXPECT_EQ(a.GetDestination().x, kInf);
  EXPECT_EQ(log.Text().size(), errors);
}

TEST_F(NavMeshAgentTest, SetPathTakesOnlyPathsOfThisMeshAndLeavesNoDestination)
{
  LoadLevel(NavSceneGridSet(6, 6));
  GameObject* go = NewAgent(Vector3f(0.5f, 0, 0.5f));
  NavMeshAgent& a = AgentOf(go);
  NavMeshPath path;
  ASSERT_GT(navMesh->CalculatePolygonPath(Vector3f(0.5f, 0, 0.5f), Vector3f(5.5f, 0, 5.5f), dtAreaFilter(), path), 0);
  NavMeshPath bad = path;
  bad.polygonCount = 300;
  EXPECT_FALSE(a.SetPath(bad));
  bad = path;
  // Only the second id is spoiled. The first is still a polygon of this mesh, so checking the
  // start of the path alone would let it through.
  bad.polygons[1] ^= 0x40000000;
  EXPECT_FALSE(a.SetPath(bad));
  // Both refusals leave the corridor with the one polygon the agent got on joining.
  EXPECT_EQ(MemberOf(go).corridor.pathCount(), 1);

  const Vector3f before = a.GetDestination();
  EXPECT_TRUE(a.SetPath(path));
  EXPECT_EQ(MemberOf(go).corridor.pathCount(), path.polygonCount);
  // The corridor is filled but no destination was requested, and HasPath goes by the destination.
  // Code that sets a path directly can't use HasPath to see whether it was taken.
  EXPECT_FALSE(a.HasPath());
  EXPECT_EQ(a.GetDestination().x, before.x);
  NavMeshPath copy;
  a.CopyPathTo(copy);
  EXPECT_EQ(copy.polygonCount, path.polygonCount);
  EXPECT_EQ(copy.status, kPathComplete);
}

TEST_F(NavMeshAgentTest, SamplePathPositionStopsAtItsDistanceOnThePath)
{
  // A strip one cell deep keeps the path straight along x, so distance along the path equals the
  // difference in x.
  LoadLevel(NavSceneGridSet(8, 1));
  GameObject* go = NewAgent(Vector3f(0.5f, 0, 0.5f));
  NavMeshAgent& a = AgentOf(go);
  ASSERT_TRUE(a.SetDestination(Vector3f(7.5f, 0, 0.5f)));
  // A step of zero seconds serves the search while the agent stays at x = 0.5, which keeps the
  // distances below exact.
  Frames(1, 0.0f);
  NavSurfaceHit hit = {};
  EXPECT_FALSE(a.SamplePathPosition(0xFFFFFFFF, 0.0f, hit));
  EXPECT_EQ(hit.distance, 0.0f);
  // False means that nothing stopped the sampling. The hit is filled in all the same: 2 units from
  // 0.5 is x = 2.5.
  EXPECT_FALSE(a.SamplePathPosition(0xFFFFFFFF, 2.0f, hit));
  EXPECT_FLOAT_EQ(hit.distance, 2.0f);
  EXPECT_NEAR(hit.position.x, 2.5f, 1e-3f);
  EXPECT_EQ(hit.hit, 0);
  // A mask without the agent's own polygon: found where it stands.
  EXPECT_TRUE(a.SamplePathPosition(2, 2.0f, hit));
  EXPECT_EQ(hit.distance, 0.0f);
  EXPECT_EQ(hit.hit, 1);
}

TEST_F(NavMeshAgentTest, AgentLayerCostsCheckTheirIndex)
{
  LoadLevel(NavSceneGridSet(4, 4));
  // Set before the agent exists, which shows that a new agent starts with the project's costs.
  layers->SetLayerCost(5, 4.0f);
  NavMeshAgent& a = AgentOf(NewAgent(Vector3f(1, 0, 1)));
  EXPECT_EQ(a.GetLayerCost(5), 4.0f);
  LogCapture log;
  EXPECT_EQ(a.GetLayerCost(32), 0.0f);
  // As an unsigned number -1 is the largest index, so the same upper check catches it.
  EXPECT_EQ(a.GetLayerCost(unsigned(-1)), 0.0f);
  EXPECT_EQ(log.Count("Index out of bounds"), 2u);
  a.SetLayerCost(5, 1.5f);
  EXPECT_EQ(a.GetLayerCost(5), 1.5f);
}

TEST_F(NavMeshAgentTest, AProjectCostReachesTheAgentsAndOnlyAChangeMakesTheirPathsStale)
{
  LoadLevel(NavSceneGridSet(6, 6));
  GameObject* go = NewAgent(Vector3f(0.5f, 0, 0.5f));
  ASSERT_TRUE(AgentOf(go).SetDestination(Vector3f(5.5f, 0, 5.5f)));
  Frames(3);
  ASSERT_FALSE(AgentOf(go).IsPathStale());
  // Writes the cost that layer 0 already has. If this counted as a change, every agent would plan
  // again for nothing.
  layers->SetLayerCost(0, 1.0f);
  EXPECT_FALSE(AgentOf(go).IsPathStale());
  layers->SetLayerCost(0, 3.0f);
  EXPECT_EQ(AgentOf(go).GetLayerCost(0), 3.0f);
  // The path was found under the old cost and may no longer be the cheapest.
  EXPECT_TRUE(AgentOf(go).IsPathStale());
}

TEST_F(NavMeshAgentTest, ANavMeshGoingAwayTakesItsAgentsOutOfTheCrowd)
{
  LoadLevel(NavSceneGridSet(4, 4));
  GameObject* go = NewAgent(Vector3f(1, 0, 1));
  ASSERT_TRUE(AgentOf(go).InCrowd());
  DeleteObject(navMesh);
  // Cleared because the object is gone and nothing after this may use the pointer.
  navMesh = nullptr;
  EXPECT_FALSE(AgentOf(go).InCrowd());
  EXPECT_EQ(GetCrowdManagerPtr()->GetQuery(), nullptr);
  LogCapture log;
  AgentOf(go).SetEnabled(false);
  // Enabling makes the agent try to join again, which now fails with the same message as for an
  // agent made before any level.
  AgentOf(go).SetEnabled(true);
  EXPECT_EQ(log.Count("Failed to create agent because there is no valid NavMesh"), 1u);
}

TEST_F(NavMeshAgentTest, TheBaseOffsetRunsAlongTheTransformsOwnUpAxis)
{
  LoadLevel(NavSceneGridSet(4, 4));
  GameObject* go = NewAgent(Vector3f(1, 0, 1));
  NavMeshAgent& a = AgentOf(go);
  Transform& t = *go->QueryComponent<Transform>();
  a.SetUpdatePosition(false);
  t.SetPosition(Vector3f(1, 5, 1));
  a.SetBaseOffset(1.0f);
  // Upright, the offset comes off the height: 5 - 1 = 4.
  EXPECT_FLOAT_EQ(a.GetPositionFromTransform().y, 4.0f);
  // Half a turn about x points the Transform's up axis down, so taking off the offset raises the
  // point: 5 + 1 = 6.
  t.SetRotation(Quaternionf(1, 0, 0, 0));
  EXPECT_FLOAT_EQ(a.GetPositionFromTransform().y, 6.0f);
  // nextPosition takes the offset off along world y.
  t.SetRotation(Quaternionf(0, 0, 0, 1));
  a.SetNextPosition(Vector3f(2, 1, 2));
  EXPECT_NEAR(MemberOf(go).position[1], 0.0f, 1e-5f);
  EXPECT_NEAR(MemberOf(go).position[0], 2.0f, 1e-4f);
}

TEST_F(NavMeshAgentTest, ResetFromContextWithoutBoundsGivesTheStandardSize)
{
  LoadLevel(NavSceneGridSet(4, 4));
  NavMeshAgent& a = AgentOf(NewAgent(Vector3f(1, 0, 1)));
  a.SetRadius(3);
  a.SetHeight(7);
  a.SetBaseOffset(2);
  // Radius, height and base offset end at the same values that Reset gives.
  a.ResetFromContext();
  EXPECT_EQ(a.GetRadius(), 0.5f);
  EXPECT_EQ(a.GetHeight(), 2.0f);
  EXPECT_EQ(a.GetBaseOffset(), 0.0f);
}

TEST_F(NavMeshAgentTest, StopHaltsAndResumeTakesTheTransformBack)
{
  LoadLevel(NavSceneGridSet(6, 6));
  GameObject* go = NewAgent(Vector3f(0.5f, 0, 0.5f));
  NavMeshAgent& a = AgentOf(go);
  ASSERT_TRUE(a.SetDestination(Vector3f(5.5f, 0, 0.5f)));
  Frames(5);
  // Stopping this way halts the member and also turns off position updates, which leaves the
  // Transform free for other code.
  a.Stop(true);
  EXPECT_TRUE(MemberOf(go).halted);
  EXPECT_FALSE(a.GetUpdatePosition());
  const float x = MemberOf(go).position[0];
  Frames(5);
  EXPECT_FLOAT_EQ(MemberOf(go).position[0], x);
  // Other code moves the stopped GameObject. Resume has to bring the member to it; otherwise the
  // agent would jump back to where it was halted.
  go->QueryComponent<Transform>()->SetPosition(Vector3f(0.5f, 0, 3.5f));
  a.Resume();
  EXPECT_FALSE(MemberOf(go).halted);
  EXPECT_TRUE(a.GetUpdatePosition());
  EXPECT_FLOAT_EQ(MemberOf(go).position[2], 3.5f);
  // A halted agent given a destination walks again.
  a.Stop(false);
  ASSERT_TRUE(a.SetDestination(Vector3f(5.5f, 0, 3.5f)));
  // SetDestination lifts the halt by itself, with no call to Resume.
  EXPECT_FALSE(MemberOf(go).halted);
}

TEST_F(NavMeshAgentTest, ADestinationInTheSamePolygonMovesTheTargetWithoutANewSearch)
{
  LoadLevel(NavSceneGridSet(6, 6));
  GameObject* go = NewAgent(Vector3f(0.5f, 0, 0.5f));
  NavMeshAgent& a = AgentOf(go);
  ASSERT_TRUE(a.SetDestination(Vector3f(5.2f, 0, 5.8f)));
  Frames(1, 0.0f);
  ASSERT_TRUE(a.HasPath());
  const int before = MemberOf(go).corridor.pathCount();
  // Both points lie in the same triangle of cell (5, 5), so only the end of the path moves and the
  // corridor keeps its polygons.
  ASSERT_TRUE(a.SetDestination(Vector3f(5.3f, 0, 5.7f)));
  Frames(1, 0.0f);
  EXPECT_EQ(MemberOf(go).corridor.pathCount(), before);
  EXPECT_FLOAT_EQ(a.GetDestination().x, 5.3f);
  EXPECT_FLOAT_EQ(a.GetDestination().z, 5.7f);
}

TEST_F(NavMeshAgentTest, MoveShiftsTheMemberAndItsTransform)
{
  LoadLevel(NavSceneGridSet(6, 6));
  GameObject* go = NewAgent(Vector3f(1, 0, 1));
  // Member and Transform both move within the call, before any frame: 1 + 1.5 = 2.5 in x and 1 +
  // 0.5 = 1.5 in z.
  AgentOf(go).Move(Vector3f(1.5f, 0, 0.5f));
  EXPECT_NEAR(MemberOf(go).position[0], 2.5f, 1e-4f);
  EXPECT_NEAR(PositionOf(go).x, 2.5f, 1e-4f);
  EXPECT_NEAR(PositionOf(go).z, 1.5f, 1e-4f);
}

// ---------------------------------------------------------------- off-mesh links

class OffMeshLinkTest : public NavMeshAgentTest
{
protected:
  // An 8 x 3 grid cut by a wall (column x = 4, rows 0 and 1) with the way round at
  // row 2, and a link over the wall at row 0.
  void LoadGap()
  {
    // The link starts in column 3 and lands in column 5, on either side of the walled column 4.
    NavTileSource::OffMeshLink jump = {{3.5f, 0, 0.5f}, {5.5f, 0, 0.5f}};
    LoadLevel(NavSceneGridSet(8, 3, {jump}, {4, 12}));
    // Each cell counts as two triangles, walled cells included, so the ground takes the indices 0
    // to 47 and the link follows as polygon 48. A change of the grid size in LoadGap has to be
    // made here too.
    link = navMesh->GetMesh()->polyIdBase(navMesh->GetMesh()->tileAt(0)) | uint32_t(8 * 3 * 2);
  }
  OffMeshLink* NewLink(dtPolyId poly)
  {
    GameObject* go = CreateGameObjectWithComponents(EngineString("Link"), "Transform", nullptr);
    objects.push_back(go->GetInstanceID());
    EngineString error;
    OffMeshLink* component = static_cast<OffMeshLink*>(ProduceAndAddComponent(*go, ClassID::OffMeshLink, nullptr, &error));
    // The polygon must be set before Awake, since Awake is where the component claims its link in
    // the mesh.
    component->SetLinkPolygon(poly);
    component->Awake(kAwakeInstantiateOrCreate);
    return component;
  }
  uint32_t State() const
  {
    // Starts at 0, so a link that can't be read shows up as having no flags.
    uint32_t state = 0;
    navMesh->GetMesh()->getOffMeshLinkState(link, state);
    return state;
  }
  dtPolyId link = 0;
};

TEST_F(OffMeshLinkTest, DeactivatingTheLinkMakesThePathStaleAndTheRepathGoesRound)
{
  LoadGap();
  GameObject* go = NewAgent(Vector3f(0.5f, 0, 0.5f));
  NavMeshAgent& a = AgentOf(go);
  // Keeps the agent from crossing by itself.
  a.SetAutoTraverseOffMeshLink(false);
  ASSERT_TRUE(a.SetDestination(Vector3f(6.5f, 0, 0.5f)));
  // A paused frame: the search is served, nobody moves.
  Frames(1, 0.0f);
  // The link is on the shorter way, so the first path takes it; without this the later check that
  // it is gone would prove nothing.
  ASSERT_TRUE(PathUses(go, link));
  OffMeshLink* component = NewLink(link);
  EXPECT_EQ(State() & (kDtLinkActivated | kDtLinkOwnerSet), uint32_t(kDtLinkActivated | kDtLinkOwnerSet));
  const uint32_t counter = navMesh->GetMesh()->linkStateCounter();
  component->SetActivated(false);
  // One change of state counts up by exactly one. A path remembers the counter from when it was
  // found, and a different value makes it stale.
  EXPECT_EQ(navMesh->GetMesh()->linkStateCounter(), counter + 1);
  EXPECT_TRUE(a.IsPathStale());
  // Automatic repath is on by default, so these frames replace the stale path with the one through
  // row 2.
  Frames(3);
  EXPECT_FALSE(PathUses(go, link));
  EXPECT_EQ(a.GetPathStatus(), kPathComplete);
  EXPECT_FALSE(a.IsPathStale());
}

TEST_F(OffMeshLinkTest, AnAgentCrossesTheLinkByItselfAndArrives)
{
  LoadGap();
  GameObject* go = NewAgent(Vector3f(0.5f, 0, 0.5f));
  NavMeshAgent& a = AgentOf(go);
  ASSERT_TRUE(a.SetDestination(Vector3f(6.5f, 0, 0.5f)));
  bool crossed = false;
  for (int i = 0; i < 200 && Magnitude(PositionOf(go) - Vector3f(6.5f, 0, 0.5f)) > 0.2f; ++i)
  {
    Frames(1);
    // Asked on every frame, because the agent is on the link only for part of the walk. The way
    // round through row 2 would also reach the goal, so arriving is no proof of a crossing.
    if (a.IsOnOffMeshLink())
    {
      crossed = true;
      OffMeshLinkData data = a.GetCurrentOffMeshLinkData();
      EXPECT_EQ(data.valid, 1);
      EXPECT_EQ(data.activated, 1);
      EXPECT_NEAR(data.endPos.x, 5.5f, 1e-3f);
    }
  }
  EXPECT_TRUE(crossed);
  EXPECT_LT(Magnitude(PositionOf(go) - Vector3f(6.5f, 0, 0.5f)), 0.25f);
}

TEST_F(OffMeshLinkTest, LinksRefuseIdsThatAreNoLinkOfTheMesh)
{
  LoadGap();
  const dtPolyId ground = link - 1;
  // The salt lies above the tile and polygon bits, so this flips its lowest bit: right tile and
  // polygon, wrong generation.
  const dtPolyId wrongSalt = link ^ (1u << (navMesh->GetMesh()->tileBits() + navMesh->GetMesh()->polyBits()));
  for (dtPolyId bad : {ground, wrongSalt, link + 7, dtPolyId(0xFFFFFFFF)})
  {
    OffMeshLink* component = NewLink(bad);
    component->SetActivated(false);
    component->SetCostOverride(9.0f);
    // With no link to write to, the component still keeps its own settings and gives them back.
    EXPECT_FALSE(component->GetActivated());
    EXPECT_EQ(component->GetCostOverride(), 9.0f);
    EXPECT_FALSE(component->GetOccupied());
    // The real link is untouched: still activated, with no owner and no cost override.
    EXPECT_EQ(State(), uint32_t(kDtLinkActivated)) << bad;
  }
}

TEST_F(OffMeshLinkTest, ARebuiltCrowdResetsEveryLinkUntilItsComponentWakes)
{
  LoadGap();
  OffMeshLink* component = NewLink(link);
  component->SetActivated(false);
  component->SetCostOverride(4.0f);
  EXPECT_EQ(State() & kDtLinkActivated, 0u);
  // Waking the settings builds the crowd anew, which returns the link to activated and drops its
  // owner and cost.
  settings->Awake(kAwakeInstantiateOrCreate);
  EXPECT_EQ(State(), uint32_t(kDtLinkActivated));
  // The component kept its own settings, and waking it writes them to the mesh again: owned, with
  // a cost, and not activated.
  component->Awake(kAwakeInstantiateOrCreate);
  EXPECT_EQ(State() & (kDtLinkActivated | kDtLinkOwnerSet | kDtLinkCostOverride), uint32_t(kDtLinkOwnerSet | kDtLinkCostOverride));
  // A negative cost means no override, so the flag goes away.
  component->SetCostOverride(-1.0f);
  EXPECT_EQ(State() & kDtLinkCostOverride, 0u);
}
}
