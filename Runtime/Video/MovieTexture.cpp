/*
 * Ties a movie playback to a texture and an audio clip. InitStream gives the playback the download
 * if there is one, else the stored bytes, and makes picture memory once the movie is loaded.
 * Awake, Play and IsReadyToPlay each attempt that load, so a stream with too few bytes at first
 * can succeed on a later call. After that, UpdateFrame uploads the frame buffer whenever the
 * playback reports a new frame.
 */
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/WebStream/WWW.h"

IMPLEMENT_ENGINE_CLASS(MovieTexture, &MovieTexture::InitializeClass, &MovieTexture::CleanupClass)

MovieTexture::MovieTexture(MemoryLabel label, CreationKind kind) : BaseVideoTexture(label, kind)
{
  m_TextureSettings.m_WrapMode = kTexWrapClamp;
  m_Playback.SetMovieTexture(this);
}

MovieTexture::~MovieTexture()
{
  // Gives back the reference that SetMovieStream took.
  if (m_Download != nullptr)
    m_Download->Release();
  m_Download = nullptr;
}

template<class TransferFunction>
void MovieTexture::Transfer(TransferFunction& transfer)
{
  NamedObject::Transfer(transfer);
  // A pass that visits object references needs just the clip; the loop flag and movie bytes hold
  // none.
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_AudioClip, "m_AudioClip", kNotEditableMask);
    return;
  }
  else
  {
    // The loop flag lives in the playback, so it travels through a local and is stored back on
    // reading alone. The order and alignment of the transfers below define the stored layout, so
    // changing them breaks existing data.
    bool loop = m_Playback.GetLoop();
    transfer.Transfer(loop, "m_Loop");
    if constexpr (TransferFunction::kIsReading)
      m_Playback.SetLoop(loop);
    transfer.AlignTo4();
    transfer.Transfer(m_AudioClip, "m_AudioClip", kNotEditableMask);
    transfer.Transfer(m_MovieData, "m_MovieData", kHideInEditorMask);
    transfer.AlignTo4();
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", kHideInEditorMask);
  }
}

IMPLEMENT_OBJECT_SERIALIZE(MovieTexture)

AudioClip* MovieTexture::GetMovieAudioClip() const { return m_AudioClip.Get(); }

void MovieTexture::SetMovieData(const UInt8* data, std::size_t size)
{
  // Copies the bytes, so the caller keeps ownership of its buffer. Loading waits for InitStream.
  m_MovieData.assign(data, data + size);
}

void MovieTexture::InitStream()
{
  const bool loaded = m_Download != nullptr ? m_Playback.LoadFromStream(m_Download)
                                            : m_Playback.LoadMovieData(m_MovieData.empty() ? nullptr : m_MovieData.data(), m_MovieData.size());
  // The second test also accepts a playback that is loaded although this call returned false.
  if (loaded || m_Playback.IsLoaded())
    InitPictureMemory();
}

// A sound-only movie has no picture to make room for.
void MovieTexture::InitPictureMemory()
{
  if (m_Playback.GetMovieWidth() > 0 && m_Playback.GetMovieHeight() > 0)
    InitVideoMemory(m_Playback.GetMovieWidth(), m_Playback.GetMovieHeight());
}

void MovieTexture::Awake(AwakeReason reason)
{
  BaseVideoTexture::Awake(reason);
  // Links both ways: the clip pulls its sound from the playback, and the playback knows which clip
  // to feed. This comes before InitStream so the link exists when loading starts.
  if (AudioClip* clip = m_AudioClip.Get())
  {
    clip->SetMoviePlayback(&m_Playback);
    m_Playback.SetMovieAudioClip(clip);
  }
  if (!m_MovieData.empty() || m_Download != nullptr)
    InitStream();
}

void MovieTexture::SetMovieStream(WWW* download)
{
  // Retain before release: when the same download is set again, its count never drops to zero in
  // between.
  if (download != nullptr)
    download->AddRef();
  if (m_Download != nullptr)
    m_Download->Release();
  m_Download = download;
  if (download == nullptr)
  {
    m_AudioClip = nullptr;
    return;
  }
  AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  if (clip == nullptr)
    return;
  clip->Reset();
  clip->InitStream(nullptr, &m_Playback, false, 0);
  // The clip is created here and not loaded with a level, so it is marked to outlive level
  // changes.
  MarkDontDestroyOnLoad(clip);
  m_AudioClip = clip;
  m_Playback.SetMovieAudioClip(clip);
}

