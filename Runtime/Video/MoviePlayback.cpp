/*
 * Plays an Ogg movie with Theora pictures and Vorbis sound from memory or from a growing download.
 * Bytes go in chunks into the Ogg sync buffer, come out as pages, are sorted into one stream per
 * codec and are decoded packet by packet. Loading reads the headers and creates the decoders;
 * after that Update, called per frame, decodes until a picture is due or nothing more can be done.
 * While sound plays, the sound position is the movie's clock, otherwise a wall or capture clock
 * is. Going back to the start is a full reload of the same data.
 */
#include "Runtime/Video/MoviePlayback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>
#include "Platform/AudioKit/Channel.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BaseVideoTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/WebStream/WWW.h"

// State of the C libraries. A header count above 0 means that stream's ogg_stream_state is live,
// and 3 means its headers are complete. The decoder flags tell Cleanup which decoder states exist.
struct MoviePlayback::Codec
{
  ogg_sync_state sync{};
  ogg_page page{};
  ogg_stream_state theoraStream{};
  theora_info theoraInfo{};
  theora_comment theoraComment{};
  theora_state theoraState{};
  int theoraHeaders = 0;
  bool theoraDecoder = false;
  ogg_stream_state vorbisStream{};
  vorbis_info vorbisInfo{};
  vorbis_comment vorbisComment{};
  vorbis_dsp_state vorbisDsp{};
  vorbis_block vorbisBlock{};
  int vorbisHeaders = 0;
  bool vorbisDecoder = false;
  // The info and comment records were initialised by a load.
  bool headerRecords = false;
};

namespace
{
  constexpr int kReadChunk = 4096;
  // Larger pictures than any texture can hold are refused before the decoder is made.
  constexpr std::uint32_t kMaxPictureSide = 16384;

  // The largest side the video texture may have: the device's limit (the texture is padded to powers of two).
  std::uint32_t MaxPictureSide()
  {
    if (!HasGfxDevice() || gGraphicsCaps.maxTextureSize <= 0)
      return kMaxPictureSide;
    return std::min(kMaxPictureSide, std::uint32_t(gGraphicsCaps.maxTextureSize));
  }

  // Damaged sound decodes to any float, NaN too: clamped before it becomes an integer.
  std::int16_t ToPCM16(float sample)
  {
    // Rounds to the nearest step: 0.5 becomes 16384. NaN passes through clamp unchanged and has no
    // integer value, hence the separate test.
    const float value = std::floor(sample * 32767.0f + 0.5f);
    if (std::isnan(value))
      return 0;
    return std::int16_t(std::clamp(value, -32768.0f, 32767.0f));
  }

  // A coded frame is whole macroblocks around the picture.
  constexpr std::uint32_t kCodedMargin = 16;

  // Gives the value of the count-th comment with this exact, case-sensitive tag, or null. The '='
  // test keeps a longer tag with the same beginning from matching. The pointer is into the comment
  // record and lasts as long as that does.
  const char* VorbisCommentQuery(vorbis_comment* comment, const char* tag, int count)
  {
    const std::size_t length = std::strlen(tag);
    int found = 0;
    for (int i = 0; i < comment->comments; ++i)
    {
      const char* entry = comment->user_comments[i];
      if (entry != nullptr && std::strncmp(entry, tag, length) == 0 && entry[length] == '=')
      {
        if (found == count)
          return entry + length + 1;
        ++found;
      }
    }
    return nullptr;
  }

  // Leaves duration alone on failure, so the -1 set by the load, or the value found in the other
  // stream, survives.
  bool ReadDuration(const char* text, double& duration)
  {
    float value = 0.0f;
    if (text == nullptr || std::sscanf(text, "%f", &value) != 1)
      return false;
    duration = value;
    return true;
  }

  class TimeManagerClock : public MovieClock
  {
  public:
    double GetRealTime() const override
    {
      const TimeManager* time = GetTimeManagerPtr();
      return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
    }
    // A negative time means that no capture is running; callers test for >= 0.
    double GetCaptureFrameTime() const override
    {
      const TimeManager* time = GetTimeManagerPtr();
      return time != nullptr && time->GetCaptureFramerate() > 0 ? time->GetCurTime() : -1.0;
    }
  };
  constinit const TimeManagerClock kTimeManagerClock;
}

