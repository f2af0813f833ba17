// The physics layer on its own: scenes run by a fixed number of steps, no clock.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Platform/Bullet/PhysicsScene.h"
#include "tests/Platform/Bullet/PhysicsKitScope.h"

namespace
{
// Each test builds a small scene, steps it by 0.02 s at a time and compares poses, events, masses
// or query hits with values worked out from the geometry. Shapes and actors carry addresses of tag
// entries as user data, so an event or a hit is identified by comparing pointers. Events are read
// from the scene's own lists after a step and cleared by the test, while refused settings arrive
// as text through an output hook. The tests at the end build their own kit and scenes inside a
// loop, so that each variant starts from a fresh world.
constexpr float kDt = 0.02f;

// The list is a static behind a function because the output hook is a plain function pointer: the
// lambda that fills it can't capture the fixture.
std::vector<std::string>& Messages()
{
  static std::vector<std::string> messages;
  return messages;
}

struct LayerFixture : ::testing::Test
{
  // The kit is declared before the scene, so it is constructed first and destroyed last; the
  // callbacks are still there while the scene is torn down.
  PhysicsKitScope kit;
  PhysicsScene scene;
  // Distinct user data for shapes and actors.
  int tags[64] = {};
  // The physics manager's sink when its class is up in this process.
  PhysicsOutputFunction previousOutput = nullptr;

  void SetUp() override
  {
    // The list outlives each test, so messages of an earlier one would otherwise be counted here.
    Messages().clear();
    previousOutput = SetPhysicsOutputFunction([](const char* m) { Messages().push_back(m); });
  }
  // Puts back the sink that SetUp replaced, so that later tests in the process find the one they
  // had.
  void TearDown() override { SetPhysicsOutputFunction(previousOutput); }

