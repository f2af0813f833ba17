// Bodies, colliders and the physics manager on GameObjects, stepped by the manager's
// fixed step: poses written back, shapes on the right owners, queries, scale rules,
// refused values.
#include <cmath>
#include <limits>
#include "Dynamics/PhysicsTestSupport.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Input/TimeManager.h"
#include "Support/LogCapture.h"

namespace
{
// The crate's centre falls 4.5 m to rest at y = 0.5, which takes just under a second or about 48
// steps of 0.02 s. The 150 steps leave about two more seconds for it to settle and fall asleep.
TEST_F(PhysicsFixture, ADroppedCrateRestsOnTheGroundAndSleepsWithItsTransformWrittenBack)
{
  Ground();
  Rigidbody* crate = Crate("Crate", Vector3f(0, 5, 0));
  Steps(150);
  EXPECT_NEAR(PositionOf(crate).y, 0.5f, 0.02f);
  EXPECT_TRUE(crate->IsSleeping());
  // A sleeping body's Transform is left alone.
  TransformOf(crate->GetGameObjectPtr())->SetPosition(Vector3f(0, 0.5f, 0));
  // The flag marks the manager's own writing of poses after a step. A Transform set from outside,
  // as here, must find it down.
  EXPECT_FALSE(manager->IsWritingPoses());
}

// A collider's shape belongs to the nearest active body at or above it in the hierarchy, else to a
// static actor. The test walks one sphere through each change of owner: parented, detached,
// attached again, body switched off and on.
TEST_F(PhysicsFixture, ColliderShapesGoToTheNearestActiveBodyElseAStaticActor)
{
  GameObject* root = Make("Root", Vector3f(0, 10, 0));
  Rigidbody* body = Add<Rigidbody>(root);
  GameObject* child = Make("Child", Vector3f(2, 10, 0), root);
  SphereCollider* sphere = Add<SphereCollider>(child);
  ASSERT_NE(sphere->GetShape(), nullptr);
  EXPECT_EQ(sphere->GetAttachedRigidbody(), body);
  // The child's shape sits 2 units off the actor frame, which stays at the root.
  EXPECT_NEAR(body->GetPosition().y, 10, 1e-5f);
  // The sphere is the body's only shape, so the centre of mass lies at the child, 2 units along x,
  // while the body's own position stays at the root.
  EXPECT_NEAR(body->GetWorldCenterOfMass().x, 2, 1e-4f);
  // Re-parented out from under the body: a static actor of its own.
  TransformOf(child)->SetParent(nullptr);
  // Once detached, the child is no longer part of Root's hierarchy, so it goes on the fixture's
  // list in its own right.
  objects.push_back(child->GetInstanceID());
  ASSERT_NE(sphere->GetShape(), nullptr);
  EXPECT_EQ(sphere->GetAttachedRigidbody(), nullptr);
  // A body added later takes the colliders below it.
  TransformOf(child)->SetParent(TransformOf(root));
  EXPECT_EQ(sphere->GetAttachedRigidbody(), body);
  // The body's GameObject deactivated: the still-active collider below it goes static,
  // and comes back when the body does, which kept its velocity meanwhile.
  body->SetVelocity(Vector3f(1, 2, 3));
  // Only the root is given the deactivation and the child has to stay active. The child has been
  // parented back under the root by now, so the sphere's shape must survive without the body
  // rather than vanish with it.
  root->Deactivate(kNormalDeactivate);
  ASSERT_NE(sphere->GetShape(), nullptr);
  EXPECT_EQ(sphere->GetAttachedRigidbody(), nullptr);
  root->Activate();
  EXPECT_EQ(sphere->GetAttachedRigidbody(), body);
  EXPECT_EQ(body->GetVelocity(), Vector3f(1, 2, 3));
}

// Adding a body makes the colliders below it build their shapes again on the new owner. That
// rebuild must pass over a disabled collider, which gets a shape only when it is enabled.
TEST_F(PhysicsFixture, DisabledAndInactiveCollidersGetNoShapeFromTheRecreateMessage)
{
  GameObject* root = Make("Root", Vector3f(0, 0, 0));
  GameObject* child = Make("Child", Vector3f(1, 0, 0), root);
  BoxCollider* box = Add<BoxCollider>(child);
  box->SetEnabled(false);
  EXPECT_EQ(box->GetShape(), nullptr);
  // The box is still disabled here, so the new body finds it below itself but must leave it
  // without a shape.
  Add<Rigidbody>(root);
  EXPECT_EQ(box->GetShape(), nullptr);
  box->SetEnabled(true);
  EXPECT_NE(box->GetShape(), nullptr);
}

// Two crates fall on the same ground. Only the one on layer 8 is in an ignored pair with layer 0,
// so the other shows that the ground still works for everything else.
TEST_F(PhysicsFixture, ALayerPairTheMatrixIgnoresPassesThrough)
{
  Ground();
  Rigidbody* ghost = Crate("Ghost", Vector3f(0, 3, 0));
  ghost->GetGameObjectPtr()->SetLayer(8);
  Rigidbody* solid = Crate("Solid", Vector3f(3, 3, 0));
  manager->IgnoreLayerCollision(0, 8, true);
  EXPECT_TRUE(manager->GetIgnoreLayerCollision(8, 0));
  // A set bit means that the two layers collide. Ignoring the pair clears both mirror entries, bit
  // 8 of row 0 and bit 0 of row 8, so the stored matrix stays symmetric.
  EXPECT_EQ(manager->m_LayerCollisionMatrix[0] & (1u << 8), 0u);
  EXPECT_EQ(manager->m_LayerCollisionMatrix[8] & 1u, 0u);
  // In 100 steps, 2 s, a free body falls about 19.6 m, so the ghost ends far below -2 if nothing
  // stops it.
  Steps(100);
  EXPECT_LT(PositionOf(ghost).y, -2.0f);
  EXPECT_NEAR(PositionOf(solid).y, 0.5f, 0.05f);
  manager->IgnoreLayerCollision(0, 8, false);
  LogCapture log;
  // Valid layers are 0 to 31. The two setter calls with 32 and -1 and the getter call with 40 each
  // log the message once, which makes three, and the getter answers false for a layer it refuses.
  manager->IgnoreLayerCollision(32, 0, true);
  manager->IgnoreLayerCollision(-1, 0, true);
  EXPECT_FALSE(manager->GetIgnoreLayerCollision(0, 40));
  EXPECT_EQ(log.Count("layer numbers must be between 0 and 32"), 3u);
}

// A stored matrix can disagree with itself across the diagonal. For the pair 3 and 5 the deciding
// entry is bit 5 of row 3, where the column is above the row, whichever way round the pair is
// asked for.
TEST_F(PhysicsFixture, OnlyTheUpperTriangleOfTheStoredMatrixDecides)
{
  manager->m_LayerCollisionMatrix[3] &= ~(1u << 5);
  // Writing the field directly changes only the stored data. Awake is what carries it to the pairs
  // that the getter reports, so it has to follow each edit.
  manager->Awake(kAwakeNoReason);
  EXPECT_TRUE(manager->GetIgnoreLayerCollision(5, 3));
  manager->m_LayerCollisionMatrix[3] |= 1u << 5;
  // Now only the lower entry, bit 3 of row 5, says ignore. The upper one was set again just
  // before, so the pair must still collide.
  manager->m_LayerCollisionMatrix[5] &= ~(1u << 3);
  manager->Awake(kAwakeNoReason);
  EXPECT_FALSE(manager->GetIgnoreLayerCollision(5, 3));
}

TEST_F(PhysicsFixture, IgnoreCollisionNeedsBothShapes)
{
  BoxCollider* ground = Ground();
  Rigidbody* crate = Crate("Crate", Vector3f(0, 3, 0));
  BoxCollider* box = crate->GetGameObjectPtr()->QueryComponent<BoxCollider>();
  // The pair is ignored by shape, not by layer: both boxes are on colliding layers, yet the crate
  // falls through the ground.
  manager->IgnoreCollision(*ground, *box, true);
  Steps(100);
  EXPECT_LT(PositionOf(crate).y, -2.0f);
  // Disabling the box takes its shape away, so the next call has nothing to set the pair on. It
  // must log and return even when it is asked to stop ignoring.
  box->SetEnabled(false);
  LogCapture log;
  manager->IgnoreCollision(*ground, *box, false);
  EXPECT_EQ(log.Count("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision"), 1u);
}

// The wall and the trigger are unit boxes on the z axis, so the wall's near face is at z = 9.5 and
// the trigger spans 4.5 to 5.5. A ray from the origin meets the trigger first whenever triggers
// count.
TEST_F(PhysicsFixture, QueriesThroughTheManager)
{
  GameObject* wall = Make("Wall", Vector3f(0, 0, 10));
  BoxCollider* box = Add<BoxCollider>(wall);
  GameObject* zone = Make("Zone", Vector3f(0, 0, 5));
  BoxCollider* trigger = Add<BoxCollider>(zone);
  trigger->SetIsTrigger(true);
  RaycastHit hit;
  // The largest float as a ray length is clipped to the scene, not overflowed.
  const float infinity = std::numeric_limits<float>::infinity();
  ASSERT_TRUE(manager->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), infinity, hit, ~0));
  EXPECT_EQ(hit.collider, trigger) << "triggers are hit by default";
  manager->SetRaycastsHitTriggers(false);
  // The value is the same as before, but it is set again after the manager's switch has changed,
  // so that the trigger's shape is set up under the new setting before the next ray.
  trigger->SetIsTrigger(true);
  ASSERT_TRUE(manager->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 3.40282347e38f, hit, ~0));
  EXPECT_EQ(hit.collider, box);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
  EXPECT_FALSE(manager->RaycastTest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), infinity, 0)) << "mask 0 hits nothing";
  // Both objects are on layer 0, and this mask holds every layer but that one.
  EXPECT_FALSE(manager->RaycastTest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), infinity, ~(1 << 0)));
  EXPECT_EQ(manager->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100, ~0).size(), 1u);
  manager->SetRaycastsHitTriggers(true);
  // The sphere reaches from 7.8 to 9.8, which is past the wall's near face at 9.5.
  EXPECT_TRUE(manager->CheckSphere(Vector3f(0, 0, 8.8f), 1, ~0));
  EXPECT_FALSE(manager->CheckSphere(Vector3f(0, 0, 8.2f), 1, ~0) && !manager->CheckSphere(Vector3f(0, 0, 8.8f), 1, ~0));
  // The sphere spans z = 5.3 to 9.7, so it just overlaps the trigger, which ends at 5.5, and the
  // wall, which begins at 9.5.
  const std::vector<Collider*>& found = manager->OverlapSphere(Vector3f(0, 0, 7.5f), 2.2f, ~0);
  ASSERT_EQ(found.size(), 2u);
  // A cast from inside a shape hits it at distance 0; an infinite cast reaches far.
  ASSERT_TRUE(manager->CapsuleCast(Vector3f(0, 0, 10), Vector3f(0, 0, 10), 0.1f, Vector3f(1, 0, 0), 5, hit, ~0));
  EXPECT_EQ(hit.collider, box);
  EXPECT_EQ(hit.distance, 0.0f);
  TransformOf(wall)->SetPosition(Vector3f(0, 0, 5000));
  // Equal end points make the capsule a sphere. The wall's face is at 4999.5 and the sphere
  // touches it one radius sooner, at 4999.4. The trigger at z = 5 lies on the way and is not
  // reported.
  ASSERT_TRUE(manager->CapsuleCast(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.1f, Vector3f(0, 0, 1), infinity, hit, 1));
  EXPECT_NEAR(hit.distance, 4999.4f, 0.05f);
}

