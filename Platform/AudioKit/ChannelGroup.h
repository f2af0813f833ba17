#pragma once
// A group of channels: its volume and pause apply to every channel in it and
// in the groups below it; its DSP chain processes the submix of its channels
// and subgroups before it goes on to the parent.
#include <string>
#include <vector>
#include "Platform/AudioKit/AudioKitTypes.h"
#include "Platform/AudioKit/WaveCapture.h"

namespace AudioKit
{
class DSP;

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
  // Appended to the end of the chain, out of any chain it was in.
  Result addDSP(DSP* dsp);
  Result getNumDSPs(int* count) { *count = int(m_DSPs.size()); return kOK; }
  Result getDSP(int index, DSP** dsp);
  const std::string& GetName() const { return m_Name; }
  // The newest frames the group produced: the master group keeps the output mix
  // (after its chain); other groups fill silence and answer kErrUnsupported.
  Result getWaveData(float* data, int count, int channelOffset);
  Result getSpectrum(float* data, int count, int channelOffset, int window);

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
  std::vector<DSP*> m_DSPs;
  // The mixer's per-block view: where its channels are mixed (itself when it
  // has an active DSP, else the nearest such ancestor or the master), its depth.
  ChannelGroup* m_Target = nullptr;
  int m_Depth = 0;
  std::vector<float> m_Buffer;
  WaveCapture m_Capture;
};
}
