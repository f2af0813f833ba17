// Continuous collision detection through the components: a Rigidbody's collision
// detection mode gives its primitive colliders skeletons, and a small fast body stepped
// by the manager's fixed step stops at a thin wall instead of passing through it.
#include <cmath>
#include "Dynamics/PhysicsTestSupport.h"
#include "Platform/Bullet/PhysicsCCDSkeleton.h"
#include "Support/LogCapture.h"

namespace
{
class ContinuousCollisionTest : public PhysicsFixture
{
protected:
  // A wall 0.1 thick across the x axis at x = 10: static, or a heavy body without gravity.
  GameObject* Wall(bool body)
  {
    GameObject* go = Make("Wall", Vector3f(10, 0, 0));
    Add<BoxCollider>(go)->SetSize(Vector3f(0.1f, 10, 10));
    if (body)
    {
      Rigidbody* rb = Add<Rigidbody>(go);
      rb->SetMass(1000);
      rb->SetUseGravity(false);
    }
    return go;
  }
  // A pellet of radius 0.1 at the origin.
  Rigidbody* Pellet(int mode)
  {
    GameObject* go = Make("Pellet", Vector3f(0, 0, 0));
    Add<SphereCollider>(go)->SetRadius(0.1f);
    Rigidbody* rb = Add<Rigidbody>(go);
    rb->SetUseGravity(false);
    rb->SetMass(0.1f);
    rb->SetCollisionDetectionMode(mode);
    return rb;
  }
};

struct ModeCase
{
  int mode;
  bool bodyWall;
  bool stops;
};

TEST_F(ContinuousCollisionTest, AFastPelletStopsAtAThinWallByItsMode)
{
  // 300 m/s is 6 m a fixed step of 0.02 s: without a sweep the pellet never touches the wall.
  const ModeCase cases[] = {{0, false, false}, {1, false, true}, {2, false, true}, {0, true, false}, {1, true, false}, {2, true, true}};
  for (const ModeCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.bodyWall ? " against a body" : " against a static wall"));
    GameObject* wall = Wall(c.bodyWall);
    Rigidbody* pellet = Pellet(c.mode);
    pellet->SetVelocity(Vector3f(300, 0, 0));
    Steps(10);
    float x = PositionOf(pellet).x;
    if (c.stops)
    {
      EXPECT_LT(x, 10.0f);
      EXPECT_GT(x, 9.0f);
    }
    else
      EXPECT_GT(x, 20.0f);
    DestroyHierarchy(pellet->GetGameObjectPtr());
    DestroyHierarchy(wall);
    objects.clear();
  }
}

TEST_F(ContinuousCollisionTest, TheModeReachesTheShapesAndOnlyAChangeRecreatesThem)
{
  Rigidbody* pellet = Pellet(0);
  SphereCollider* sphere = pellet->GetGameObjectPtr()->QueryComponent<SphereCollider>();
  EXPECT_EQ(sphere->GetShape()->GetDesc().ccdSkeleton, nullptr);
  pellet->SetCollisionDetectionMode(1);
  PhysicsShape* shape = sphere->GetShape();
  ASSERT_NE(shape->GetDesc().ccdSkeleton, nullptr);
  EXPECT_FALSE(shape->GetDesc().dynamicDynamicCCD);
  // The skeleton is half the unscaled sphere: an octahedron of 0.05 about the centre.
  EXPECT_NEAR(shape->GetDesc().ccdSkeleton->GetInnerRadius(), 0.05f / std::sqrt(3.0f), 1e-6f);
  EXPECT_GT(pellet->GetActor()->GetContinuousSweepRadius(), 0.0f);
  pellet->SetCollisionDetectionMode(1);
  EXPECT_EQ(sphere->GetShape(), shape) << "the same mode re-creates nothing";
  pellet->SetCollisionDetectionMode(2);
  ASSERT_NE(sphere->GetShape()->GetDesc().ccdSkeleton, nullptr);
  EXPECT_TRUE(sphere->GetShape()->GetDesc().dynamicDynamicCCD);
  pellet->SetCollisionDetectionMode(0);
  EXPECT_EQ(sphere->GetShape()->GetDesc().ccdSkeleton, nullptr);
  EXPECT_EQ(pellet->GetActor()->GetContinuousSweepRadius(), 0.0f);
  EXPECT_EQ(pellet->GetCollisionDetectionMode(), 0);
}

