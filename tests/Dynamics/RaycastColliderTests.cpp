// Raycast colliders: the line's capsule, its scale and pose, trigger radius, a body
// standing on its line.
#include "Dynamics/PhysicsTestSupport.h"
#include "Runtime/Dynamics/RaycastCollider.h"

namespace
{
TEST_F(PhysicsFixture, ARaycastColliderIsAThinCapsuleAlongItsScaledLine)
{
  GameObject* go = Make("Probe", Vector3f(1, 5, 0));
  TransformOf(go)->SetLocalScale(Vector3f(1, 3, 1));
  RaycastCollider* line = Add<RaycastCollider>(go);
  line->SetLength(2);
  line->SetCenter(Vector3f(0, 0.5f, 0));
  ASSERT_NE(line->GetShape(), nullptr);
  const PhysicsShapeDesc& d = line->GetShape()->GetDesc();
  EXPECT_EQ(d.kind, kPhysicsCapsuleShape);
  EXPECT_NEAR(d.height, 6, 1e-5f);
  EXPECT_NEAR(d.radius, 0.00001f, 1e-9f);
  // From the world point of the centre down to that of centre - (0, 2, 0).
  PxPose pose = line->GetShape()->GetGlobalPose();
  EXPECT_NEAR(pose.p.y, 5 + 3 * (0.5f - 1), 1e-4f);
  EXPECT_NEAR(pose.p.x, 1, 1e-5f);
  EXPECT_NEAR(std::fabs(pose.q.x), 1, 1e-5f);
  // A trigger gets the wider radius when its shape is made.
  line->SetIsTrigger(true);
  EXPECT_NEAR(line->GetShape()->GetDesc().radius, 0.00001f, 1e-9f);
  line->SetEnabled(false);
  line->SetEnabled(true);
  EXPECT_NEAR(line->GetShape()->GetDesc().radius, 0.05f, 1e-7f);
}

TEST_F(PhysicsFixture, ABodyStandsOnItsRaycastLine)
{
  Ground();
  GameObject* go = Make("Walker", Vector3f(0, 2, 0));
  SphereCollider* body = Add<SphereCollider>(go);
  body->SetRadius(0.2f);
  RaycastCollider* leg = Add<RaycastCollider>(go);
  leg->SetLength(1);
  Rigidbody* rb = Add<Rigidbody>(go);
  rb->SetFreezeRotation(true);
  Steps(120);
  // The line's end touches the ground: the body stands a length above it.
  EXPECT_NEAR(PositionOf(rb).y, 1, 0.06f);
}
}
