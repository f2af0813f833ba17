// The layer's height field: its grid under rays and resting bodies (a mesh of the same
// ground beside it), the diagonal split of each cell, holes where a triangle's material is
// the hole material, block edits.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include "Platform/Bullet/CollisionCooking.h"
#include "Platform/Bullet/PhysicsHeightField.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "tests/Platform/Bullet/PhysicsKitScope.h"

namespace
{
uint32_t Sample(int height, int material0, int material1)
{
  return uint32_t(uint16_t(height)) | uint32_t(material0) << kHeightFieldMaterial0Shift | kHeightFieldTessellationBit | uint32_t(material1) << kHeightFieldMaterial1Shift;
}

struct HeightFieldFixture : ::testing::Test
{
  PhysicsKitScope kit;
  PhysicsScene scene;
  PhysicsHeightField* field = nullptr;
  int tag = 0;
  std::vector<uint32_t> samples;

  // 9 x 9 samples one unit apart, heights in units of 0.01; cell (4, 4) a hole.
  void SetUp() override
  {
    samples.assign(81, Sample(100, 0, 0));
    samples[4 * 9 + 4] = Sample(100, 1, 1);
    PhysicsHeightFieldDesc desc;
    desc.rows = desc.columns = 9;
    desc.samples = samples.data();
    field = PhysicsHeightField::Create(desc);
    ASSERT_NE(field, nullptr);
    PhysicsActor* ground = scene.CreateActor(PxPose(), nullptr, &tag);
    PhysicsShapeDesc d;
    d.kind = kPhysicsHeightFieldShape;
    d.heightField = field;
    d.heightScale = 0.01f;
    d.holeMaterial = 1;
    d.userData = &tag;
    ASSERT_NE(scene.CreateShape(*ground, d), nullptr);
  }
  bool Down(float x, float z, PhysicsRayHit& hit) { return scene.RaycastClosest(PxVec3(x, 10, z), PxVec3(0, -1, 0), 20, ~0u, hit); }
  ~HeightFieldFixture() override
  {
    PhysicsHeightField::Release(field);
  }
};

TEST(PhysicsHeightField, AnInvalidDescriptionMakesNothing)
{
  PhysicsHeightFieldDesc desc;
  desc.rows = 1;
  desc.columns = 5;
  std::vector<uint32_t> s(5);
  desc.samples = s.data();
  EXPECT_EQ(PhysicsHeightField::Create(desc), nullptr);
  desc.rows = 2;
  desc.sampleStride = 2;
  EXPECT_EQ(PhysicsHeightField::Create(desc), nullptr);
}

TEST_F(HeightFieldFixture, RaysHitTheGridAndPassThroughAHole)
{
  PhysicsRayHit hit;
  ASSERT_TRUE(Down(2.5f, 6.5f, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-5f);
  EXPECT_EQ(hit.shapeUserData, &tag);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
  EXPECT_FALSE(Down(4.3f, 4.6f, hit));
  EXPECT_FALSE(Down(4.6f, 4.3f, hit));
  // Outside the grid.
  EXPECT_FALSE(Down(-0.5f, 3, hit));
}

TEST_F(HeightFieldFixture, EachCellSplitsAlongItsLowToHighDiagonal)
{
  // Raise sample (3, 2) only: the half of cell (2, 2) with more row than column offset leans.
  std::vector<uint32_t> block = {Sample(200, 0, 0)};
  field->ReplaceBlock(3, 2, 1, 1, block.data(), 4);
  EXPECT_EQ(field->GetMaxHeight(), 200);
  // The shape is made again after an edit, as the heightmap does.
  PhysicsActor* a = scene.CreateActor(PxPose(), nullptr, &tag);
  PhysicsShapeDesc d;
  d.kind = kPhysicsHeightFieldShape;
  d.heightField = field;
  d.heightScale = 0.01f;
  d.holeMaterial = 1;
  d.userData = &tag;
  scene.CreateShape(*a, d);
  PhysicsRayHit hit;
  ASSERT_TRUE(Down(2.75f, 2.25f, hit));
  EXPECT_NEAR(hit.point.y, 1.0f + 1.0f * (0.75f - 0.25f), 1e-4f);
  ASSERT_TRUE(Down(2.25f, 2.75f, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
}

TEST_F(HeightFieldFixture, ABoxRestsOnTheGridAndASmallBallFallsThroughTheHole)
{
  PhysicsBodyDesc body;
  PxPose pose;
  pose.p = PxVec3(1.5f, 3, 6.5f);
  PhysicsActor* box = scene.CreateActor(pose, &body, &tag);
  PhysicsShapeDesc d;
  d.halfExtents = PxVec3(0.25f, 0.25f, 0.25f);
  d.userData = &tag;
  scene.CreateShape(*box, d);
  box->UpdateMassFromShapes(0, 1);
  pose.p = PxVec3(4.5f, 3, 4.5f);
  PhysicsActor* ball = scene.CreateActor(pose, &body, &tag);
  d.kind = kPhysicsSphereShape;
  d.radius = 0.2f;
  scene.CreateShape(*ball, d);
  ball->UpdateMassFromShapes(0, 1);
  for (int i = 0; i < 150; ++i)
    scene.Simulate(0.02f);
  EXPECT_NEAR(box->GetGlobalPose().p.y, 1.25f, 0.03f);
  EXPECT_LT(ball->GetGlobalPose().p.y, 0.0f);
}

// A hit's (u, v) weighs the second and third corners of the triangle the kit reports:
// cell (r, c)'s first triangle is (r, c), (r+1, c+1), (r+1, c), its second (r, c),
// (r, c+1), (r+1, c+1).
TEST_F(HeightFieldFixture, RayHitsCarryTheirPlaceInTheTriangle)
{
  struct Case { float x, z; uint32_t face; float u, v; } cases[] = {
    {2.75f, 6.25f, (2 * 8 + 6) * 2, 0.25f, 0.5f},
    {2.25f, 6.5f, (2 * 8 + 6) * 2 + 1, 0.25f, 0.25f},
    {0.1f, 0.05f, 0, 0.05f, 0.05f},
  };
  for (const Case& c : cases)
  {
    PhysicsRayHit hit;
    ASSERT_TRUE(Down(c.x, c.z, hit)) << c.x << " " << c.z;
    EXPECT_EQ(hit.faceID, c.face) << c.x << " " << c.z;
    EXPECT_NEAR(hit.u, c.u, 1e-4f) << c.x << " " << c.z;
    EXPECT_NEAR(hit.v, c.v, 1e-4f) << c.x << " " << c.z;
  }
}

// Bodies dropped across the shared edges of flat ground made of triangles (cell corners,
// diagonals, plain cells, turned boxes) come to rest where they fell, every contact normal
// straight up, the balls still within 3 s; on the slope a ball still rolls. The ground is
// 65 x 65 points one unit apart, flat at 8192 height units (of 8 / 32766) from row 4 on,
// rising towards row 0.
constexpr float kUnit = 8.0f / 32766.0f;
int GroundHeight(int row) { return row < 4 ? 8192 + (4 - row) * 2048 : 8192; }

void ExpectBodiesSettleOn(PhysicsScene& scene)
{
  struct Drop { PhysicsShapeKind kind; float x, z, yaw; } drops[] = {
    {kPhysicsBoxShape, 8, 8, 0}, {kPhysicsBoxShape, 10.5f, 10.5f, 0.5f}, {kPhysicsBoxShape, 6.3f, 12, 0.9f},
    {kPhysicsBoxShape, 24.37f, 28.61f, 0}, {kPhysicsBoxShape, 30.57f, 32.01f, 0},
    {kPhysicsSphereShape, 8, 10, 0}, {kPhysicsSphereShape, 12.5f, 12.5f, 0}, {kPhysicsSphereShape, 6.37f, 6.61f, 0},
    {kPhysicsSphereShape, 14.47f, 6.31f, 0},
    {kPhysicsSphereShape, 2.2f, 2.3f, 0},
  };
  const size_t count = sizeof(drops) / sizeof(drops[0]), slope = count - 1;
  std::vector<PhysicsActor*> bodies;
  std::vector<int> tags(count);
  PhysicsBodyDesc body;
  for (size_t i = 0; i < count; ++i)
  {
    PxPose pose;
    const Drop& d = drops[i];
    pose.p = PxVec3(d.x, i == slope ? 4.5f : 3.2f, d.z);
    pose.q = PxQuat(0, std::sin(d.yaw * 0.5f), 0, std::cos(d.yaw * 0.5f));
    PhysicsActor* a = scene.CreateActor(pose, &body, &tags[i]);
    PhysicsShapeDesc s;
    s.kind = d.kind;
    s.userData = &tags[i];
    scene.CreateShape(*a, s);
    a->UpdateMassFromShapes(0, 1);
    a->SetContactReportGroup(2);
    bodies.push_back(a);
  }
  float lowestUp = 1;
  for (int step = 0; step < 300; ++step)
  {
    scene.Simulate(0.02f);
    for (const PhysicsContactEvent& e : scene.GetContactEvents())
      for (const PhysicsContactPoint& p : e.contacts)
        if (e.actorUserDataA != &tags[slope] && e.actorUserDataB != &tags[slope])
          lowestUp = std::min(lowestUp, std::fabs(p.normal.y));
    scene.GetContactEvents().clear();
    for (size_t i = 0; i < slope && step == 150; ++i)
    {
      const PxVec3 v = bodies[i]->GetLinearVelocity();
      EXPECT_LT(drops[i].kind == kPhysicsSphereShape ? std::sqrt(v.x * v.x + v.z * v.z) : 0.0f, 0.01f) << i;
    }
  }
  EXPECT_GT(lowestUp, std::cos(2.0f / 180.0f * 3.14159265f));
  for (size_t i = 0; i < slope; ++i)
  {
    PxVec3 p = bodies[i]->GetGlobalPose().p;
    EXPECT_NEAR(p.x, drops[i].x, 0.05f) << i;
    EXPECT_NEAR(p.z, drops[i].z, 0.05f) << i;
    EXPECT_NEAR(p.y, 8192 * kUnit + 0.5f, 0.03f) << i;
  }
  EXPECT_GT(bodies[slope]->GetGlobalPose().p.x, 5.0f);
}

TEST(PhysicsSurfaceRest, BodiesOnAFlatHeightFieldStayWhereTheyFellAndABallRollsDownItsSlope)
{
  std::vector<uint32_t> samples(65 * 65);
  for (int r = 0; r < 65; ++r)
    for (int c = 0; c < 65; ++c)
      samples[size_t(r) * 65 + size_t(c)] = uint32_t(uint16_t(GroundHeight(r))) | kHeightFieldTessellationBit;
  PhysicsHeightFieldDesc desc;
  desc.rows = desc.columns = 65;
  desc.samples = samples.data();
  // The grid outlives the scene that reads it.
  std::unique_ptr<PhysicsHeightField, void (*)(PhysicsHeightField*)> field(PhysicsHeightField::Create(desc), &PhysicsHeightField::Release);
  ASSERT_NE(field, nullptr);
  PhysicsKitScope kit;
  PhysicsScene scene;
  int ground = 0;
  PhysicsShapeDesc g;
  g.kind = kPhysicsHeightFieldShape;
  g.heightField = field.get();
  g.heightScale = kUnit;
  g.userData = &ground;
  ASSERT_NE(scene.CreateShape(*scene.CreateActor(PxPose(), nullptr, &ground), g), nullptr);
  ExpectBodiesSettleOn(scene);
}

// The same ground as a mesh of connected triangles, split along the other diagonal.
TEST(PhysicsSurfaceRest, BodiesOnAFlatMeshStayWhereTheyFellAndABallRollsDownItsSlope)
{
  std::vector<float> points;
  for (int r = 0; r < 65; ++r)
    for (int c = 0; c < 65; ++c)
      points.insert(points.end(), {float(r), float(GroundHeight(r)) * kUnit, float(c)});
  std::vector<uint16_t> triangles;
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c)
    {
      const uint16_t p00 = uint16_t(r * 65 + c), p01 = uint16_t(p00 + 1), p10 = uint16_t(p00 + 65), p11 = uint16_t(p10 + 1);
      triangles.insert(triangles.end(), {p00, p01, p10, p01, p11, p10});
    }
  CookingTriangleMeshDesc desc;
  desc.numVertices = 65 * 65;
  desc.numTriangles = uint32_t(triangles.size() / 3);
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 6;
  desc.points = points.data();
  desc.triangles = triangles.data();
  desc.flags = kCooking16BitIndices;
  PhysicsMemoryStream cooked;
  ASSERT_TRUE(CookTriangleMesh(desc, cooked));
  std::unique_ptr<PhysicsTriangleMesh, void (*)(PhysicsTriangleMesh*)> mesh(CreateTriangleMesh(cooked), &ReleaseTriangleMesh);
  ASSERT_NE(mesh, nullptr);
  PhysicsKitScope kit;
  PhysicsScene scene;
  int ground = 0;
  PhysicsShapeDesc g;
  g.kind = kPhysicsTriangleMeshShape;
  g.triangleMesh = mesh.get();
  g.userData = &ground;
  ASSERT_NE(scene.CreateShape(*scene.CreateActor(PxPose(), nullptr, &ground), g), nullptr);
  ExpectBodiesSettleOn(scene);
}
}