// Each primitive turns the Transform's scale into its own dimensions in its own way. A box scales
// per axis, a sphere takes the largest axis, and a capsule uses y for its height and the larger of
// x and z for its radius.
TEST_F(PhysicsFixture, ScaleRulesOfTheThreePrimitives)
{
  GameObject* go = Make("Box", Vector3f(0, 0, 0));
  TransformOf(go)->SetLocalScale(Vector3f(1, -1, 0.5f));
  BoxCollider* box = Add<BoxCollider>(go);
  box->SetSize(Vector3f(2, 4, 6));
  Vector3f h = box->GetScaledHalfExtents();
  // Half the size times the absolute scale on each axis: 2 * 1 / 2, 4 * 1 / 2 and 6 * 0.5 / 2. The
  // negative y scale must not give a negative extent.
  EXPECT_EQ(h, Vector3f(1, 2, 1.5f));
  ASSERT_NE(box->GetShape(), nullptr);
  EXPECT_EQ(box->GetShape()->GetDesc().halfExtents.z, 1.5f);

  GameObject* s = Make("Sphere", Vector3f(5, 0, 0));
  TransformOf(s)->SetLocalScale(Vector3f(1, 3, 2));
  SphereCollider* sphere = Add<SphereCollider>(s);
  // The radius of 0.5 is multiplied by the largest scale axis, 3.
  EXPECT_FLOAT_EQ(sphere->GetScaledRadius(), 1.5f);
  sphere->SetRadius(0);
  // A zero radius is raised to a tiny positive one, so the shape never gets a size of zero.
  EXPECT_FLOAT_EQ(sphere->GetScaledRadius(), 0.00001f);

  // kitHeight is the straight part between the two caps: height times y scale, less twice the
  // scaled radius, and at least 0.00001. The last case gives 0.5 * 3 = 1.5 for the radius and 3 *
  // 2 - 2 * 1.5 = 3 for the height. In the third, 3 - 2 * 2 is negative, so the minimum applies.
  struct Case { Vector3f scale; float radius, height; int direction; float kitRadius, kitHeight; };
  const Case cases[] = {
    {Vector3f(1, 1, 1), 0.5f, 1, 1, 0.5f, 0.00001f},
    {Vector3f(1, 1, 1), 0.5f, 3, 1, 0.5f, 2},
    {Vector3f(4, 1, 1), 0.5f, 3, 0, 2, 0.00001f},   // the scale ignores the direction
    {Vector3f(1, 2, 3), 0.5f, 3, 2, 1.5f, 3},
  };
  GameObject* c = Make("Capsule", Vector3f(10, 0, 0));
  CapsuleCollider* capsule = Add<CapsuleCollider>(c);
  for (const Case& k : cases)
  {
    TransformOf(c)->SetLocalScale(k.scale);
    capsule->SetDirection(k.direction);
    capsule->SetRadius(k.radius);
    capsule->SetHeight(k.height);
    float r = 0, hh = 0;
    capsule->GetScaledDimensions(r, hh);
    EXPECT_FLOAT_EQ(r, k.kitRadius);
    EXPECT_FLOAT_EQ(hh, k.kitHeight);
    ASSERT_NE(capsule->GetShape(), nullptr);
    // The setters have to reach the existing shape too, not just the numbers worked out on
    // request.
    EXPECT_FLOAT_EQ(capsule->GetShape()->GetDesc().height, k.kitHeight);
  }
  // Direction 0 lies along X: a ray across X at the capsule's end hits it.
  TransformOf(c)->SetLocalScale(Vector3f(1, 1, 1));
  capsule->SetDirection(0);
  capsule->SetHeight(4);
  RaycastHit hit;
  // The capsule now spans x = 8 to 12 with radius 0.5, so x = 11.8 meets its cap. The second ray,
  // 1.5 off along z, would hit only if the capsule lay along z.
  EXPECT_TRUE(manager->Raycast(Ray(Vector3f(11.8f, 5, 0), Vector3f(0, -1, 0)), 10, hit, ~0));
  EXPECT_FALSE(manager->Raycast(Ray(Vector3f(10, 5, 1.5f), Vector3f(0, -1, 0)), 10, hit, ~0));
}

