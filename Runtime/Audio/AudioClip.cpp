/*
 * Turns clip data from any of several origins into playable sounds: stored bytes, a region of a
 * resource file, a download, a movie's audio queue, script callbacks or a recording. LoadSound
 * releases what exists, has MakeSound choose the origin, and reads the resulting layout back into
 * the fields. CreateChannel then starts playback paused, with a separate sound for each
 * simultaneous play of an ordinary stream. The static callbacks find their clip through the
 * sound's user data or, for downloads, through a locked map. The movie queue has a lock of its
 * own, since producer and reader may be on different threads.
 */
#include "Runtime/Audio/AudioClip.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioSourceLink.h"
#include "Runtime/Audio/Utilities/Conversion.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Application/LevelResolution.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_ENGINE_CLASS(AudioClip, nullptr, nullptr)

using namespace AudioKit;

namespace
{
  const std::size_t kMovieQueueLimit = 65535;
  // Atomic, so it can be set and read on different threads without a lock.
  std::atomic<RolloffCallback> g_RolloffCallback{nullptr};

  // Which clip each download feeds (the file callbacks are given the download only).
  std::mutex g_DownloadClipsLock;
  // FileOpen dereferences the clip found here while holding the lock, so a clip must remove its
  // entry before it goes away.
  std::map<WWW*, AudioClip*> g_DownloadClips;

  // The read state of one opened download: FileOpen allocates it and FileClose frees it. It holds
  // no reference to the download.
  struct DownloadFileHandle
  {
    WWW* download;
    UInt64 position;
    UInt64 estimatedSize;   // 0: unknown
    bool streamsWhileLoading;
  };

  const Mode kCommonModeBits = kModeLoopNormal | kModeSoftware | kModeMPEGSearch | kMode3DCustomRolloff;

  bool IsCompressedSampleType(int type)
  {
    // Decides in GetSoundMode whether an in-memory clip with m_Stream 1 stays a compressed sample
    // or becomes a stream.
    switch (type)
    {
      case 2: case 9: case 10: case 12: case 13: case 17: case 20: case 21: case 22: return true;
      default: return false;
    }
  }

  // The channel count of an Ogg Vorbis stream's identification header, or 0.
  int SniffVorbisChannels(const UInt8* b, std::size_t size)
  {
    // 40 bytes is the least that reaches the channel count: a 28-byte page header with a single
    // segment, then packet type, "vorbis" and a 4-byte version, which puts the count at byte 39.
    if (size < 40 || std::memcmp(b, "OggS", 4) != 0 || b[4] != 0)
      return 0;
    // Must be the first page of a stream (0x02), neither continued from an earlier page (0x01) nor
    // the last one (0x04).
    UInt8 flags = b[5];
    if ((flags & 0x02) == 0 || (flags & 0x01) != 0 || (flags & 0x04) != 0)
      return 0;
    if (b[28] != 1 || std::memcmp(b + 29, "vorbis", 6) != 0)
      return 0;
    return b[39];
  }
}

void SetAudioRolloffCallback(RolloffCallback callback) { g_RolloffCallback.store(callback); }
RolloffCallback GetAudioRolloffCallback() { return g_RolloffCallback.load(); }

// The comparison is case-sensitive and expects no dot, so callers pass the extension in lower
// case.
int GetAudioTypeFromExtension(const EngineString& ext)
{
  if (ext == "ogg") return kSoundTypeOggVorbis;
  if (ext == "wav") return kSoundTypeWAV;
  if (ext == "it") return kSoundTypeIT;
  if (ext == "xm") return kSoundTypeXM;
  if (ext == "s3m") return kSoundTypeS3M;
  if (ext == "mod") return kSoundTypeMOD;
  return kSoundTypeUnknown;
}

EngineString PathExtensionOf(const char* path)
{
  // Only the part after the last slash is searched, so a dot in a folder name does not count:
  // "a.b/song" gives an empty string, "a.b/song.ogg" gives "ogg".
  const char* slash = std::strrchr(path, '/');
  const char* start = slash != nullptr ? slash + 1 : path;
  const char* dot = std::strrchr(start, '.');
  return dot != nullptr ? EngineString(dot + 1) : EngineString();
}

Mode GetDownloadSoundMode(bool is3D, int type, bool streamWhileLoading)
{
  Mode mode = kModeLoopNormal | kModeSoftware | kMode3DCustomRolloff | (is3D ? kMode3D : kMode2D);
  mode |= streamWhileLoading ? kModeCreateStream : kModeCreateSample;
  mode |= type == kSoundTypeMPEG ? kModeMPEGSearch : kModeIgnoreTags;
  if (type == kSoundTypeRaw)
    mode |= kModeOpenRaw;
  return mode;
}

Mode GetMovieSoundMode(bool is3D)
{
  return kModeOpenUser | kModeCreateStream | kModeSoftware | kModeLoopNormal | kModeIgnoreTags | kMode3DCustomRolloff | (is3D ? kMode3D : kMode2D);
}