MoviePlayback::MoviePlayback() : m_Codec(std::make_unique<Codec>()), m_AudioBuffer(std::make_unique<std::uint8_t[]>(kAudioBufferSize))
{
  ogg_sync_init(&m_Codec->sync);
}

// The clip is told to forget this object before it goes away. The download goes last, since m_Data
// may point into its bytes.
MoviePlayback::~MoviePlayback()
{
  Cleanup();
  if (m_AudioClip != nullptr)
    m_AudioClip->SetMoviePlayback(nullptr);
  ogg_sync_clear(&m_Codec->sync);
  if (m_Download != nullptr)
    m_Download->Release();
}

double MoviePlayback::RealTime() const { return (m_Clock != nullptr ? m_Clock : &kTimeManagerClock)->GetRealTime(); }

bool MoviePlayback::HasVideo() const { return m_Codec->theoraHeaders > 0; }
bool MoviePlayback::HasAudio() const { return m_Codec->vorbisHeaders > 0; }

int MoviePlayback::GetMovieWidth() const { return m_Loaded && HasVideo() ? int(m_Codec->theoraInfo.frame_width) : 0; }
int MoviePlayback::GetMovieHeight() const { return m_Loaded && HasVideo() ? int(m_Codec->theoraInfo.frame_height) : 0; }
int MoviePlayback::GetAudioChannelCount() { return m_Loaded && HasAudio() ? m_Codec->vorbisInfo.channels : 0; }
int MoviePlayback::GetAudioFrequency() { return m_Loaded && HasAudio() ? int(m_Codec->vorbisInfo.rate) : 0; }

int MoviePlayback::GetMovieBitrate() const
{
  int rate = 0;
  // A Theora stream that states no target rate is counted as 500000. Sound uses its nominal rate,
  // then its upper one, then nothing.
  if (HasVideo())
    rate += m_Codec->theoraInfo.target_bitrate != 0 ? m_Codec->theoraInfo.target_bitrate : 500000;
  if (HasAudio())
  {
    const vorbis_info& vi = m_Codec->vorbisInfo;
    rate += vi.bitrate_nominal > 0 ? int(vi.bitrate_nominal) : vi.bitrate_upper > 0 ? int(vi.bitrate_upper) : 0;
  }
  return rate;
}

// Moves the next chunk into the sync buffer and returns its size, 0 at the end of the data: with
// 10000 bytes and a position of 8192 it copies 1808. The inner min keeps the subtraction from
// wrapping if the position lies past the size.
int MoviePlayback::BufferData()
{
  char* buffer = ogg_sync_buffer(&m_Codec->sync, kReadChunk);
  const std::size_t count = std::min<std::size_t>(kReadChunk, m_DataSize - std::min(m_DataSize, m_ReadPosition));
  if (buffer == nullptr)
    return 0;
  if (count != 0)
    std::memcpy(buffer, m_Data + m_ReadPosition, count);
  ogg_sync_wrote(&m_Codec->sync, long(count));
  m_ReadPosition += count;
  return int(count);
}

