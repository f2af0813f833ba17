#pragma once
// What the audio manager's lists need of the components that play and hear
// sound: sources (play, schedule and pause nodes, their channel) and the
// components it only updates (listeners, reverb zones). The components derive
// from these; the manager never owns them.

#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Utilities/IntrusiveListNode.h"
#include "Platform/AudioKit/System.h"

// 0 automatic, 1 fixed step, 2 every frame.
enum AudioVelocityUpdateMode
{
  kVelocityUpdateModeAuto = 0,
  kVelocityUpdateModeFixed = 1,
  kVelocityUpdateModeDynamic = 2,
};

class AudioUpdateLink
{
public:
  AudioUpdateLink() : m_UpdateNode(this) {}
  virtual ~AudioUpdateLink() = default;
  virtual void AudioUpdate() {}
  virtual void AudioFixedUpdate() {}
  IntrusiveListNode m_UpdateNode;
};

class AudioSourceLink : public AudioUpdateLink
{
public:
  AudioSourceLink() : m_PlayNode(this), m_ScheduleNode(this) {}
  // The channel a scheduled start applies to (null: nothing to start).
  virtual AudioKit::Channel* GetScheduledChannel() = 0;
  // The pause state the channel takes when its start is handed out.
  virtual bool GetPausedFlag() const = 0;
  virtual bool IsPlaying() = 0;
  virtual void Pause() = 0;
  virtual void Play(UInt64 delay) = 0;
  // A clip takes back the stream instance the source's finished channel used.
  virtual void Stop() {}
  virtual void PauseOneShots() {}
  virtual void ResumeOneShots() {}

  IntrusiveListNode m_PlayNode;
  IntrusiveListNode m_ScheduleNode;
  UInt64 m_ScheduledDelay = 0;
};
