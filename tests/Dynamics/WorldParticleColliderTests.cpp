// Legacy particles bouncing off the physics world through the emitter's frame step.
#include "Dynamics/PhysicsTestSupport.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

namespace
{
// One particle at a time is dropped onto the ground, and a single emitter step of 0.02 s has to
// move it, find the collision and apply the collider's settings. A BounceCase row pairs those
// settings with the expected outcome, and the other tests cover a nearly still particle and the
// collision messages. The emitters are woken by hand and their own emission is switched off, so
// the particle counts speak only of particles placed with EmitParticle.
struct BounceCase
{
  float bounce, minKill, energyLoss;
  UInt32 mask;
  bool survives;
  float upSpeed;
};
}

TEST_F(PhysicsFixture, TheWorldParticleColliderBouncesRestsAndKills)
{
  Ground();
  const BounceCase cases[] = {
    {1.0f, 0.0f, 0.0f, ~0u, true, 5.0f},   // leaves as fast as it came
    {0.0f, 0.0f, 0.0f, ~0u, true, 0.0f},   // stops; 0 is not below 0
    {0.18f, 1.0f, 0.0f, ~0u, false, 0},    // 0.9 after the bounce is below 1
    {1.0f, 0.0f, 5.0f, ~0u, false, 0},     // the collision takes more energy than is left
    {1.0f, 0.0f, 0.0f, 0u, true, -5.0f},   // collides with no layer
  };
  for (const BounceCase& c : cases)
  {
    GameObject* go = Make("sparks", Vector3f(0, 3, 0));
    EllipsoidParticleEmitter* emitter = Add<EllipsoidParticleEmitter>(go);
    emitter->Awake(kAwakeNoReason);
    emitter->SetEmit(false);
    WorldParticleCollider* collider = Add<WorldParticleCollider>(go);
    collider->m_BounceFactor = c.bounce;
    collider->m_MinKillVelocity = c.minKill;
    collider->m_CollisionEnergyLoss = c.energyLoss;
    collider->m_CollidesWith.m_Bits = c.mask;
    // The size is 0.2 and the energy 2, so the row with an energy loss of 5 takes more than the
    // particle has and kills it.
    emitter->EmitParticle(Vector3f(0, 0.05f, 0), Vector3f(0, -5, 0), 0.2f, 2.0f, ColorRGBA32(255, 255, 255, 255), 0, 0);
    emitter->UpdateEmitter(0.02f);   // 0.1 down: through the ground's top at 0
    if (!c.survives)
    {
      EXPECT_EQ(emitter->GetParticleCount(), 0) << c.bounce << " " << c.minKill;
      // A killed particle leaves the array empty, so there is no element 0 to look at.
      continue;
    }
    ASSERT_EQ(emitter->GetParticleCount(), 1);
    const Particle& p = emitter->GetParticles()[0];
    EXPECT_NEAR(p.velocity.y, c.upSpeed, 1e-3f) << c.bounce;
    // After a collision the centre is placed 0.2 * 0.51 = 0.102 above the ground, slightly more
    // than half the particle's size.
    if (c.mask != 0)
      EXPECT_NEAR(p.position.y, 0.2f * 0.51f, 1e-3f) << "rests just off the surface";
    else
      EXPECT_NEAR(p.position.y, 0.05f, 1e-6f) << "untouched";
  }
}

TEST_F(PhysicsFixture, AParticleThatBarelyMovesIsNeverTested)
{
  Ground();
  GameObject* go = Make("sparks", Vector3f(0, 3, 0));
  EllipsoidParticleEmitter* emitter = Add<EllipsoidParticleEmitter>(go);
  emitter->Awake(kAwakeNoReason);
  emitter->SetEmit(false);
  Add<WorldParticleCollider>(go);
  // At this speed a step covers only 0.0001 * 0.02 = 0.000002. The start lies below the ground's
  // top at 0, so a collision response would show as a changed height, and the exact comparison
  // below allows none.
  emitter->EmitParticle(Vector3f(0, -0.2f, 0), Vector3f(0, -1e-4f, 0), 0.2f, 2.0f, ColorRGBA32(255, 255, 255, 255), 0, 0);
  emitter->UpdateEmitter(0.02f);
  ASSERT_EQ(emitter->GetParticleCount(), 1);
  EXPECT_EQ(emitter->GetParticles()[0].position.y, -0.2f) << "inside the ground but still";
}

TEST_F(PhysicsFixture, ACollisionTellsBothGameObjectsWhenAsked)
{
  BoxCollider* ground = Ground();
  ScriptLikeTestComponent* floorScript = Add<ScriptLikeTestComponent>(ground->GetGameObjectPtr());
  GameObject* go = Make("sparks", Vector3f(0, 3, 0));
  EllipsoidParticleEmitter* emitter = Add<EllipsoidParticleEmitter>(go);
  emitter->Awake(kAwakeNoReason);
  emitter->SetEmit(false);
  WorldParticleCollider* collider = Add<WorldParticleCollider>(go);
  ScriptLikeTestComponent* sparksScript = Add<ScriptLikeTestComponent>(go);
  // Clearing at the end gives the second fall an empty emitter, so the first particle cannot
  // collide again and add a message.
  auto fall = [&] {
    emitter->EmitParticle(Vector3f(0, 0.05f, 0), Vector3f(0, -5, 0), 0.2f, 2.0f, ColorRGBA32(255, 255, 255, 255), 0, 0);
    emitter->UpdateEmitter(0.02f);
    emitter->ClearParticles();
  };
  fall();
  EXPECT_TRUE(sparksScript->received.empty()) << "off by default";
  // The flag is the only thing that differs between the two falls. The exact lists below also show
  // that one collision sends one message to each side.
  collider->m_SendCollisionMessage = true;
  fall();
  EXPECT_EQ(sparksScript->received, std::vector<std::string>{"OnParticleCollision"});
  EXPECT_EQ(floorScript->received, std::vector<std::string>{"OnParticleCollision"});
}