// Finds the streams by their first pages, which Ogg puts ahead of all others. Each such page is
// tried as Theora, then as Vorbis; the first of each kind is kept and other streams are ignored.
// Returns true at the first later page, even if neither kind was found.
bool MoviePlayback::ReadStreamHeaders()
{
  Codec& c = *m_Codec;
  for (;;)
  {
    if (BufferData() == 0)
      return false;
    while (ogg_sync_pageout(&c.sync, &c.page) > 0)
    {
      if (ogg_page_bos(&c.page) == 0)
      {
        // This page has already left the sync buffer, so it must be handed on here or its packets
        // are lost. A stream refuses pages with another serial number, so both can be offered it.
        if (c.theoraHeaders > 0)
          ogg_stream_pagein(&c.theoraStream, &c.page);
        if (c.vorbisHeaders > 0)
          ogg_stream_pagein(&c.vorbisStream, &c.page);
        return true;
      }
      ogg_stream_state test;
      ogg_stream_init(&test, ogg_page_serialno(&c.page));
      ogg_stream_pagein(&test, &c.page);
      ogg_packet packet;
      if (ogg_stream_packetout(&test, &packet) != 1)
      {
        ogg_stream_clear(&test);
        return false;
      }
      if (c.theoraHeaders == 0 && theora_decode_header(&c.theoraInfo, &c.theoraComment, &packet) >= 0)
      {
        // The struct copy takes over the buffers of test, which is why test is not cleared on this
        // path.
        c.theoraStream = test;
        c.theoraHeaders = 1;
      }
      else if (c.vorbisHeaders == 0 && vorbis_synthesis_headerin(&c.vorbisInfo, &c.vorbisComment, &packet) >= 0)
      {
        c.vorbisStream = test;
        c.vorbisHeaders = 1;
      }
      else
        ogg_stream_clear(&test);
    }
  }
}

// Undoes a load that failed before the decoders were made. The headerRecords flag makes a second
// call do nothing, so the records are not cleared twice.
void MoviePlayback::ClearHeaderInfo()
{
  Codec& c = *m_Codec;
  if (!c.headerRecords)
    return;
  if (c.theoraHeaders > 0)
    ogg_stream_clear(&c.theoraStream);
  if (c.vorbisHeaders > 0)
    ogg_stream_clear(&c.vorbisStream);
  c.theoraHeaders = c.vorbisHeaders = 0;
  vorbis_comment_clear(&c.vorbisComment);
  vorbis_info_clear(&c.vorbisInfo);
  theora_comment_clear(&c.theoraComment);
  theora_info_clear(&c.theoraInfo);
  c.headerRecords = false;
}