// Returns the 44-byte header followed by a copy of the samples.
std::vector<UInt8> BuildWAVHeader(const UInt8* pcm, std::size_t size, int frequency, int channels, int bits)
{
  std::vector<UInt8> out(44 + size);
  // Written byte by byte, lowest first, so the header is little-endian on every CPU.
  auto put32 = [&](std::size_t at, UInt32 v) { for (int i = 0; i < 4; ++i) out[at + i] = UInt8(v >> (8 * i)); };
  auto put16 = [&](std::size_t at, UInt32 v) { out[at] = UInt8(v); out[at + 1] = UInt8(v >> 8); };
  std::memcpy(&out[0], "RIFF", 4);
  // The RIFF size leaves out the 8 bytes before it: 44 + size - 8 = size + 36.
  put32(4, UInt32(size + 36));
  std::memcpy(&out[8], "WAVE", 4);
  std::memcpy(&out[12], "fmt ", 4);
  put32(16, 16);
  put16(20, 1);
  put16(22, UInt32(channels));
  put32(24, UInt32(frequency));
  // Bytes per second: 44100 Hz, 2 channels and 16 bits give 176400. The block size written next is
  // then 4.
  put32(28, UInt32(frequency) * UInt32(channels) * UInt32(bits) / 8);
  put16(32, UInt32(channels * bits / 8));
  put16(34, UInt32(bits));
  std::memcpy(&out[36], "data", 4);
  put32(40, UInt32(size));
  if (size != 0)
    std::memcpy(&out[44], pcm, size);
  return out;
}

AudioClip::AudioClip(MemoryLabel label, CreationKind kind) : NamedObject(label, kind)
{
}

AudioClip::~AudioClip()
{
  // Sounds go first, because their callbacks may still read from the clip and its download.
  ReleaseSounds();
  if (m_Download != nullptr)
  {
    {
      std::lock_guard<std::mutex> hold(g_DownloadClipsLock);
      g_DownloadClips.erase(m_Download);
    }
    m_Download->Release();
    m_Download = nullptr;
  }
  // The movie holds a pointer back to this clip, which must be dropped before the clip is gone.
  if (m_Movie != nullptr)
    m_Movie->ForgetAudioClip();
  m_Movie = nullptr;
}

template<class T>
void AudioClip::TransferOldVersion(T& transfer)
{
  // Indexed by the old single format number, which stood for both sample format and container. Old
  // 5 becomes format 2 with type 14.
  static const int kNewFormat[] = {0, 1, 2, 1, 2, 2};
  static const int kNewType[] = {0, 16, 16, 16, 16, 14};
  // Version 3 already has separate type and 3D fields and differs mainly in its decompress flag,
  // which maps to m_Stream 0 when set and 1 when not.
  if (transfer.IsStoredVersion(3))
  {
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_3D, "m_3D");
    transfer.Transfer(m_AudioData, "m_AudioData");
    bool decompressOnLoad = false;
    transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
    m_Stream = decompressOnLoad ? 0 : 1;
    return;
  }
  // Transfer has read m_Format before calling this, so it still holds the old index. A value
  // outside 0..5 is treated as 0.
  int oldIndex = m_Format;
  if (oldIndex < 0 || oldIndex > 5)
    oldIndex = 0;
  m_Format = kNewFormat[oldIndex];
  m_Type = kNewType[oldIndex];
  int frequency = 0;
  if (transfer.IsStoredVersion(2))
    transfer.Transfer(frequency, "m_Frequency");
  else
    transfer.Transfer(frequency, "m_Freq");
  UInt32 size = 0;
  transfer.Transfer(size, "m_Size");
  SInt32 blobSize = 0;
  transfer.TransferBlobHeader(blobSize, "audio data");
  std::vector<UInt8> raw(std::size_t(std::max<SInt32>(blobSize, 0)));
  transfer.TransferBlobBytes(SInt32(raw.size()), raw.data());
  // The stored size can be smaller than the blob; the surplus bytes at the end are cut off.
  if (raw.size() > size)
    raw.resize(size);
  // 16-bit samples from a file of the other byte order are swapped in pairs. Vorbis data is a byte
  // stream and must stay as it is.
  if (transfer.SwapsBytes() && m_Type != kSoundTypeOggVorbis && m_Format == kFormatPCM16)
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
      std::swap(raw[i], raw[i + 1]);
  bool decompressOnLoad = false;
  transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
  m_Stream = decompressOnLoad ? 0 : 1;
  // Old 1 and 2 are mono and the rest are taken as stereo, unless the Vorbis header gives its own
  // count. These versions store no 3D flag, so mono clips become 3D.
  int channels = (oldIndex == 1 || oldIndex == 2) ? 1 : 2;
  if (oldIndex == 5)
  {
    if (int sniffed = SniffVorbisChannels(raw.data(), raw.size()))
      channels = sniffed;
  }
  m_Channels = channels;
  m_Frequency = frequency;
  m_3D = channels == 1;
  // Raw samples get a WAV header, so that they can be opened like any other stored sound file.
  if (oldIndex != 5)
    WrapPCMAsWAV(raw.data(), raw.size(), frequency, channels, 16);
  else
    m_AudioData.assign(raw.data(), raw.data() + raw.size());
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.DeclareVersion(4);
  // Read ahead of the version check, because the old-version path needs it as its index.
  transfer.Transfer(m_Format, "m_Format", kNotEditableMask);
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    if (transfer.IsStoredVersionAtMost(3))
    {
      TransferOldVersion(transfer);
      return;
    }
  }
  transfer.Transfer(m_Type, "m_Type", kNotEditableMask);
  transfer.Transfer(m_3D, "m_3D", kNotEditableMask);
  transfer.Transfer(m_UseHardware, "m_UseHardware", kNotEditableMask);
  transfer.AlignTo4();
  transfer.Transfer(m_Stream, "m_Stream", kNotEditableMask);
  if constexpr (std::is_same_v<TransferFunction, DirectBinaryRead>)
  {
    const ResourceImage* streamed = transfer.GetResourceImageSet().images[kResourceImageStreamed];
    // The samples stay in the resource file: only their size and offset are read here, and
    // MakeSound later opens the file at that place.
    if (m_Stream == 2 && streamed != nullptr)
    {
      UInt32 size = 0, offset = 0;
      transfer.Transfer(size, "size");
      transfer.Transfer(offset, "offset");
      m_ResourceSize = size;
      m_ResourceOffset = offset;
      m_ResourcePath = streamed->GetPath();
      m_AudioData.clear();
      return;
    }
  }
  transfer.Transfer(m_AudioData, "m_AudioData");
  transfer.AlignTo4();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