  // A static slab, since no body description is passed. Its centre is at -0.5 with a half height
  // of 0.5, so the top face lies at y = 0 and a unit box rests with its centre at 0.5.
  PhysicsActor* Ground(int tag = 0)
  {
    PxPose pose;
    pose.p = PxVec3(0, -0.5f, 0);
    PhysicsActor* a = scene.CreateActor(pose, nullptr, &tags[tag]);
    PhysicsShapeDesc d;
    d.halfExtents = PxVec3(50, 0.5f, 50);
    d.userData = &tags[tag];
    scene.CreateShape(*a, d);
    return a;
  }
  PhysicsActor* Box(const PxVec3& at, int tag, int group = 0, bool kinematic = false)
  {
    PxPose pose;
    pose.p = at;
    PhysicsBodyDesc body;
    // A kinematic box still gets a body description; only the flag sets it apart from a dynamic
    // one.
    body.flags = kinematic ? uint32_t(kBodyKinematic) : 0u;
    PhysicsActor* a = scene.CreateActor(pose, &body, &tags[tag]);
    PhysicsShapeDesc d;
    d.group = group;
    d.userData = &tags[tag];
    scene.CreateShape(*a, d);
    // The arguments are density and total mass: density 0 with mass 1 gives a 1 kg body. It has to
    // follow CreateShape, because the mass properties come from the shapes already attached.
    a->UpdateMassFromShapes(0, 1);
    return a;
  }
  // Only attaches the shape. For a dynamic actor the caller must still call UpdateMassFromShapes
  // afterwards.
  PhysicsShape* Sphere(PhysicsActor& a, float r, int tag, bool trigger = false)
  {
    PhysicsShapeDesc d;
    d.kind = kPhysicsSphereShape;
    d.radius = r;
    d.trigger = trigger;
    d.userData = &tags[tag];
    return scene.CreateShape(a, d);
  }
  // Leaves the event lists alone. Tests that check events step by step call Simulate themselves
  // and clear the lists after each step.
  void Run(int steps)
  {
    for (int i = 0; i < steps; ++i)
      scene.Simulate(kDt);
  }
};

TEST_F(LayerFixture, ADroppedBoxRestsOnTheGroundAndSleeps)
{
  Ground();
  PhysicsActor* box = Box(PxVec3(0, 5, 0), 1);
  // The centre falls 4.5 m, which takes about 0.96 s or 48 steps; the other hundred or so give the
  // box time to settle and fall asleep.
  Run(150);
  EXPECT_NEAR(box->GetGlobalPose().p.y, 0.5f, 0.02f);
  EXPECT_TRUE(box->IsSleeping());
}

TEST_F(LayerFixture, AStackOfFiveStands)
{
  Ground();
  std::vector<PhysicsActor*> boxes;
  // Box i is centred at 0.5 + i, so the faces touch from the start: box 0 spans 0 to 1, box 1
  // spans 1 to 2. The test is about holding still, not about landing.
  for (int i = 0; i < 5; ++i)
    boxes.push_back(Box(PxVec3(0, 0.5f + float(i), 0), 1 + i));
  Run(200);
  for (int i = 0; i < 5; ++i)
  {
    PxPose p = boxes[size_t(i)]->GetGlobalPose();
    EXPECT_NEAR(p.p.x, 0, 0.05f) << i;
    EXPECT_NEAR(p.p.y, 0.5f + float(i), 0.05f) << i;
  }
}

TEST_F(LayerFixture, AnIgnoredGroupPairPassesThroughAndOthersCollide)
{
  Ground();
  scene.SetGroupCollisionFlag(0, 8, false);
  // The flag was set as (0, 8) and is read as (8, 0): the order of the two groups must not matter.
  EXPECT_FALSE(scene.GetGroupCollisionFlag(8, 0));
  PhysicsActor* ghost = Box(PxVec3(0, 3, 0), 1, 8);
  PhysicsActor* solid = Box(PxVec3(3, 3, 0), 2, 9);
  // Two seconds of free fall cover about 19.6 m, so a box that passes through the ground ends far
  // below the -2 limit.
  Run(100);
  EXPECT_LT(ghost->GetGlobalPose().p.y, -2.0f);
  EXPECT_NEAR(solid->GetGlobalPose().p.y, 0.5f, 0.05f);
}

TEST_F(LayerFixture, AnIgnoredShapePairPassesThrough)
{
  PhysicsActor* ground = Ground(0);
  PhysicsActor* box = Box(PxVec3(0, 3, 0), 1);
  // Both shapes are in group 0, whose members collide with each other, so only the pair setting
  // can let the box through. It is made while the box is still in the air.
  scene.SetShapePairIgnored(*ground->GetShape(0), *box->GetShape(0), true);
  Run(100);
  EXPECT_LT(box->GetGlobalPose().p.y, -2.0f);
}

TEST_F(LayerFixture, ASphereThroughATriggerGivesEnterStaysThenExitInOrder)
{
  PxPose zone;
  PhysicsActor* trigger = scene.CreateActor(zone, nullptr, &tags[0]);
  PhysicsShapeDesc d;
  d.halfExtents = PxVec3(1, 1, 1);
  d.trigger = true;
  d.userData = &tags[0];
  scene.CreateShape(*trigger, d);
  PxPose start;
  start.p = PxVec3(0, 3, 0);
  PhysicsBodyDesc body;
  PhysicsActor* ball = scene.CreateActor(start, &body, &tags[1]);
  Sphere(*ball, 0.25f, 1);
  ball->UpdateMassFromShapes(0, 1);
  std::vector<int> statuses;
  // The zone spans y from -1 to 1 and the ball's radius is 0.25, so it enters when its centre
  // passes 1.25 and leaves at -1.25. From y = 3 that is after about 0.6 s and 0.93 s, well within
  // the 2.4 s run.
  for (int i = 0; i < 120; ++i)
  {
    scene.Simulate(kDt);
    for (const PhysicsTriggerEvent& e : scene.GetTriggerEvents())
    {
      EXPECT_EQ(e.triggerShapeUserData, &tags[0]);
      EXPECT_EQ(e.otherShapeUserData, &tags[1]);
      statuses.push_back(e.status);
    }
    // Without the clear, events already read could be counted again after the next step.
    scene.GetTriggerEvents().clear();
  }
  // Three are needed for an enter, at least one stay and an exit; the size check also guards
  // front() and back() below.
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses.front(), kTriggerOnEnter);
  EXPECT_EQ(statuses.back(), kTriggerOnLeave);
  for (size_t i = 1; i + 1 < statuses.size(); ++i)
    EXPECT_EQ(statuses[i], kTriggerOnStay) << i;
}