TEST_F(ContinuousCollisionTest, SkeletonsOfThePrimitivesComeFromTheUnscaledSettings)
{
  GameObject* go = Make("Shapes", Vector3f(0, 0, 0));
  TransformOf(go)->SetLocalScale(Vector3f(3, 3, 3));
  BoxCollider* box = Add<BoxCollider>(go);
  box->SetSize(Vector3f(2, 4, 6));
  box->SetCenter(Vector3f(1, 0, 0));
  PhysicsCCDSkeleton* s = box->CreateCCDSkeleton(0.5f);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetPoints().size(), 8u);
  ASSERT_EQ(s->GetTriangles().size(), 36u);
  // Vertex 0 is (+x, -y, -z), vertex 5 (-x, -y, +z), vertex 3 (+x, +y, +z).
  EXPECT_NEAR(s->GetPoints()[0].x, 1.5f, 1e-6f);
  EXPECT_NEAR(s->GetPoints()[0].y, -1.0f, 1e-6f);
  EXPECT_NEAR(s->GetPoints()[0].z, -1.5f, 1e-6f);
  EXPECT_NEAR(s->GetPoints()[5].x, 0.5f, 1e-6f);
  EXPECT_NEAR(s->GetPoints()[5].z, 1.5f, 1e-6f);
  EXPECT_NEAR(s->GetPoints()[3].y, 1.0f, 1e-6f);
  EXPECT_NEAR(s->GetInnerRadius(), 0.5f, 1e-6f) << "the box's smallest half extent times the scale";
  ReleasePhysicsCCDSkeleton(s);
  GameObject* other = Make("Capsule", Vector3f(0, 0, 0));
  CapsuleCollider* capsule = Add<CapsuleCollider>(other);
  capsule->SetRadius(1);
  capsule->SetHeight(4);
  capsule->SetCenter(Vector3f(5, 5, 5));
  s = capsule->CreateCCDSkeleton(0.5f);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetPoints().size(), 10u);
  EXPECT_EQ(s->GetTriangles().size(), 48u);
  // In the capsule's own frame, its centre not applied: tips at -(k + b) and +(k + b).
  EXPECT_NEAR(s->GetPoints()[0].y, -1.5f, 1e-6f);
  EXPECT_NEAR(s->GetPoints()[9].y, 1.5f, 1e-6f);
  EXPECT_NEAR(s->GetPoints()[7].x, 0.5f, 1e-6f);
  EXPECT_NEAR(s->GetPoints()[7].y, 1.0f, 1e-6f);
  ReleasePhysicsCCDSkeleton(s);
}

TEST_F(ContinuousCollisionTest, ABodyReadWithContinuousModeGivesItsCollidersSkeletons)
{
  // As a scene file's objects arrive: the stored field set before the body is added.
  GameObject* go = Make("Stored", Vector3f(0, 5, 0));
  Add<BoxCollider>(go);
  Rigidbody* body = static_cast<Rigidbody*>(CreateObjectOfClass(ClassID::Rigidbody, 0, kMemBaseObject, kCreateObjectDefault));
  body->Reset();
  body->m_CollisionDetection = 2;
  go->AddComponentInternal(body);
  BoxCollider* box = go->QueryComponent<BoxCollider>();
  ASSERT_NE(box->GetShape(), nullptr);
  EXPECT_EQ(box->GetAttachedRigidbody(), body);
  ASSERT_NE(box->GetShape()->GetDesc().ccdSkeleton, nullptr);
  EXPECT_TRUE(box->GetShape()->GetDesc().dynamicDynamicCCD);
  LogCapture log;
  Steps(1);
  EXPECT_EQ(log.Text(), "");
}
}
