#pragma once
// One sound asset: encoded bytes from the game data (or a stretch of a resource
// file), a download, a movie's sound track, a script-made sound or a
// microphone recording. It owns the kit's sound(s) made from that data (one
// per concurrent play of a streamed clip) and hands out paused channels. Old
// stored forms are converted on read: raw PCM is wrapped in a WAV header.
// Sizes from outside (downloads, movies, recordings) are 64-bit and checked.

#include <vector>
#include "Platform/AudioKit/System.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioSourceLink;
class WWW;

// What a clip asks of the movie whose sound track it plays (the movie feeds
// the PCM with QueueMovieAudio).
class MovieAudioSource
{
public:
  virtual ~MovieAudioSource() = default;
  virtual int GetAudioFrequency() = 0;
  virtual int GetAudioChannelCount() = 0;
  // Seconds; negative when unknown.
  virtual double GetMovieDuration() = 0;
  // The clip lets go of the movie (destroyed or given another movie).
  virtual void ForgetAudioClip() {}
  // The channel a source plays the clip on: the movie pauses, stops and loops it.
  virtual void SetAudioChannel(AudioKit::Channel* channel) {}
  // The source stopped or gave up that channel: the kit hands it out again.
  virtual void ReleaseAudioChannel(AudioKit::Channel* channel) {}
};

class AudioClip : public NamedObject
{
  DECLARE_ENGINE_CLASS(AudioClip, NamedObject, 83)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioClip(MemoryLabel label, CreationKind kind);
  ~AudioClip() override;

  void Awake(AwakeReason reason) override;
  void ThreadAwake() override;
  int EstimateMemoryBytes() const override;

  bool LoadSound();
  void ReleaseSounds();
  void Reload();
  // A paused channel for the source (null when the clip has no sound).
  AudioKit::Channel* CreateChannel(AudioSourceLink* source = nullptr);
  bool IsReadyToPlay();

  int GetFrequency() const { return m_Frequency; }
  int GetChannels() const { return m_Channels; }
  int GetBitsPerSample() const { return m_BitsPerSample; }
  int GetType() const { return m_Type; }
  int GetFormat() const { return m_Format; }
  bool Is3D() const { return m_3D; }
  void Set3D(bool is3D) { m_3D = is3D; }
  int GetLoadType() const { return m_Stream; }
  float GetLength() const;
  int GetSampleCount() const;
  double GetMovieDuration() const { return m_Movie != nullptr ? m_Movie->GetMovieDuration() : -1.0; }
  // The movie whose sound track feeds the clip, or null.
  MovieAudioSource* GetMovieSource() const { return m_Movie; }
  AudioKit::Mode GetSoundMode() const;
  bool IsStreaming() const { return (GetSoundMode() & AudioKit::kModeCreateStream) != 0; }
  AudioKit::Sound* GetSound() const { return m_Sound; }
  int GetStreamInstanceCount() const { return int(m_StreamInstances.size()); }
  UInt32 GetLoadState() const { return m_LoadState; }
  const dynamic_array<UInt8>& GetAudioData() const { return m_AudioData; }

  void GetData(float* out, int frames, int frameOffset);
  void SetData(const float* samples, int frames, int frameOffset);

  bool InitStream(WWW* download, MovieAudioSource* movie, bool streamWhileLoading = false, int type = 0);
  void SetMoviePlayback(MovieAudioSource* movie);
  bool QueueMovieAudio(const void* bytes, std::size_t length);
  bool ReadQueuedAudio(void* dest, std::size_t length);
  void ClearQueuedAudio();
  std::size_t GetQueuedAudioSize();

  bool InitScriptClip(const char* name, int lengthSamples, int channels, int frequency, bool is3D, bool stream);
  bool InitRecordClip(AudioKit::Sound* sound);
  bool InitFromMemory(const UInt8* bytes, std::size_t length, bool is3D, bool useHardware, int loadType, bool externallyFed, int type, int format);
  // Raw PCM becomes a WAV file (type 20, PCM16).
  void WrapPCMAsWAV(const UInt8* pcm, std::size_t size, int frequency, int channels, int bits);

  // The kit's callbacks: the download's bytes as a file, the movie's PCM queue.
  static AudioKit::Result FileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
  static AudioKit::Result FileClose(void* handle, void* userData);
  static AudioKit::Result FileRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData);
  static AudioKit::Result FileSeek(void* handle, unsigned int position, void* userData);
  static AudioKit::Result MovieReadCallback(AudioKit::Sound* sound, void* data, unsigned int length);
  // A script clip's samples and play position go to its managed wrapper
  // ("InvokePCMReaderCallback_Internal", "InvokePCMSetPositionCallback_Internal"),
  // on whichever thread the kit asks from (attached for the call).
  static AudioKit::Result PCMReaderCallback(AudioKit::Sound* sound, void* data, unsigned int length);
  static AudioKit::Result PCMSetPositionCallback(AudioKit::Sound* sound, int subsound, unsigned int position, unsigned int positionType);
  void CacheScriptCallbacks();

  // Stored fields.
  SInt32 m_Format = 0;
  SInt32 m_Type = 0;
  bool m_3D = true;
  bool m_UseHardware = false;
  int m_Stream = 0;
  dynamic_array<UInt8> m_AudioData;

private:
  AudioKit::Sound* MakeSound();
  void ReadSoundInfo();
  AudioKit::Channel* PlayStreamInstance();
  template<class T> void TransferOldVersion(T& transfer);

  struct StreamInstance
  {
    AudioKit::Sound* sound;
    AudioKit::Channel* channel;
  };

  int m_Frequency = 0;
  int m_Channels = 0;
  int m_BitsPerSample = 0;
  std::vector<UInt8> m_MovieQueue;
  Mutex m_QueueLock;
  UInt64 m_ResourceOffset = 0;
  UInt64 m_ResourceSize = 0;
  EngineString m_ResourcePath;
  bool m_ScriptClip = false;
  int m_ScriptLength = 0;
  bool m_ScriptStream = true;
  struct MonoDomain* m_ScriptDomain = nullptr;
  struct MonoMethod* m_PCMReaderMethod = nullptr;
  struct MonoMethod* m_PCMSetPositionMethod = nullptr;
  WWW* m_Download = nullptr;
  bool m_ExternallyFed = false;
  MovieAudioSource* m_Movie = nullptr;
  AudioKit::Sound* m_Sound = nullptr;
  UInt32 m_LoadState = 3;
  std::vector<StreamInstance> m_StreamInstances;
  bool m_StreamWhileLoading = false;
  bool m_SoundOwnedElsewhere = false;
};

// "ogg" 14, "wav" 20, "it" 10, "xm" 21, "s3m" 17, "mod" 12; anything else 0.
int GetAudioTypeFromExtension(const EngineString& lowerCaseExtension);
// The text after the last dot that follows the last slash ("" when none).
EngineString PathExtensionOf(const char* path);
AudioKit::Mode GetDownloadSoundMode(bool is3D, int type, bool streamWhileLoading);
AudioKit::Mode GetMovieSoundMode(bool is3D);
// The 44-byte little-endian header of a PCM WAV file followed by the bytes.
std::vector<UInt8> BuildWAVHeader(const UInt8* pcm, std::size_t size, int frequency, int channels, int bits);
// The sources' roll-off (installed by their component); null: the kit's own.
void SetAudioRolloffCallback(AudioKit::RolloffCallback callback);
AudioKit::RolloffCallback GetAudioRolloffCallback();