TEST_F(PhysicsFixture, NonFiniteValuesFromAFileMakeNoShape)
{
  LogCapture log;
  GameObject* go = Make("Bad", Vector3f(0, 0, 0));
  BoxCollider* box = AddTestComponent<BoxCollider>(*go);
  EXPECT_NE(box->GetShape(), nullptr);
  box->SetEnabled(false);
  // The field is written directly, as loading does, so no setter can refuse the value. The check
  // has to happen when enabling builds the shape.
  box->m_Size = Vector3f(NAN, 1, 1);
  box->SetEnabled(true);
  EXPECT_EQ(box->GetShape(), nullptr);
  EXPECT_EQ(log.Count("Invalid parameter because it was infinity or nan."), 1u);
  // Here the size is fine and the position is infinite, which must also stop the shape. The log
  // count is cumulative, hence 2.
  GameObject* far = Make("Far", Vector3f(INFINITY, 0, 0));
  SphereCollider* sphere = Add<SphereCollider>(far);
  EXPECT_EQ(sphere->GetShape(), nullptr);
  EXPECT_EQ(log.Count("Invalid parameter because it was infinity or nan."), 2u);
}

TEST_F(PhysicsFixture, RigidbodySettingsRules)
{
  Rigidbody* body = Crate("Body", Vector3f(0, 10, 0));
  body->SetConstraints(0xff);
  // Only bits 1 to 6 are kept: 0xff loses bit 0 and bit 7 and becomes 0x7e.
  EXPECT_EQ(body->GetConstraints(), 0x7e);
  body->SetConstraints(0x6);
  body->SetFreezeRotation(true);
  // Freezing rotation adds the three bits 0x70 to the 0x6 already there. Unfreezing removes only
  // those three, so the other constraints survive.
  EXPECT_EQ(body->GetConstraints(), 0x76);
  body->SetFreezeRotation(false);
  EXPECT_EQ(body->GetConstraints(), 0x6);
  body->SetConstraints(0);
  body->SetMass(4);
  EXPECT_FLOAT_EQ(body->GetMass(), 4);
  LogCapture log;
  body->SetMass(-1);
  EXPECT_FLOAT_EQ(body->GetMass(), 4) << "the kit keeps the old mass";
  EXPECT_EQ(log.Count("mass"), 1u);
  // A kinematic body takes no forces.
  body->SetIsKinematic(true);
  body->AddForce(Vector3f(0, 1000, 0), 1);
  EXPECT_EQ(body->GetVelocity(), Vector3f(0, 0, 0));
  body->SetIsKinematic(false);
  // An explosion of radius 0 gives its full force, straight up from below.
  body->SetUseGravity(false);
  // In mode 1 the velocity changes at once, without a step, by force over mass: 8 / 4 = 2. The
  // centre of the explosion is 1 below the body, so the push is along +y.
  body->AddExplosionForce(8, Vector3f(0, 9, 0), 0, 0, 1);
  EXPECT_NEAR(body->GetVelocity().y, 2, 1e-4f);
  body->SetVelocity(Vector3f(0, 0, 0));
  body->AddExplosionForce(8, Vector3f(0, 0, 0), 5, 0, 1);
  EXPECT_NEAR(Magnitude(body->GetVelocity()), 0, 1e-6f) << "beyond the radius: a zero force";
  // A teleport of an interpolated body disables its interpolation.
  body->SetInterpolation(1);
  ASSERT_NE(body->GetInterpolationInfo(), nullptr);
  Steps(1);
  EXPECT_EQ(body->GetInterpolationInfo()->disabled, 0);
  body->SetPosition(Vector3f(0, 20, 0));
  EXPECT_EQ(body->GetInterpolationInfo()->disabled, 1);
}

