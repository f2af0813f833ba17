/*
 * Plays one clip at a time as a 2D sound. Start takes a paused channel from the clip and hands
 * this object to the audio manager for scheduling; AudioUpdate later drops the channel once the
 * kit rejects it.
 */
#include "Runtime/Audio/AudioClipPlayback.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"

AudioClipPlayback::~AudioClipPlayback()
{
  Stop();
}

bool AudioClipPlayback::Start(AudioClip& clip, float volume)
{
  // Runs before the checks, so a failed start still ends the earlier sound.
  Stop();
  AudioManager* manager = GetAudioManagerPtr();
  if (manager == nullptr || !clip.IsReadyToPlay())
    return false;
  m_Channel = clip.CreateChannel(this);
  if (m_Channel == nullptr)
    return false;
  m_Channel->setMode(AudioKit::kMode2D);
  m_Channel->setVolume(volume);
  m_Paused = false;
  Play(0);
  return true;
}

void AudioClipPlayback::Stop()
{
  if (m_Channel != nullptr)
    m_Channel->stop();
  m_Channel = nullptr;
  if (AudioManager* manager = GetAudioManagerPtr())
    manager->RemoveSource(this);
}

bool AudioClipPlayback::IsPlaying()
{
  bool playing = false;
  if (m_Channel != nullptr)
    m_Channel->isPlaying(&playing);
  // A paused sound reports false, whatever the kit answers.
  return playing && !m_Paused;
}

void AudioClipPlayback::Pause()
{
  m_Paused = true;
  if (m_Channel != nullptr)
    m_Channel->setPaused(true);
}

void AudioClipPlayback::Play(UInt64 delay)
{
  m_Paused = false;
  if (AudioManager* manager = GetAudioManagerPtr())
    manager->ScheduleSourceStart(this, delay);
}

void AudioClipPlayback::AudioUpdate()
{
  bool playing = false;
  // Only an error result drops the channel; kOK with playing false keeps it.
  if (m_Channel != nullptr && m_Channel->isPlaying(&playing) != AudioKit::kOK)
  {
    // Finished: nothing more to update.
    m_Channel = nullptr;
    m_PlayNode.RemoveFromList();
  }
}
