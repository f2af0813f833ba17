#pragma once
// What the particle system asks of the physics world: its gravity and ray casts for
// the collision module's world mode and the legacy world collider. The slot starts with
// the game's physics manager (slot 10; without one gravity is (0, -9.81, 0) and nothing
// is hit); tests may install a small world of their own and put the old one back.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/ServiceSlot.h"

struct ParticleRaycastHit
{
  Vector3f point;
  Vector3f normal;   // unit length
  float distance;
};

struct ParticlePhysicsServices
{
  Vector3f (*getGravity)() = nullptr;
  // The first hit of the segment from -> to on the layers of mask; false without one.
  bool (*raycast)(const Vector3f& from, const Vector3f& to, int layerMask, ParticleRaycastHit& hit) = nullptr;
};

// The slot starts with the physics manager's; a replacement (tests). Returns the
// service installed before.
const ParticlePhysicsServices* SetParticlePhysicsServices(const ParticlePhysicsServices* services);
const ParticlePhysicsServices* GetParticlePhysicsServices();
// The built-in service over the physics manager.
const ParticlePhysicsServices* GetWorldParticlePhysicsServices();

Vector3f GetParticlePhysicsGravity();
