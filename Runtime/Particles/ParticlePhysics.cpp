#include "Runtime/Particles/ParticlePhysics.h"
#include <mutex>
#include "Runtime/Dynamics/PhysicsManager.h"

namespace
{
// The game's physics world, called directly (the physics layer sits below this one).
// The collision module casts from the update jobs; the physics layer's queries are not
// made for concurrent callers, so the casts take turns.
std::mutex g_RaycastLock;

Vector3f WorldGravity()
{
  const PhysicsManager* manager = GetPhysicsManagerPtr();
  return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

bool WorldRaycast(const Vector3f& from, const Vector3f& to, int layerMask, ParticleRaycastHit& hit)
{
  PhysicsManager* manager = GetPhysicsManagerPtr();
  if (manager == nullptr)
    return false;
  const Vector3f path = to - from;
  const float length = Magnitude(path);
  if (!(length > 1e-6f))
    return false;
  RaycastHit h;
  {
    std::lock_guard<std::mutex> lock(g_RaycastLock);
    if (!manager->Raycast(Ray(from, path / length), length, h, layerMask))
      return false;
  }
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  return true;
}

constexpr ParticlePhysicsServices kWorldPhysics = {&WorldGravity, &WorldRaycast};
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
  if (services != nullptr && services->getGravity != nullptr)
    return services->getGravity();
  return Vector3f(0.0f, -9.81f, 0.0f);
}