void AudioClip::WrapPCMAsWAV(const UInt8* pcm, std::size_t size, int frequency, int channels, int bits)
{
  std::vector<UInt8> wav = BuildWAVHeader(pcm, size, frequency, channels, bits);
  m_AudioData.assign(wav.data(), wav.data() + wav.size());
  m_Type = kSoundTypeWAV;
  m_Format = kFormatPCM16;
}

void AudioClip::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // An object loaded on a thread has had its sound made by ThreadAwake; loading again here would
  // release that sound and build a second one.
  if ((reason & kAwakeDidLoadThreaded) == 0)
    LoadSound();
}

void AudioClip::ThreadAwake()
{
  LoadSound();
}

Mode AudioClip::GetSoundMode() const
{
  Mode mode = kCommonModeBits | (m_3D ? kMode3D : kMode2D);
  // Script clips deliver samples through callbacks, so they are opened as user sounds. External
  // feeding takes precedence over this case.
  if (!m_ExternallyFed && m_ScriptClip)
    return mode | kModeOpenUser | (m_ScriptStream ? Mode(kModeCreateStream) : Mode(0));
  if (!m_ExternallyFed && m_ResourcePath.empty())
  {
    // With neither a resource file nor an outside feed, the bytes are in m_AudioData. Only
    // m_Stream 1 avoids a plain, fully decoded sample.
    mode |= kModeOpenMemory;
    if (m_Stream == 1)
      mode |= IsCompressedSampleType(m_Type) ? kModeCreateCompressedSample : kModeCreateStream;
    return mode;
  }
  return mode | kModeCreateStream;
}

// Picks the origin in a fixed order: download, movie, script, resource file, stored bytes. Returns
// null when the origin has nothing to offer yet, and the caller owns the returned sound.
Sound* AudioClip::MakeSound()
{
  AudioManager* manager = GetAudioManagerPtr();
  if (manager == nullptr)
    return nullptr;
  if (m_ExternallyFed && m_Download != nullptr)
  {
    // A clip that may not play during the download waits for all of it; IsReadyToPlay can try
    // again later.
    if (!m_StreamWhileLoading && m_Download->GetProgress() != 1.0f)
      return nullptr;
    return manager->CreateDownloadSound(m_Download, m_3D, m_Type, m_Format, m_Frequency, m_Channels, m_StreamWhileLoading);
  }
  if (m_ExternallyFed && m_Movie != nullptr)
  {
    // Asked anew at each attempt, since a movie may not know its audio layout at first. Without
    // both values no sound can be made.
    m_Frequency = m_Movie->GetAudioFrequency();
    m_Channels = m_Movie->GetAudioChannelCount();
    if (m_Frequency > 0 && m_Channels > 0)
      return manager->CreateMovieSound(this, m_3D);
    return nullptr;
  }
  CreateSoundExInfo exinfo;
  exinfo.suggestedsoundtype = m_Type;
  exinfo.format = m_Format;
  exinfo.length = unsigned(std::min<std::size_t>(m_AudioData.size(), 0xFFFFFFFFu));
  exinfo.numchannels = m_Channels;
  exinfo.defaultfrequency = m_Frequency;
  // The callbacks receive only the sound and get back to the clip through this pointer.
  exinfo.userdata = this;
  Mode mode = GetSoundMode();
  if (m_ScriptClip)
  {
    // Length in bytes with 4 per float sample: 2 channels of 44100 samples give 352800. Computed
    // in 64 bits and capped, so large requests do not wrap.
    UInt64 bytes = UInt64(std::max(m_Channels, 0)) * UInt64(std::max(m_ScriptLength, 0)) * 4;
    exinfo.length = unsigned(std::min<UInt64>(bytes, 0xFFFFFFFEu));
    exinfo.pcmreadcallback = &PCMReaderCallback;
    exinfo.pcmsetposcallback = &PCMSetPositionCallback;
    return manager->CreateSound(GetName(), mode, &exinfo);
  }
  if (!m_ResourcePath.empty())
  {
    exinfo.length = unsigned(std::min<UInt64>(m_ResourceSize, 0xFFFFFFFFu));
    exinfo.fileoffset = unsigned(std::min<UInt64>(m_ResourceOffset, 0xFFFFFFFFu));
    return manager->CreateSound(m_ResourcePath.c_str(), mode, &exinfo);
  }
  if (m_AudioData.empty())
    return nullptr;
  // In memory mode the name argument is the address of the data, not a path.
  Sound* sound = manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), mode, &exinfo);
  // A sound not created as a stream no longer needs the stored bytes, so they are freed. A stream
  // keeps reading from them during playback, so they must stay.
  if (sound != nullptr && !(mode & kModeCreateStream))
    m_AudioData.clear_dealloc();
  return sound;
}

