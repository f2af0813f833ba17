#pragma once
// What the particle system asks of the physics world: its gravity and ray casts for
// the collision module's world mode. Physics installs a service into the slot; while
// none is installed gravity is (0, -9.81, 0) and the world has nothing to hit.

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

// Returns the service installed before.
const ParticlePhysicsServices* SetParticlePhysicsServices(const ParticlePhysicsServices* services);
const ParticlePhysicsServices* GetParticlePhysicsServices();

Vector3f GetParticlePhysicsGravity();
