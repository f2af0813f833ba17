// Projection of the configurable joint: a body dragged off its locked joint is put back
// within the projection distance (and, in point mode, angle) after the step; without
// projection only the solver pulls it back, a little each step. Two limited swings
// bound an elliptic cone, not a box of angles.
#include "Dynamics/PhysicsTestSupport.h"
#include <cmath>
#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
class JointProjectionFixture : public PhysicsFixture
{
protected:
  // A body locked in place to the world (linear motions, and angular ones when asked).
  ConfigurableJoint* Locked(const char* name, bool angular)
  {
    Rigidbody* body = Crate(name, Vector3f(0, 5, 0));
    body->SetUseGravity(false);
    ConfigurableJoint* j = Add<ConfigurableJoint>(body->GetGameObjectPtr());
    j->SetMotion(j->m_XMotion, 0);
    j->SetMotion(j->m_YMotion, 0);
    j->SetMotion(j->m_ZMotion, 0);
    if (angular)
    {
      j->SetMotion(j->m_AngularXMotion, 0);
      j->SetMotion(j->m_AngularYMotion, 0);
      j->SetMotion(j->m_AngularZMotion, 0);
    }
    return j;
  }
};

TEST_F(JointProjectionFixture, ADraggedBodyIsPutBackWithinTheDistance)
{
  struct Case
  {
    int mode;
    bool withinAfterOneStep;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, true}};
  for (const Case& c : cases)
  {
    ConfigurableJoint* j = Locked("Dragged", false);
    j->SetProjectionMode(c.mode);
    j->SetProjectionDistance(0.1f);
    Rigidbody* body = j->GetGameObjectPtr()->QueryComponent<Rigidbody>();
    body->SetPosition(Vector3f(1, 5, 0));
    Steps(1);
    const float error = j->GetKitJoint()->GetAnchorDistance();
    if (c.withinAfterOneStep)
      EXPECT_LE(error, 0.1f + 1e-3f) << "mode " << c.mode;
    else
      EXPECT_GT(error, 0.3f) << "mode " << c.mode;
    DestroyHierarchy(j->GetGameObjectPtr());
  }
}

TEST_F(JointProjectionFixture, PointModeAlsoTurnsTheBodyBackPastTheAngle)
{
  float angles[2];
  for (int mode = 1; mode <= 2; ++mode)
  {
    ConfigurableJoint* j = Locked("Turned", true);
    j->SetProjectionMode(mode);
    j->SetProjectionAngle(5);
    Rigidbody* body = j->GetGameObjectPtr()->QueryComponent<Rigidbody>();
    body->SetRotation(Quaternionf(0, std::sin(0.5f), 0, std::cos(0.5f)));   // 1 radian about y
    Steps(1);
    const Quaternionf q = body->GetRotation();
    angles[mode - 1] = 2 * std::acos(std::min(1.0f, std::fabs(q.w)));
    // The anchor stays put either way.
    EXPECT_LE(j->GetKitJoint()->GetAnchorDistance(), 0.1f + 1e-3f);
    DestroyHierarchy(j->GetGameObjectPtr());
  }
  EXPECT_LE(angles[0], 0.0873f + 1e-3f);   // 5 degrees
  EXPECT_GT(angles[1], 0.3f);               // linear mode leaves the angle to the solver
}

// How far out the swing (what is left of q after its twist about x) reaches the
// ellipse of the two limits: 1 on it.
float EllipseReach(const Quaternionf& q, float limitY, float limitZ)
{
  float tw = std::sqrt(q.x * q.x + q.w * q.w);
  Quaternionf twist(q.x / tw, 0, 0, q.w / tw);
  Quaternionf swing = q * Conjugate(twist);
  float s = std::sqrt(swing.x * swing.x + swing.y * swing.y + swing.z * swing.z);
  if (s < 1e-6f)
    return 0;
  float angle = 2 * std::atan2(s, std::fabs(swing.w));
  float sign = swing.w < 0 ? -1.0f : 1.0f;
  float a1 = angle * swing.y / s * sign, a2 = angle * swing.z / s * sign;
  return (a1 / limitY) * (a1 / limitY) + (a2 / limitZ) * (a2 / limitZ);
}

TEST_F(JointProjectionFixture, TwoLimitedSwingsStayWithinTheirEllipse)
{
  ConfigurableJoint* j = Locked("Swung", false);
  j->SetMotion(j->m_AngularXMotion, 0);
  SoftJointLimit y;
  y.limit = 60;
  SoftJointLimit z;
  z.limit = 20;
  j->SetLimit(j->m_AngularYLimit, y);
  j->SetLimit(j->m_AngularZLimit, z);
  j->SetMotion(j->m_AngularYMotion, 1);
  j->SetMotion(j->m_AngularZMotion, 1);
  Rigidbody* body = j->GetGameObjectPtr()->QueryComponent<Rigidbody>();
  // Turned hard towards the corner of the box the two limits would make.
  body->SetAngularVelocity(Vector3f(0, 4, 4));
  float widest = 0;
  for (int i = 0; i < 40; ++i)
  {
    Steps(1);
    widest = std::max(widest, EllipseReach(body->GetRotation(), 60 * 0.0174533f, 20 * 0.0174533f));
  }
  EXPECT_GT(widest, 0.8f);    // it reached the edge
  EXPECT_LT(widest, 1.1f);    // and went no further (the box's corner is at 2)
}
}
