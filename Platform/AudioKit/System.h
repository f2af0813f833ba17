#pragma once
// The kit's system: drivers and their capabilities, the speaker mode and the
// software format, the channel pool, sounds, channel groups, script DSPs, the
// 64-bit DSP clock with its lock, and recording from capture drivers. The
// mixer runs on the output's thread (or on the puller's, offline) and holds
// the DSP lock for each block; every channel and group call takes it too, so
// lockDSP around several calls makes them land in one block.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "Platform/AudioKit/AudioOutput.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/Reverb.h"
#include "Platform/AudioKit/Sound.h"

namespace AudioKit
{
class System;
// A system over the back end (null: the default back end).
Result System_Create(System** system, AudioBackend* backend = nullptr);

class System
{
public:
  Result release();

  Result setOutput(int output);
  Result getOutput(int* output);
  Result getNumDrivers(int* count);
  Result getDriverInfo(int id, char* name, int nameLength, void* guid);
  Result getDriverCaps(int id, int* caps, int* minFrequency, int* maxFrequency, int* speakerMode);
  Result setDriver(int driver);
  Result getDriver(int* driver);
  Result setSpeakerMode(int mode);
  Result getSpeakerMode(int* mode);
  Result setSoftwareFormat(int rate, int format, int outputChannels, int maxInputChannels, int resampler);
  Result getSoftwareFormat(int* rate, int* format, int* outputChannels, int* maxInputChannels, int* resampler, int* bits);
  Result setDSPBufferSize(unsigned int length, int count);
  Result getDSPBufferSize(unsigned int* length, int* count);
  Result setStreamBufferSize(unsigned int size, int timeUnit);
  Result getStreamBufferSize(unsigned int* size, int* timeUnit);
  Result init(int maxChannels, unsigned int flags, void* extraDriverData);
  Result close();
  Result update();

  Result setCallback(SystemCallback callback);
  Result set3DRolloffCallback(RolloffCallback callback);
  Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
  Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
  Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward, const Vector* up);

  // nameOrData: a file name, the bytes (kModeOpenMemory, exinfo->length), the
  // name handed to the file callbacks, or a user sound's name (kModeOpenUser).
  Result createSound(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
  Result createStream(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
  Result playSound(int channelIndex, Sound* sound, bool paused, Channel** channel);
  // A channel whose sound is the DSP's output (its read callback gets silence).
  Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel);
  Result createChannelGroup(const char* name, ChannelGroup** group);
  Result getMasterChannelGroup(ChannelGroup** group);
  Result createDSP(const DSPDescription* description, DSP** dsp);
  // A built-in effect (DSPType); kErrUnsupported for a type the kit lacks.
  Result createDSPByType(int type, DSP** dsp);
  // Onto the master output's chain.
  Result addDSP(DSP* dsp);
  Result createReverb(Reverb** reverb);
  Result getChannelsPlaying(int* channels);

  Result lockDSP();
  Result unlockDSP();
  Result getDSPClock(unsigned int* hi, unsigned int* lo);

  Result getRecordNumDrivers(int* count);
  Result getRecordDriverInfo(int id, char* name, int nameLength, void* guid);
  Result getRecordDriverCaps(int id, int* caps, int* minFrequency, int* maxFrequency);
  Result recordStart(int id, Sound* sound, bool loop);
  Result recordStop(int id);
  Result isRecording(int id, bool* recording);
  Result getRecordPosition(int id, unsigned int* position);

  // The offline output while the output type is kOutputNoSoundNRT and the system is initialised.
  OfflineOutput* getOfflineOutput() { return m_Offline; }
  bool IsInitialized() const { return m_Initialized; }
  int GetOutputRate() const { return m_Rate; }
  int GetOutputChannels() const { return m_OutputChannels; }

  // Under the lock: the mixer's work for one block.
  void Mix(float* out, std::uint32_t frames);
  // The 3D gain, pan and pitch of a channel (all channels: Update3DAll) from
  // the listener, its roll-off (the custom callback is called here, on the
  // caller's thread, never on the mixer's) and cone. Under the lock.
  void Update3D(Channel* channel);
  void Update3DAll();
  void UpdateReverbLevel(Reverb* reverb);
  void ReleaseReverb(Reverb* reverb);
  std::recursive_mutex& DSPLock() { return m_DSPLock; }
  void DetachSound(Sound* sound);
  void ReleaseGroup(ChannelGroup* group);
  void RemoveDSP(DSP* dsp);

private:
  friend Result System_Create(System** system, AudioBackend* backend);
  friend class Channel;
  System() = default;
  ~System();
  static void PullMix(void* self, float* out, std::uint32_t frames);
  Channel* TakeVoice(int priority);
  Result OpenSoundFile(const char* nameOrData, Mode mode, const CreateSoundExInfo* exinfo, std::unique_ptr<Decoder>& decoder, std::vector<std::uint8_t>* bytes);
  void PumpRecording();

  struct Recording
  {
    int driver = -1;
    Sound* sound = nullptr;
    bool loop = false;
    std::uint64_t position = 0;   // frames written
    std::unique_ptr<CaptureDevice> device;
    std::vector<float> scratch;
  };

  AudioBackend* m_Backend = nullptr;
  std::recursive_mutex m_DSPLock;
  bool m_Initialized = false;
  int m_OutputType = kOutputAutodetect;
  int m_Driver = 0;
  int m_SpeakerMode = kSpeakerModeStereo;
  int m_Rate = 48000;
  int m_OutputChannels = 2;
  int m_MaxInputChannels = 6;
  unsigned int m_DSPBufferLength = 1024;
  int m_DSPBufferCount = 4;
  unsigned int m_StreamBufferSize = 16384;
  int m_StreamBufferUnit = kTimeUnitRawBytes;
  int m_MaxChannels = 32;
  SystemCallback m_Callback = nullptr;
  int m_KnownDriverCount = -1;   // the back end's output drivers at the last update
  RolloffCallback m_RolloffCallback = nullptr;
  float m_DopplerScale = 1, m_DistanceFactor = 1, m_RolloffScale = 1;
  Vector m_ListenerPosition, m_ListenerVelocity, m_ListenerForward, m_ListenerUp;
  std::unique_ptr<OutputDevice> m_Device;
  OfflineOutput* m_Offline = nullptr;
  std::uint64_t m_Clock = 0;
  std::uint64_t m_PlayOrder = 0;
  std::vector<std::unique_ptr<Channel> > m_Channels;   // the virtual voice pool
  std::deque<Channel*> m_FreeChannels;
  std::vector<Channel*> m_MixOrder;
  std::vector<Sound*> m_Sounds;
  std::vector<ChannelGroup*> m_Groups;
  ChannelGroup* m_Master = nullptr;
  std::vector<ChannelGroup*> m_GroupOrder;   // groups with an active chain, deepest first
  std::vector<Reverb*> m_Reverbs;
  std::vector<float> m_ReverbInput;
  std::vector<std::unique_ptr<Recording> > m_Recordings;
};
}
