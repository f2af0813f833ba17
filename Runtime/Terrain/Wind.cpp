/*
 * Adds up the wind that the enabled zones give at a box. Zones enter a shared list when enabled
 * and leave it when disabled or destroyed; a query walks the list, asks each zone for its pulsing
 * wind and sums the vectors. The list exists only between class start-up and clean-up; outside
 * that span registration does nothing and queries return zero wind.
 */
#include "Runtime/Terrain/Wind.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(WindZone, &WindZone::InitializeClass, &WindZone::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(WindZone)

namespace
{
// The enabled zones in the order they were enabled; made at the class start-up.
std::vector<WindZone*>* g_WindZones = nullptr;
}

WindZone::WindZone(MemoryLabel label, CreationKind kind) : Behaviour(label, kind)
{
}

WindZone::~WindZone()
{
  // The list holds raw pointers, so a zone must leave it before its memory goes.
  RemoveFromManager();
}

void WindZone::InitializeClass()
{
  if (g_WindZones == nullptr)
    g_WindZones = new std::vector<WindZone*>;
}

void WindZone::CleanupClass()
{
  delete g_WindZones;
  // The null lets zones destroyed later skip the list.
  g_WindZones = nullptr;
}

void WindZone::AddToManager()
{
  if (g_WindZones == nullptr)
    return;
  // Removing first keeps a zone listed once, so enabling it twice doesn't double its wind.
  RemoveFromManager();
  g_WindZones->push_back(this);
}

void WindZone::RemoveFromManager()
{
  if (g_WindZones != nullptr)
    g_WindZones->erase(std::remove(g_WindZones->begin(), g_WindZones->end(), this), g_WindZones->end());
}

Vector4f WindZone::ComputeWind(const AABB& bounds, float time) const
{
  const Vector3f c = bounds.center, e = bounds.extent;
  Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
  const float x = time * 3.1415927f * m_WindPulseFrequency + c.x * 0.1f + c.z * 0.1f;
  // The three cosines sum to between -3 and 3, so a magnitude of 0.5 keeps the pulse between about
  // 0.5 and 1.5.
  float pulse = 1 + (std::cos(0.375f * x) + std::cos(x) + std::cos(0.05f * x)) * 0.333f * m_WindPulseMagnitude;
  Vector3f d(0, 0, 1);
  if (m_Mode == kWindZoneDirectional)
  {
    if (transform != nullptr)
      d = transform->TransformDirection(Vector3f(0, 0, 1));
  }
  else
  {
    const Vector3f P = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    // Falls with the squared distance: radius 20 and a box 10 away give 1 - 100/400 = 0.75.
    const float f = 1 - AABBSqrDistance(P, bounds) / (m_Radius * m_Radius);
    // The negated test also catches the NaN of a zero radius at zero distance.
    if (!(f > 0))
      return Vector4f(0, 0, 0, 0);
    d = Vector3f(c.x, c.y + e.y * 0.5f, c.z) - P;
    pulse *= f;
  }
  // A zone standing on the target point has no direction: turbulence only.
  const float length = Magnitude(d);
  const Vector3f dir = length > 1e-6f ? d / length : Vector3f(0, 0, 0);
  const Vector3f wind = dir * (m_WindMain * pulse);
  return Vector4f(wind.x, wind.y, wind.z, m_WindTurbulence * pulse);
}

namespace WindManager
{
Vector4f ComputeWind(const AABB& bounds, float time)
{
  Vector4f sum(0, 0, 0, 0);
  if (g_WindZones == nullptr)
    return sum;
  for (const WindZone* zone : *g_WindZones)
  {
    const Vector4f w = zone->ComputeWind(bounds, time);
    sum = Vector4f(sum.x + w.x, sum.y + w.y, sum.z + w.z, sum.w + w.w);
  }
  return sum;
}

Vector4f ComputeWind(const AABB& bounds)
{
  TimeManager* time = GetTimeManagerPtr();
  return ComputeWind(bounds, time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f);
}

int GetZoneCount()
{
  return g_WindZones != nullptr ? int(g_WindZones->size()) : 0;
}
}
