// Joints on GameObjects stepped by the physics manager's fixed step: motors, limits,
// springs, breaking, the connected body's lifetime, the records handed to the layer.
#include <cmath>
#include "Dynamics/PhysicsTestSupport.h"
#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Support/LogCapture.h"

namespace
{
// Joints go on the same GameObject as their body. A joint is first made between that body and the
// world; SetConnectedBody then puts another body, or the world again, in its second slot.
class JointFixture : public PhysicsFixture
{
protected:
  Rigidbody* Body(const char* name, const Vector3f& position, bool gravity = true)
  {
    Rigidbody* body = Crate(name, position);
    body->SetUseGravity(gravity);
    return body;
  }
  template<class T> T* JointOn(Rigidbody* body) { return Add<T>(body->GetGameObjectPtr()); }
};

TEST_F(JointFixture, AHingeMotorReachesItsTargetVelocityAboutTheAxis)
{
  // Gravity is off so that the motor alone drives the wheel and the height check sees only what
  // the hinge does.
  Rigidbody* wheel = Body("Wheel", Vector3f(0, 3, 0), false);
  HingeJoint* hinge = JointOn<HingeJoint>(wheel);
  hinge->SetAxis(Vector3f(0, 1, 0));
  JointMotor motor;
  motor.targetVelocity = 90;
  motor.force = 1000;
  hinge->SetMotor(motor);
  hinge->SetUseMotor(true);
  ASSERT_NE(hinge->GetKitJoint(), nullptr);
  Steps(60);
  EXPECT_NEAR(hinge->GetVelocity(), 90, 3);
  // The hinge speaks degrees and the body radians: 90 degrees per second is pi / 2 = 1.5708 about
  // y.
  EXPECT_NEAR(wheel->GetAngularVelocity().y, 1.5708f, 0.06f);
  // The hinge holds the body in place.
  EXPECT_NEAR(PositionOf(wheel).y, 3, 0.01f);
  EXPECT_GT(std::fabs(hinge->GetAngle()), 1);
}

TEST_F(JointFixture, HingeLimitsStopTheSwingAtTheirAnglesWithTheStoredHardnessOfZero)
{
  // A bar hanging from the world about z, pushed sideways hard.
  Rigidbody* bar = Body("Bar", Vector3f(0, 5, 0));
  HingeJoint* hinge = JointOn<HingeJoint>(bar);
  hinge->SetAxis(Vector3f(0, 0, 1));
  // The anchor is local to the body, so the pivot lies at y = 5 + 1 = 6. Swinging to 30 degrees
  // lifts the centre by only 1 - cos 30 = 0.134, far too little for gravity to stop a speed of 8;
  // the limits must do it.
  hinge->SetAnchor(Vector3f(0, 1, 0));
  JointLimits limits;
  limits.min = -30;
  limits.max = 30;
  hinge->SetLimits(limits);
  hinge->SetUseLimits(true);
  bar->SetVelocity(Vector3f(8, 0, 0));
  float widest = 0;
  // The angle is read after each step because the bar swings back from its limits; the last angle
  // alone would miss an overshoot.
  for (int i = 0; i < 100; ++i)
  {
    Steps(1);
    widest = std::max(widest, std::fabs(hinge->GetAngle()));
  }
  // Over 25 shows that the bar really reached a limit, under 34 leaves the solver four degrees
  // past the 30.
  EXPECT_GT(widest, 25);
  EXPECT_LT(widest, 34);
}

TEST_F(JointFixture, AHingeSpringTurnsToItsTargetAndAnAsymmetricLimitStopsItFirst)
{
  Rigidbody* door = Body("Door", Vector3f(0, 2, 0), false);
  HingeJoint* hinge = JointOn<HingeJoint>(door);
  hinge->SetAxis(Vector3f(0, 1, 0));
  JointSpring spring;
  spring.spring = 40;
  spring.damper = 4;
  spring.targetPosition = 45;
  hinge->SetSpring(spring);
  hinge->SetUseSpring(true);
  Steps(150);
  EXPECT_NEAR(hinge->GetAngle(), 45, 2);
  // A target past the upper limit rests at the limit.
  JointLimits limits;
  // Unequal bounds tell the sides apart: with their signs mixed up, the door would rest at 10 and
  // then at -20, and both checks below would fail.
  limits.min = -10;
  limits.max = 20;
  hinge->SetLimits(limits);
  hinge->SetUseLimits(true);
  Steps(150);
  EXPECT_NEAR(hinge->GetAngle(), 20, 2);
  // Only the target changes; spring 40 and damper 4 are still in the struct, which is handed over
  // whole, and the limits stay on.
  spring.targetPosition = -60;
  hinge->SetSpring(spring);
  Steps(150);
  EXPECT_NEAR(hinge->GetAngle(), -10, 2);
}

TEST_F(JointFixture, AFixedJointHoldingTwentyKilogramsBreaksOnceAndItsComponentIsGone)
{
  Rigidbody* load = Body("Load", Vector3f(0, 5, 0));
  load->SetMass(20);
  FixedJoint* joint = JointOn<FixedJoint>(load);
  // The ID is taken while the joint lives. Breaking destroys the component, so the pointer must
  // not be used afterwards and the lookup goes by ID.
  int jointID = joint->GetInstanceID();
  Steps(1);
  // Held until the limit is set.
  EXPECT_NEAR(PositionOf(load).y, 5, 0.01f);
  // Carrying the load takes 20 * 9.81 = 196.2 N, nearly twice this limit, so the weight at rest is
  // enough to break the joint.
  joint->SetBreakForce(100);
  Steps(3);
  EXPECT_EQ(FindObjectByInstanceID(jointID), nullptr);
  EXPECT_EQ(load->GetGameObjectPtr()->QueryComponent<Joint>(), nullptr);
  EXPECT_EQ(GetDynamicsScene()->GetJointCount(), 0);
  Steps(20);
  EXPECT_LT(PositionOf(load).y, 4.5f);
}

TEST_F(JointFixture, ASpringJointHoldsItsBodyBetweenItsDistances)
{
  Rigidbody* top = Body("Top", Vector3f(0, 10, 0));
  // A kinematic top is not pulled down by the spring, so the distance below can be measured from a
  // fixed height.
  top->SetIsKinematic(true);
  Rigidbody* weight = Body("Weight", Vector3f(0, 9, 0));
  SpringJoint* spring = JointOn<SpringJoint>(weight);
  spring->SetMinDistance(0.5f);
  spring->SetMaxDistance(1.5f);
  spring->SetSpring(200);
  spring->SetDamper(20);
  spring->SetConnectedBody(PPtr<Rigidbody>(top));
  ASSERT_NE(spring->GetKitJoint(), nullptr);
  // The stored order is kept; the layer gets the smaller as its minimum.
  EXPECT_EQ(spring->GetKitJoint()->GetDesc().distance.minDistance, 0.5f);
  Steps(200);
  // Both anchors start at the weight's origin, one unit below the top.
  float distance = 9 - PositionOf(weight).y;
  EXPECT_NEAR(spring->GetKitJoint()->GetAnchorDistance(), distance, 1e-3f);
  // At rest just past the maximum: the spring carries the weight (m g / k = 0.05).
  EXPECT_GT(distance, 1.45f);
  EXPECT_LT(distance, 1.65f);
}

TEST_F(JointFixture, ADestroyedConnectedBodyLeavesTheJointDetachedAndTheStepSafe)
{
  Rigidbody* a = Body("A", Vector3f(0, 5, 0), false);
  Rigidbody* b = Body("B", Vector3f(2, 5, 0), false);
  HingeJoint* hinge = JointOn<HingeJoint>(a);
  hinge->SetConnectedBody(PPtr<Rigidbody>(b));
  // This pointer is read again after b is destroyed: the layer's joint has to outlive its
  // connected body, with the slot emptied instead of left dangling.
  PhysicsJoint* kit = hinge->GetKitJoint();
  ASSERT_NE(kit, nullptr);
  ASSERT_EQ(kit->GetDesc().actors[1], b->GetActor());
  DestroyObjectImmediate(b->GetGameObjectPtr());
  EXPECT_EQ(kit->GetState(), kJointInactive);
  EXPECT_EQ(kit->GetDesc().actors[1], nullptr);
  Steps(5);
  EXPECT_TRUE(manager->GetCollisionEvents().empty());
  // The next creation connects to the world.
  hinge->SetConnectedBody(PPtr<Rigidbody>());
  // The joint is fetched anew here, since connecting may have replaced the one that kit points to.
  ASSERT_NE(hinge->GetKitJoint(), nullptr);
  EXPECT_EQ(hinge->GetKitJoint()->GetState(), kJointSimulating);
}

TEST_F(JointFixture, AJointWhoseTwoSlotsHoldTheSameBodyIsRefused)
{
  Rigidbody* a = Body("A", Vector3f(0, 5, 0));
  HingeJoint* hinge = JointOn<HingeJoint>(a);
  LogCapture log;
  // The joint's own body already fills the first slot, so connecting it to itself would fill both
  // with one actor. Creation fails, logs once and leaves no joint in the layer.
  hinge->SetConnectedBody(PPtr<Rigidbody>(a));
  EXPECT_EQ(hinge->GetKitJoint(), nullptr);
  EXPECT_TRUE(log.Count("the two actors of a joint must differ") == 1);
  // Settings are still stored and used at the next creation.
  hinge->SetBreakForce(5);
  // With no joint in the layer the 5 lives only in the component; it shows up as maxForce once the
  // next connection succeeds.
  EXPECT_EQ(hinge->GetBreakForce(), 5);
  hinge->SetConnectedBody(PPtr<Rigidbody>());
  ASSERT_NE(hinge->GetKitJoint(), nullptr);
  EXPECT_EQ(hinge->GetKitJoint()->GetDesc().maxForce, 5);
}

TEST_F(JointFixture, ACharacterJointWithAZeroSwingStaysFiniteAndLimitsItsTwist)
{
  Rigidbody* upper = Body("Upper", Vector3f(0, 5, 0));
  upper->SetIsKinematic(true);
  Rigidbody* lower = Body("Lower", Vector3f(0, 3.8f, 0));
  CharacterJoint* joint = JointOn<CharacterJoint>(lower);
  // The defaults are read before any setter runs. The second swing's 0 is the zero swing under
  // test.
  EXPECT_EQ(joint->GetLowTwistLimit().limit, -20);
  EXPECT_EQ(joint->GetHighTwistLimit().limit, 70);
  EXPECT_EQ(joint->GetSwing1Limit().limit, 40);
  EXPECT_EQ(joint->GetSwing2Limit().limit, 0);
  EXPECT_EQ(joint->GetSwingAxis(), Vector3f(0, 1, 0));
  // Both sides meet at y = 3.8 + 0.6 = 4.4, the point the final distance is measured from.
  joint->SetAnchor(Vector3f(0, 0.6f, 0));
  joint->SetConnectedBody(PPtr<Rigidbody>(upper));
  ASSERT_NE(joint->GetKitJoint(), nullptr);
  // Right after creation the target is the body's rotation.
  EXPECT_EQ(joint->GetTargetRotation(), Quaternionf(0, 0, 0, 1));
  lower->SetAngularVelocity(Vector3f(0, 0, 6));
  lower->SetVelocity(Vector3f(3, 0, 0));
  Steps(100);
  Vector3f p = PositionOf(lower);
  // Checked by component first, so that a NaN position is told apart from a body that merely
  // strayed too far.
  ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  // Hanging below the anchor within the rope's reach.
  EXPECT_LT(Magnitude(p - Vector3f(0, 4.4f, 0)), 0.7f);
}

TEST_F(JointFixture, CharacterJointLimitsAreClampedAfterLoadingAndTwistSwapsWhole)
{
  Rigidbody* body = Body("Body", Vector3f(0, 5, 0));
  CharacterJoint* joint = JointOn<CharacterJoint>(body);
  // The fields are written directly, as loading would, so nothing checks them until
  // CheckConsistency runs. It clamps twist to -180..180 and swing to 0..180.
  joint->m_LowTwistLimit.limit = -200;
  joint->m_HighTwistLimit.limit = 250;
  joint->m_Swing1Limit.limit = -10;
  joint->m_Swing2Limit.limit = 400;
  joint->CheckConsistency();
  EXPECT_EQ(joint->GetLowTwistLimit().limit, -180);
  EXPECT_EQ(joint->GetHighTwistLimit().limit, 180);
  EXPECT_EQ(joint->GetSwing1Limit().limit, 0);
  EXPECT_EQ(joint->GetSwing2Limit().limit, 180);
  SoftJointLimit low, high;
  // Low ends up above high. The layer must get them in order, and each limit moves as a whole: -30
  // degrees arrives as the low value, -0.5236 radians, while the 0.25 bounce follows the 30 to the
  // high side.
  low.limit = 30;
  low.bounciness = 0.25f;
  high.limit = -30;
  joint->SetLowTwistLimit(low);
  joint->SetHighTwistLimit(high);
  const PhysicsJointDesc& d = joint->GetKitJoint()->GetDesc();
  EXPECT_NEAR(d.sixAxis.twistLow.value, -0.5235988f, 1e-6f);
  EXPECT_EQ(d.sixAxis.twistHigh.restitution, 0.25f);
}

TEST_F(JointFixture, HingeRecordsReachTheLayerConvertedAndSwappedWhole)
{
  Rigidbody* body = Body("Body", Vector3f(0, 5, 0));
  HingeJoint* hinge = JointOn<HingeJoint>(body);
  // A new hinge hands over no flags.
  EXPECT_EQ(hinge->GetKitJoint()->GetDesc().revolute.flags, 0u);
  JointLimits limits;
  limits.min = 90;
  limits.minBounce = 0.1f;
  limits.max = -90;
  limits.maxBounce = 0.7f;
  hinge->SetLimits(limits);
  // This reference is kept across the setters below, so it relies on them updating the existing
  // joint in place. A setter that made a new joint would leave it dangling.
  const PhysicsJointDesc& d = hinge->GetKitJoint()->GetDesc();
  EXPECT_NEAR(d.revolute.low.value, -1.5707964f, 1e-6f);
  EXPECT_EQ(d.revolute.low.restitution, 0.7f);
  EXPECT_EQ(d.revolute.high.restitution, 0.1f);
  // The swap happens only in the layer's record; the component still returns the limits as they
  // were set.
  EXPECT_EQ(hinge->GetLimits().min, 90);
  JointMotor motor;
  motor.targetVelocity = 180;
  motor.force = 3;
  motor.freeSpin = 1;
  hinge->SetMotor(motor);
  EXPECT_NEAR(d.revolute.motor.velocityTarget, 3.1415927f, 1e-6f);
  EXPECT_EQ(d.revolute.motor.freeSpin, 1);
  hinge->SetUseSpring(true);
  // Exactly the spring bit: the motor's values were handed over above, but setting them does not
  // switch the motor on.
  EXPECT_EQ(d.revolute.flags, uint32_t(kRevoluteSpring));
  // An infinite break force never breaks: the largest float.
  EXPECT_EQ(d.maxForce, 3.40282347e38f);
}

TEST_F(JointFixture, TheAnchorFollowsScaleAndAZeroAxisActsAsX)
{
  Rigidbody* body = Body("Body", Vector3f(1, 5, 0));
  TransformOf(body->GetGameObjectPtr())->SetLocalScale(Vector3f(2, 2, 2));
  HingeJoint* hinge = JointOn<HingeJoint>(body);
  hinge->SetAxis(Vector3f(0, 0, 0));
  hinge->SetAnchor(Vector3f(0, 1, 0));
  hinge->SetConnectedBody(PPtr<Rigidbody>());
  const PhysicsJointDesc& d = hinge->GetKitJoint()->GetDesc();
  // Slot 0 is in the body's frame with scale applied, 1 * 2 = 2. Slot 1 is the world, so its
  // anchor is a world position: y = 5 + 2 = 7, x = 1.
  EXPECT_NEAR(d.localAnchor[0].y, 2, 1e-5f);
  EXPECT_NEAR(d.localAnchor[1].y, 7, 1e-5f);
  EXPECT_NEAR(d.localAnchor[1].x, 1, 1e-5f);
  EXPECT_NEAR(d.localAxis[0].x, 1, 1e-6f);
  // The x axis is substituted only in the layer's record; the stored axis stays zero.
  EXPECT_EQ(hinge->GetAxis(), Vector3f(0, 0, 0));
}

TEST_F(JointFixture, AConfigurableJointStartsFreeAndSwapsItsBodiesEvenWhenInactive)
{
  Rigidbody* body = Body("Body", Vector3f(0, 5, 0));
  ConfigurableJoint* joint = JointOn<ConfigurableJoint>(body);
  // This refers into the joint's record and must not be read once Deactivate has released that
  // joint.
  const PhysicsJointDesc::SixAxis& s = joint->GetKitJoint()->GetDesc().sixAxis;
  EXPECT_EQ(s.xMotion, kMotionFree);
  EXPECT_EQ(s.twistMotion, kMotionFree);
  EXPECT_EQ(s.xDrive.forceLimit, 3.40282347e38f);
  // Five degrees in radians.
  EXPECT_NEAR(s.projectionAngle, 0.0872664675f, 1e-7f);
  body->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  EXPECT_EQ(joint->GetKitJoint(), nullptr);
  joint->SetSwapBodies(true);
  ASSERT_NE(joint->GetKitJoint(), nullptr);
  // Unswapped, the body would be in slot 0. Swapping moves the world, a null actor, there.
  EXPECT_EQ(joint->GetKitJoint()->GetDesc().actors[0], nullptr);
  EXPECT_EQ(joint->GetKitJoint()->GetDesc().actors[1], body->GetActor());
  joint->ReleaseKitJoint();
  body->GetGameObjectPtr()->Activate();
  // Locked on x and y by settings alone: the body only falls along z... here it is held.
  joint->SetMotion(joint->m_XMotion, 0);
  joint->SetMotion(joint->m_YMotion, 0);
  // Gravity is still on, so the body keeps its height only if motion 0 locks the axes; a free y
  // would let it fall well past the tolerance.
  joint->SetMotion(joint->m_ZMotion, 0);
  Steps(30);
  EXPECT_NEAR(PositionOf(body).y, 5, 0.02f);
}
}
