// The layer's height field: its grid under rays and resting bodies, the diagonal split
// of each cell, holes where a triangle's material is the hole material, block edits.
#include <gtest/gtest.h>
#include <vector>
#include "Platform/Bullet/PhysicsHeightField.h"
#include "Platform/Bullet/PhysicsScene.h"

namespace
{
uint32_t Sample(int height, int material0, int material1)
{
  return uint32_t(uint16_t(height)) | uint32_t(material0) << kHeightFieldMaterial0Shift | kHeightFieldTessellationBit | uint32_t(material1) << kHeightFieldMaterial1Shift;
}

struct HeightFieldFixture : ::testing::Test
{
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
}