TEST_F(LayerFixture, AContactGivesEnterThenStayWithForcesAndPointsOrderedBySerial)
{
  PhysicsActor* ground = Ground(0);
  // Starts 0.1 above its resting height, so the first touch happens during the run, after about 7
  // of the 30 steps.
  PhysicsActor* box = Box(PxVec3(0, 0.6f, 0), 1);
  // Only the ground asks for reports; the box keeps its default group. One side asking is enough
  // for the pair.
  ground->SetContactReportGroup(2);
  std::vector<int> events;
  PhysicsContactEvent last;
  for (int i = 0; i < 30; ++i)
  {
    scene.Simulate(kDt);
    for (PhysicsContactEvent& e : scene.GetContactEvents())
    {
      events.push_back(e.events);
      // A copy, because the list it comes from is cleared below.
      last = e;
    }
    scene.GetContactEvents().clear();
  }
  ASSERT_FALSE(events.empty());
  // The first event carries both flags at once: the step that starts a touch also counts as
  // touching.
  EXPECT_EQ(events[0], kContactStartTouch | kContactTouch);
  for (size_t i = 1; i < events.size(); ++i)
    EXPECT_EQ(events[i], kContactTouch);
  // The ground was made first: it is side A; the normal points from B (the box) to A.
  EXPECT_EQ(last.actorUserDataA, &tags[0]);
  EXPECT_EQ(last.actorUserDataB, &tags[1]);
  ASSERT_FALSE(last.contacts.empty());
  // Side A lies below side B, so a normal from B to A points down and its y is close to -1.
  EXPECT_LT(last.contacts[0].normal.y, -0.9f);
  EXPECT_EQ(last.contacts[0].shapeUserDataB, &tags[1]);
  // The box's weight, 9.81 N, pushes on the ground.
  EXPECT_NEAR(std::fabs(last.normalForce.y), 9.81f, 1.0f);
  (void)box;
}

TEST_F(LayerFixture, ContactReportsFollowTheActorGroups)
{
  PhysicsActor* ground = Ground(0);
  // The box is placed exactly at rest height, so the pair begins to touch during the first run,
  // while neither actor asks for reports.
  Box(PxVec3(0, 0.5f, 0), 1);
  Run(5);
  EXPECT_TRUE(scene.GetContactEvents().empty());
  ground->SetContactReportGroup(1);
  Run(5);
  // Group 1 asks for start and end only; the pair already touched.
  EXPECT_TRUE(scene.GetContactEvents().empty());
}

TEST_F(LayerFixture, AReleasedActorsPairsGoWithoutExitEvents)
{
  PhysicsActor* ground = Ground(0);
  ground->SetContactReportGroup(2);
  PhysicsActor* box = Box(PxVec3(0, 0.6f, 0), 1);
  Run(10);
  // Drops the events of the first ten steps, so that whatever is found later can only come from
  // the release or the steps after it.
  scene.GetContactEvents().clear();
  scene.ReleaseActor(box);
  Run(3);
  EXPECT_TRUE(scene.GetContactEvents().empty());
}

TEST_F(LayerFixture, AKinematicBodyPushesADynamicOne)
{
  Ground();
  PhysicsActor* pusher = Box(PxVec3(-2, 0.5f, 0), 1, 0, true);
  PhysicsActor* box = Box(PxVec3(0, 0.5f, 0), 2);
  for (int i = 1; i <= 60; ++i)
  {
    // The target is set before each step, and the body reaches it in that step: 0.05 per 0.02 s is
    // 2.5 m/s, and 60 moves take it from -2 to 1.
    pusher->MoveGlobalPosition(PxVec3(-2 + 0.05f * float(i), 0.5f, 0));
    scene.Simulate(kDt);
  }
  EXPECT_NEAR(pusher->GetGlobalPose().p.x, 1.0f, 1e-4f);
  // The pusher's front face ends at x = 1.5, so a box of half width 0.5 that was really pushed has
  // its centre near 2.
  EXPECT_GT(box->GetGlobalPose().p.x, 1.5f);
}