void AudioClip::ReadSoundInfo()
{
  if (m_Sound == nullptr)
    return;
  int type = 0, format = 0, channels = 0, bits = 0;
  m_Sound->getFormat(&type, &format, &channels, &bits);
  // Type and format are filled in only if still unknown. Channels, bits, frequency and the 3D flag
  // are overwritten with what the sound reports.
  if (m_Type == 0)
    m_Type = type;
  if (m_Format == 0)
    m_Format = format;
  m_Channels = channels;
  m_BitsPerSample = bits;
  float frequency = 0;
  m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
  m_Frequency = int(frequency);
  Mode mode = 0;
  m_Sound->getMode(&mode);
  m_3D = (mode & kMode3D) != 0;
}

bool AudioClip::LoadSound()
{
  ReleaseSounds();
  m_Sound = MakeSound();
  if (m_Sound == nullptr)
    return false;
  if (!m_ScriptClip && !m_ExternallyFed && m_Format != kFormatNone)
  {
    // Scripts read and write samples in the sound's own layout; a stored format that disagrees is damaged data.
    int format = kFormatNone;
    m_Sound->getFormat(nullptr, &format, nullptr, nullptr);
    if (format != m_Format)
    {
      ErrorStringWithInstanceID(FormatToString("The audio clip '%s' is stored with sample format %d but its audio data holds format %d; the clip is not loaded",
                                               GetName(), int(m_Format), format), GetInstanceID());
      m_Sound->release();
      m_Sound = nullptr;
      return false;
    }
  }
  // State 0 tells IsReadyToPlay that no further load is needed.
  m_LoadState = 0;
  // The first sound also becomes the first entry of the stream pool, so the first play uses it
  // instead of opening another.
  if (IsStreaming() && !m_ExternallyFed && !m_StreamWhileLoading)
    m_StreamInstances.push_back({m_Sound, nullptr});
  ReadSoundInfo();
  return true;
}

void AudioClip::ReleaseSounds()
{
  // With a filled pool, the sound LoadSound made is one of its entries, so the pool is released in
  // place of m_Sound; doing both would release it twice. Channels are stopped before their sound
  // goes.
  if (m_StreamInstances.empty())
  {
    if (m_Sound != nullptr)
      m_Sound->release();
  }
  else
  {
    for (StreamInstance& instance : m_StreamInstances)
    {
      if (instance.channel != nullptr)
        instance.channel->stop();
      if (instance.sound != nullptr)
        instance.sound->release();
    }
    m_StreamInstances.clear();
  }
  m_Sound = nullptr;
}

void AudioClip::Reload()
{
  // The stored bytes may have been freed after the sound was built, so they are read from the file
  // again. The other kinds of clip get their data from elsewhere.
  if (m_AudioData.empty() && !m_ScriptClip && !m_ExternallyFed && m_ResourcePath.empty())
  {
    if (PersistentManager* persistent = GetPersistentManagerInstance())
      persistent->RereadObjectFromFile(*this);
  }
  LoadSound();
}

// One stream can feed only one channel at a time, so each simultaneous play needs its own sound.
// The pool grows to the largest number played at once, and idle entries are reused.
Channel* AudioClip::PlayStreamInstance()
{
  AudioManager* manager = GetAudioManagerPtr();
  if (manager == nullptr || manager->GetSystem() == nullptr)
    return nullptr;
  System* system = manager->GetSystem();
  for (StreamInstance& instance : m_StreamInstances)
  {
    bool playing = false, paused = false;
    if (instance.channel != nullptr)
    {
      instance.channel->isPlaying(&playing);
      instance.channel->getPaused(&paused);
    }
    // A paused channel still counts as in use; taking it would lose its position.
    if (playing || paused)
      continue;
    // A one-shot's channel holds its tagged record, not the source.
    if (AudioSource* owner = AudioSource::GetSourceFromChannel(instance.channel))
      owner->Stop();
    instance.channel = nullptr;
    // Started paused, so the caller can set mode, volume and position before anything is heard.
    system->playSound(kChannelFree, instance.sound, true, &instance.channel);
    if (instance.channel != nullptr)
      return instance.channel;
  }
  // No idle entry was left, so another sound is opened from the same origin and joins the pool.
  Sound* sound = MakeSound();
  if (sound == nullptr)
    return nullptr;
  Channel* channel = nullptr;
  system->playSound(kChannelFree, sound, true, &channel);
  m_StreamInstances.push_back({sound, channel});
  return channel;
}

Channel* AudioClip::CreateChannel(AudioSourceLink* source)
{
  AudioManager* manager = GetAudioManagerPtr();
  if (manager == nullptr || m_Sound == nullptr)
    return nullptr;
  Channel* channel = nullptr;
  if (!IsStreaming())
    channel = manager->PlaySoundPaused(m_Sound);
  else if (m_ExternallyFed && m_Download != nullptr && m_StreamWhileLoading)
  {
    // A download played while loading refuses to seek, so it cannot be rewound. The sound is
    // opened afresh to start from the beginning.
    m_Sound->release();
    m_Sound = MakeSound();
    channel = manager->PlaySoundPaused(m_Sound);
  }
  else if (m_ExternallyFed)
    channel = manager->PlaySoundPaused(m_Sound);
  else
    channel = PlayStreamInstance();
  if (channel != nullptr)
  {
    // The mode is set per channel from the clip's current flag, which can differ from the one the
    // sound was made with.
    channel->setMode(m_3D ? kMode3D : kMode2D);
    if (source != nullptr)
      channel->setUserData(source);
  }
  return channel;
}

