#pragma once
// Wind zones (class 182): a direction filling the world or a sphere of wind around the
// zone, pulsing over time. Every enabled zone is in the process's wind list, which
// answers the wind at a box: xyz direction and strength, w turbulence. Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeMacros.h"

enum WindZoneMode
{
  kWindZoneDirectional = 0,
  kWindZoneSpherical = 1
};

class WindZone : public Behaviour
{
  DECLARE_ENGINE_CLASS(WindZone, Behaviour, 182)
  DECLARE_OBJECT_SERIALIZE()
public:
  WindZone(MemoryLabel label, CreationKind kind);
  ~WindZone() override;
  static void InitializeClass();
  static void CleanupClass();

  void AddToUpdateLists() override { AddToManager(); }
  void RemoveFromUpdateLists() override { RemoveFromManager(); }
  void AddToManager();
  void RemoveFromManager();

  Vector4f ComputeWind(const AABB& bounds, float time) const;

  int m_Mode = kWindZoneDirectional;
  float m_Radius = 20;
  float m_WindMain = 1;
  float m_WindTurbulence = 1;
  float m_WindPulseMagnitude = 0.5f;
  float m_WindPulseFrequency = 0.01f;
};

namespace WindManager
{
// The sum of every enabled zone's wind at the box, at the level time.
Vector4f ComputeWind(const AABB& bounds);
Vector4f ComputeWind(const AABB& bounds, float time);
int GetZoneCount();
}

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Mode);
  TRANSFER(m_Radius);
  TRANSFER(m_WindMain);
  TRANSFER(m_WindTurbulence);
  TRANSFER(m_WindPulseMagnitude);
  TRANSFER(m_WindPulseFrequency);
}
