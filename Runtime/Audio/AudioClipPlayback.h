#pragma once
// A clip played once, 2D, without a source component: its paused channel is
// started through the manager's scheduled starts like a source's, and let go
// when it ends. The player's start-up sound uses it until sources exist.
#include "Runtime/Audio/AudioSourceLink.h"

class AudioClip;

class AudioClipPlayback : public AudioSourceLink
{
public:
  ~AudioClipPlayback() override;
  // False when there is no manager, no sound or no free channel.
  bool Start(AudioClip& clip, float volume);
  void Stop() override;

  AudioKit::Channel* GetScheduledChannel() override { return m_Channel; }
  bool GetPausedFlag() const override { return m_Paused; }
  bool IsPlaying() override;
  void Pause() override;
  void Play(UInt64 delay) override;
  void AudioUpdate() override;

private:
  AudioKit::Channel* m_Channel = nullptr;
  bool m_Paused = false;
};
