/*
 * Keeps the tree of channel groups and each group's effect chain. The setters change only the
 * group's own state, under the mixer's lock, and the Effective queries combine it with the
 * ancestors' by following the parent links, so a change to a parent reaches its subtree without
 * being copied down. Captured output is served by the master group.
 */
#include "Platform/AudioKit/ChannelGroup.h"
#include <algorithm>
#include <cmath>
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"

namespace AudioKit
{
Result ChannelGroup::release()
{
  if (m_IsMaster)
    return kErrBadCommand;
  m_System->ReleaseGroup(this);
  return kOK;
}

Result ChannelGroup::setVolume(float volume)
{
  // A NaN or infinity would spread through the product in EffectiveVolume. Negative values and
  // values above 1 are accepted.
  if (!std::isfinite(volume))
    return kErrInvalidParam;
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  m_Volume = volume;
  return kOK;
}

Result ChannelGroup::getVolume(float* volume) { *volume = m_Volume; return kOK; }

Result ChannelGroup::setPaused(bool paused)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  m_Paused = paused;
  return kOK;
}

Result ChannelGroup::getPaused(bool* paused) { *paused = m_Paused; return kOK; }

Result ChannelGroup::setMute(bool mute)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  m_Mute = mute;
  return kOK;
}

Result ChannelGroup::addGroup(ChannelGroup* group)
{
  if (group == nullptr || group == this || group->m_IsMaster)
    return kErrInvalidParam;
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  // If B already sits under A, B.addGroup(A) meets A on the way up and is refused, as the parent
  // walks below would otherwise never end.
  for (ChannelGroup* g = this; g != nullptr; g = g->m_Parent)
    if (g == group)
      return kErrInvalidParam;   // would make a cycle
  group->m_Parent = this;
  return kOK;
}

float ChannelGroup::EffectiveVolume() const
{
  float volume = 1;
  // A group at 0.5 inside a parent at 0.8 gives 0.4; one muted ancestor gives 0.
  for (const ChannelGroup* g = this; g != nullptr; g = g->m_Parent)
    volume *= g->m_Mute ? 0.0f : g->m_Volume;
  return volume;
}

bool ChannelGroup::EffectivelyPaused() const
{
  for (const ChannelGroup* g = this; g != nullptr; g = g->m_Parent)
    if (g->m_Paused)
      return true;
  return false;
}
}

namespace AudioKit
{
Result ChannelGroup::addDSP(DSP* dsp)
{
  if (dsp == nullptr)
    return kErrInvalidParam;
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  // Detached first, so that a DSP already in this chain moves to its end instead of being listed
  // twice.
  m_System->RemoveDSP(dsp);
  m_DSPs.push_back(dsp);
  dsp->m_Owner = this;
  return kOK;
}

Result ChannelGroup::getDSP(int index, DSP** dsp)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  if (index < 0 || index >= int(m_DSPs.size()))
    return kErrInvalidParam;
  *dsp = m_DSPs[std::size_t(index)];
  return kOK;
}
}

namespace AudioKit
{
Result ChannelGroup::getWaveData(float* data, int count, int channelOffset)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  if (!m_IsMaster)
  {
    if (data != nullptr && count > 0)
      std::fill(data, data + count, 0.0f);
    return kErrUnsupported;
  }
  return m_Capture.Read(data, count, channelOffset);
}

Result ChannelGroup::getSpectrum(float* data, int count, int channelOffset, int window)
{
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock());
  if (!m_IsMaster)
  {
    if (data != nullptr && count > 0)
      std::fill(data, data + count, 0.0f);
    return kErrUnsupported;
  }
  return m_Capture.ReadSpectrum(data, count, channelOffset, window);
}
}
