#pragma once
// Plays one Ogg movie (a Theora picture stream and/or a Vorbis sound stream): the
// bytes are demultiplexed 4096 at a time, pictures decoded when their time comes and
// converted into the video texture, sound decoded into 16384-byte PCM buffers that
// the bound audio clip queues. The clock follows the sound while it plays, else the
// real time (the frame time when a capture frame rate is set), never jumping more
// than 0.1 s per query and never going back. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include "Runtime/Audio/AudioClip.h"

class BaseVideoTexture;
class WWW;
namespace AudioKit { class Channel; }

// Where the movie reads the time; the default reads the time manager.
class MovieClock
{
public:
  virtual ~MovieClock() = default;
  // Real seconds since start-up.
  virtual double GetRealTime() const = 0;
  // The frame time while a capture frame rate is set, else negative.
  virtual double GetCaptureFrameTime() const = 0;
};

class MoviePlayback : public MovieAudioSource
{
public:
  static constexpr int kAudioBufferSize = 16384;
  // Bytes a streamed movie needs before its headers are read.
  static constexpr std::uint64_t kStreamBytesBeforeLoad = 16384;

  MoviePlayback();
  ~MoviePlayback() override;
  MoviePlayback(const MoviePlayback&) = delete;
  MoviePlayback& operator=(const MoviePlayback&) = delete;

  bool LoadMovieData(const std::uint8_t* data, std::size_t size);
  bool LoadFromStream(WWW* download);
  // True when a new frame reached the video texture.
  bool Update();
  void Play();
  void Pause();
  void Stop();
  void Rewind();
  void SetLoop(bool loop);
  bool GetLoop() const { return m_Loop; }
  bool IsPlaying() const { return m_Playing; }
  bool IsLoaded() const { return m_Loaded; }
  double GetDuration() const { return m_Duration; }

  int GetMovieWidth() const;
  int GetMovieHeight() const;
  int GetAudioChannelCount() override;
  int GetAudioFrequency() override;
  double GetMovieDuration() override { return m_Duration; }
  void ForgetAudioClip() override { m_AudioClip = nullptr; }
  int GetMovieBitrate() const;
  bool HasVideo() const;
  bool HasAudio() const;

  void SetMovieTexture(BaseVideoTexture* texture) { m_Texture = texture; }
  void SetMovieAudioClip(AudioClip* clip) { m_AudioClip = clip; }
  AudioClip* GetMovieAudioClip() const { return m_AudioClip; }
  void SetAudioChannel(AudioKit::Channel* channel) override;
  void ReleaseAudioChannel(AudioKit::Channel* channel) override;
  AudioKit::Channel* GetAudioChannel() const { return m_AudioChannel; }
  WWW* GetDownload() const { return m_Download; }

  // Null: the time manager's clock.
  void SetClock(const MovieClock* clock) { m_Clock = clock; }
  // Seconds of movie time; exposed for the clock's tests.
  double GetMovieTime(bool audioPlaying);
  // Frames converted into the texture since the load.
  int GetDecodedFrameCount() const { return m_DecodedFrames; }

private:
  struct Codec;
  int BufferData();
  bool ReadStreamHeaders();
  bool DecodeUntilFrame();
  // Pages every whole page buffered so far into the streams; false when none was.
  bool PageIn(bool video, bool audio);
  bool IsAudioPlaying();
  void PauseAudio();
  void Cleanup();
  void ClearHeaderInfo();
  void RefreshFromDownload();
  double RealTime() const;

  std::unique_ptr<Codec> m_Codec;
  const std::uint8_t* m_Data = nullptr;
  std::size_t m_DataSize = 0;
  std::size_t m_ReadPosition = 0;
  std::unique_ptr<std::uint8_t[]> m_AudioBuffer;
  int m_AudioFill = 0;
  bool m_AudioBufferFull = false;
  std::int64_t m_AudioSamplePosition = 0;
  double m_AudioWriteTime = 0.0;
  double m_FrameTime = 0.0;
  bool m_FrameReady = false;
  bool m_Primed = false;
  bool m_EndOfData = false;
  double m_StartTime = 0.0;
  double m_LastMovieTime = 0.0;
  bool m_Loaded = false, m_Playing = false, m_Loop = false;
  double m_Duration = -1.0;
  int m_DecodedFrames = 0;
  const MovieClock* m_Clock = nullptr;
  BaseVideoTexture* m_Texture = nullptr;
  AudioClip* m_AudioClip = nullptr;
  WWW* m_Download = nullptr;
  AudioKit::Channel* m_AudioChannel = nullptr;
};
