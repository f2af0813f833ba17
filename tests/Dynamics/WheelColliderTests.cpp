// Wheel colliders under a body stepped by the physics manager: the suspension's rest,
// the motor and brake on the axle, steering, the settings' rules.
#include <cmath>
#include "Dynamics/PhysicsTestSupport.h"
#include "Platform/Bullet/PhysicsWheel.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Support/LogCapture.h"

namespace
{
class WheelFixture : public PhysicsFixture
{
protected:
  // A 1000 kg car with four wheels of radius 0.3 and 0.3 of travel, hubs at its middle.
  Rigidbody* Car(const Vector3f& at)
  {
    GameObject* car = Make("Car", at);
    Add<BoxCollider>(car)->SetSize(Vector3f(2, 0.5f, 4));
    Rigidbody* body = Add<Rigidbody>(car);
    body->SetMass(1000);
    const float corners[4][2] = {{-0.9f, 1.5f}, {0.9f, 1.5f}, {-0.9f, -1.5f}, {0.9f, -1.5f}};
    for (const auto& c : corners)
    {
      GameObject* hub = Make("Wheel", at + Vector3f(c[0], 0, c[1]), car);
      WheelCollider* wheel = Add<WheelCollider>(hub);
      wheel->SetRadius(0.3f);
      wheel->SetSuspensionDistance(0.3f);
      JointSpring spring;
      spring.spring = 50000;
      spring.damper = 6000;
      wheel->SetSuspensionSpring(spring);
      wheels.push_back(wheel);
    }
    return body;
  }
  std::vector<WheelCollider*> wheels;
};

TEST_F(WheelFixture, ANewWheelHasItsDefaultsAndNeedsABody)
{
  GameObject* go = Make("Loose", Vector3f(0, 1, 0));
  LogCapture log;
  WheelCollider* wheel = Add<WheelCollider>(go);
  EXPECT_EQ(log.Count("WheelCollider requires an attached Rigidbody to function."), 1u);
  EXPECT_EQ(wheel->GetShape(), nullptr);
  EXPECT_EQ(wheel->GetRadius(), 1);
  EXPECT_FLOAT_EQ(wheel->GetSuspensionDistance(), 0.1f);
  EXPECT_EQ(wheel->GetSuspensionSpring().spring, 1);
  EXPECT_EQ(wheel->GetMass(), 1);
  EXPECT_EQ(wheel->GetForwardFriction().extremumValue, 20000);
  EXPECT_EQ(wheel->GetSidewaysFriction().asymptoteValue, 10000);
  // Without a shape the torques do nothing and read 0.
  wheel->SetMotorTorque(50);
  EXPECT_EQ(wheel->GetMotorTorque(), 0);
  EXPECT_EQ(wheel->GetRpm(), 0);
  WheelGroundHit hit;
  hit.force = 7;
  EXPECT_FALSE(wheel->GetGroundHit(hit));
  EXPECT_EQ(hit.force, 7);
  // With a body: steer reads back in degrees, a mass of 0 is the smallest one.
  Add<Rigidbody>(go);
  wheel->SetEnabled(false);
  wheel->SetEnabled(true);
  ASSERT_NE(wheel->GetWheel(), nullptr);
  wheel->SetSteerAngle(30);
  EXPECT_NEAR(wheel->GetSteerAngle(), 30, 1e-4f);
  wheel->SetMass(0);
  EXPECT_FLOAT_EQ(wheel->GetMass(), 0.00001f);
  EXPECT_NEAR(wheel->GetWheel()->desc.inverseWheelMass, 100000, 1);
  // A wheel made again starts without torque.
  wheel->SetMotorTorque(10);
  wheel->SetEnabled(false);
  wheel->SetEnabled(true);
  EXPECT_EQ(wheel->GetMotorTorque(), 0);
}

TEST_F(WheelFixture, ACarSettlesAtItsSuspensionsEquilibrium)
{
  Ground();
  Rigidbody* car = Car(Vector3f(0, 0.8f, 0));
  Steps(200);
  // Each spring carries a quarter of the weight: 9810 / 4 / 50000 of compression.
  float compression = 1000 * 9.81f / 4 / 50000;
  EXPECT_NEAR(PositionOf(car).y, 0.3f + 0.3f - compression, 0.01f);
  WheelGroundHit hit;
  float carried = 0;
  for (WheelCollider* w : wheels)
  {
    ASSERT_TRUE(w->GetGroundHit(hit));
    carried += hit.force;
  }
  EXPECT_TRUE(wheels[0]->GetIsGrounded());
  EXPECT_NEAR(carried, 9810, 1000);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_EQ(hit.collider->GetGameObjectPtr()->GetName(), std::string("Ground"));
}

TEST_F(WheelFixture, MotorTorqueDrivesTheCarForwardAndTheBrakeStopsIt)
{
  Ground();
  Rigidbody* car = Car(Vector3f(0, 0.6f, 0));
  Steps(50);
  for (WheelCollider* w : wheels)
    w->SetMotorTorque(600);
  Steps(100);
  EXPECT_GT(car->GetVelocity().z, 1);
  EXPECT_GT(wheels[0]->GetRpm(), 30);
  EXPECT_NEAR(std::fabs(car->GetVelocity().x), 0, 0.2f);
  for (WheelCollider* w : wheels)
  {
    w->SetMotorTorque(0);
    w->SetBrakeTorque(2000);
  }
  Steps(150);
  EXPECT_NEAR(car->GetVelocity().z, 0, 0.1f);
  EXPECT_NEAR(wheels[0]->GetRpm(), 0, 1);
}
}
