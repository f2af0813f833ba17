#pragma once
// The component that plays clips at its GameObject's place: one main channel
// (Play: scheduled against the mixer clock, pausable, positioned in 3D) and
// any number of one-shot channels. Its channels go through its own "Dry
// Group" (bypassing effects) or "Wet Group", which holds the DSPs of the
// filters and script filters on its GameObject. The distance roll-off is
// computed here for the kit (the kit asks on the main thread, in its update),
// and the pan level, spread and low-pass cutoff follow curves over the
// normalised listener distance. Main thread only.

#include <vector>
#include "Platform/AudioKit/System.h"
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioSourceLink.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"

class AudioClip;
class AudioListener;

class AudioSource : public AudioBehaviour, public AudioSourceLink
{
  DECLARE_ENGINE_CLASS(AudioSource, AudioBehaviour, 82)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioSource(MemoryLabel label, CreationKind kind);
  ~AudioSource() override;

  static void InitializeClass();

  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;
  void Reset() override;
  void Deactivate(DeactivationKind kind) override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  void Update() override;
  void FixedUpdate() override;

  // AudioSourceLink (the manager's lists).
  AudioKit::Channel* GetScheduledChannel() override { return m_Channel; }
  bool GetPausedFlag() const override { return m_Paused; }
  bool IsPlaying() override;
  void Pause() override;
  void Play(UInt64 delay) override;
  void Stop() override;
  void PauseOneShots() override;
  void ResumeOneShots() override;
  void AudioUpdate() override { Update(); }
  void AudioFixedUpdate() override { FixedUpdate(); }

  void PlayOneShot(AudioClip* clip, float volumeScale);

  // Setters store the value and push everything to the channels.
  void SetVolume(float volume);
  float GetVolume() const { return m_Volume; }
  void SetPitch(float pitch);
  float GetPitch() const { return m_Pitch; }
  void SetPriority(int priority);
  void SetMute(bool mute);
  void SetLoop(bool loop);
  void SetPan(float pan);
  void SetDopplerLevel(float level);
  void SetMinDistance(float distance);
  float GetMinDistance() const { return MinDistance; }
  void SetMaxDistance(float distance);
  float GetMaxDistance() const { return MaxDistance; }
  void SetBypassEffects(bool bypass);
  void SetIgnoreListenerVolume(bool ignore);
  void SetPanLevel(float level);
  float GetPanLevel() const;
  void SetSpread(float degrees);
  float GetSpread() const;
  // A different clip stops the source first.
  void SetAudioClip(AudioClip* clip);
  AudioClip* GetAudioClip() const;
  void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
  void SetRolloffMode(int mode) { rolloffMode = mode; }
  int GetRolloffMode() const { return rolloffMode; }
  void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
  int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

  float GetTime();
  void SetTime(float seconds);
  UInt32 GetTimeSamples();
  void SetTimeSamples(UInt32 samples);
  void GetOutputData(float* samples, int count, int channelOffset);
  void GetSpectrumData(float* samples, int count, int channelOffset, int window);

  // The kit's 3D attenuation at a distance (clamped to 0..1).
  float GetRolloff(float distance) const;
  static float RolloffCallback(AudioKit::Channel* channel, float distance);
  static AudioSource* GetSourceFromChannel(AudioKit::Channel* channel);

  void AttachFilters();
  void ApplyParameters();
  void EnsureChannelGroups();
  void ReleaseChannelGroups();
  void ReleaseFilters();
  AudioKit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
  AudioKit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
  AudioKit::Channel* GetChannel() const { return m_Channel; }
  int GetOneShotCount() const { return int(m_OneShots.size()); }
  // Version 1 data: the roll-off curve built from the old factor (times in distance units).
  void ConvertOldRolloff(float rolloffFactor, float minVolume, float maxVolume);

  static void HandleDidAddComponent(Object* receiver, int messageID, MessageArgument& argument);

  AnimationCurve panLevelCustomCurve;
  AnimationCurve spreadCustomCurve;
  AnimationCurve rolloffCustomCurve;
  float m_ConeInsideAngle = 360, m_ConeOutsideAngle = 360, m_ConeOutsideVolume = 1;
  int Priority = 128;
  float DopplerLevel = 1;
  float MinDistance = 1;
  float MaxDistance = 500;
  float Pan2D = 0;
  float m_Pitch = 1;
  float m_Volume = 1;
  int rolloffMode = 0;
  bool Loop = false;
  bool Mute = false;
  bool BypassEffects = false;
  PPtr<AudioClip> m_audioClip;
  bool m_IgnoreListenerVolume = false;
  bool m_PlayOnAwake = true;

private:
  struct OneShot
  {
    AudioKit::Channel* channel;
    AudioClip* clip;
    float volumeScale;
    AudioSource* source;
  };
  template<class T> void TransferVersion1(T& transfer);
  bool CollectFilterDSPs(bool create, std::vector<AudioKit::DSP*>& out);
  void AssignChannelGroup(AudioKit::Channel* channel);
  bool Update3D(AudioKit::Channel* channel);
  void UpdateChannels();
  // Drops the main channel; a movie whose sound it played forgets it too.
  void ReleaseMainChannel();
  void ApplyTo(AudioKit::Channel* channel, AudioClip* clip, float volumeScale, bool isMain);
  void ResolveVelocityUpdateMode();
  AudioKit::ChannelGroup* WantedParent() const;

  std::vector<OneShot*> m_OneShots;
  AudioKit::Channel* m_Channel = nullptr;
  // The clip whose movie was handed m_Channel (0: none); the clip may change meanwhile.
  int m_MovieClipID = 0;
  AudioKit::ChannelGroup* m_DryGroup = nullptr;
  AudioKit::ChannelGroup* m_WetGroup = nullptr;
  int m_VelocityUpdateMode = 0;
  Vector3f m_LastPosition = Vector3f(0, 0, 0);
  UInt32 m_StoredTimeSamples = 0;
  bool m_Paused = true;
  AudioKit::DSP* m_PlayedFilterDSP = nullptr;
};