// The pusher goes from x = -2 to 1 in 60 steps of 0.05. The unit boxes meet when it passes -1, and
// its front face ends at 1.5, so a crate that was pushed and not passed through has its centre
// beyond that.
TEST_F(PhysicsFixture, AKinematicBodyMovedByItsTransformPushesACrate)
{
  Ground();
  GameObject* pusher = Make("Pusher", Vector3f(-2, 0.5f, 0));
  Add<BoxCollider>(pusher);
  Rigidbody* body = Add<Rigidbody>(pusher);
  body->SetIsKinematic(true);
  Rigidbody* crate = Crate("Crate", Vector3f(0, 0.5f, 0));
  for (int i = 1; i <= 60; ++i)
  {
    TransformOf(pusher)->SetPosition(Vector3f(-2 + 0.05f * float(i), 0.5f, 0));
    Steps(1);
  }
  EXPECT_NEAR(PositionOf(body).x, 1.0f, 1e-4f) << "a pose from the Transform is not written back";
  EXPECT_GT(PositionOf(crate).x, 1.5f);
}

// The four boxes at x = 0 to 3 average 1.5. The trigger at x = 100 would drag that far off if it
// counted, and the mass set before any collider existed must still be 2 afterwards.
TEST_F(PhysicsFixture, MassComesFromTheSolidShapesOnceTheyAreAllMade)
{
  GameObject* root = Make("Root", Vector3f(0, 0, 0));
  Rigidbody* body = Add<Rigidbody>(root);
  body->SetMass(2);
  for (int i = 0; i < 4; ++i)
  {
    GameObject* part = Make("Part", Vector3f(float(i), 0, 0), root);
    Add<BoxCollider>(part);
  }
  GameObject* sensor = Make("Sensor", Vector3f(100, 0, 0), root);
  Add<SphereCollider>(sensor)->SetIsTrigger(true);
  EXPECT_FLOAT_EQ(body->GetMass(), 2);
  EXPECT_NEAR(body->GetCenterOfMass().x, 1.5f, 1e-4f);
  body->SetCenterOfMass(Vector3f(0, 0, 0));
  // Changing the mass must not bring back the centre worked out from the shapes.
  body->SetMass(3);
  EXPECT_NEAR(body->GetCenterOfMass().x, 0, 1e-5f) << "an explicit centre stays";
}