// For clips fed from outside this may build the sound. A failure leaves state 3, so the next call
// tries again; other clips always answer true.
bool AudioClip::IsReadyToPlay()
{
  if ((m_Download == nullptr && m_Movie == nullptr) || m_LoadState == 0)
    return true;
  LoadSound();
  m_LoadState = m_Sound == nullptr ? 3 : 0;
  return m_Sound != nullptr;
}

float AudioClip::GetLength() const
{
  // The movie's own duration is used, since its audio arrives through a queue whose sound cannot
  // tell the full length.
  if (m_Movie != nullptr)
    return float(m_Movie->GetMovieDuration());
  if (m_Sound == nullptr)
    return 0.0f;
  unsigned int ms = 0;
  m_Sound->getLength(&ms, kTimeUnitMS);
  return float(ms) / 1000.0f;
}

int AudioClip::GetSampleCount() const
{
  if (m_Movie != nullptr)
  {
    double duration = m_Movie->GetMovieDuration();
    // Counts samples over all channels: 48000 Hz, 2 seconds and 2 channels give 192000. A negative
    // duration gives 0.
    return duration >= 0 ? int(double(m_Frequency) * duration * m_Channels) : 0;
  }
  if (m_Sound == nullptr)
    return 0;
  unsigned int frames = 0;
  m_Sound->getLength(&frames, kTimeUnitPCM);
  return int(frames);
}

namespace
{
  // The PCM region of frames from frameOffset, locked; false (nothing locked) when out of range or the lock fails.
  // The layout (format, channels, sample size) is the sound's own, never the clip's stored fields; the
  // caller's array holds frames x the clip's channel count, so a sound with other channels is refused.
  struct LockedSamples
  {
    void* ptr1 = nullptr;
    void* ptr2 = nullptr;
    unsigned int len1 = 0, len2 = 0;
    UInt64 sampleBytes = 0, length = 0;
    int format = kFormatNone, channels = 0;
  };

  bool LockSamples(Sound* sound, int clipChannels, int frames, int frameOffset, LockedSamples& r)
  {
    if (sound == nullptr || frames <= 0 || frameOffset < 0)
      return false;
    int bitsPerSample = 0;
    sound->getFormat(nullptr, &r.format, &r.channels, &bitsPerSample);
    // The sample size must fit the format, for example 2 bytes * 8 = 16 bits for PCM16; compressed
    // data with no fixed sample size is refused.
    if (bitsPerSample <= 0 || r.channels <= 0 || r.channels != clipChannels || BytesPerSample(r.format) * 8 != bitsPerSample)
      return false;
    const int channels = r.channels;
    r.sampleBytes = UInt64(bitsPerSample / 8);
    // For 16-bit stereo a frame is 4 bytes, so frame offset 100 is byte 400 and 50 frames are 200
    // bytes.
    const UInt64 frameBytes = UInt64(channels) * r.sampleBytes;
    const UInt64 offset = frameBytes * UInt64(frameOffset);
    r.length = frameBytes * UInt64(frames);
    // Computed in 64 bits and checked here, because lock takes 32-bit values and a cut-off offset
    // would address the wrong samples.
    if (offset > 0xFFFFFFFFu || r.length > 0xFFFFFFFFu)
      return false;
    Result result = sound->lock(unsigned(offset), unsigned(r.length), &r.ptr1, &r.ptr2, &r.len1, &r.len2);
    if (result != kOK)
    {
      ErrorString(GetErrorText(result));
      return false;
    }
    return true;
  }
}

void AudioClip::SetData(const float* samples, int frames, int frameOffset)
{
  // A stream holds only a small decoded buffer, so there is no complete sample data to write into.
  if (IsStreaming())
  {
    ErrorStringWithInstanceID("Cannot set data on streamed sample", GetInstanceID());
    return;
  }
  LockedSamples locked;
  if (!LockSamples(m_Sound, m_Channels, frames, frameOffset, locked))
    return;
  // The locked region can come back in two parts when it wraps round the end of the sound. The
  // source array simply runs on from the first part into the second.
  if (locked.ptr2 != nullptr)
  {
    std::size_t first = locked.len1 / locked.sampleBytes;
    ConvertFloatsToPCM(samples, first, locked.format, locked.ptr1);
    ConvertFloatsToPCM(samples + first, locked.len2 / locked.sampleBytes, locked.format, locked.ptr2);
    if (UInt64(locked.len1) + locked.len2 < locked.length)
      WarningString(FormatToString("Data too long to fit the audioclip. %i bytes discarded", int(locked.length - locked.len1 - locked.len2)));
  }
  else
  {
    // Only what the region holds is written.
    std::size_t count = std::min<std::size_t>(std::size_t(frames) * locked.channels, locked.len1 / locked.sampleBytes);
    ConvertFloatsToPCM(samples, count, locked.format, locked.ptr1);
    if (UInt64(locked.len1) < locked.length)
      WarningString(FormatToString("Data too long to fit the audioclip. %i bytes discarded", int(locked.length - locked.len1)));
  }
  // unlock must get the same pointers and lengths that lock returned.
  m_Sound->unlock(locked.ptr1, locked.ptr2, locked.len1, locked.len2);
}

