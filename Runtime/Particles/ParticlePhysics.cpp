#include "Runtime/Particles/ParticlePhysics.h"

namespace
{
  constinit ServiceSlot<const ParticlePhysicsServices> g_ParticlePhysics;
}

const ParticlePhysicsServices* SetParticlePhysicsServices(const ParticlePhysicsServices* services)
{
  return g_ParticlePhysics.Install(services);
}

const ParticlePhysicsServices* GetParticlePhysicsServices() { return g_ParticlePhysics.Get(); }

Vector3f GetParticlePhysicsGravity()
{
  const ParticlePhysicsServices* services = g_ParticlePhysics.Get();
  if (services != nullptr && services->getGravity != nullptr)
    return services->getGravity();
  return Vector3f(0.0f, -9.81f, 0.0f);
}
