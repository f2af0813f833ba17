/*
 * Holds a reverb's place, distances and properties for the caller, while System does the work with
 * them. The setters store values under the system's DSP lock, which Mix also takes, so a block is
 * mixed with either the old settings or the new ones.
 */
#include "Platform/AudioKit/Reverb.h"
#include <cmath>
#include "Platform/AudioKit/System.h"

namespace AudioKit
{
Result Reverb::release()
{
  // The system takes the reverb off its list and deletes it, so no member may be touched after
  // this call.
  m_System->ReleaseReverb(this);
  return kOK;
}

Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
  // Equal distances are allowed and make the reverb switch on and off with no fade.
  if (!std::isfinite(minDistance) || !std::isfinite(maxDistance) || minDistance < 0 || maxDistance < minDistance)
    return kErrInvalidParam;
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  if (position != nullptr)
    m_Position = *position;
  m_MinDistance = minDistance;
  m_MaxDistance = maxDistance;
  m_System->UpdateReverbLevel(this);
  return kOK;
}

Result Reverb::get3DAttributes(Vector* position, float* minDistance, float* maxDistance)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  if (position) *position = m_Position;
  if (minDistance) *minDistance = m_MinDistance;
  if (maxDistance) *maxDistance = m_MaxDistance;
  return kOK;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
  if (properties == nullptr)
    return kErrInvalidParam;
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  m_Properties = *properties;
  // Mix sees the flag and reconfigures the core before it next runs this reverb.
  m_Dirty = true;
  return kOK;
}

Result Reverb::getProperties(ReverbProperties* properties)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  *properties = m_Properties;
  return kOK;
}

Result Reverb::setActive(bool active)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  m_Active = active;
  return kOK;
}

Result Reverb::getActive(bool* active) { *active = m_Active; return kOK; }
}
