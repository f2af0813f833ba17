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
class DSP;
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
  Result get3DMinMaxDistance(float* minDistance, float* maxDistance);
  // Angles in degrees; outside the outer cone the volume is outsideVolume.
  Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
  Result set3DConeOrientation(const Vector* orientation);
  Result set3DDopplerLevel(float level);
  // 0: the 2D pan only, 1: placed by the listener's view.
  Result set3DPanLevel(float level);
  // Degrees 0..360: how far apart the sound is spread around its direction.
  Result set3DSpread(float angle);
  // The 3D gain (roll-off and cone) and pitch factor (Doppler) of the last update.
  Result get3DAudibility(float* gain, float* pitch, float* pan);
  Result setUserData(void* data);
  Result getUserData(void** data);
  Result getCurrentSound(Sound** sound);
  // The last count frames this channel gave the mix (count at most 16384),
  // one output channel's worth; recording starts with the first call.
  Result getWaveData(float* data, int count, int channelOffset);
  // count magnitudes (a power of two, 64..8192) of the last 2 x count frames.
  Result getSpectrum(float* data, int count, int channelOffset, int window);

private:
  friend class System;
  Channel() = default;
  void Start(System* system, Sound* sound, std::uint64_t order);
  void StartGenerator(DSP* dsp, float rate, std::uint64_t order);
  void Release();   // under the mixer's lock
  // Mixes frames frames from DSP clock 'clock' into out (null: only advances).
  void Mix(float* out, std::uint32_t frames, int outChannels, int outRate, std::uint64_t clock);
  void MixInto(float* out, std::uint32_t frames, int outChannels, int outRate, std::uint64_t clock);
  void MixGenerator(float* out, std::uint32_t offset, std::uint32_t frames, int outChannels, int outRate);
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
  float m_ConeInside = 360, m_ConeOutside = 360, m_ConeOutsideVolume = 1;
  Vector m_ConeOrientation;
  float m_DopplerLevel = 1, m_PanLevel = 1, m_Spread = 0;
  // Worked out by System::Update3D on the caller's thread, used by the mixer.
  float m_Gain3D = 1, m_Pitch3D = 1, m_Pan3D = 0;
  void* m_UserData = nullptr;
  DSP* m_Generator = nullptr;   // a DSP played as the channel's sound (no sound then)
  bool m_CaptureWave = false;
  std::vector<float> m_WaveRing;   // kWaveFrames x output channels
  std::uint32_t m_WavePos = 0;
  int m_WaveChannels = 0;
  std::vector<float> m_CaptureBlock;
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