void AudioClip::GetData(float* out, int frames, int frameOffset)
{
  if (IsStreaming())
  {
    ErrorStringWithInstanceID("Cannot get data from streamed sample", GetInstanceID());
    return;
  }
  LockedSamples locked;
  if (!LockSamples(m_Sound, m_Channels, frames, frameOffset, locked))
    return;
  if (locked.ptr2 != nullptr)
  {
    // More locked bytes than requested would overrun the caller's array, so nothing is copied
    // then.
    if (UInt64(locked.len1) + locked.len2 > locked.length)
      WarningString(FormatToString("Array can not hold the number of samples (%d)", int(UInt64(locked.len1) + locked.len2 - locked.length)));
    else
    {
      // Counts single samples, not frames: 400 bytes of 16-bit data are 200 floats, and the second
      // part starts at out + 200.
      std::size_t first = locked.len1 / locked.sampleBytes;
      ConvertPCMToFloats(locked.ptr1, first, locked.format, out);
      ConvertPCMToFloats(locked.ptr2, locked.len2 / locked.sampleBytes, locked.format, out + first);
    }
  }
  else
    ConvertPCMToFloats(locked.ptr1, locked.len1 / locked.sampleBytes, locked.format, out);
  m_Sound->unlock(locked.ptr1, locked.ptr2, locked.len1, locked.len2);
}

// A download takes precedence over a movie. True means that the origin was accepted, not that a
// sound already exists.
bool AudioClip::InitStream(WWW* download, MovieAudioSource* movie, bool streamWhileLoading, int type)
{
  if (download != nullptr)
  {
    EngineString extension = PathExtensionOf(download->GetUrl());
    for (char& c : extension)
      c = ToLowerASCII(c);
    // A type given by the caller wins; the URL's extension is used only when it is 0.
    if (type == 0)
      type = GetAudioTypeFromExtension(extension);
    if (type == 0)
    {
      ErrorString(FormatToString("Unable to determine the audio type from the URL (%s) . Please specify the type.", download->GetUrl()));
      return false;
    }
    m_Type = type;
    if (m_Download != download)
    {
      // The new reference is taken before the old one is dropped. Passing the same download again
      // leaves the count alone.
      download->AddRef();
      if (m_Download != nullptr)
        m_Download->Release();
    }
    m_Download = download;
    {
      // Registered before LoadSound, because opening the sound can call FileOpen, which looks the
      // clip up here.
      std::lock_guard<std::mutex> hold(g_DownloadClipsLock);
      g_DownloadClips[download] = this;
    }
    m_ExternallyFed = true;
    m_StreamWhileLoading = streamWhileLoading;
    {
      Mutex::AutoLock hold(m_QueueLock);
      // Room for the queue's full limit, so adding audio later does not reallocate.
      m_MovieQueue.reserve(65536);
    }
    LoadSound();
    return true;
  }
  if (movie != nullptr)
  {
    m_Movie = movie;
    m_ExternallyFed = true;
    LoadSound();
  }
  return true;
}

// Switches the clip over to a movie and gives up its download. Null only detaches the movie and
// leaves the other fields as they are.
void AudioClip::SetMoviePlayback(MovieAudioSource* movie)
{
  m_Movie = movie;
  if (movie == nullptr)
    return;
  m_ExternallyFed = true;
  if (m_Download != nullptr)
  {
    {
      std::lock_guard<std::mutex> hold(g_DownloadClipsLock);
      g_DownloadClips.erase(m_Download);
    }
    m_Download->Release();
    m_Download = nullptr;
  }
  m_Channels = movie->GetAudioChannelCount();
  m_Frequency = movie->GetAudioFrequency();
  m_Format = kFormatPCM16;
  m_Type = kSoundTypeRaw;
  m_BitsPerSample = 16;
  // Marks the sound as not loaded, so the next IsReadyToPlay builds it from the movie.
  m_LoadState = 3;
}

bool AudioClip::QueueMovieAudio(const void* bytes, std::size_t length)
{
  Mutex::AutoLock hold(m_QueueLock);
  // A chunk is taken whole or refused. Comparing with limit - length avoids overflow: with 65000
  // bytes queued, 535 more fit and 536 do not.
  if (length > kMovieQueueLimit || m_MovieQueue.size() > kMovieQueueLimit - length)
    return false;
  const UInt8* b = static_cast<const UInt8*>(bytes);
  m_MovieQueue.insert(m_MovieQueue.end(), b, b + length);
  return true;
}

bool AudioClip::ReadQueuedAudio(void* dest, std::size_t length)
{
  Mutex::AutoLock hold(m_QueueLock);
  // Also all or nothing: with too little queued, neither the queue nor dest is touched and the
  // reader has to ask again.
  if (m_MovieQueue.size() < length)
    return false;
  std::memcpy(dest, m_MovieQueue.data(), length);
  // The remaining bytes move to the front, so the oldest audio is always at the start.
  m_MovieQueue.erase(m_MovieQueue.begin(), m_MovieQueue.begin() + std::ptrdiff_t(length));
  return true;
}

void AudioClip::ClearQueuedAudio()
{
  Mutex::AutoLock hold(m_QueueLock);
  m_MovieQueue.clear();
}

