// Particles meet the game's physics world without a test service: the built-in seam
// casts through the physics manager in its slot.
#include "Dynamics/PhysicsTestSupport.h"
#include "Runtime/Particles/ParticlePhysics.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemUpdate.h"

TEST_F(PhysicsFixture, TheParticleSeamStartsWithThePhysicsManagersGravityAndRays)
{
  ASSERT_EQ(GetParticlePhysicsServices(), GetWorldParticlePhysicsServices());
  manager->SetGravity(Vector3f(0, -3, 0));
  EXPECT_EQ(GetParticlePhysicsGravity(), Vector3f(0, -3, 0));
  Ground();
  ParticleRaycastHit hit;
  const ParticlePhysicsServices* world = GetParticlePhysicsServices();
  ASSERT_TRUE(world->raycast(Vector3f(0, 2, 0), Vector3f(0, -2, 0), -1, hit));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
  EXPECT_FALSE(world->raycast(Vector3f(0, 2, 0), Vector3f(0, 1, 0), -1, hit)) << "the segment ends above the ground";
  EXPECT_FALSE(world->raycast(Vector3f(0, 2, 0), Vector3f(0, -2, 0), 0, hit)) << "mask 0 hits nothing";
  EXPECT_FALSE(world->raycast(Vector3f(0, 2, 0), Vector3f(0, 2, 0), -1, hit)) << "an empty segment";
}

TEST_F(PhysicsFixture, AParticleSystemInWorldCollisionModeBouncesOffAColliderInTheFramesPass)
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
  system->m_Collision.type = kCollisionWorld;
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
  EXPECT_TRUE(bounced) << "the particle passes through the ground";
  EXPECT_GE(ps.position[0].y, -0.01f);
  system->Clear();
}