// Keeps the pointer, not a copy: the bytes must stay valid while the movie plays and for a later
// Rewind. A failure once the headers are being read clears the records and leaves m_Loaded false.
bool MoviePlayback::LoadMovieData(const std::uint8_t* data, std::size_t size)
{
  if (data == nullptr)
  {
    ErrorString("LoadMoveData got NULL!");
    m_Loaded = false;
    return false;
  }
  Codec& c = *m_Codec;
  // Must come before the init calls, which would overwrite records that still own memory.
  Cleanup();
  ogg_sync_reset(&c.sync);
  theora_info_init(&c.theoraInfo);
  theora_comment_init(&c.theoraComment);
  vorbis_info_init(&c.vorbisInfo);
  vorbis_comment_init(&c.vorbisComment);
  c.headerRecords = true;
  m_Data = data;
  m_DataSize = size;
  m_ReadPosition = 0;
  m_Duration = -1.0;
  if (!ReadStreamHeaders())
  {
    ClearHeaderInfo();
    m_Loaded = false;
    return false;
  }
  // Each stream found needs three header packets. Packets already in the streams are used first,
  // then pages in the sync buffer, and only then is another chunk read.
  while ((c.theoraHeaders > 0 && c.theoraHeaders < 3) || (c.vorbisHeaders > 0 && c.vorbisHeaders < 3))
  {
    ogg_packet packet;
    while (c.theoraHeaders > 0 && c.theoraHeaders < 3 && ogg_stream_packetout(&c.theoraStream, &packet) > 0)
    {
      if (theora_decode_header(&c.theoraInfo, &c.theoraComment, &packet) != 0)
      {
        ConsolePrintf("%s", "Error parsing Theora stream headers; corrupt stream?\n");
        ClearHeaderInfo();
        m_Loaded = false;
        return false;
      }
      ++c.theoraHeaders;
    }
    while (c.vorbisHeaders > 0 && c.vorbisHeaders < 3 && ogg_stream_packetout(&c.vorbisStream, &packet) > 0)
    {
      if (vorbis_synthesis_headerin(&c.vorbisInfo, &c.vorbisComment, &packet) != 0)
      {
        ConsolePrintf("%s", "Error parsing Vorbis stream headers; corrupt stream?\n");
        ClearHeaderInfo();
        m_Loaded = false;
        return false;
      }
      ++c.vorbisHeaders;
    }
    if (!((c.theoraHeaders > 0 && c.theoraHeaders < 3) || (c.vorbisHeaders > 0 && c.vorbisHeaders < 3)))
      break;
    if (ogg_sync_pageout(&c.sync, &c.page) > 0)
    {
      if (c.theoraHeaders > 0)
        ogg_stream_pagein(&c.theoraStream, &c.page);
      if (c.vorbisHeaders > 0)
        ogg_stream_pagein(&c.vorbisStream, &c.page);
    }
    else if (BufferData() == 0)
    {
      std::fputs("End of file while searching for codec headers.\n", stderr);
      ClearHeaderInfo();
      m_Loaded = false;
      return false;
    }
  }
  // Both values are divisors later, in the sound clock and in the buffer arithmetic.
  if (c.vorbisHeaders > 0 && (c.vorbisInfo.channels <= 0 || c.vorbisInfo.rate <= 0))
  {
    ConsolePrintf("%s", "Error parsing Vorbis stream headers; corrupt stream?\n");
    ClearHeaderInfo();
    m_Loaded = false;
    return false;
  }
  if (c.theoraHeaders > 0)
  {
    const theora_info& ti = c.theoraInfo;
    // A picture the device's textures cannot hold, one pixel wide, or outside its coded
    // frame is refused before the decoder allocates for it.
    const std::uint32_t limit = MaxPictureSide();
    // The power-of-two test matters when the limit is not one itself: with a limit of 3000, a side
    // of 2500 pads to 4096 and is refused. The offset tests keep the visible picture inside the
    // decoded planes.
    if (ti.frame_width < 2 || ti.frame_height < 1 || ti.frame_width > limit || ti.frame_height > limit ||
        std::uint32_t(NextPowerOfTwoSize(int(ti.frame_width))) > limit || std::uint32_t(NextPowerOfTwoSize(int(ti.frame_height))) > limit ||
        ti.width > limit + kCodedMargin || ti.height > limit + kCodedMargin || ti.offset_x + ti.frame_width > ti.width ||
        ti.offset_y + ti.frame_height > ti.height)
    {
      ErrorString("The movie's picture size is not supported.");
      ClearHeaderInfo();
      m_Loaded = false;
      return false;
    }
    if (theora_decode_init(&c.theoraState, &c.theoraInfo) != 0)
    {
      ConsolePrintf("%s", "Error parsing Theora stream headers; corrupt stream?\n");
      ClearHeaderInfo();
      m_Loaded = false;
      return false;
    }
    c.theoraDecoder = true;
    char duration[] = "DURATION";
    ReadDuration(theora_comment_query(&c.theoraComment, duration, 0), m_Duration);
  }
  else
  {
    // Cleared now, because Cleanup frees a loaded movie's records only for streams whose header
    // count is above 0.
    theora_info_clear(&c.theoraInfo);
    theora_comment_clear(&c.theoraComment);
  }
  if (c.vorbisHeaders > 0)
  {
    if (vorbis_synthesis_init(&c.vorbisDsp, &c.vorbisInfo) != 0)
    {
      // The sound is dropped; the picture still plays.
      ErrorString("Error parsing Vorbis stream headers; corrupt stream?");
      ogg_stream_clear(&c.vorbisStream);
      // With the count at 0 the next test takes its else branch, which frees the Vorbis records.
      c.vorbisHeaders = 0;
    }
  }
  if (c.vorbisHeaders > 0)
  {
    vorbis_block_init(&c.vorbisDsp, &c.vorbisBlock);
    c.vorbisDecoder = true;
    // A readable duration in the sound stream replaces the one from the pictures.
    ReadDuration(VorbisCommentQuery(&c.vorbisComment, "DURATION", 0), m_Duration);
  }
  else
  {
    vorbis_info_clear(&c.vorbisInfo);
    vorbis_comment_clear(&c.vorbisComment);
  }
  m_Loaded = true;
  m_FrameReady = m_AudioBufferFull = m_Primed = m_EndOfData = false;
  m_AudioFill = 0;
  m_AudioSamplePosition = -1;
  m_FrameTime = m_AudioWriteTime = m_LastMovieTime = 0.0;
  m_DecodedFrames = 0;
  // With a clip but no channel yet, the result is the clip's readiness; the movie counts as loaded
  // either way.
  if (m_AudioClip != nullptr && m_AudioChannel == nullptr)
  {
    m_AudioClip->SetMoviePlayback(this);
    return m_AudioClip->IsReadyToPlay();
  }
  return true;
}