void MovieTexture::Play()
{
  // A failed load leaves the playing flag untouched, and a later Play tries again.
  if (!m_Playback.IsLoaded())
    InitStream();
  if (m_Playback.IsLoaded())
  {
    m_Playback.Play();
    SetPlayingFlag(true);
  }
}

void MovieTexture::Pause()
{
  if (m_Playback.IsLoaded())
    m_Playback.Pause();
  SetPlayingFlag(false);
}

void MovieTexture::Stop()
{
  if (m_Playback.IsLoaded())
    m_Playback.Stop();
  SetPlayingFlag(false);
}

bool MovieTexture::IsPlaying() const { return m_Playback.IsLoaded() && m_Playback.IsPlaying(); }

void MovieTexture::UpdateFrame()
{
  // Update runs first and has already converted the picture when it returns true; otherwise the
  // upload is skipped.
  if (m_Playback.IsLoaded() && m_Playback.Update())
    UploadFrameBuffer();
}

void MovieTexture::ReuploadToDevice()
{
  if (!m_Playback.IsLoaded())
    return;
  // The memory is remade at the movie's size before the upload, which needs a buffer to read from.
  ReleaseVideoMemory();
  InitPictureMemory();
  UploadFrameBuffer();
}

bool MovieTexture::IsReadyToPlay()
{
  if (!m_Playback.IsLoaded())
    InitStream();
  if (!m_Playback.IsLoaded())
    return false;
  // Stored bytes are all present, so a loaded movie can start at once.
  if (m_Download == nullptr)
    return true;
  double duration = m_Playback.GetDuration();
  m_Download->LockData();
  // Without a known duration, it is estimated from the download. With 1,000,000 bytes at progress
  // 0.25 the whole is 4,000,000 bytes; at 800,000 bits per second, or 100,000 bytes, that lasts 40
  // seconds. Zero progress or bitrate gives 0, which also avoids the division.
  if (duration <= 0.0)
  {
    const float progress = m_Download->GetProgress();
    const int bitrate = m_Playback.GetMovieBitrate();
    duration = progress > 0.0f && bitrate > 0 ? double(UInt64(double(m_Download->GetSizeNoWait()) / progress)) / (bitrate / 8.0) : 0.0;
  }
  m_Download->UnlockData();
  // Ready once the rest should arrive in less than 1.1 times the playing time: for 40 seconds,
  // when under 44 seconds of download remain.
  return m_Download->GetSecondsLeft() < 1.1 * duration;
}

namespace
{
  void UpdateVideoTexturesStep() { BaseVideoTexture::UpdateAllVideoTextures(); }
}

void MovieTexture::InitializeClass()
{
  SetPlayerLoopStep(kStepUpdateVideoTextures, &UpdateVideoTexturesStep);
  GetLevelLoadHooks().pauseAllVideoTextures = &BaseVideoTexture::PauseAllVideoTextures;
  GetApplicationHooks().stopAllVideoTextures = &BaseVideoTexture::StopAllVideoTextures;
}

void MovieTexture::CleanupClass()
{
  // Each hook is cleared only if it still holds the function installed by InitializeClass, so a
  // replacement set by other code survives.
  if (GetPlayerLoopHooks().steps[kStepUpdateVideoTextures] == &UpdateVideoTexturesStep)
    SetPlayerLoopStep(kStepUpdateVideoTextures, nullptr);
  if (GetLevelLoadHooks().pauseAllVideoTextures == &BaseVideoTexture::PauseAllVideoTextures)
    GetLevelLoadHooks().pauseAllVideoTextures = nullptr;
  if (GetApplicationHooks().stopAllVideoTextures == &BaseVideoTexture::StopAllVideoTextures)
    GetApplicationHooks().stopAllVideoTextures = nullptr;
}
