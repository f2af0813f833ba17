#pragma once
// A playing voice: a sound's position, frequency (negative plays backwards),
// volume, pan, pause, priority, group, a sample-exact start on the DSP clock,
// and 3D attributes. Channels come from a pool of virtual voices; the mixer
// mixes the most important ones up to the system's channel count and only
// advances the others. A stopped channel refuses every call with
// kErrInvalidHandle until the pool hands it out again (least recently freed first).

#include <memory>
#include <vector>
#include "Platform/AudioKit/AudioDecoder.h"

namespace AudioKit
{
class ChannelGroup;
class Sound;
class System;

class Channel
{
public:
  Result stop();
  Result setPaused(bool paused);
  Result getPaused(bool* paused);
  Result isPlaying(bool* playing);
  Result isVirtual(bool* isVirtual);
  Result setVolume(float volume);
  Result getVolume(float* volume);
  Result setFrequency(float frequency);
  Result getFrequency(float* frequency);
  Result setPan(float pan);
  Result getPan(float* pan);
  Result setMute(bool mute);
  Result getMute(bool* mute);
  Result setPriority(int priority);
  Result getPriority(int* priority);
  Result setPosition(unsigned int position, int timeUnit);
  Result getPosition(unsigned int* position, int timeUnit);
  Result setDelay(int delayType, unsigned int hi, unsigned int lo);
  Result getDelay(int delayType, unsigned int* hi, unsigned int* lo);
  Result setChannelGroup(ChannelGroup* group);
  Result getChannelGroup(ChannelGroup** group);
  Result setMode(Mode mode);
  Result getMode(Mode* mode);
  Result set3DAttributes(const Vector* position, const Vector* velocity);
  Result get3DAttributes(Vector* position, Vector* velocity);
  Result set3DMinMaxDistance(float minDistance, float maxDistance);
  Result setUserData(void* data);
  Result getUserData(void** data);
  Result getCurrentSound(Sound** sound);

private:
  friend class System;
  Channel() = default;
  void Start(System* system, Sound* sound, std::uint64_t order);
  void Release();   // under the mixer's lock
  // Mixes frames frames from DSP clock 'clock' into out (null: only advances).
  void Mix(float* out, std::uint32_t frames, int outChannels, int outRate, std::uint64_t clock);
  void Fetch(std::int64_t first, std::uint32_t count, float* dst);
  bool Looping() const { return (m_Mode & kModeLoopNormal) != 0; }
  std::uint64_t LengthFrames() const;

  System* m_System = nullptr;
  Sound* m_Sound = nullptr;
  bool m_InUse = false;
  bool m_Paused = false;
  bool m_Mute = false;
  bool m_Virtual = false;
  float m_Volume = 1;
  float m_Pan = 0;
  float m_Frequency = 0;
  int m_Priority = 128;
  Mode m_Mode = 0;
  double m_Position = 0;
  std::uint64_t m_StartClock = 0;
  std::uint64_t m_EndClock = 0;   // 0: none
  std::uint64_t m_Order = 0;
  ChannelGroup* m_Group = nullptr;
  Vector m_Position3D, m_Velocity3D;
  float m_MinDistance = 1, m_MaxDistance = 10000;
  void* m_UserData = nullptr;
  // Decoding for compressed samples (own decoder) and streams (the sound's).
  std::unique_ptr<Decoder> m_OwnDecoder;
  Decoder* m_Decoder = nullptr;
  std::vector<float> m_Cache;
  std::int64_t m_CacheStart = 0;
  std::uint32_t m_CacheFrames = 0;
  std::int64_t m_DecoderFrame = 0;
  std::uint64_t m_FoundLength = 0;   // the end a decoder without a length reached
  std::vector<float> m_Scratch;
  std::vector<std::uint8_t> m_ByteScratch;
};
}