// Decoder states go before the info records they were built from, and the Vorbis block before its
// dsp state. Can be called repeatedly, since flags and counts are reset. m_Data is kept, which
// lets Rewind load the same bytes again.
void MoviePlayback::Cleanup()
{
  Codec& c = *m_Codec;
  if (c.vorbisDecoder)
  {
    vorbis_block_clear(&c.vorbisBlock);
    vorbis_dsp_clear(&c.vorbisDsp);
    c.vorbisDecoder = false;
  }
  if (c.theoraDecoder)
  {
    theora_clear(&c.theoraState);
    c.theoraDecoder = false;
  }
  if (m_Loaded)
  {
    // A loaded movie's streams and the records that are still held.
    if (c.vorbisHeaders > 0)
    {
      ogg_stream_clear(&c.vorbisStream);
      vorbis_comment_clear(&c.vorbisComment);
      vorbis_info_clear(&c.vorbisInfo);
    }
    if (c.theoraHeaders > 0)
    {
      ogg_stream_clear(&c.theoraStream);
      theora_comment_clear(&c.theoraComment);
      theora_info_clear(&c.theoraInfo);
    }
    c.theoraHeaders = c.vorbisHeaders = 0;
    c.headerRecords = false;
  }
  else
    ClearHeaderInfo();
  m_Loaded = false;
}

// Holds a reference to the download and tries to load what has arrived. False can simply mean too
// few bytes so far, so the call can be repeated with the same download. Null lets go of the
// current one.
bool MoviePlayback::LoadFromStream(WWW* download)
{
  if (download != m_Download)
  {
    if (download != nullptr)
      download->AddRef();
    if (m_Download != nullptr)
      m_Download->Release();
    m_Download = download;
  }
  if (download == nullptr)
    return false;
  // Stays locked through the load, which reads straight from the download's buffer.
  download->LockData();
  const std::uint64_t size = download->GetSizeNoWait();
  const std::uint8_t* data = download->GetDataNoWait();
  bool loaded = false;
  // A movie shorter than the threshold loads once its download is complete.
  if ((size >= kStreamBytesBeforeLoad || (size != 0 && download->IsDone())) && data != nullptr)
    loaded = LoadMovieData(data, std::size_t(size));
  download->UnlockData();
  return loaded;
}

// Fetches address and size again, as the download may have grown. The read position is an offset,
// so it holds for a new address too.
void MoviePlayback::RefreshFromDownload()
{
  if (m_Download == nullptr)
    return;
  m_Download->LockData();
  m_Data = m_Download->GetDataNoWait();
  m_DataSize = std::size_t(m_Download->GetSizeNoWait());
  m_Download->UnlockData();
}

bool MoviePlayback::IsAudioPlaying()
{
  if (m_AudioClip == nullptr || m_AudioChannel == nullptr)
    return false;
  bool playing = false;
  return m_AudioChannel->isPlaying(&playing) == AudioKit::kOK && playing;
}

