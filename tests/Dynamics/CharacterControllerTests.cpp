// The character controller in small scenes: steps, slopes, walls and the ground, moved
// a fixed number of times, with its Transform, its size under scale and its stored form.
#include <gtest/gtest.h>
#include <cmath>
#include "Dynamics/PhysicsTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Support/SafeRead.h"

namespace
{
// Adds controller helpers to the physics scenes. Ground has to be called before Walker, whose
// first move is meant to land; without it the capsule just drops by 0.5.
class ControllerFixture : public PhysicsFixture
{
protected:
  // A controller of the default size whose capsule stands on the ground at (x, 0, z).
  CharacterController* Walker(float x = 0, float z = 0)
  {
    // The bottom starts at 0.05, and the fall of 0.5 settles it on the ground at skin distance.
    // Tests therefore begin with a grounded controller that has already moved once.
    GameObject* go = Make("Walker", Vector3f(x, 1.05f, z));
    CharacterController* c = Add<CharacterController>(go);
    c->Move(Vector3f(0, -0.5f, 0));
    return c;
  }
  BoxCollider* Block(const Vector3f& centre, const Vector3f& size, const Vector3f& eulerDegrees = Vector3f(0, 0, 0))
  {
    GameObject* go = Make("Block", centre);
    if (eulerDegrees != Vector3f(0, 0, 0))
    {
      // Only the z angle is used; x and y have no effect. For 30 degrees the quaternion is z = sin
      // 15 = 0.259 and w = cos 15 = 0.966.
      float a = eulerDegrees.z * 3.14159265f / 180.0f;
      TransformOf(go)->SetRotation(Quaternionf(0, 0, std::sin(a / 2), std::cos(a / 2)));
    }
    BoxCollider* box = Add<BoxCollider>(go);
    box->SetSize(size);
    return box;
  }
  // Subtracts half of the default height of 2, so it is right only for an unscaled controller
  // whose height was not changed.
  float Bottom(CharacterController* c) { return c->GetControllerPosition().y - 1.0f; }
};

TEST_F(ControllerFixture, AFreshControllerHasItsDefaults)
{
  GameObject* go = Make("Walker", Vector3f(0, 5, 0));
  CharacterController* c = Add<CharacterController>(go);
  EXPECT_FLOAT_EQ(c->GetHeight(), 2);
  EXPECT_FLOAT_EQ(c->GetRadius(), 0.3f);
  EXPECT_FLOAT_EQ(c->GetSlopeLimit(), 45);
  EXPECT_FLOAT_EQ(c->GetStepOffset(), 0.3f);
  EXPECT_FLOAT_EQ(c->GetSkinWidth(), 0.08f);
  EXPECT_FLOAT_EQ(c->GetMinMoveDistance(), 0);
  EXPECT_EQ(c->GetCenter(), Vector3f(0, 0, 0));
  EXPECT_TRUE(c->GetDetectCollisions());
  EXPECT_EQ(c->GetVelocity(), Vector3f(0, 0, 0));
  EXPECT_FALSE(c->GetIsGrounded());
  EXPECT_EQ(c->GetCollisionFlags(), 0);
  EXPECT_TRUE(c->HasController());
  EXPECT_NEAR(c->GetSlopeCosine(), 0.7071068f, 1e-6f);
  c->SetSlopeLimit(120);
  // Past 90 degrees the cosine stops at 0 instead of going negative; cos 120 would be -0.5.
  EXPECT_FLOAT_EQ(c->GetSlopeCosine(), 0);
}

TEST_F(ControllerFixture, TheSizeFollowsTheLossyScaleWithItsFloors)
{
  // kitRadius and kitHeight are the expected capsule, where the height is only the straight part
  // between the two caps. The radius scales by the larger of |x| and |z|, the height by y. Scale
  // (2, 3, 1) with height 2 and radius 0.5 gives radius 1 and 2 * 3 - 2 * 1 = 4. When the caps use
  // up the whole height, as in the last two rows, a floor of 0.00001 remains.
  struct Row { Vector3f scale; float height, radius, kitRadius, kitHeight; };
  const Row rows[] = {
    {Vector3f(1, 1, 1), 2, 0.3f, 0.3f, 1.4f},
    {Vector3f(2, 3, 1), 2, 0.5f, 1, 4},
    {Vector3f(1, 1, 1), 0.2f, 0.5f, 0.5f, 0.00001f},
    {Vector3f(1, 1, -4), 2, 0.25f, 1, 0.00001f},
  };
  for (const Row& row : rows)
  {
    GameObject* go = Make("Scaled", Vector3f(0, 10, 0));
    TransformOf(go)->SetLocalScale(row.scale);
    CharacterController* c = Add<CharacterController>(go);
    c->SetHeight(row.height);
    c->SetRadius(row.radius);
    float r = 0, h = 0;
    c->ComputeControllerSize(r, h);
    EXPECT_FLOAT_EQ(r, row.kitRadius) << row.scale.x << "," << row.scale.y;
    EXPECT_FLOAT_EQ(h, row.kitHeight) << row.scale.x << "," << row.scale.y;
    // The live shape must have taken the new size too, not just the computation.
    EXPECT_FLOAT_EQ(c->GetShape()->GetDesc().radius, row.kitRadius);
  }
}

TEST_F(ControllerFixture, TheBoundsAreACubeOfTheRadius)
{
  GameObject* go = Make("Walker", Vector3f(1, 2, 3));
  CharacterController* c = Add<CharacterController>(go);
  c->SetRadius(0.5f);
  AABB b = c->GetBounds();
  EXPECT_EQ(b.center, Vector3f(1, 2, 3));
  // The height plays no part: a capsule 2 high still gets a y extent of 0.5, not 1.
  EXPECT_EQ(b.extent, Vector3f(0.5f, 0.5f, 0.5f));
}

TEST_F(ControllerFixture, FallingOntoTheGroundIsFlagFourAndStopsAtTheSkin)
{
  Ground();
  GameObject* go = Make("Walker", Vector3f(0, 3, 0));
  CharacterController* c = Add<CharacterController>(go);
  // The bottom goes from 2 to 1 without reaching the ground, so no flag is set. The next move asks
  // for 5 but has only about 0.92 to fall before the skin.
  EXPECT_EQ(c->Move(Vector3f(0, -1, 0)), 0);
  EXPECT_NEAR(Bottom(c), 1, 1e-4f);
  EXPECT_EQ(c->Move(Vector3f(0, -5, 0)), kControllerCollidedBelow);
  EXPECT_TRUE(c->GetIsGrounded());
  EXPECT_NEAR(Bottom(c), c->GetSkinWidth(), 0.01f);
  // Standing on the ground, another fall is flag 4 at once and goes nowhere.
  EXPECT_EQ(c->Move(Vector3f(0, -1, 0)), kControllerCollidedBelow);
  EXPECT_NEAR(Bottom(c), c->GetSkinWidth(), 0.01f);
  // The Transform follows the capsule.
  EXPECT_NEAR(PositionOf(c).y, c->GetControllerPosition().y, 1e-5f);
}

// Scene rows: the controller walks +x by 0.1 a move (with a fall of 0.1) for 40 moves.
struct WalkRow
{
  const char* name;
  enum Obstacle { kStep, kSlope, kWall } obstacle;
  // Not used by the wall row, whose block has a fixed size.
  float value;               // step height, slope degrees
  float slopeLimit;
  bool climbs;
};

class ControllerWalkTest : public ControllerFixture, public ::testing::WithParamInterface<WalkRow> {};

TEST_P(ControllerWalkTest, WalksOrIsStopped)
{
  const WalkRow& row = GetParam();
  Ground();
  if (row.obstacle == WalkRow::kStep)
    Block(Vector3f(3, row.value / 2, 0), Vector3f(4, row.value, 4));
  else if (row.obstacle == WalkRow::kSlope)
  {
    // A long ramp rising towards +x, its lower end buried at x = 1.
    float a = row.value * 3.14159265f / 180.0f;
    float length = 8;
    // Half the length along the slope, less half the thickness times the cosine, puts the lower
    // edge of the top face at y = 0. At 30 degrees the centre is (4.46, 1.57) and that edge is at
    // x = 0.75, so the capsule meets no lip.
    Vector3f centre(1 + std::cos(a) * length / 2, std::sin(a) * length / 2 - std::cos(a) * 0.5f, 0);
    Block(centre, Vector3f(length, 1, 4), Vector3f(0, 0, row.value));
  }
  else
    Block(Vector3f(2, 1, 0), Vector3f(1, 2, 4));
  CharacterController* c = Walker();
  c->SetSlopeLimit(row.slopeLimit);
  int flags = 0;
  int sides = 0;
  for (int i = 0; i < 40; ++i)
  {
    // The small fall in each move keeps the capsule pressed to the surface, so the below flag can
    // be checked on the last one.
    flags = c->Move(Vector3f(0.1f, -0.1f, 0));
    sides += (flags & kControllerCollidedSides) != 0;
  }
  Vector3f p = c->GetControllerPosition();
  if (row.climbs)
  {
    // Free walking covers 40 * 0.1 = 4. On the 0.25 step the bottom ends near 0.33, while a
    // capsule still on the ground is at 0.08, so 0.2 tells the two apart.
    EXPECT_GT(p.x, 2.5f) << row.name;
    EXPECT_GT(Bottom(c), 0.2f) << row.name;
    EXPECT_TRUE((flags & kControllerCollidedBelow) != 0) << row.name;
  }
  else
  {
    EXPECT_LT(p.x, 2.0f) << row.name;
    EXPECT_LT(Bottom(c), 0.2f) << row.name;
    // The wall's face at 1.5 stops the centre near 1.12 after about a dozen moves, and the
    // remaining ones keep running into it, well over 10.
    EXPECT_GT(sides, 10) << row.name;
  }
}

// The step and slope rows lie on either side of their limit, and the 50 degree ramp runs under
// both limits to show that the limit decides. Tests are named by index because the row names hold
// spaces and dots, which gtest names don't allow.
INSTANTIATE_TEST_SUITE_P(Scenes, ControllerWalkTest, ::testing::Values(
  WalkRow{"step 0.25 under offset 0.3", WalkRow::kStep, 0.25f, 45, true},
  WalkRow{"step 0.35 over offset 0.3", WalkRow::kStep, 0.35f, 45, false},
  WalkRow{"slope 30 under limit 45", WalkRow::kSlope, 30, 45, true},
  WalkRow{"slope 50 over limit 45", WalkRow::kSlope, 50, 45, false},
  WalkRow{"slope 50 under limit 60", WalkRow::kSlope, 50, 60, true},
  WalkRow{"a wall", WalkRow::kWall, 0, 45, false}),
  [](const ::testing::TestParamInfo<WalkRow>& info) { return "row" + std::to_string(info.index); });

TEST_F(ControllerFixture, AWallStopsTheMoveSidewaysAndItSlidesAlongIt)
{
  Ground();
  Block(Vector3f(2, 1, 0), Vector3f(1, 2, 10));
  CharacterController* c = Walker();
  for (int i = 0; i < 20; ++i)
    c->Move(Vector3f(0.1f, -0.1f, 0.1f));
  Vector3f p = c->GetControllerPosition();
  // Kept off the wall's face (x = 1.5) by the radius and the skin, still going along z.
  EXPECT_NEAR(p.x, 1.5f - 0.3f - c->GetSkinWidth(), 0.02f);
  // The wall takes away only the x part, so all 20 * 0.1 = 2 along z is kept.
  EXPECT_NEAR(p.z, 2.0f, 0.05f);
}

TEST_F(ControllerFixture, ACeilingIsFlagTwo)
{
  Ground();
  Block(Vector3f(0, 3, 0), Vector3f(4, 1, 4));
  CharacterController* c = Walker();
  // Masked, so that other flags in the same move don't matter. The top starts near 2.08 and has
  // only about 0.34 of the 1 asked for.
  EXPECT_EQ(c->Move(Vector3f(0, 1, 0)) & kControllerCollidedAbove, kControllerCollidedAbove);
  // The capsule top (y + 1) stays below the ceiling (2.5) by the skin.
  EXPECT_NEAR(c->GetControllerPosition().y + 1, 2.5f - c->GetSkinWidth(), 0.01f);
}

TEST_F(ControllerFixture, AnOverlapIsPushedOutToTheSkinBeforeTheMove)
{
  Ground();
  // The bottom starts at -0.1, inside the ground. Even a move of zero length resolves the overlap,
  // lifting the capsule by about 0.18.
  GameObject* go = Make("Walker", Vector3f(0, 0.9f, 0));
  CharacterController* c = Add<CharacterController>(go);
  c->Move(Vector3f(0, 0, 0));
  EXPECT_NEAR(Bottom(c), c->GetSkinWidth(), 0.01f);
}

TEST_F(ControllerFixture, AMoveShorterThanTheMinimumDistanceGoesNowhere)
{
  Ground();
  CharacterController* c = Walker();
  c->m_MinMoveDistance = 0.05f;
  Vector3f before = c->GetControllerPosition();
  EXPECT_EQ(c->Move(Vector3f(0.03f, 0, 0)), 0);
  EXPECT_EQ(c->GetControllerPosition(), before);
  // Walker had landed, but the skipped move leaves no collision flags behind, so the controller no
  // longer counts as grounded.
  EXPECT_FALSE(c->GetIsGrounded());
  // The length is about 0.061, just over the minimum of 0.05, so this one is carried out.
  c->Move(Vector3f(0.06f, -0.01f, 0));
  EXPECT_NEAR(c->GetControllerPosition().x, before.x + 0.06f, 1e-4f);
}

TEST_F(ControllerFixture, VelocityIsTheMoveOverTheFrameTime)
{
  Ground();
  CharacterController* c = Walker();
  Vector3f before = c->GetControllerPosition();
  c->Move(Vector3f(0.25f, 0, 0));
  // No time manager here: the inverse delta time is 1.
  EXPECT_NEAR(c->GetVelocity().x, c->GetControllerPosition().x - before.x, 1e-5f);
  EXPECT_NEAR(c->GetVelocity().x, 0.25f, 1e-3f);
}

TEST_F(ControllerFixture, TheTransformTeleportsTheCapsuleAndTheSyncDoesNotFeedBack)
{
  Ground();
  CharacterController* c = Walker();
  c->SetCenter(Vector3f(0, 0.5f, 0));
  // SetPosition notifies the controller, so the capsule jumps to the new place plus the centre
  // offset: 4 + 0.5 = 4.5.
  TransformOf(c->GetGameObjectPtr())->SetPosition(Vector3f(5, 4, 0));
  EXPECT_EQ(c->GetControllerPosition(), Vector3f(5, 4.5f, 0));
  c->Move(Vector3f(0, -0.5f, 0));
  EXPECT_NEAR(PositionOf(c).y, 3.5f, 1e-5f);
  // The frame's sync writes the capsule's place with the centre offset, through the step.
  TransformOf(c->GetGameObjectPtr())->SetPositionNoNotify(Vector3f(0, 0, 0));
  RunPlayerLoopStep(kStepPhysicsSyncControllerTransforms);
  EXPECT_NEAR(PositionOf(c).x, 5, 1e-5f);
  EXPECT_NEAR(PositionOf(c).y, 3.5f, 1e-5f);
  // The sync goes one way. Had the capsule followed the silently moved Transform, it would be at 0
  // + 0.5, not 4.0.
  EXPECT_NEAR(c->GetControllerPosition().y, 4.0f, 1e-5f);
}

TEST_F(ControllerFixture, WithoutACapsuleMoveIsZeroAndNothingChanges)
{
  GameObject* go = Make("Walker", Vector3f(0, 3, 0));
  CharacterController* c = Add<CharacterController>(go);
  c->SetEnabled(false);
  EXPECT_FALSE(c->HasController());
  EXPECT_EQ(c->Move(Vector3f(0, -10, 0)), 0);
  EXPECT_EQ(PositionOf(c), Vector3f(0, 3, 0));
  // Enabling builds a new capsule at the Transform's position, which the refused move left alone.
  c->SetEnabled(true);
  EXPECT_TRUE(c->HasController());
  EXPECT_EQ(c->GetControllerPosition(), Vector3f(0, 3, 0));
  // A negative skin cannot make a capsule: the component stays without one.
  c->m_SkinWidth = -1;
  // Writing the field directly changes nothing by itself; this setter rebuilds the capsule, and
  // the rebuild fails on the negative skin.
  c->SetSlopeLimit(30);
  EXPECT_FALSE(c->HasController());
  EXPECT_EQ(c->GetShape(), nullptr);
}

TEST_F(ControllerFixture, BodiesAndRaysMeetTheCapsuleUnlessCollisionsAreOff)
{
  Ground();
  CharacterController* c = Walker();
  Rigidbody* crate = Crate("Crate", Vector3f(0, 4, 0));
  // Damps the rotation, so the crate doesn't roll off the rounded top while it settles.
  crate->SetAngularDrag(100);
  Steps(120);
  // On the capsule's top (y 2.05), not on the ground.
  EXPECT_GT(PositionOf(crate).y, 2.2f);
  RaycastHit hit;
  EXPECT_TRUE(manager->Raycast(Ray(Vector3f(-5, 1, 0), Vector3f(1, 0, 0)), 10, hit, -1));
  EXPECT_EQ(hit.collider, c);
  c->SetDetectCollisions(false);
  // A body asleep on the capsule is not simulated, so it would hang in the air once its support
  // stops colliding.
  crate->WakeUp();
  Steps(120);
  EXPECT_LT(PositionOf(crate).y, 1.0f);
}

TEST_F(ControllerFixture, TheMoveKeepsToTheLayersItsLayerCollidesWith)
{
  Ground();
  BoxCollider* wall = Block(Vector3f(2, 1, 0), Vector3f(1, 2, 4));
  wall->GetGameObjectPtr()->SetLayer(9);
  CharacterController* c = Walker();
  manager->IgnoreLayerCollision(0, 9, true);
  for (int i = 0; i < 40; ++i)
    c->Move(Vector3f(0.1f, -0.1f, 0));
  // The wall fills x = 1.5 to 2.5. Ending past 3.5 of the possible 4 means the capsule went
  // straight through it.
  EXPECT_GT(c->GetControllerPosition().x, 3.5f);
  // Puts the layer pair back, so the manager's setting doesn't outlast this test.
  manager->IgnoreLayerCollision(0, 9, false);
}

// Writes controller data with a chosen version number. The type string and field names go into the
// type tree that the read is matched against, so they have to stay as the controller stores them.
struct ControllerV1
{
  float m_Height = 2, m_Radius = 0.3f, m_SlopeLimit = 60, m_StepOffset = 0.3f, m_SkinWidth = 0.08f, m_MinMoveDistance = 0;
  Vector3f m_Center = Vector3f(0, 0, 0);
  int version = 1;
  static const char* GetTypeString() { return "CharacterController"; }
  template<class T> void Transfer(T& transfer)
  {
    transfer.DeclareVersion(version);
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit");
    transfer.Transfer(m_StepOffset, "m_StepOffset");
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
  }
};

TEST_F(ControllerFixture, VersionOneSlopeLimitsAboveFortyFiveAreClamped)
{
  // Both rounds write the same limit of 60 and differ only in the declared version: 1 is cut to
  // 45, 2 keeps its 60.
  for (int version : {1, 2})
  {
    CharacterController* c = static_cast<CharacterController*>(CreateObjectOfClass(ClassID::CharacterController, 0, kMemBaseObject, kCreateObjectDefault));
    c->Reset();
    ControllerV1 old;
    old.version = version;
    TypeTree tree = GenerateTree(old);
    MemoryStreamBuffer bytes = WriteDirect(old);
    SafeReadObject(*c, tree, bytes);
    EXPECT_FLOAT_EQ(c->GetSlopeLimit(), version == 1 ? 45 : 60) << version;
    // The component belongs to no GameObject, so each round deletes its own.
    DeleteObject(c);
  }
}
}
namespace
{
// A frame's worth of walking (as SimpleMove gives it) up a step: the capsule stays on
// the ground every move, over the edge too, and ends a skin above the step.
TEST_F(ControllerFixture, SmallMovesClimbAStepWithoutLeavingTheGround)
{
  Ground();
  // The step spans x = 3.7 to 4.7 with its top at y = 0.2, below the default step offset of 0.3.
  Block(Vector3f(4.2f, 0.1f, 0), Vector3f(1, 0.2f, 2));
  GameObject* go = Make("Walker", Vector3f(2.8f, 0.6f, 0));
  CharacterController* c = Add<CharacterController>(go);
  // The size is set before the first move. At y = 0.6 the default height of 2 would reach down to
  // -0.4, into the ground, and be pushed out; with height 1 the bottom is at 0.1.
  c->SetRadius(0.25f);
  c->SetHeight(1);
  c->Move(Vector3f(0, -0.1f, 0));
  int airborne = 0;
  for (int i = 0; i < 80; ++i)
    airborne += (c->Move(Vector3f(0.02f, -0.003f, 0)) & kControllerCollidedBelow) == 0;
  EXPECT_EQ(airborne, 0);
  // Half of the height of 1 is taken off here, since Bottom assumes a height of 2. The bottom
  // should be at 0.2 + 0.08 = 0.28.
  EXPECT_NEAR(c->GetControllerPosition().y - 0.5f, 0.2f + c->GetSkinWidth(), 0.01f);
  // 80 moves of 0.02 add 1.6 to the start at 2.8, so climbing the step cost no forward distance.
  EXPECT_NEAR(c->GetControllerPosition().x, 4.4f, 0.01f);
}
}