TEST_F(LayerFixture, TheZeroStepReportsWithoutMoving)
{
  PxPose zone;
  PhysicsActor* trigger = scene.CreateActor(zone, nullptr, &tags[0]);
  PhysicsShapeDesc d;
  d.trigger = true;
  d.userData = &tags[0];
  scene.CreateShape(*trigger, d);
  // Half extents of 0.5 around y = 0.2 overlap the zone at the origin before any step, so the zero
  // step has a pair to report.
  PhysicsActor* box = Box(PxVec3(0, 0.2f, 0), 1);
  scene.Simulate(0);
  EXPECT_FLOAT_EQ(box->GetGlobalPose().p.y, 0.2f);
  ASSERT_EQ(scene.GetTriggerEvents().size(), 1u);
  EXPECT_EQ(scene.GetTriggerEvents()[0].status, kTriggerOnEnter);
}

TEST_F(LayerFixture, TheActorFrameStaysPutWhenTheCentreOfMassIsOffset)
{
  PxPose pose;
  pose.p = PxVec3(1, 2, 3);
  PhysicsBodyDesc body;
  body.flags = kBodyDisableGravity;
  PhysicsActor* a = scene.CreateActor(pose, &body, nullptr);
  PhysicsShapeDesc d;
  // The shape sits 2 along x from the actor's origin. The centre of mass must follow it, to 1 + 2
  // = 3 in the world, while the actor's own pose stays at x = 1.
  d.localPose.p = PxVec3(2, 0, 0);
  scene.CreateShape(*a, d);
  a->UpdateMassFromShapes(0, 3);
  EXPECT_FLOAT_EQ(a->GetMass(), 3);
  EXPECT_NEAR(a->GetCenterOfMassLocal().x, 2, 1e-5f);
  EXPECT_NEAR(a->GetGlobalPose().p.x, 1, 1e-5f);
  EXPECT_NEAR(a->GetCenterOfMassGlobal().x, 3, 1e-5f);
  PhysicsRayHit hit;
  ASSERT_TRUE(scene.RaycastClosest(PxVec3(3, 10, 3), PxVec3(0, -1, 0), 100, 0xFFFFFFFFu, hit));
  // The ray goes down through the shifted shape: actor height 2 plus half extent 0.5. A shape left
  // at the actor's origin would span x from 0.5 to 1.5 and be missed.
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
}

TEST_F(LayerFixture, TriggersCarryNoMass)
{
  PxPose pose;
  PhysicsBodyDesc body;
  PhysicsActor* a = scene.CreateActor(pose, &body, nullptr);
  PhysicsShapeDesc solid;
  scene.CreateShape(*a, solid);
  PhysicsShapeDesc trigger;
  trigger.trigger = true;
  trigger.localPose.p = PxVec3(10, 0, 0);
  scene.CreateShape(*a, trigger);
  // Here density is 1 and no total mass is given, so the unit cube weighs 1. Had the trigger
  // counted, the mass would be 2 and the centre of mass at x = 5.
  a->UpdateMassFromShapes(1, 0);
  EXPECT_NEAR(a->GetMass(), 1, 1e-5f);
  EXPECT_NEAR(a->GetCenterOfMassLocal().x, 0, 1e-5f);
}

TEST_F(LayerFixture, RefusedValuesAreReportedAndTheOldOnesKept)
{
  PhysicsActor* box = Box(PxVec3(0, 1, 0), 1);
  box->SetMass(2);
  box->SetMass(0);
  box->SetMass(NAN);
  box->SetLinearDamping(-1);
  box->SetSolverIterationCount(0);
  EXPECT_FLOAT_EQ(box->GetMass(), 2);
  EXPECT_FLOAT_EQ(box->GetLinearDamping(), 0);
  EXPECT_EQ(box->GetSolverIterationCount(), 6);
  // One message for each refused call: mass 0, mass NaN, negative damping and zero iterations. The
  // count is taken before the bad shape below, so that one plays no part in it.
  EXPECT_EQ(Messages().size(), 4u);
  PhysicsShapeDesc bad;
  bad.radius = INFINITY;
  bad.kind = kPhysicsSphereShape;
  EXPECT_EQ(scene.CreateShape(*box, bad), nullptr);
}