// Not a plain getter: it moves m_LastMovieTime and may shift m_StartTime.
double MoviePlayback::GetMovieTime(bool audioPlaying)
{
  if (HasAudio() && audioPlaying)
  {
    const double rate = double(m_Codec->vorbisInfo.rate), channels = double(m_Codec->vorbisInfo.channels);
    // Time of the last decoded sample, plus the time since it was decoded, less the play time of
    // 65536 bytes of 16-bit sound. At 44100 Hz stereo that is about 0.37 s, so sample 88200
    // decoded 0.1 s ago gives about 1.73 s.
    m_LastMovieTime = RealTime() - m_AudioWriteTime + std::max(0.0, double(m_AudioSamplePosition) / rate) - 65536.0 / (channels * rate * 2.0);
    return m_LastMovieTime;
  }
  const MovieClock& clock = m_Clock != nullptr ? *m_Clock : kTimeManagerClock;
  const double capture = clock.GetCaptureFrameTime();
  const double now = capture >= 0.0 ? capture : clock.GetRealTime();
  double elapsed = now - m_StartTime;
  // Without sound one call advances by 0.1 s at most, and the time never runs backwards. With a
  // last time of 2.0 and 5.0 elapsed, the start moves 2.9 later and the result is 2.1, so a stall
  // delays the movie instead of skipping pictures.
  if (elapsed > m_LastMovieTime + 0.1 || elapsed < m_LastMovieTime)
  {
    const double shift = elapsed - m_LastMovieTime - 0.1;
    m_StartTime += shift;
    elapsed = m_LastMovieTime + 0.1;
  }
  m_LastMovieTime = elapsed;
  return elapsed;
}

// Empties the sync buffer of complete pages and offers each to the streams in use. The flags must
// be false for a stream that doesn't exist. A new page also cancels an earlier end of data.
bool MoviePlayback::PageIn(bool video, bool audio)
{
  Codec& c = *m_Codec;
  bool paged = false;
  while (ogg_sync_pageout(&c.sync, &c.page) > 0)
  {
    if (video)
      ogg_stream_pagein(&c.theoraStream, &c.page);
    if (audio)
      ogg_stream_pagein(&c.vorbisStream, &c.page);
    paged = true;
    m_EndOfData = false;
  }
  return paged;
}

