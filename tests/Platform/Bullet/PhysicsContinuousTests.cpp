// Continuous collision detection in the layer: a small fast body against a thin wall,
// with and without a skeleton, against static actors only or bodies too, through the
// layer's filters; and the skeletons' own checks.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Bullet/PhysicsCCDSkeleton.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "tests/Platform/Bullet/PhysicsKitScope.h"

namespace
{
constexpr float kDt = 0.02f;

// A function-local static lets the captureless output callback reach the list. It is shared by all
// the tests here, so the fixture clears it before each one.
std::vector<std::string>& Messages()
{
  static std::vector<std::string> messages;
  return messages;
}

struct SkeletonDeleter
{
  void operator()(PhysicsCCDSkeleton* s) const { ReleasePhysicsCCDSkeleton(s); }
};
typedef std::unique_ptr<PhysicsCCDSkeleton, SkeletonDeleter> SkeletonPtr;

// Vertex 0 is the bottom tip, 5 the top tip and 1 to 4 the ring between them: four faces meet at
// each tip.
const uint32_t kOctahedronTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};

// An octahedron of radius k around the origin, as a sphere's skeleton.
SkeletonPtr Octahedron(float k)
{
  const float points[] = {0, -k, 0, -k, 0, 0, 0, 0, -k, k, 0, 0, 0, 0, k, 0, k, 0};
  PhysicsSimpleTriangleMesh mesh;
  mesh.numVertices = 6;
  mesh.numTriangles = 8;
  mesh.points = points;
  mesh.triangles = kOctahedronTriangles;
  return SkeletonPtr(CreatePhysicsCCDSkeleton(mesh));
}

// A wall 0.1 thick across the x axis at x = 10 and a ball of radius 0.1 at the origin
// flying at it at 300 m/s (6 m a step), without gravity.
struct WallScene
{
  PhysicsKitScope kit;
  PhysicsScene scene;
  int tags[4] = {};
  SkeletonPtr skeleton;

  WallScene()
  {
    scene.GetParameters().continuousCollision = true;
    scene.SetGravity(PxVec3(0, 0, 0));
  }
  // The box spans x from 9.95 to 10.05. Without a body description the actor is static; a dynamic
  // wall gets its mass after the shape is attached, because the mass is worked out from the
  // shapes.
  PhysicsActor* Wall(bool dynamic, int group = 0, bool trigger = false)
  {
    PxPose pose;
    pose.p = PxVec3(10, 0, 0);
    PhysicsBodyDesc body;
    body.mass = 1000;
    PhysicsActor* a = scene.CreateActor(pose, dynamic ? &body : nullptr, &tags[0]);
    PhysicsShapeDesc d;
    d.halfExtents = PxVec3(0.05f, 5, 5);
    d.group = group;
    d.trigger = trigger;
    d.userData = &tags[0];
    scene.CreateShape(*a, d);
    if (dynamic)
      a->UpdateMassFromShapes(0, 1000);
    return a;
  }
  PhysicsActor* Ball(bool withSkeleton, bool againstBodies = false, bool secondShape = false)
  {
    PxPose pose;
    PhysicsBodyDesc body;
    PhysicsActor* a = scene.CreateActor(pose, &body, &tags[1]);
    PhysicsShapeDesc d;
    d.kind = kPhysicsSphereShape;
    d.radius = 0.1f;
    d.userData = &tags[1];
    if (withSkeleton)
    {
      // The scene keeps a single skeleton, and assigning a new one frees the old, so make at most
      // one ball with a skeleton per scene.
      skeleton = Octahedron(0.05f);
      d.ccdSkeleton = skeleton.get();
      d.dynamicDynamicCCD = againstBodies;
    }
    if (secondShape)
    {
      // A tail behind the head: the body is a compound of two spheres.
      PhysicsShapeDesc tail = d;
      // The tail has no skeleton and is attached before the head, so the sweep has to find the
      // skeleton on a shape that is not the body's first.
      tail.ccdSkeleton = nullptr;
      tail.localPose.p = PxVec3(-0.3f, 0, 0);
      tail.userData = &tags[2];
      scene.CreateShape(*a, tail);
    }
    scene.CreateShape(*a, d);
    a->UpdateMassFromShapes(0, 0.1f);
    // Unhindered, the centre is at x = 6 after one step and 12 after two, so no step ends in
    // contact with the wall. Only a sweep between the poses can find it.
    a->SetLinearVelocity(PxVec3(300, 0, 0));
    return a;
  }
  void Run(int steps)
  {
    for (int i = 0; i < steps; ++i)
    {
      scene.Simulate(kDt);
      // The tests judge by the final poses, so the events are dropped after each step instead of
      // piling up.
      scene.GetContactEvents().clear();
      scene.GetTriggerEvents().clear();
    }
  }
};