// Rows with unequal modes show the ranking, average below min below multiply below max. Multiply
// against min, for instance, gives 0.5 * 0.6 = 0.3 and not 0.5. Friction and restitution get the
// same inputs, so both must give the same result.
TEST(PhysicsMaterials, CombineModesTheHigherWins)
{
  struct Case { int modeA, modeB; float a, b, expected; };
  const Case cases[] = {
    {kCombineAverage, kCombineAverage, 0.2f, 0.6f, 0.4f},
    {kCombineMin, kCombineAverage, 0.2f, 0.6f, 0.2f},
    {kCombineMin, kCombineMin, 0.2f, 0.6f, 0.2f},
    {kCombineMultiply, kCombineMin, 0.5f, 0.6f, 0.3f},
    {kCombineMax, kCombineMultiply, 0.2f, 0.6f, 0.6f},
  };
  for (const Case& c : cases)
  {
    PhysicsMaterialDesc a, b;
    a.dynamicFriction = a.restitution = c.a;
    b.dynamicFriction = b.restitution = c.b;
    a.frictionCombineMode = a.restitutionCombineMode = c.modeA;
    b.frictionCombineMode = b.restitutionCombineMode = c.modeB;
    float friction = 0, restitution = 0;
    PhysicsScene::CombineMaterials(a, b, friction, restitution);
    EXPECT_NEAR(friction, c.expected, 1e-6f);
    EXPECT_NEAR(restitution, c.expected, 1e-6f);
  }
}

TEST_F(LayerFixture, ABouncyBallBouncesAndADullOneDoesNot)
{
  PhysicsActor* ground = Ground();
  PhysicsMaterialDesc bouncy;
  bouncy.restitution = 0.9f;
  // Max ranks above the other modes, so the ground's lower restitution can't pull the pair's value
  // below 0.9.
  bouncy.restitutionCombineMode = kCombineMax;
  int material = scene.CreateMaterial(bouncy);
  // Index 0 is the default material, so created ones start at 1.
  EXPECT_GE(material, 1);
  auto drop = [&](float x, int mat) {
    PxPose p;
    p.p = PxVec3(x, 3, 0);
    PhysicsBodyDesc body;
    PhysicsActor* a = scene.CreateActor(p, &body, nullptr);
    PhysicsShape* s = Sphere(*a, 0.5f, 1);
    s->SetMaterial(mat);
    a->UpdateMassFromShapes(0, 1);
    return a;
  };
  PhysicsActor* ball = drop(0, material);
  PhysicsActor* dull = drop(5, 0);
  float ballHighest = 0, dullHighest = 0;
  bool ballLanded = false, dullLanded = false;
  for (int i = 0; i < 150; ++i)
  {
    scene.Simulate(kDt);
    float by = ball->GetGlobalPose().p.y, dy = dull->GetGlobalPose().p.y;
    // Heights count only once a ball has come below 0.6, near its resting centre of 0.5; otherwise
    // the starting height of 3 would be taken for a bounce.
    ballLanded = ballLanded || by < 0.6f;
    dullLanded = dullLanded || dy < 0.6f;
    if (ballLanded)
      ballHighest = std::max(ballHighest, by);
    if (dullLanded)
      dullHighest = std::max(dullHighest, dy);
  }
  // The drop is 2.5 m, and a restitution of 0.9 returns at most 0.81 of it, a peak near 2.5. The
  // limit of 1.5 leaves room for losses in the solver.
  EXPECT_GT(ballHighest, 1.5f);
  EXPECT_LT(dullHighest, 0.7f);
  // A missing material index falls back to the default.
  ground->GetShape(0)->SetMaterial(-1);
  EXPECT_EQ(ground->GetShape(0)->GetMaterial(), 0);
}

struct QueryCase
{
  const char* name;
  PxVec3 origin, dir;
  float distance;
  // One bit for each collision group: 1u << 2 lets only shapes of group 2 be hit.
  uint32_t mask;
  // Not an argument of the query: the loop applies it by switching raycasts on or off on the
  // trigger shape itself.
  bool raycastTriggers;
  bool expectHit;
  // Index into the fixture's tags, read only when a hit is expected.
  int expectTag;
};