// Runs sound, pictures, input and output in turn until a picture is shown or nothing more can be
// done now. True means that a picture came due in this call. Sound is decoded only while its
// channel plays.
bool MoviePlayback::DecodeUntilFrame()
{
  if (m_Data == nullptr && !m_Loaded)
    return false;
  Codec& c = *m_Codec;
  const bool audioPlaying = IsAudioPlaying();
  const bool video = c.theoraDecoder, audio = c.vorbisDecoder;
  const int channels = audio ? c.vorbisInfo.channels : 1;
  const int frameBytes = 2 * channels;
  bool output = false;
  for (;;)
  {
    // 1. Sound.
    if (audio && audioPlaying)
    {
      while (!m_AudioBufferFull)
      {
        float** pcm = nullptr;
        const int samples = vorbis_synthesis_pcmout(&c.vorbisDsp, &pcm);
        // No samples are waiting: feed one packet and ask again. A packet that fails to decode is
        // passed over.
        if (samples <= 0)
        {
          ogg_packet packet;
          if (ogg_stream_packetout(&c.vorbisStream, &packet) <= 0)
            break;
          if (vorbis_synthesis(&c.vorbisBlock, &packet) == 0)
            vorbis_synthesis_blockin(&c.vorbisDsp, &c.vorbisBlock);
          continue;
        }
        // Whole sample frames only: 5.1 takes 12 bytes each, so 1365 frames fill 16380 bytes and
        // the 4 left over count as full.
        const int n = std::min(samples, (kAudioBufferSize - m_AudioFill) / frameBytes);
        std::int16_t* out = reinterpret_cast<std::int16_t*>(m_AudioBuffer.get() + m_AudioFill);
        for (int i = 0; i < n; ++i)
          for (int ch = 0; ch < channels; ++ch)
          {
            *out++ = ToPCM16(pcm[ch][i]);
          }
        // Takes only the n samples copied; the rest come back from the next pcmout call.
        vorbis_synthesis_read(&c.vorbisDsp, n);
        m_AudioFill += n * frameBytes;
        // Full once not one more sample frame fits (5.1 never fills 16384 exactly).
        if (kAudioBufferSize - m_AudioFill < frameBytes)
          m_AudioBufferFull = true;
        // granulepos counts to the end of the samples on offer, of which only n were taken: 5000
        // with 1024 offered and 300 taken gives 4276. While it is unknown, the position is counted
        // on by hand.
        if (c.vorbisDsp.granulepos >= 0)
          m_AudioSamplePosition = c.vorbisDsp.granulepos - samples + n;
        else
          m_AudioSamplePosition += n;
        m_AudioWriteTime = RealTime();
      }
    }
    // 2. Pictures.
    if (video && !m_FrameReady)
    {
      ogg_packet packet;
      // Late pictures are still decoded, because later ones build on them, but are not shown. The
      // loop stops at the first picture that is not yet past.
      while (ogg_stream_packetout(&c.theoraStream, &packet) > 0)
      {
        const int decoded = theora_decode_packetin(&c.theoraState, &packet);
        m_FrameTime = theora_granule_time(&c.theoraState, c.theoraState.granulepos);
        if (decoded == 0 && m_FrameTime >= GetMovieTime(audioPlaying))
        {
          m_FrameReady = true;
          break;
        }
      }
    }
    // 3. and 4. More bytes: the pages already in the sync buffer first (a short
    // movie is read whole with its headers), then the next chunk.
    bool readMore = audio && audioPlaying && !m_AudioBufferFull;
    if (!m_FrameReady && video)
      readMore = true;
    bool starved = false;
    if (readMore || !m_FrameReady)
    {
      const bool paged = PageIn(video, audio);
      // The end is reached when no page came out, no picture waits, no full sound buffer is
      // pending and all bytes are read.
      if (!paged && !m_FrameReady && !(m_AudioBufferFull && audioPlaying) && m_ReadPosition >= m_DataSize)
      {
        m_EndOfData = true;
        return false;
      }
      if (!paged && readMore)
      {
        if (BufferData() > 0)
          PageIn(video, audio);
        else
        {
          // The data is used up: what sound is left goes out as a short buffer.
          starved = true;
          if (m_AudioFill > 0)
            m_AudioBufferFull = true;
        }
      }
    }
    // 5. Hand a full sound buffer to the clip.
    if (m_Primed && audio && audioPlaying && m_AudioBufferFull)
    {
      // A refused buffer stays full and is offered again, so no sound is lost and none is decoded
      // over it.
      if (m_AudioClip->QueueMovieAudio(m_AudioBuffer.get(), std::size_t(m_AudioFill)))
      {
        m_AudioFill = 0;
        m_AudioBufferFull = false;
      }
      else if (starved && !m_FrameReady)
        return output;   // nothing else to do until the clip plays some of its queue: the next frame tries again
    }
    // 6. Show the picture whose time has come.
    if (m_Primed && m_FrameReady && m_FrameTime <= GetMovieTime(audioPlaying))
    {
      yuv_buffer yuv;
      // Without a texture the picture is dropped, yet still marked as used below, so decoding
      // moves on.
      if (m_Texture != nullptr && m_Texture->GetFrameBuffer() != nullptr && theora_decode_YUVout(&c.theoraState, &yuv) == 0)
      {
        YuvPicture picture;
        picture.y = yuv.y;
        picture.u = yuv.u;
        picture.v = yuv.v;
        picture.width = int(c.theoraInfo.frame_width);
        picture.height = int(c.theoraInfo.frame_height);
        picture.yStride = yuv.y_stride;
        picture.uvStride = yuv.uv_stride;
        picture.offsetX = int(c.theoraInfo.offset_x);
        picture.offsetY = int(c.theoraInfo.offset_y);
        picture.chromaStep = 1;
        // Halvings of the colour planes: 4:4:4 has none, 4:2:2 only across, 4:2:0 both ways.
        picture.chromaShiftX = c.theoraInfo.pixelformat == OC_PF_444 ? 0 : 1;
        picture.chromaShiftY = c.theoraInfo.pixelformat == OC_PF_420 ? 1 : 0;
        m_Texture->YuvToRGBA(picture);
        ++m_DecodedFrames;
      }
      m_FrameReady = false;
      output = true;
    }
    // 7. Nothing more to do now.
    // The sound's last bytes are decoded: it waits no more for data.
    const bool audioIdle = m_AudioBufferFull || !audio || !audioPlaying || starved;
    if (m_Primed && audioIdle && (m_FrameReady || !video))
      return output;
    // 8.
    if ((!video || m_FrameReady) && audioIdle)
      m_Primed = true;
    if (m_ReadPosition >= m_DataSize)
      m_Primed = true;
    // At most one picture is shown per call.
    if (output)
      return true;
  }
}