std::size_t AudioClip::GetQueuedAudioSize()
{
  Mutex::AutoLock hold(m_QueueLock);
  return m_MovieQueue.size();
}

Result AudioClip::MovieReadCallback(Sound* sound, void* data, unsigned int length)
{
  void* user = nullptr;
  sound->getUserData(&user);
  AudioClip* clip = static_cast<AudioClip*>(user);
  if (clip == nullptr)
    return kErrInvalidParam;
  // A short queue is reported as not ready, not as an error in the data or the end of the sound.
  return clip->ReadQueuedAudio(data, length) ? kOK : kErrNotReady;
}

bool AudioClip::InitScriptClip(const char* name, int lengthSamples, int channels, int frequency, bool is3D, bool stream)
{
  ReleaseSounds();
  m_ScriptClip = true;
  m_ScriptStream = stream;
  m_ScriptLength = lengthSamples;
  m_Frequency = frequency;
  // Layout, name and callbacks are set before MakeSound, which builds the sound from them.
  m_Channels = SInt16(channels);
  m_Format = kFormatPCMFloat;
  m_BitsPerSample = 32;
  m_3D = is3D;
  SetName(name);
  // Must come before MakeSound: creating the sound may already ask for samples, and without cached
  // methods the callbacks do nothing.
  CacheScriptCallbacks();
  m_Sound = MakeSound();
  // The clip was made at run time and cannot be read back from a level file, so it is kept over
  // level loads.
  MarkDontDestroyOnLoad(this);
  return true;
}

// The clip takes the sound over and releases it with its own. The layout comes from the sound, as
// the clip has none stored.
bool AudioClip::InitRecordClip(Sound* sound)
{
  ReleaseSounds();
  m_Sound = sound;
  m_LoadState = 0;
  ReadSoundInfo();
  if (m_Sound != nullptr)
    m_Sound->setUserData(this);
  return true;
}

bool AudioClip::InitFromMemory(const UInt8* bytes, std::size_t length, bool is3D, bool useHardware, int loadType, bool externallyFed, int type, int format)
{
  m_AudioData.assign(bytes, bytes + length);
  m_3D = is3D;
  m_UseHardware = useHardware;
  m_Stream = loadType;
  m_ExternallyFed = externallyFed;
  m_Type = type;
  m_Format = format;
  // All fields must be set first, since the sound is built from them and its format is checked
  // against m_Format.
  return LoadSound();
}

int AudioClip::EstimateMemoryBytes() const
{
  unsigned int kit = 0;
  if (m_Sound != nullptr)
    m_Sound->getMemoryInfo(&kit);
  // What counts depends on the load type: the audio library's figure for 0, stored bytes for some
  // or all of 1, and just the stream buffer for 2.
  switch (m_Stream)
  {
    case 0: return int(kit);
    case 1:
      if (m_Type == 9 || m_Type == 22)
        return int(m_AudioData.capacity());
      if (m_Type == kSoundTypeOggVorbis)
        return int(kit + m_AudioData.capacity());
      return int(kit);
    case 2:
    {
      AudioManager* manager = GetAudioManagerPtr();
      unsigned int size = 0;
      int unit = 0;
      if (manager != nullptr && manager->GetSystem() != nullptr)
        manager->GetSystem()->getStreamBufferSize(&size, &unit);
      return int(size);
    }
    default: return 0;
  }
}

Result AudioClip::FileOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
  // The name is not text: the sound was created with the download's address in its place.
  WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
  if (download == nullptr)
    return kErrInvalidParam;
  bool streams = false;
  {
    // The flag is copied under the lock, so the clip is not touched after the lock is released.
    std::lock_guard<std::mutex> hold(g_DownloadClipsLock);
    auto found = g_DownloadClips.find(download);
    streams = found != g_DownloadClips.end() && found->second->m_StreamWhileLoading;
  }
  // Size and progress are read under one lock, so that they describe the same moment.
  download->LockData();
  UInt64 size = download->GetSizeNoWait();
  float progress = download->GetProgress();
  download->UnlockData();
  if (size == 0)
    return kErrNotReady;
  // No progress yet: the final size is not known.
  UInt64 estimated = progress > 0 ? UInt64(double(size) / double(progress)) : 0;
  // 300 bytes at progress 0.25 give an estimated 1200. The library takes a 32-bit size, hence the
  // cap.
  estimated = std::min<UInt64>(estimated, 0xFFFFFFFFu);
  *fileSize = unsigned(estimated);
  *handle = download;
  *userData = new DownloadFileHandle{download, 0, estimated, streams};
  return kOK;
}

Result AudioClip::FileClose(void* handle, void* userData)
{
  if (handle == nullptr)
    return kErrInvalidParam;
  // Only the read state is freed; the reference to the download belongs to the clip.
  delete static_cast<DownloadFileHandle*>(userData);
  return kOK;
}

Result AudioClip::FileRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData)
{
  if (handle == nullptr || userData == nullptr)
    return kErrInvalidParam;
  DownloadFileHandle& file = *static_cast<DownloadFileHandle*>(userData);
  file.download->LockData();
  UInt64 downloaded = file.download->GetSizeNoWait();
  // A seek may have moved past what has arrived so far; the reader has to wait for the download to
  // catch up.
  if (downloaded < file.position)
  {
    file.download->UnlockData();
    return kErrNotReady;
  }
  // Hands over what is there, up to the requested size. The copy stays under the lock, because a
  // growing download may move its buffer.
  UInt64 n = std::min<UInt64>(downloaded - file.position, sizeBytes);
  if (n != 0)
    std::memcpy(buffer, file.download->GetDataNoWait() + file.position, std::size_t(n));
  file.download->UnlockData();
  file.position += n;
  *bytesRead = unsigned(n);
  // A short read reports end of file together with the bytes it did deliver.
  return n < sizeBytes ? kErrFileEOF : kOK;
}