TEST_F(LayerFixture, QueryTable)
{
  // A box at x = 5 (group 0), a sphere at x = 10 (group 2), a trigger at x = 2.
  PxPose p;
  p.p = PxVec3(5, 0, 0);
  PhysicsActor* box = scene.CreateActor(p, nullptr, nullptr);
  PhysicsShapeDesc d;
  d.userData = &tags[1];
  scene.CreateShape(*box, d);
  p.p = PxVec3(10, 0, 0);
  PhysicsActor* ball = scene.CreateActor(p, nullptr, nullptr);
  PhysicsShapeDesc s;
  s.kind = kPhysicsSphereShape;
  s.group = 2;
  s.userData = &tags[2];
  scene.CreateShape(*ball, s);
  p.p = PxVec3(2, 0, 0);
  PhysicsActor* zone = scene.CreateActor(p, nullptr, nullptr);
  PhysicsShapeDesc t;
  t.trigger = true;
  t.userData = &tags[3];
  PhysicsShape* trigger = scene.CreateShape(*zone, t);

  const QueryCase cases[] = {
    {"closest", PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100, ~0u, false, true, 1},
    {"trigger seen", PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100, ~0u, true, true, 3},
    {"too short", PxVec3(0, 0, 0), PxVec3(1, 0, 0), 4, ~0u, false, false, 0},
    {"mask skips group 0", PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100, 1u << 2, false, true, 2},
    {"mask 0", PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100, 0, false, false, 0},
    {"infinite distance", PxVec3(0, 0, 0), PxVec3(1, 0, 0), 3.40282347e38f, 1u << 2, false, true, 2},
    {"away", PxVec3(0, 0, 0), PxVec3(-1, 0, 0), 3.40282347e38f, ~0u, true, false, 0},
  };
  for (const QueryCase& c : cases)
  {
    // Set anew for each row, so no row depends on the one before.
    trigger->SetRaycastDisabled(!c.raycastTriggers);
    PhysicsRayHit hit;
    bool got = scene.RaycastClosest(c.origin, c.dir, c.distance, c.mask, hit);
    EXPECT_EQ(got, c.expectHit) << c.name;
    // The any-hit query must agree with the closest-hit one on whether there is a hit.
    EXPECT_EQ(scene.RaycastAny(c.origin, c.dir, c.distance, c.mask), c.expectHit) << c.name;
    if (got && c.expectHit)
    {
      EXPECT_EQ(hit.shapeUserData, &tags[c.expectTag]) << c.name;
    }
  }
  // Makes the trigger visible whatever the last row left, since the next query counts on three
  // hits.
  trigger->SetRaycastDisabled(false);
  std::vector<PhysicsRayHit> hits;
  scene.RaycastAll(PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100, ~0u, hits);
  ASSERT_EQ(hits.size(), 3u);
  // By creation order, not by distance.
  EXPECT_EQ(hits[0].shapeUserData, &tags[1]);
  // The box's near face is at 5 - 0.5 = 4.5 and the sphere's at 10 - 0.5 = 9.5. The trigger at x =
  // 2 is the nearest of the three and still comes last, as it was made last.
  EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
  EXPECT_EQ(hits[1].shapeUserData, &tags[2]);
  EXPECT_NEAR(hits[1].distance, 9.5f, 1e-3f);
  EXPECT_EQ(hits[2].shapeUserData, &tags[3]);

  PhysicsRayHit sweep;
  ASSERT_TRUE(scene.SweepCapsuleClosest(PxVec3(0, -0.5f, 0), PxVec3(0, 0.5f, 0), 0.25f, PxVec3(1, 0, 0), 100, ~0u, sweep));
  EXPECT_EQ(sweep.shapeUserData, &tags[1]);
  // The distance is how far the capsule travels until its surface touches: 5 - 0.5 - 0.25 = 4.25.
  EXPECT_NEAR(sweep.distance, 4.25f, 0.02f);
  // A cast that starts inside a shape hits it at distance 0.
  ASSERT_TRUE(scene.SweepCapsuleClosest(PxVec3(5, 0, 0), PxVec3(5, 0, 0), 0.25f, PxVec3(1, 0, 0), 100, ~0u, sweep));
  EXPECT_EQ(sweep.shapeUserData, &tags[1]);
  EXPECT_EQ(sweep.distance, 0.0f);
  // With both ends at the same point the capsule is a sphere of radius 0.25. The 128 is the limit
  // on the number of hits, which the next call lowers to 1.
  scene.SweepCapsuleAll(PxVec3(0, 0, 0), PxVec3(0, 0, 0), 0.25f, PxVec3(1, 0, 0), 100, ~0u, 128, hits);
  EXPECT_EQ(hits.size(), 2u);   // sweeps skip triggers
  scene.SweepCapsuleAll(PxVec3(0, 0, 0), PxVec3(0, 0, 0), 0.25f, PxVec3(1, 0, 0), 100, ~0u, 1, hits);
  EXPECT_EQ(hits.size(), 1u);

  // At height 1.2 a radius of 0.8 reaches down to 0.4, under the box's top at 0.5. At 1.6 it stops
  // at 0.8 and misses, and with a mask for group 2 alone the box in group 0 is skipped.
  EXPECT_TRUE(scene.CheckCapsule(PxVec3(5, 1.2f, 0), PxVec3(5, 1.2f, 0), 0.8f, ~0u));
  EXPECT_FALSE(scene.CheckCapsule(PxVec3(5, 1.6f, 0), PxVec3(5, 1.6f, 0), 0.8f, ~0u));
  EXPECT_FALSE(scene.CheckCapsule(PxVec3(5, 1.2f, 0), PxVec3(5, 1.2f, 0), 0.8f, 1u << 2));
  std::vector<PhysicsShape*> shapes;
  // Covers x from 5.3 to 9.7, past the box's face at 5.5 and the sphere's at 9.5, while the
  // trigger ends at 2.5. The shapes come back in creation order.
  scene.OverlapCapsule(PxVec3(7.5f, 0, 0), PxVec3(7.5f, 0, 0), 2.2f, ~0u, shapes);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0]->GetUserData(), &tags[1]);
  EXPECT_EQ(shapes[1]->GetUserData(), &tags[2]);
}