// Drives playback once per frame; true means the texture has a new picture. The data pointer is
// refreshed first, as decoding reads through it.
bool MoviePlayback::Update()
{
  if (!(HasVideo() || HasAudio()) || !m_Playing)
    return false;
  RefreshFromDownload();
  const bool result = DecodeUntilFrame() && m_Texture != nullptr && m_Texture->GetFrameBuffer() != nullptr;
  // While the download still runs, running out of bytes is just a wait: the movie stays in play
  // and tries again on the next update.
  if (m_EndOfData && (m_Download == nullptr || m_Download->IsDone()))
  {
    if (m_Loop)
      Rewind();
    else
    {
      m_Playing = false;
      if (m_AudioChannel != nullptr)
      {
        PauseAudio();
        // Drops what the clip still has queued, so it is not heard when the channel starts again.
        if (m_AudioClip != nullptr)
          m_AudioClip->ClearQueuedAudio();
      }
    }
  }
  return result;
}

// Reloads from the first byte, which also resets buffers and frame counters. Whether the movie is
// playing doesn't change.
void MoviePlayback::Rewind()
{
  Cleanup();
  ogg_sync_reset(&m_Codec->sync);
  RefreshFromDownload();
  if (m_Data != nullptr)
    LoadMovieData(m_Data, m_DataSize);
  const MovieClock& clock = m_Clock != nullptr ? *m_Clock : kTimeManagerClock;
  const double capture = clock.GetCaptureFrameTime();
  // Read after the load, so the time spent loading does not count as movie time.
  m_StartTime = capture >= 0.0 ? capture : clock.GetRealTime();
}

void MoviePlayback::Play()
{
  m_Playing = true;
  if (m_AudioClip != nullptr && m_AudioChannel != nullptr)
    m_AudioChannel->setPaused(false);
}

// The source that plays the sound track is paused, so it knows it is; a channel no
// source owns is paused alone. The owner is resolved as the sources mark their
// channels (a one-shot's mark is tagged).
void MoviePlayback::PauseAudio()
{
  if (m_AudioChannel == nullptr)
    return;
  if (AudioSource* owner = AudioSource::GetSourceFromChannel(m_AudioChannel))
    owner->Pause();
  else
    m_AudioChannel->setPaused(true);
}

void MoviePlayback::Pause()
{
  m_Playing = false;
  PauseAudio();
}

// Unlike Pause, it also empties the clip's queue and goes back to the start, so the next Play
// begins with fresh sound.
void MoviePlayback::Stop()
{
  m_Playing = false;
  if (m_AudioClip != nullptr && m_AudioChannel != nullptr)
  {
    m_AudioClip->ClearQueuedAudio();
    PauseAudio();
  }
  Rewind();
}

void MoviePlayback::SetLoop(bool loop)
{
  m_Loop = loop;
  if (m_AudioChannel != nullptr)
    m_AudioChannel->setMode(loop ? AudioKit::kModeLoopNormal : AudioKit::kModeLoopOff);
}

void MoviePlayback::SetAudioChannel(AudioKit::Channel* channel)
{
  m_AudioChannel = channel;
  // The loop setting may be older than the channel, so it is applied again to the new one.
  SetLoop(m_Loop);
}

void MoviePlayback::ReleaseAudioChannel(AudioKit::Channel* channel)
{
  // A release that arrives for an earlier channel must not detach the current one.
  if (m_AudioChannel == channel)
    m_AudioChannel = nullptr;
}
