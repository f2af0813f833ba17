// Joints: 100 ragdolls of 10 bodies and 9 ball-and-socket joints each (linear motions
// locked, twist and both swings limited: the layer's six-axis joint as the character
// joint makes it), hanging from the world and stepped at 1/50 s, through the layer
// (its frame and break checks included) against the same constraints made straight in
// Bullet (btGeneric6DofSpring2Constraint in a btDiscreteDynamicsWorld).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <memory>
#include <vector>
#include "Platform/Bullet/PhysicsJoint.h"

namespace
{
constexpr int kRagdolls = 100;
constexpr int kBones = 10;
constexpr float kBone = 0.4f;

// Lays the ragdolls on a 10 by 10 grid, 2 apart, with bones going down in steps of 0.4. Ragdoll
// 37, bone 3 lands at x = 14, y = 10 - 1.2 = 8.8, z = 6.
PxVec3 BonePosition(int ragdoll, int bone)
{
  return PxVec3(float(ragdoll % 10) * 2.0f, 10.0f - float(bone) * kBone, float(ragdoll / 10) * 2.0f);
}

// Sets the kind, motions and limits; the caller still has to give the actors, axes and anchors.
void LimitDesc(PhysicsJointDesc& d)
{
  d.kind = kJointSixAxis;
  PhysicsJointDesc::SixAxis& s = d.sixAxis;
  s.xMotion = s.yMotion = s.zMotion = kMotionLocked;
  s.twistMotion = s.swing1Motion = s.swing2Motion = kMotionLimited;
  s.twistLow.value = -0.35f;
  s.twistHigh.value = 1.2f;
  s.swing1Limit.value = 0.7f;
  s.swing2Limit.value = 0.5f;
}

void BM_joints_LayerStepRagdolls(benchmark::State& state)
{
  // The physics manager installs them in the engine; this scene is made without it.
  const bool kitInstalled = InstallPhysicsKitCallbacks();
  PhysicsScene scene;
  scene.SetGravity(PxVec3(0, -9.81f, 0));
  for (int r = 0; r < kRagdolls; ++r)
  {
    PhysicsActor* above = nullptr;
    for (int b = 0; b < kBones; ++b)
    {
      PxPose pose;
      pose.p = BonePosition(r, b);
      PhysicsBodyDesc body;
      PhysicsActor* a = scene.CreateActor(pose, &body, nullptr);
      PhysicsShapeDesc box;
      // The box is 0.36 tall on a spacing of 0.4, which leaves a gap of 0.04 between neighbours in
      // the starting pose.
      box.halfExtents = PxVec3(0.1f, kBone * 0.45f, 0.1f);
      scene.CreateShape(*a, box);
      // Comes after CreateShape because the mass is worked out from the shapes the actor has.
      a->UpdateMassFromShapes(0, 1);
      PhysicsJointDesc d;
      LimitDesc(d);
      d.actors[0] = a;
      d.actors[1] = above;
      d.localAxis[0] = d.localAxis[1] = PxVec3(0, -1, 0);
      d.localNormal[0] = d.localNormal[1] = PxVec3(1, 0, 0);
      d.localAnchor[0] = PxVec3(0, kBone * 0.5f, 0);
      // Both anchors name one point, so the joint starts unstretched: bone 1 at 9.6 + 0.2 meets
      // bone 0 at 10 - 0.2, both 9.8. The top bone has no actor above it, so its second anchor is
      // in world space, at y = 10.2.
      d.localAnchor[1] = above != nullptr ? PxVec3(0, -kBone * 0.5f, 0) : PxVec3(pose.p.x, pose.p.y + kBone * 0.5f, pose.p.z);
      scene.CreateJoint(d);
      // A starting spin that varies along the chain (0, 0.3, 0.6 about x) sets the ragdolls
      // moving.
      a->SetAngularVelocity(PxVec3(0.3f * float(b % 3), 0, 0.2f));
      above = a;
    }
  }
  for (auto _ : state)
  {
    scene.Simulate(0.02f);
    // Emptied after each step so that events do not carry over into the next iteration.
    scene.GetContactEvents().clear();
  }
  if (kitInstalled)
    RemovePhysicsKitCallbacks();
}
BENCHMARK(BM_joints_LayerStepRagdolls)->Unit(benchmark::kMicrosecond);

void BM_joints_BulletStepRagdolls_Peer(benchmark::State& state)
{
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape shape(btVector3(0.1f, kBone * 0.45f, 0.1f));
  btVector3 inertia;
  shape.calculateLocalInertia(1, inertia);
  // Bodies and joints are owned here, while the world holds plain pointers to them.
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;
  // The joint frame: x down the bone, y along world x.
  btMatrix3x3 basis(0, 1, 0, -1, 0, 0, 0, 0, 1);
  for (int r = 0; r < kRagdolls; ++r)
  {
    btRigidBody* above = nullptr;
    for (int b = 0; b < kBones; ++b)
    {
      PxVec3 p = BonePosition(r, b);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &shape, inertia);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
      bodies.emplace_back(new btRigidBody(info));
      btRigidBody* body = bodies.back().get();
      world.addRigidBody(body);
      btTransform own(basis, btVector3(0, kBone * 0.5f, 0));
      btTransform other = above != nullptr ? btTransform(basis, btVector3(0, -kBone * 0.5f, 0)) : btTransform(basis, btVector3(p.x, p.y + kBone * 0.5f, p.z));
      // The fixed body sits at the origin, so the top bone's frame in it is given in world
      // coordinates.
      btRigidBody& first = above != nullptr ? *above : btTypedConstraint::getFixedBody();
      joints.emplace_back(new btGeneric6DofSpring2Constraint(first, *body, other, own, RO_XYZ));
      btGeneric6DofSpring2Constraint* c = joints.back().get();
      // Axes 0 to 2 are linear and equal bounds lock them; 3 to 5 are the angles.
      for (int i = 0; i < 3; ++i)
        c->setLimit(i, 0, 0);
      // The layer's twist range of -0.35 to 1.2, negated and with its ends swapped.
      c->setLimit(3, -1.2f, 0.35f);
      c->setLimit(4, -0.7f, 0.7f);
      c->setLimit(5, -0.5f, 0.5f);
      // true turns off collision between the two linked bodies.
      world.addConstraint(c, true);
      body->setAngularVelocity(btVector3(0.3f * float(b % 3), 0, 0.2f));
      above = body;
    }
  }
  // With 0 substeps Bullet takes a single step of the full 0.02 rather than splitting it into
  // fixed ones.
  for (auto _ : state)
    world.stepSimulation(0.02f, 0, 0.02f);
  // The vectors are destroyed before the world, so everything is taken out first, joints ahead of
  // the bodies they refer to.
  for (auto& c : joints)
    world.removeConstraint(c.get());
  for (auto& b : bodies)
    world.removeRigidBody(b.get());
}
BENCHMARK(BM_joints_BulletStepRagdolls_Peer)->Unit(benchmark::kMicrosecond);
}
