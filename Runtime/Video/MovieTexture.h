#pragma once
// A texture showing an Ogg movie (Theora picture, Vorbis sound): from the movie
// bytes stored in the asset, or from a download while it still arrives. The sound
// goes to an audio clip fed by the playback.
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/BaseVideoTexture.h"
#include "Runtime/Video/MoviePlayback.h"

class AudioClip;
class WWW;

class MovieTexture : public BaseVideoTexture
{
  DECLARE_ENGINE_CLASS(MovieTexture, BaseVideoTexture, 152)
  DECLARE_OBJECT_SERIALIZE()
public:
  MovieTexture(MemoryLabel label, CreationKind kind);
  ~MovieTexture() override;
  // The frame's video step and the level-load and quit hooks of every video texture.
  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void UpdateFrame() override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  bool IsPlaying() const override;
  void ReuploadToDevice() override;

  void InitStream();
  // Streams the movie from a download (kept and retained); its sound gets a clip.
  void SetMovieStream(WWW* download);
  bool IsReadyToPlay();
  void SetMovieData(const UInt8* data, std::size_t size);
  const std::vector<UInt8>& GetMovieData() const { return m_MovieData; }
  bool GetLoop() const { return m_Playback.GetLoop(); }
  void SetLoop(bool loop) { m_Playback.SetLoop(loop); }
  double GetDuration() const { return m_Playback.GetDuration(); }
  AudioClip* GetMovieAudioClip() const;
  MoviePlayback& GetPlayback() { return m_Playback; }

private:
  void InitPictureMemory();
  std::vector<UInt8> m_MovieData;
  MoviePlayback m_Playback;
  PPtr<AudioClip> m_AudioClip;
  WWW* m_Download = nullptr;
};