struct ContinuousFixture : ::testing::Test
{
  PhysicsOutputFunction previousOutput = nullptr;
  void SetUp() override
  {
    Messages().clear();
    previousOutput = SetPhysicsOutputFunction([](const char* m) { Messages().push_back(m); });
  }
  // The output function is global to the layer, so the previous one must be put back for the tests
  // that follow.
  void TearDown() override { SetPhysicsOutputFunction(previousOutput); }
};

// The cases fill these fields by position, so a new flag must go into every row at the same place.
// The last field is the expected outcome, the others are the setup.
struct WallCase
{
  const char* name;
  bool skeleton;
  bool againstBodies;
  bool dynamicWall;
  bool ignoredGroup;
  bool triggerWall;
  bool continuousOff;
  bool twoShapes;
  bool stops;
};

TEST_F(ContinuousFixture, AFastSmallBodyStopsAtAThinWallOnlyWhereItsSweepMayMeetIt)
{
  const WallCase cases[] = {
    {"no skeleton tunnels", false, false, false, false, false, false, false, false},
    {"a skeleton stops at a static wall", true, false, false, false, false, false, false, true},
    {"a body of two shapes stops too", true, false, false, false, false, false, true, true},
    {"static-only sweeps pass a body", true, false, true, false, false, false, false, false},
    {"sweeps against bodies stop at a body", true, true, true, false, false, false, false, true},
    {"an ignored group pair passes", true, false, false, true, false, false, false, false},
    {"a trigger stops nothing", true, false, false, false, true, false, false, false},
    {"the scene's switch off", true, false, false, false, false, true, false, false},
  };
  for (const WallCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    WallScene w;
    w.scene.GetParameters().continuousCollision = !c.continuousOff;
    PhysicsActor* wall = w.Wall(c.dynamicWall, c.ignoredGroup ? 5 : 0, c.triggerWall);
    // The ball's group is left at its default, and clearing the pair 0 and 5 relies on that
    // default being 0.
    if (c.ignoredGroup)
      w.scene.SetGroupCollisionFlag(0, 5, false);
    PhysicsActor* ball = w.Ball(c.skeleton, c.againstBodies, c.twoShapes);
    // The radius depends on the skeleton alone: it stays positive even when the scene's switch or
    // a filter keeps the sweep from stopping the ball.
    EXPECT_EQ(ball->GetContinuousSweepRadius() > 0, c.skeleton);
    // Ten steps at full speed cover about 60 m, so a ball that passed is far beyond 20, while a
    // stopped one stays just short of 10.
    w.Run(10);
    float x = ball->GetGlobalPose().p.x;
    if (c.stops)
    {
      EXPECT_LT(x, 10.0f);
      EXPECT_GT(x, 9.0f) << "the ball comes up to the wall";
      if (c.dynamicWall)
      {
        EXPECT_GT(wall->GetLinearVelocity().x, 0.0f) << "and pushes it";
      }
    }
    else
      EXPECT_GT(x, 20.0f);
  }
  // The message operand is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(ContinuousFixture, TheSweptSphereFollowsTheSmallestSkeletonAndNeverOutgrowsItsShape)
{
  WallScene w;
  PhysicsActor* ball = w.Ball(true);
  // A face of the octahedron lies on a plane such as x + y + z = k, at a distance of k / sqrt(3)
  // from the centre. For k = 0.05 that is about 0.0289.
  EXPECT_NEAR(ball->GetContinuousSweepRadius(), 0.05f / std::sqrt(3.0f), 1e-5f);
  // The skeleton keeps the unscaled size; a shape shrunk below it bounds the sphere.
  ball->GetShape(0)->SetRadius(0.01f);
  // The smaller of 0.0289 and the shape's new radius of 0.01 wins.
  EXPECT_NEAR(ball->GetContinuousSweepRadius(), 0.01f, 1e-6f);
  // Without the skeleton's shape the body no longer sweeps.
  w.scene.ReleaseShape(ball->GetShape(0));
  EXPECT_EQ(ball->GetContinuousSweepRadius(), 0.0f);
}

TEST_F(ContinuousFixture, ARestingBodyWithASkeletonStaysPutAndSleeps)
{
  // What a body already touches is left to the discrete contacts.
  WallScene w;
  // WallScene turns gravity off, and this test needs it to bring the ball to rest.
  w.scene.SetGravity(PxVec3(0, -9.81f, 0));
  PxPose floorPose;
  // With a half height of 0.5 the floor's top is at y = 0, so the ball of radius 0.1 rests with
  // its centre at 0.1.
  floorPose.p = PxVec3(0, -0.5f, 0);
  PhysicsActor* floor = w.scene.CreateActor(floorPose, nullptr, &w.tags[0]);
  PhysicsShapeDesc f;
  f.halfExtents = PxVec3(50, 0.5f, 50);
  f.userData = &w.tags[0];
  w.scene.CreateShape(*floor, f);
  PhysicsActor* ball = w.Ball(true);
  // This replaces the sideways 300 m/s that Ball sets. At 1.6 m a step from y = 3, the second step
  // would carry the centre below the floor's top.
  ball->SetLinearVelocity(PxVec3(0, -80, 0));
  ball->SetGlobalPosition(PxVec3(0, 3, 0));
  // 150 steps are 3 seconds, time enough to land, settle and fall asleep.
  w.Run(150);
  EXPECT_NEAR(ball->GetGlobalPose().p.y, 0.1f, 0.02f);
  EXPECT_TRUE(ball->IsSleeping());
}

struct SkeletonCase
{
  const char* name;
  uint32_t vertices, triangles, pointStride, triangleStride;
  bool nanPoint;
  // Zero means that no index is spoiled, which works because 0 is itself a valid vertex.
  uint32_t badIndex;
  const char* message;
};

TEST_F(ContinuousFixture, SkeletonsAreCheckedWhenMade)
{
  const SkeletonCase cases[] = {
    {"no triangles", 6, 0, 12, 12, false, 0, "PhysicsSDK::createCCDSkeleton: the mesh has no vertices or no triangles"},
    {"a short point stride", 6, 8, 8, 12, false, 0, "PhysicsSDK::createCCDSkeleton: a stride is too small"},
    {"a short triangle stride", 6, 8, 12, 8, false, 0, "PhysicsSDK::createCCDSkeleton: a stride is too small"},
    {"an index past the points", 6, 8, 12, 12, false, 6, "PhysicsSDK::createCCDSkeleton: a triangle names a vertex past the mesh"},
    {"a point not finite", 6, 8, 12, 12, true, 0, "PhysicsSDK::createCCDSkeleton: a point is not finite"},
  };
  for (const SkeletonCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Exactly one message is expected per case, and SetUp clears the list only once for the whole
    // test.
    Messages().clear();
    float points[] = {0, -1, 0, -1, 0, 0, 0, 0, -1, 1, 0, 0, 0, 0, 1, 0, 1, 0};
    // Each case spoils its own copy of the points and of the 8 * 3 indices, so the shared table
    // stays intact.
    uint32_t triangles[24];
    std::copy(std::begin(kOctahedronTriangles), std::end(kOctahedronTriangles), triangles);
    if (c.nanPoint)
      points[4] = std::nanf("");
    // The bad index 6 is the first one past the six vertices.
    if (c.badIndex != 0)
      triangles[5] = c.badIndex;
    PhysicsSimpleTriangleMesh mesh;
    mesh.numVertices = c.vertices;
    mesh.numTriangles = c.triangles;
    mesh.pointStrideBytes = c.pointStride;
    mesh.triangleStrideBytes = c.triangleStride;
    mesh.points = points;
    mesh.triangles = triangles;
    EXPECT_EQ(CreatePhysicsCCDSkeleton(mesh), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], c.message);
  }
  // A flat mesh is kept and sweeps nothing.
  const float flat[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const uint32_t one[] = {0, 1, 2};
  PhysicsSimpleTriangleMesh mesh;
  mesh.numVertices = 3;
  mesh.numTriangles = 1;
  mesh.points = flat;
  mesh.triangles = one;
  SkeletonPtr s(CreatePhysicsCCDSkeleton(mesh));
  ASSERT_NE(s, nullptr);
  // A single triangle encloses no volume, so no sphere fits inside it: the skeleton is valid but
  // its radius is zero.
  EXPECT_EQ(s->GetInnerRadius(), 0.0f);
}
}