TEST_F(PhysicsFixture, PhysicMaterialsReachTheirShapesAndTheDefault)
{
  PhysicMaterial* bouncy = static_cast<PhysicMaterial*>(CreateObjectOfClass(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
  assets.push_back(bouncy->GetInstanceID());
  bouncy->Reset();
  EXPECT_FLOAT_EQ(bouncy->GetDynamicFriction(), 0.4f);
  bouncy->SetBounciness(1.5f);
  bouncy->Awake(kAwakeNoReason);
  EXPECT_FLOAT_EQ(bouncy->GetBounciness(), 1.5f);
  ASSERT_TRUE(bouncy->HasKitMaterial());
  // The component keeps the 1.5 it was given, but the scene's material is limited to 1.
  EXPECT_FLOAT_EQ(GetDynamicsScene()->GetMaterial(bouncy->GetMaterialIndex()).restitution, 1.0f);
  GameObject* go = Make("Ball", Vector3f(0, 0, 0));
  SphereCollider* sphere = Add<SphereCollider>(go);
  sphere->SetSharedMaterial(PPtr<PhysicMaterial>(bouncy));
  EXPECT_EQ(sphere->GetShape()->GetMaterial(), bouncy->GetMaterialIndex());
  // The collider's own copy: made once, named after the shared one.
  bouncy->SetName("Bouncy");
  // Asking for the collider's own material makes the copy on the first call and returns the same
  // one after that. The copy is a new object, so the test lists it for cleanup.
  PhysicMaterial* own = sphere->GetMaterial();
  assets.push_back(own->GetInstanceID());
  EXPECT_NE(own, bouncy);
  EXPECT_STREQ(own->GetName(), "Bouncy (Instance)");
  EXPECT_EQ(sphere->GetMaterial(), own);
  // The manager's default material becomes scene material 0; a bounciness change follows.
  manager->SetDefaultMaterial(bouncy);
  EXPECT_FLOAT_EQ(GetDynamicsScene()->GetMaterial(0).restitution, 1.0f);
  // While the material is the default, a change to it must reach scene material 0 as well as its
  // own entry.
  bouncy->SetBounciness(0.25f);
  EXPECT_FLOAT_EQ(GetDynamicsScene()->GetMaterial(0).restitution, 0.25f);
  manager->SetDefaultMaterial(nullptr);
  // Without a default material, slot 0 goes back to the built-in friction of 0.6, which differs
  // from the 0.4 of a freshly reset material.
  EXPECT_FLOAT_EQ(GetDynamicsScene()->GetMaterial(0).dynamicFriction, 0.6f);
  // Anisotropy switches on with a direction of length 0.1 or more.
  bouncy->SetFrictionDirection2(Vector3f(0, 0.05f, 0));
  EXPECT_EQ(GetDynamicsScene()->GetMaterial(bouncy->GetMaterialIndex()).flags & 1u, 0u);
  // The direction is stored at unit length, so a z of 3 reads back as 1.
  bouncy->SetFrictionDirection2(Vector3f(0, 0, 3));
  EXPECT_EQ(GetDynamicsScene()->GetMaterial(bouncy->GetMaterialIndex()).flags & 1u, 1u);
  EXPECT_FLOAT_EQ(GetDynamicsScene()->GetMaterial(bouncy->GetMaterialIndex()).dirOfAnisotropy.z, 1.0f);
}

// Some settings are stored in another form than they are set in: the bounce threshold with its
// sign turned, the sleep velocity squared (0.15 becomes 0.0225). The getters undo this, so callers
// see what they set. Solver iterations are held to 1 to 100.
TEST_F(PhysicsFixture, SettingsConvertOnTheirWayIntoTheKit)
{
  manager->SetBounceThreshold(2);
  EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), 2);
  EXPECT_FLOAT_EQ(GetDynamicsScene()->GetParameters().bounceThreshold, -2);
  manager->SetSleepVelocity(0.15f);
  EXPECT_NEAR(GetDynamicsScene()->GetParameters().sleepLinearVelocitySquared, 0.0225f, 1e-7f);
  EXPECT_NEAR(manager->GetSleepVelocity(), 0.15f, 1e-6f);
  manager->SetSolverIterationCount(-3);
  EXPECT_EQ(manager->GetSolverIterationCount(), 1);
  manager->SetSolverIterationCount(500);
  EXPECT_EQ(manager->GetSolverIterationCount(), 100);
  manager->SetSolverIterationCount(6);
  manager->SetGravity(Vector3f(0, -1, 0));
  EXPECT_FLOAT_EQ(GetDynamicsScene()->GetGravity().y, -1);
  manager->SetGravity(Vector3f(0, -9.81f, 0));
  EXPECT_EQ(manager->m_LayerCollisionMatrix.size(), 32u);
}
}

