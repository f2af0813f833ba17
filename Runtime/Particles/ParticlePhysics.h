#pragma once
// What the particle system asks of the physics world: its gravity. The slot starts with
// the game's physics manager (slot 10; without one gravity is (0, -9.81, 0)); tests may
// install a world of their own and put the old one back.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/ServiceSlot.h"

struct ParticlePhysicsServices
{
  Vector3f (*getGravity)() = nullptr;
};

// The slot starts with the physics manager's; a replacement (tests). Returns the
// service installed before.
const ParticlePhysicsServices* SetParticlePhysicsServices(const ParticlePhysicsServices* services);
const ParticlePhysicsServices* GetParticlePhysicsServices();
// The built-in service over the physics manager.
const ParticlePhysicsServices* GetWorldParticlePhysicsServices();

Vector3f GetParticlePhysicsGravity();