Result AudioClip::FileSeek(void* handle, unsigned int position, void* userData)
{
  if (handle == nullptr || userData == nullptr)
    return kErrInvalidParam;
  DownloadFileHandle& file = *static_cast<DownloadFileHandle*>(userData);
  // No seeking during a streamed download. Otherwise the estimate is the limit, and an unknown
  // size of 0 allows any position.
  if (file.streamsWhileLoading || (file.estimatedSize != 0 && position > file.estimatedSize))
    return kErrFileCouldNotSeek;
  file.position = position;
  return kOK;
}

void AudioClip::CacheScriptCallbacks()
{
  // Looked up once, so the callbacks need no search by name. Everything is cleared first: without
  // a runtime or a wrapper the methods stay null and the callbacks do nothing.
  m_PCMReaderMethod = m_PCMSetPositionMethod = nullptr;
  m_ScriptDomain = nullptr;
  if (!IsScriptingRuntimeBound())
    return;
  m_ScriptDomain = gMono.mono_domain_get();
  MonoObject* wrapper = GetOrCreateScriptWrapper(this);
  MonoClass* klass = wrapper != nullptr ? gMono.mono_object_get_class(wrapper) : nullptr;
  if (klass == nullptr)
    return;
  m_PCMReaderMethod = gMono.mono_class_get_method_from_name(klass, "InvokePCMReaderCallback_Internal", 1);
  m_PCMSetPositionMethod = gMono.mono_class_get_method_from_name(klass, "InvokePCMSetPositionCallback_Internal", 1);
}

namespace
{
  // Attached for the call unless on the main thread; false when it cannot call managed code.
  struct ScriptCallScope
  {
    bool attached = false;
    bool usable = false;
    explicit ScriptCallScope(MonoDomain* domain)
    {
      if (!IsScriptingRuntimeBound())
        return;
      // The main thread is already attached to the runtime. Only an attachment made here is undone
      // in the destructor, so the scope does not detach a thread it did not attach.
      if (CurrentThreadIsMainThread())
        usable = true;
      else
        usable = attached = AttachCurrentThreadToMono(domain) != 0;
    }
    ~ScriptCallScope()
    {
      if (attached)
        DetachCurrentThreadFromMono();
    }
  };
}

// Fills the library's buffer from script. It returns kOK on every path, so a missing method, array
// or runtime leaves the buffer as it was.
Result AudioClip::PCMReaderCallback(Sound* sound, void* data, unsigned int length)
{
  void* user = nullptr;
  sound->getUserData(&user);
  AudioClip* clip = static_cast<AudioClip*>(user);
  if (clip == nullptr || clip->m_PCMReaderMethod == nullptr)
    return kOK;
  ScriptCallScope scope(clip->m_ScriptDomain);
  if (!scope.usable)
    return kOK;
  AudioManager* manager = GetAudioManagerPtr();
  AudioScriptBuffers* buffers = manager != nullptr ? manager->GetScriptBuffers() : nullptr;
  // The length is in bytes and a sample is a 4-byte float: 4096 bytes are an array of 1024.
  int count = int(length / 4);
  MonoArray* array = buffers != nullptr ? buffers->GetReaderArray(count) : nullptr;
  MonoObject* wrapper = GetOrCreateScriptWrapper(clip);
  if (array == nullptr || wrapper == nullptr)
    return kOK;
  // Mono takes a reference type such as an array as the object pointer itself; a value type is
  // passed by its address, as in PCMSetPositionCallback.
  void* arguments[1] = {array};
  MonoObject* exception = nullptr;
  gMono.mono_runtime_invoke(clip->m_PCMReaderMethod, wrapper, arguments, &exception);
  // After an exception the array may be only partly filled, so it is logged and nothing is copied.
  if (exception != nullptr)
    LogManagedException(exception, clip->GetInstanceID(), "");
  else
    std::memcpy(data, GetMonoArrayElements<float>(array), std::size_t(count) * 4);
  return kOK;
}

// Tells the script where reading will continue. As with the reader, problems are logged or ignored
// and kOK is returned.
Result AudioClip::PCMSetPositionCallback(Sound* sound, int, unsigned int position, unsigned int)
{
  void* user = nullptr;
  sound->getUserData(&user);
  AudioClip* clip = static_cast<AudioClip*>(user);
  if (clip == nullptr || clip->m_PCMSetPositionMethod == nullptr)
    return kOK;
  ScriptCallScope scope(clip->m_ScriptDomain);
  if (!scope.usable)
    return kOK;
  MonoObject* wrapper = GetOrCreateScriptWrapper(clip);
  if (wrapper == nullptr)
    return kOK;
  int value = int(position);
  void* arguments[1] = {&value};
  MonoObject* exception = nullptr;
  gMono.mono_runtime_invoke(clip->m_PCMSetPositionMethod, wrapper, arguments, &exception);
  if (exception != nullptr)
    LogManagedException(exception, clip->GetInstanceID(), "");
  return kOK;
}