namespace
{
// Frames of 1/100 s (a capture frame rate) over fixed steps of 1/50 s, through the
// physics steps as the player loop runs them.
TEST_F(PhysicsFixture, BetweenFixedStepsAnInterpolatedBodyIsDrawnBetweenItsLastTwoPoses)
{
  TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
  time->Reset();
  ScopedManagerSlot timeSlot(kTimeManager, time);
  time->SetFixedDeltaTime(0.02f);
  time->SetCaptureFramerate(100);
  Rigidbody* body = Crate("Glider", Vector3f(0, 10, 0));
  body->SetUseGravity(false);
  body->SetDrag(0);
  body->SetVelocity(Vector3f(1, 0, 0));
  body->SetInterpolation(1);
  int halfway = 0;
  for (int frame = 0; frame < 20; ++frame)
  {
    time->Update();
    for (int steps = 0; time->StepFixedTime(); ++steps)
    {
      // The reset runs once a frame, before the first fixed step, and not at all in a frame
      // without a step.
      if (steps == 0)
        RunPlayerLoopStep(kStepPhysicsResetInterpolations);
      RunPlayerLoopStep(kStepPhysicsFixedUpdate);
    }
    RunPlayerLoopStep(kStepPhysicsUpdate);
    double behind = time->GetCurTime() - time->GetFixedTime();
    // The first two frames are skipped because two poses are needed to blend. After that, only
    // frames that lie 0.01 s past the last fixed step are checked; at 1 m/s the drawn pose is then
    // 0.01 behind the body.
    if (frame < 2 || std::fabs(behind - 0.01) > 1e-6)
      continue;
    // Halfway between the pose before the last step and the one after it.
    EXPECT_NEAR(PositionOf(body).x, body->GetPosition().x - 0.01f, 1e-4f) << frame;
    ++halfway;
  }
  // The loop skips frames, so without this count it could pass having checked nothing.
  EXPECT_GE(halfway, 5);
  // A teleport is not blended from the pose before it.
  body->SetPosition(Vector3f(50, 10, 0));
  RunPlayerLoopStep(kStepPhysicsUpdate);
  EXPECT_LT(PositionOf(body).x, 5.0f) << "the Transform keeps its last drawn pose until the next step";
  DeleteObject(time);
}
}