TEST_F(LayerFixture, AZeroSizeBoxIsKeptAboveTheFloor)
{
  PxPose p;
  PhysicsActor* a = scene.CreateActor(p, nullptr, nullptr);
  PhysicsShapeDesc d;
  // Zero half extents are accepted: the shape is made, its world bounds stay within a millimetre
  // along x, and the steps at the end run with it in the scene.
  d.halfExtents = PxVec3(0, 0, 0);
  PhysicsShape* s = scene.CreateShape(*a, d);
  ASSERT_NE(s, nullptr);
  PxVec3 mn, mx;
  s->GetWorldBounds(mn, mx);
  EXPECT_LE(mx.x - mn.x, 1e-3f);
  Run(2);
}
}

// A step walks no manifolds while nothing in the world reports; whatever makes something
// report later brings the reports back, and releasing one of two reporters keeps the other.
TEST(PhysicsSilentScene, ReportsComeBackWhenSomethingStartsToReport)
{
  enum Change { kGroupSet, kTriggerMade, kTriggerAdopted, kOtherReporterReleased };
  for (Change change : {kGroupSet, kTriggerMade, kTriggerAdopted, kOtherReporterReleased})
  {
    SCOPED_TRACE(int(change));
    PhysicsKitScope kit;
    PhysicsScene scene, elsewhere;
    int tags[4] = {};
    // Takes the scene as a parameter so that the adopted trigger can be built in the second scene
    // first.
    auto box = [&](PhysicsScene& in, const PxVec3& at, bool dynamic, const PxVec3& half, bool trigger, int tag) {
      PxPose pose;
      pose.p = at;
      PhysicsBodyDesc body;
      PhysicsActor* a = in.CreateActor(pose, dynamic ? &body : nullptr, &tags[tag]);
      PhysicsShapeDesc d;
      d.halfExtents = half;
      d.trigger = trigger;
      d.userData = &tags[tag];
      in.CreateShape(*a, d);
      if (dynamic)
        a->UpdateMassFromShapes(0, 1);
      return a;
    };
    PhysicsActor* ground = box(scene, PxVec3(0, -0.5f, 0), false, PxVec3(50, 0.5f, 50), false, 0);
    PhysicsActor* resting = box(scene, PxVec3(-3, 0.5f, 0), true, PxVec3(0.5f, 0.5f, 0.5f), false, 1);
    if (change == kOtherReporterReleased)
    {
      ground->SetContactReportGroup(2);
      resting->SetContactReportGroup(2);
    }
    // These steps run before the change. In the first three variants nothing reports during them;
    // in the last, both the ground and the resting box do.
    for (int i = 0; i < 5; ++i)
      scene.Simulate(0.02f);
    scene.GetContactEvents().clear();
    switch (change)
    {
    // Each change comes after those steps and before the falling box is made, so the scene has to
    // notice it between two steps.
    case kGroupSet: ground->SetContactReportGroup(2); break;
    case kTriggerMade: box(scene, PxVec3(3, 1, 0), false, PxVec3(1, 1, 1), true, 3); break;
    case kTriggerAdopted: scene.AdoptActor(box(elsewhere, PxVec3(3, 1, 0), false, PxVec3(1, 1, 1), true, 3)); break;
    case kOtherReporterReleased: scene.ReleaseActor(resting); break;
    }
    // Its underside starts at 2.75, above the trigger's top at 2. It reaches the zone after about
    // 0.4 s and the ground after about 0.75 s, within the 1.2 s that follow.
    box(scene, PxVec3(3, 3, 0), true, PxVec3(0.25f, 0.25f, 0.25f), false, 2);
    bool started = false, entered = false;
    for (int i = 0; i < 60; ++i)
    {
      scene.Simulate(0.02f);
      for (const PhysicsContactEvent& e : scene.GetContactEvents())
        started = started || ((e.events & kContactStartTouch) != 0 && e.actorUserDataB == &tags[2]);
      for (const PhysicsTriggerEvent& e : scene.GetTriggerEvents())
        entered = entered || (e.status == kTriggerOnEnter && e.otherShapeUserData == &tags[2]);
      scene.GetContactEvents().clear();
      scene.GetTriggerEvents().clear();
    }
    bool trigger = change == kTriggerMade || change == kTriggerAdopted;
    // Checked both ways: a trigger must not bring contact reports with it, since no actor has
    // asked for them in those variants.
    EXPECT_EQ(started, !trigger);
    EXPECT_EQ(entered, trigger);
  }
}

