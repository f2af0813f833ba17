#pragma once
// A 3D reverb: a place with a minimum and maximum distance and the reverb's
// properties. The mixer runs the whole mix through it, heard fully while the
// listener is inside the minimum distance, fading to nothing at the maximum
// (the level is worked out in the system's update, on the caller's thread).
#include "Platform/AudioKit/Effects.h"

namespace AudioKit
{
class Reverb
{
public:
  Result release();
  Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
  Result get3DAttributes(Vector* position, float* minDistance, float* maxDistance);
  Result setProperties(const ReverbProperties* properties);
  Result getProperties(ReverbProperties* properties);
  Result setActive(bool active);
  Result getActive(bool* active);
  // The level the listener's place gives (0..1), as of the last update.
  float GetLevel() const { return m_Level; }

private:
  friend class System;
  Reverb() = default;
  System* m_System = nullptr;
  Vector m_Position;
  float m_MinDistance = 0, m_MaxDistance = 0;
  ReverbProperties m_Properties;
  bool m_Active = true;
  bool m_Dirty = true;
  float m_Level = 0;
  unsigned int m_TailFrames = 0;   // frames still ringing after the level fell to 0
  ReverbCore m_Core;
};
}
