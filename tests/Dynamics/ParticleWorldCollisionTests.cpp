// Particles meet the game's physics world without a test service: the built-in seam
// takes the physics manager's gravity; the collision module's planes are its only world.
#include "Dynamics/PhysicsTestSupport.h"
#include "Runtime/Particles/ParticlePhysics.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemUpdate.h"

TEST_F(PhysicsFixture, TheParticleSeamStartsWithThePhysicsManagersGravity)
{
  ASSERT_EQ(GetParticlePhysicsServices(), GetWorldParticlePhysicsServices());
  manager->SetGravity(Vector3f(0, -3, 0));
  EXPECT_EQ(GetParticlePhysicsGravity(), Vector3f(0, -3, 0));
}

// Collision type 1 makes the module do nothing: a particle falls through a collider.
TEST_F(PhysicsFixture, AParticleSystemOfCollisionTypeOnePassesThroughAColliderInTheFramesPass)
{
  Ground();
  GameObject* go = Make("fx", Vector3f(0, 1, 0));
  ParticleSystem* system = Add<ParticleSystem>(go);
  system->GetSettings().moveWithTransform = false;
  system->m_Emission.rate.SetScalar(0.0f);
  system->m_Initial.startSpeed.SetScalar(0.0f);
  system->m_Initial.gravityModifier = 1.0f;
  system->m_Initial.startLifetime.SetScalar(10.0f);
  system->m_Collision.m_Enabled = true;
  system->m_Collision.type = 1;
  system->m_Collision.bounce = 1.0f;
  system->m_Collision.dampen = 0.0f;
  system->Emit(1);
  UpdateParticleSystemList({system}, 1.0f / 60.0f, false);
  ParticleSystemParticles& ps = system->GetParticlesStorage();
  ASSERT_EQ(ps.array_size(), 1u);
  ps.position[0] = Vector3f(0, 0.5f, 0);
  ps.velocity[0] = Vector3f(0, -5, 0);
  bool bounced = false;
  for (int i = 0; i < 30 && !bounced; ++i)
  {
    UpdateParticleSystemList({system}, 1.0f / 60.0f, false);
    ASSERT_EQ(ps.array_size(), 1u);
    bounced = ps.velocity[0].y > 0.0f;
  }
  EXPECT_FALSE(bounced);
  EXPECT_LT(ps.position[0].y, -1.0f) << "the particle passes through the ground";
  system->Clear();
}
