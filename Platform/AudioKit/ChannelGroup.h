#pragma once
// A group of channels: its volume and pause apply to every channel in it and
// in the groups below it.
#include <string>
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
class ChannelGroup
{
public:
  Result release();
  Result setVolume(float volume);
  Result getVolume(float* volume);
  Result setPaused(bool paused);
  Result getPaused(bool* paused);
  Result setMute(bool mute);
  Result addGroup(ChannelGroup* group);
  Result getParentGroup(ChannelGroup** group) { *group = m_Parent; return kOK; }

  // Under the mixer's lock.
  float EffectiveVolume() const;
  bool EffectivelyPaused() const;

private:
  friend class System;
  friend Result System_Create(System** system, class AudioBackend* backend);
  ChannelGroup() = default;
  System* m_System = nullptr;
  ChannelGroup* m_Parent = nullptr;
  std::string m_Name;
  float m_Volume = 1;
  bool m_Paused = false;
  bool m_Mute = false;
  bool m_IsMaster = false;
};
}
