/*
 * Hands out the gravity for particles through a replaceable service slot, whose built-in service
 * looks up the physics manager on each call instead of keeping a pointer to it.
 */
#include "Runtime/Particles/ParticlePhysics.h"
#include "Runtime/Dynamics/PhysicsManager.h"

namespace
{
// The game's physics world, called directly (the physics layer sits below this one).
Vector3f WorldGravity()
{
  const PhysicsManager* manager = GetPhysicsManagerPtr();
  return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

constexpr ParticlePhysicsServices kWorldPhysics = {&WorldGravity};
constinit ServiceSlot<const ParticlePhysicsServices> g_ParticlePhysics{&kWorldPhysics};
}

const ParticlePhysicsServices* SetParticlePhysicsServices(const ParticlePhysicsServices* services)
{
  return g_ParticlePhysics.Install(services);
}

const ParticlePhysicsServices* GetParticlePhysicsServices() { return g_ParticlePhysics.Get(); }

const ParticlePhysicsServices* GetWorldParticlePhysicsServices() { return &kWorldPhysics; }

Vector3f GetParticlePhysicsGravity()
{
  const ParticlePhysicsServices* services = g_ParticlePhysics.Get();
  // An empty slot or a service without the function gets the same vector the built-in service
  // gives without a manager.
  if (services != nullptr && services->getGravity != nullptr)
    return services->getGravity();
  return Vector3f(0.0f, -9.81f, 0.0f);
}