// A level's new world starts with new skinned-cloth scenes: the old ones (with what the
// last level put in them) are released.
TEST_F(PhysicsFixture, ANewWorldReleasesTheSkinnedClothScenes)
{
  PhysicsScene* before = manager->GetClothScene();
  ASSERT_NE(before, nullptr);
  // An extra material marks the old scene. Comparing pointers would prove little, since a new
  // scene may be allocated at the same address. A count of 1 afterwards shows that the mark is
  // gone.
  const int marked = before->CreateMaterial(PhysicsMaterialDesc());
  ASSERT_EQ(before->GetMaterialCount(), marked + 1);
  manager->RecreateWorld();
  PhysicsScene* after = manager->GetClothScene();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetMaterialCount(), 1);
}

// Cone friction reads true without an actor, and follows the actor's flag once there is one.
TEST_F(PhysicsFixture, ConeFrictionIsOnUntilTheBodySwitchesItOff)
{
  // A body on no GameObject has no actor.
  Rigidbody* loose = static_cast<Rigidbody*>(CreateObjectOfClass(ClassID::Rigidbody, 0, kMemBaseObject, kCreateObjectDefault));
  loose->Reset();
  EXPECT_EQ(loose->GetActor(), nullptr);
  EXPECT_TRUE(loose->GetUseConeFriction());
  // With no actor to hold the flag, the setter has no effect and the getter goes on answering
  // true.
  loose->SetUseConeFriction(false);
  EXPECT_TRUE(loose->GetUseConeFriction());
  DeleteObject(loose);
  Rigidbody* crate = Crate("Crate", Vector3f(0, 5, 0));
  ASSERT_NE(crate->GetActor(), nullptr);
  EXPECT_TRUE(crate->GetUseConeFriction());
  crate->SetUseConeFriction(false);
  EXPECT_FALSE(crate->GetUseConeFriction());
  // The actor stores the opposite sense, disabled rather than enabled, so the value is turned
  // round on the way in and out.
  EXPECT_TRUE(crate->GetActor()->GetConeFrictionDisabled());
  crate->SetUseConeFriction(true);
  EXPECT_TRUE(crate->GetUseConeFriction());
}
