#pragma once
// The project's audio settings and the sound kit's system (manager slot 3): it
// starts the kit (a system with no output driver runs on the no-sound output),
// restarts it when output settings change, hands scheduled sources their start
// time under the kit's DSP lock with one clock reading, updates listeners,
// sources and reverb zones each frame and fixed step, pauses and resumes all
// sound, makes the clips' sounds, and lists and records microphones.
// Without a system every operation does nothing, so a game runs silently when
// the kit could not start. Main thread only.

#include <map>
#include <vector>
#include "Platform/AudioKit/System.h"
#include "Runtime/Audio/AudioSourceLink.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/IntrusiveList.h"

class AudioClip;
class AudioScriptBuffers;
class GameObject;
class WWW;

class AudioManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(AudioManager, GlobalGameManager, 11)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioManager(MemoryLabel label, CreationKind kind);
  ~AudioManager() override;

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  bool InitializeSystem();
  void CloseSystem();
  void RestartSystem();

  // Called from the frame's audio steps.
  void Update();
  void FixedUpdate();
  void SetPause(bool paused);
  bool GetPause() const { return m_IsPaused; }
  // The master group's volume; nothing without a system (the stored value stays).
  void SetVolume(float volume);
  float GetVolume() const { return m_AppliedVolume; }
  void SetSpeakerMode(int mode);
  int GetSpeakerMode() const { return m_DefaultSpeakerMode; }
  int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
  int GetSpeakerModeCaps() const { return m_DriverSpeakerMode; }
  int GetDriverCaps() const { return m_DriverCaps; }
  void SetListenerAttributes(const AudioKit::Vector& position, const AudioKit::Vector& velocity, const AudioKit::Vector& up, const AudioKit::Vector& forward);

  void AddPlayingSource(AudioSourceLink* source);
  void ScheduleSourceStart(AudioSourceLink* source, UInt64 delay);
  void RemoveSource(AudioSourceLink* source);
  void AddListener(AudioUpdateLink* listener);
  void RemoveListener(AudioUpdateLink* listener);
  AudioUpdateLink* GetFirstListener() const;
  void AddReverbZone(AudioUpdateLink* zone);
  void RemoveReverbZone(AudioUpdateLink* zone);
  // 1 when the GameObject or an ancestor has a Rigidbody, else 2.
  static int ResolveVelocityUpdateMode(GameObject* gameObject);

  // Sound creation for clips; null without a system or on failure (the kit's
  // error is then the last error).
  AudioKit::Sound* CreateSound(const char* nameOrData, AudioKit::Mode mode, AudioKit::CreateSoundExInfo* exinfo);
  AudioKit::Sound* CreateDownloadSound(WWW* download, bool is3D, int type, int format, int frequency, int channels, bool streamWhileLoading);
  AudioKit::Sound* CreateMovieSound(AudioClip* clip, bool is3D);
  AudioKit::Channel* PlaySoundPaused(AudioKit::Sound* sound);
  const EngineString& GetLastError() const { return m_LastErrorString; }
  int GetLastErrorCode() const { return m_LastErrorCode; }
  static void LogFMODResult(const char* message, AudioKit::Result result);

  // Microphones.
  std::vector<EngineString> GetMicrophoneDevices();
  int GetMicrophoneDeviceIDFromName(const EngineString& name);
  int StartRecording(int deviceID, bool loop, int lengthSec, int frequency);
  bool EndRecording(int deviceID);
  bool IsRecording(int deviceID);
  UInt32 GetRecordPosition(int deviceID);
  void GetRecordDriverCaps(int deviceID, int* minFrequency, int* maxFrequency);

  // Output settings that need a restart (script settings).
  int GetOutputSampleRate();
  void SetOutputSampleRate(int rate);
  void GetDSPBufferSize(unsigned int& length, int& count);
  void SetDSPBufferSize(unsigned int length, int count);

  AudioKit::System* GetSystem() const { return m_System; }
  AudioKit::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
  AudioKit::ChannelGroup* GetIgnoreVolumeGroup() const { return m_IgnoreVolumeGroup; }
  AudioScriptBuffers* GetScriptBuffers() const { return m_ScriptBuffers; }
  IntrusiveList& GetPlayingSources() { return m_PlayingSources; }
  IntrusiveList& GetPausedSources() { return m_PausedSources; }
  IntrusiveList& GetScheduledSources() { return m_ScheduledSources; }

  // Stored fields.
  float m_Volume = 1.0f;
  float m_RolloffScale = 1.0f;
  float m_SpeedOfSound = 347.0f;
  float m_DopplerFactor = 1.0f;
  SInt32 m_DefaultSpeakerMode = AudioKit::kSpeakerModeStereo;
  int m_DSPBufferSize = 0;

private:
  // One log line naming the output, its rate and speaker mode.
  void LogOpenedOutput();
  bool InitOutput();
  bool Fail(const char* message, AudioKit::Result result);
  void StartScheduledSources();
  static AudioKit::Result SystemCallback(AudioKit::System* system, int type, void*, void*);
  AudioKit::Sound* CreateRecordSound(int deviceID, int lengthSec, int frequency);

  float m_AppliedVolume = 1.0f;
  bool m_IsPaused = false;
  IntrusiveList m_PlayingSources;
  IntrusiveList m_PausedSources;
  IntrusiveList m_Listeners;
  IntrusiveList m_ScheduledSources;
  std::map<EngineString, int> m_MicrophoneDevices;
  IntrusiveList m_ReverbZones;
  AudioKit::System* m_System = nullptr;
  AudioKit::ChannelGroup* m_MasterGroup = nullptr;
  AudioKit::ChannelGroup* m_IgnoreVolumeGroup = nullptr;
  int m_ActiveSpeakerMode = AudioKit::kSpeakerModeStereo;
  int m_DriverCaps = 0;
  int m_DriverSpeakerMode = AudioKit::kSpeakerModeStereo;
  EngineString m_LastErrorString;
  int m_LastErrorCode = 0;
  AudioScriptBuffers* m_ScriptBuffers = nullptr;
};

// The manager in slot 3, or null.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();