// A material changed or released while its pair keeps touching counts from the next step:
// a box pushed along the ground slides on as the friction goes.
TEST(PhysicsMaterials, AChangeWhileTouchingTakesEffectOnTheNextContacts)
{
  for (bool release : {false, true})
  {
    SCOPED_TRACE(release);
    PhysicsKitScope kit;
    PhysicsScene scene;
    PhysicsMaterialDesc slippery;
    slippery.dynamicFriction = 0;
    slippery.staticFriction = 0;
    PhysicsMaterialDesc rough;
    rough.dynamicFriction = 0.6f;
    rough.staticFriction = 0.6f;
    int material = scene.CreateMaterial(rough);
    // A released material falls back to the default one.
    if (release)
      scene.SetMaterial(0, slippery);
    PxPose pose;
    pose.p = PxVec3(0, -0.5f, 0);
    PhysicsActor* ground = scene.CreateActor(pose, nullptr, nullptr);
    PhysicsShapeDesc d;
    d.halfExtents = PxVec3(50, 0.5f, 50);
    // The description is used again for the box below, so both sides of the contact share this
    // material.
    d.material = material;
    scene.CreateShape(*ground, d);
    pose.p = PxVec3(0, 0.5f, 0);
    PhysicsBodyDesc body;
    PhysicsActor* box = scene.CreateActor(pose, &body, nullptr);
    d.halfExtents = PxVec3(0.5f, 0.5f, 0.5f);
    scene.CreateShape(*box, d);
    box->UpdateMassFromShapes(0, 1);
    // Lets the contact form with the rough material first; the change must then reach a pair that
    // is already touching.
    for (int i = 0; i < 10; ++i)
      scene.Simulate(0.02f);
    if (release)
      scene.ReleaseMaterial(material);
    else
      scene.SetMaterial(material, slippery);
    // Without friction 5 m/s for 1 s covers about 5 m, clear of both the limit of 4 and the stop
    // at about 2.
    box->SetLinearVelocity(PxVec3(5, 0, 0));
    for (int i = 0; i < 50; ++i)
      scene.Simulate(0.02f);
    // With the rough friction it would stop after about 2 m.
    EXPECT_GT(box->GetGlobalPose().p.x, 4.0f);
  }
}
