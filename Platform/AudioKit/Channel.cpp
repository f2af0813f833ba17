/*
 * Plays one voice: a sound or a generator DSP, mixed block by block into an interleaved float
 * buffer. Start or StartGenerator resets the channel, then Mix runs MixInto for each block, which
 * fetches source frames, resamples them, applies gain and pan and adds them to the output. Release
 * returns the channel to the system's free list when the sound ends, its end clock is reached or
 * stop is called. The public calls take the system's DSP lock and answer kErrInvalidHandle once
 * the channel is not in use.
 */
#include "Platform/AudioKit/Channel.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/AudioKit/FFT.h"
#include "Platform/AudioKit/System.h"

namespace AudioKit
{
// The guard is declared in the calling method's own scope and so holds the lock until that method
// returns. The in-use test has to follow the lock, as the channel may be released while the caller
// waits. Being two statements, it cannot serve as the body of an if without braces.
#define CHANNEL_LOCK \
  std::lock_guard<std::recursive_mutex> hold(m_System->DSPLock()); \
  if (!m_InUse) return kErrInvalidHandle

namespace
{
  const std::uint32_t kDecodeChunk = 4096;
  // Equals twice the largest spectrum size, 8192, which is the most getSpectrum asks for.
  const std::uint32_t kWaveFrames = 16384;
}

// Channels are reused, so whatever the last sound left behind is overwritten. The decode cache
// fields are left alone, because MixInto sends a generator to MixGenerator before it gets to
// Fetch.
void Channel::StartGenerator(DSP* dsp, float rate, std::uint64_t order)
{
  m_Sound = nullptr;
  m_Generator = dsp;
  m_InUse = true;
  m_Paused = false;
  m_Mute = false;
  m_Virtual = false;
  m_Volume = 1;
  m_Pan = 0;
  m_Frequency = rate;
  m_Priority = 128;
  m_Mode = kMode2D | kModeLoopNormal;
  m_Position = 0;
  // An end clock of 0 means no end, and a start clock of 0 starts with the next block.
  m_StartClock = m_EndClock = 0;
  m_Order = order;
  m_Group = nullptr;
  m_Position3D = m_Velocity3D = Vector();
  m_MinDistance = 1;
  m_MaxDistance = 10000;
  m_ConeInside = m_ConeOutside = 360;
  m_ConeOutsideVolume = 1;
  m_ConeOrientation = Vector();
  m_ConeOrientation.z = 1;
  m_DopplerLevel = 1;
  m_PanLevel = 1;
  m_Spread = 0;
  m_Gain3D = m_Pitch3D = 1;
  m_Pan3D = 0;
  m_UserData = nullptr;
  m_OwnDecoder.reset();
  m_Decoder = nullptr;
  m_CaptureWave = false;
}

// Volume, pan, frequency, priority and mode begin at the sound's defaults, and the decode cache is
// emptied so that no frame of the previous sound can be heard. What follows depends on the kind: a
// plain sample needs no decoder, the other two do.
void Channel::Start(System*, Sound* sound, std::uint64_t order)
{
  m_Generator = nullptr;
  m_CaptureWave = false;
  m_Sound = sound;
  m_InUse = true;
  m_Paused = false;
  m_Mute = false;
  m_Virtual = false;
  m_Volume = sound->m_DefaultVolume;
  m_Pan = sound->m_DefaultPan;
  m_Frequency = sound->m_DefaultFrequency;
  m_Priority = sound->m_DefaultPriority;
  m_Mode = sound->m_Mode;
  m_Position = 0;
  m_StartClock = 0;
  m_EndClock = 0;
  m_Order = order;
  m_Group = nullptr;
  m_Position3D = m_Velocity3D = Vector();
  m_MinDistance = 1;
  m_MaxDistance = 10000;
  m_ConeInside = m_ConeOutside = 360;
  m_ConeOutsideVolume = 1;
  m_ConeOrientation = Vector();
  m_ConeOrientation.z = 1;
  m_DopplerLevel = 1;
  m_PanLevel = 1;
  m_Spread = 0;
  m_Gain3D = m_Pitch3D = 1;
  m_Pan3D = m_Pan;
  m_UserData = nullptr;
  m_OwnDecoder.reset();
  m_Decoder = nullptr;
  m_CacheStart = 0;
  m_CacheFrames = 0;
  m_DecoderFrame = 0;
  m_FoundLength = 0;
  if (sound->m_Kind == Sound::kCompressed)
  {
    RawLayout raw;
    // A compressed sound gets a decoder per channel, so several channels can play it at different
    // positions. The result is not examined here; with a null decoder Fetch writes silence.
    OpenDecoder(std::make_unique<MemoryFile>(sound->m_Data.data(), sound->m_Data.size(), true), sound->m_Info.type, raw, m_OwnDecoder);
    m_Decoder = m_OwnDecoder.get();
  }
  else if (sound->m_Kind == Sound::kStream)
  {
    // A stream has one decoder, which belongs to the sound, so it is rewound to match
    // m_DecoderFrame at 0, and the sound notes which channel is using it.
    m_Decoder = sound->m_Decoder.get();
    if (m_Decoder != nullptr)
      m_Decoder->Seek(0);
    sound->m_StreamChannel = this;
  }
}

void Channel::Release()
{
  // Cleared only if the sound still names this channel, since a later Start may have given the
  // stream to another.
  if (m_Sound != nullptr && m_Sound->m_StreamChannel == this)
    m_Sound->m_StreamChannel = nullptr;
  // Tested before the flag is cleared, so that a second Release does not put the channel on the
  // free list twice.
  if (m_InUse)
    m_System->m_FreeChannels.push_back(this);
  m_InUse = false;
  m_Sound = nullptr;
  m_Generator = nullptr;
  m_Decoder = nullptr;
  m_OwnDecoder.reset();
}

// The length given by the sound comes first, then the one Fetch found when the decoder ran out. 0
// means not known yet, which the callers treat as no end.
std::uint64_t Channel::LengthFrames() const
{
  if (m_Sound == nullptr)
    return 0;
  if (m_Sound->m_Info.lengthFrames != 0)
    return m_Sound->m_Info.lengthFrames;
  return m_FoundLength;
}

// Fills dst with count source frames from first on, which may be negative or beyond the end.
// Looping wraps such frames once the length is known; otherwise they become silence. Each pass
// handles one run that is contiguous in the source, so a run may be cut by the sound's end or by
// the end of the cache. Needs m_Sound set.
void Channel::Fetch(std::int64_t first, std::uint32_t count, float* dst)
{
  const int channels = m_Sound->m_Info.channels;
  const std::uint64_t length = LengthFrames();
  const bool loop = Looping();
  std::uint32_t done = 0;
  while (done < count)
  {
    std::int64_t frame = first + done;
    if (loop && length != 0)
    {
      // The remainder keeps the sign of the frame: with length 100, frame -1 stays -1 and the
      // correction makes it 99.
      frame %= std::int64_t(length);
      if (frame < 0)
        frame += std::int64_t(length);
    }
    bool outside = frame < 0 || (length != 0 && std::uint64_t(frame) >= length);
    if (outside)
    {
      // One frame at a time, since the next may lie inside the sound, as frame 0 does after -1.
      std::memset(dst + std::size_t(done) * channels, 0, std::size_t(channels) * sizeof(float));
      ++done;
      continue;
    }
    std::uint32_t run = count - done;
    // Stops the run at the sound's end, so that a loop wraps on the next pass.
    if (length != 0)
      run = std::uint32_t(std::min<std::uint64_t>(run, length - std::uint64_t(frame)));
    if (m_Sound->m_Kind == Sound::kSample)
    {
      // Samples are held as PCM in their own format, so any frame is reached by its byte offset,
      // without cache or decoder.
      std::uint64_t frameBytes = m_Sound->GetFrameBytes();
      PCMToFloats(m_Sound->m_Data.data() + std::size_t(frame) * frameBytes, m_Sound->m_Info.format, std::size_t(run) * channels,
                  dst + std::size_t(done) * channels);
      done += run;
      continue;
    }
    if (m_Decoder == nullptr)
    {
      std::memset(dst + std::size_t(done) * channels, 0, std::size_t(run) * channels * sizeof(float));
      done += run;
      continue;
    }
    // The cache holds one decoded chunk. Backwards play at frame 10000 refills from 5905, which is
    // 10000 - 4096 + 1, so the frames wanted next are already there.
    if (frame < m_CacheStart || frame >= m_CacheStart + m_CacheFrames)
    {
      // Refill: backwards play decodes the chunk that ends at the frame.
      std::int64_t start = m_Frequency < 0 ? std::max<std::int64_t>(0, frame - std::int64_t(kDecodeChunk) + 1) : frame;
      // Forward play finds the decoder already at the right frame and reads on without a seek.
      if (start != m_DecoderFrame)
      {
        m_Decoder->Seek(std::uint64_t(start));
        m_DecoderFrame = start;
      }
      m_Cache.resize(std::size_t(kDecodeChunk) * channels);
      std::uint32_t got = 0;
      m_Decoder->Read(m_Cache.data(), kDecodeChunk, &got);
      m_CacheStart = start;
      m_CacheFrames = got;
      m_DecoderFrame = start + got;
      if (got == 0 || frame >= m_CacheStart + m_CacheFrames)
      {
        // The decoder ended here: that is the sound's length from now on.
        if (m_Sound->m_Info.lengthFrames == 0)
          m_FoundLength = std::uint64_t(std::max<std::int64_t>(start + got, 1));
        std::memset(dst + std::size_t(done) * channels, 0, std::size_t(channels) * sizeof(float));
        ++done;
        continue;
      }
    }
    std::uint32_t available = std::uint32_t(m_CacheStart + m_CacheFrames - frame);
    // With 500 frames wanted and 200 left in the cache, 200 are copied and the next pass refills.
    std::uint32_t n = std::min(run, available);
    std::memcpy(dst + std::size_t(done) * channels, m_Cache.data() + std::size_t(frame - m_CacheStart) * channels,
                std::size_t(n) * channels * sizeof(float));
    done += n;
  }
}

// Adds the channel's next block to out. A null out produces no sound but still moves the position,
// so the channel keeps its place in time. The separate capture path is taken only after
// getWaveData has asked for it.
void Channel::Mix(float* out, std::uint32_t frames, int outChannels, int outRate, std::uint64_t clock)
{
  if (!m_CaptureWave || out == nullptr)
  {
    MixInto(out, frames, outChannels, outRate, clock);
    return;
  }
  // Recorded for getWaveData: mixed apart, then added.
  const std::size_t n = std::size_t(frames) * outChannels;
  // Zeroed each time because MixInto adds to its buffer instead of overwriting it.
  m_CaptureBlock.assign(n, 0.0f);
  MixInto(m_CaptureBlock.data(), frames, outChannels, outRate, clock);
  for (std::size_t i = 0; i < n; ++i)
    out[i] += m_CaptureBlock[i];
  // Also true on the first block after capture is switched on, because getWaveData sets the count
  // to 0.
  if (m_WaveChannels != outChannels)
  {
    m_WaveChannels = outChannels;
    m_WaveRing.assign(std::size_t(kWaveFrames) * outChannels, 0.0f);
    m_WavePos = 0;
  }
  for (std::uint32_t i = 0; i < frames; ++i)
  {
    std::memcpy(&m_WaveRing[std::size_t(m_WavePos) * outChannels], &m_CaptureBlock[std::size_t(i) * outChannels], sizeof(float) * outChannels);
    // The position names the oldest frame, the next to be overwritten; getWaveData counts back
    // from it.
    m_WavePos = (m_WavePos + 1) % kWaveFrames;
  }
}

void Channel::MixGenerator(float* out, std::uint32_t offset, std::uint32_t frames, int outChannels, int outRate)
{
  const std::size_t n = std::size_t(frames) * outChannels;
  m_Scratch.assign(n, 0.0f);
  // Run before the null test on out, so the DSP is called for silent blocks too.
  m_Generator->Process(m_Scratch.data(), frames, outChannels, outRate);
  float gain = m_Mute ? 0.0f : m_Volume;
  if (m_Group != nullptr)
    gain *= m_Group->EffectiveVolume();
  float pan = m_Pan;
  if (m_Mode & kMode3D)
  {
    gain *= m_Gain3D;
    pan = m_Pan3D;
  }
  // Pan only lowers the far side: 0 leaves both at full gain, 0.5 halves the left and keeps the
  // right.
  float left = gain * std::min(1.0f, 1.0f - pan), right = gain * std::min(1.0f, 1.0f + pan);
  if (out == nullptr)
    return;
  float* o = out + std::size_t(offset) * outChannels;
  for (std::uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < outChannels; ++c)
      o[std::size_t(i) * outChannels + c] += m_Scratch[std::size_t(i) * outChannels + c] * (c == 0 ? left : c == 1 ? right : gain);
}

// Copies the last count samples of one output channel, oldest first. The first call only switches
// the recording on and returns zeros; real data follows once a block has been mixed.
Result Channel::getWaveData(float* data, int count, int channelOffset)
{
  if (data == nullptr || count <= 0 || count > int(kWaveFrames) || channelOffset < 0)
    return kErrInvalidParam;
  CHANNEL_LOCK;
  if (!m_CaptureWave)
  {
    m_CaptureWave = true;
    m_WaveChannels = 0;
  }
  if (m_WaveChannels == 0 || channelOffset >= m_WaveChannels)
  {
    std::fill(data, data + count, 0.0f);
    // Before the first captured block the number of channels is unknown, so the offset cannot be
    // judged and silence is a valid answer.
    return m_WaveChannels == 0 ? kOK : kErrInvalidParam;
  }
  // The ring size is added before subtracting to keep the unsigned value from wrapping: position
  // 100 and count 256 start at 16228.
  std::uint32_t start = (m_WavePos + kWaveFrames - std::uint32_t(count)) % kWaveFrames;
  for (int i = 0; i < count; ++i)
    data[i] = m_WaveRing[std::size_t((start + std::uint32_t(i)) % kWaveFrames) * m_WaveChannels + std::size_t(channelOffset)];
  return kOK;
}

// Gives count magnitudes from twice as many of the latest samples, so 8192 uses the whole ring.
Result Channel::getSpectrum(float* data, int count, int channelOffset, int window)
{
  // A power of two has a single bit set, so ANDing it with itself minus one gives zero.
  if (data == nullptr || count < 64 || count > 8192 || (count & (count - 1)) != 0)
    return kErrInvalidParam;
  std::vector<float> wave(std::size_t(count) * 2);
  Result result = getWaveData(wave.data(), count * 2, channelOffset);
  if (result != kOK)
    return result;
  MagnitudeSpectrum(wave.data(), count, window, data);
  return kOK;
}

// Works out which part of the block is audible from the clocks, then mixes it and moves the
// position. clock is the DSP clock at the block's first frame. May release the channel, after
// which m_Sound is null.
void Channel::MixInto(float* out, std::uint32_t frames, int outChannels, int outRate, std::uint64_t clock)
{
  // A paused channel keeps its position, and its end clock is not looked at until it resumes.
  if (m_Paused || (m_Group != nullptr && m_Group->EffectivelyPaused()))
    return;
  std::uint32_t offset = 0;
  if (m_StartClock > clock)
  {
    if (m_StartClock >= clock + frames)
      return;
    // With clock 1000, 512 frames and a start at 1200, the first 200 output frames are skipped and
    // 312 remain.
    offset = std::uint32_t(m_StartClock - clock);
  }
  std::uint32_t mixFrames = frames - offset;
  // In the same block an end at 1300 leaves 1300 - 1000 - 200 = 100 frames; an end at or before
  // the start leaves none.
  if (m_EndClock != 0 && m_EndClock < clock + frames)
    mixFrames = m_EndClock > clock + offset ? std::uint32_t(m_EndClock - clock - offset) : 0;
  if (m_Generator != nullptr)
  {
    MixGenerator(out, offset, mixFrames, outChannels, outRate);
    if (m_EndClock != 0 && m_EndClock <= clock + frames)
      Release();
    return;
  }
  if (m_Sound == nullptr)
    return;
  const int channels = m_Sound->m_Info.channels;
  const bool is3D = (m_Mode & kMode3D) != 0;
  // Source frames per output frame: 22050 Hz into 44100 gives 0.5. A negative frequency makes it
  // negative and plays backwards.
  double step = double(m_Frequency) * (is3D ? m_Pitch3D : 1.0f) / double(outRate);
  // Bounds the source frames fetched per block: 1024 output frames need about 65536 at most.
  step = std::clamp(step, -64.0, 64.0);
  double startPos = m_Position;
  double endPos = m_Position + step * mixFrames;
  // Takes in a margin for interpolation, which reads the frame at the position and the one after.
  // From position 10 at step 0.5, 100 frames give lo 9 and hi 62, so 53 frames are fetched. The
  // lower bound works for backwards play too, where the end is the smaller value.
  std::int64_t lo = std::int64_t(std::floor(std::min(startPos, endPos))) - 1;
  std::int64_t hi = std::int64_t(std::floor(std::max(startPos, endPos))) + 2;
  std::uint32_t count = std::uint32_t(hi - lo);
  m_Scratch.resize(std::size_t(count) * channels);
  Fetch(lo, count, m_Scratch.data());

  float gain = m_Mute ? 0.0f : m_Volume;
  if (m_Group != nullptr)
    gain *= m_Group->EffectiveVolume();
  float pan = m_Pan;
  if (is3D)
  {
    gain *= m_Gain3D;
    pan = m_Pan3D;
  }
  float left = gain * std::min(1.0f, 1.0f - pan);
  float right = gain * std::min(1.0f, 1.0f + pan);

  const bool loop = Looping();
  // Read after Fetch, which may just have discovered the length.
  const std::uint64_t length = LengthFrames();
  // Frames before a sound that does not loop runs off either end.
  std::uint32_t playable = mixFrames;
  bool ended = false;
  if (!loop)
  {
    // Counts the output frames left. Forwards, 10 source frames at step 2 last for 5. Backwards,
    // the extra 1 counts frame 0 as well, so position 10 at step -1 has about 11. A step of 0, or
    // forward play with unknown length, has no end, which 1e18 stands for.
    double limit = step > 0 ? (length != 0 ? (double(length) - m_Position) / step : 1e18) : step < 0 ? (m_Position + 1e-9) / -step + 1 : 1e18;
    if (m_Position < 0 || (length != 0 && m_Position >= double(length)))
      limit = 0;
    // A sound that ends exactly with the block is released in the next one, where the limit is 0.
    if (limit < double(mixFrames))
    {
      // Rounded up because a started frame still counts: a limit of 2.5 plays steps 0, 1 and 2.
      // The small subtraction keeps a rounding error from adding another.
      playable = std::uint32_t(std::max(0.0, std::ceil(limit - 1e-9)));
      ended = true;
    }
  }
  double pos = m_Position;
  const double loD = double(lo);
  // Mono into stereo has its own loop, which gives what the general one below would without
  // choosing a layout for every sample.
  if (out != nullptr && channels == 1 && outChannels == 2)
  {
    float* o = out + std::size_t(offset) * 2;
    const float* base = m_Scratch.data();
    for (std::uint32_t i = 0; i < playable; ++i)
    {
      // pos - lo is at least 1 here, so truncation is the floor (and no libm call).
      double rel = pos - loD;
      std::int64_t whole = std::int64_t(rel);
      float frac = float(rel - double(whole));
      // Interpolation reads at + 1 as well, so the index stops at the last frame but one.
      std::size_t at = std::min<std::size_t>(std::size_t(whole), count - 2);
      float v = base[at] + (base[at + 1] - base[at]) * frac;
      o[i * 2] += v * left;
      o[i * 2 + 1] += v * right;
      pos += step;
    }
  }
  else if (out != nullptr)
  {
    for (std::uint32_t i = 0; i < playable; ++i)
    {
      // pos - lo is at least 1 here, so truncation is the floor (and no libm call).
      double rel = pos - loD;
      std::int64_t whole = std::int64_t(rel);
      float frac = float(rel - double(whole));
      // The same bound as in the mono loop, here in frames of several channels.
      std::size_t at = std::min<std::size_t>(std::size_t(whole), count - 2);
      const float* s0 = &m_Scratch[at * channels];
      const float* s1 = s0 + channels;
      float* o = out + std::size_t(offset + i) * outChannels;
      // One output channel gets the average of the source channels, without pan. A mono source
      // goes to the first two outputs by pan. Otherwise channels map one to one, and those beyond
      // the outputs wrap round: source channel 2 lands on output 0 in stereo.
      for (int c = 0; c < channels; ++c)
      {
        float v = s0[c] + (s1[c] - s0[c]) * frac;
        if (outChannels == 1)
          o[0] += v * gain / float(channels);
        else if (channels == 1)
        {
          o[0] += v * left;
          o[1] += v * right;
        }
        else if (c < 2)
          o[c] += v * (c == 0 ? left : right);
        else
          o[c % outChannels] += v * gain;
      }
      pos += step;
    }
  }
  else
    pos += step * playable;
  if (!ended && loop)
  {
    if (length != 0)
    {
      // Keeps the position inside the sound in both directions: with length 100, 103 becomes 3 and
      // -3 becomes 97. Without it the position would grow for as long as the loop plays.
      pos = std::fmod(pos, double(length));
      if (pos < 0)
        pos += double(length);
    }
  }
  m_Position = pos;
  // Comes last because Release clears the sound and the decoder used above.
  if (ended || (m_EndClock != 0 && m_EndClock <= clock + frames))
    Release();
}

// The channel is free for reuse afterwards; until then its other calls answer kErrInvalidHandle.
Result Channel::stop()
{
  CHANNEL_LOCK;
  Release();
  return kOK;
}

Result Channel::setPaused(bool paused) { CHANNEL_LOCK; m_Paused = paused; return kOK; }
Result Channel::getPaused(bool* paused) { CHANNEL_LOCK; *paused = m_Paused; return kOK; }

// The answer is set to false before the lock macro, which returns early for a channel not in use.
// A paused or virtual channel still counts as playing.
Result Channel::isPlaying(bool* playing)
{
  *playing = false;
  CHANNEL_LOCK;
  *playing = true;
  return kOK;
}

Result Channel::isVirtual(bool* isVirtual) { CHANNEL_LOCK; *isVirtual = m_Virtual; return kOK; }

Result Channel::setVolume(float volume)
{
  // Checked first, since clamp would let NaN through into the mix.
  if (!std::isfinite(volume))
    return kErrInvalidParam;
  CHANNEL_LOCK;
  m_Volume = std::clamp(volume, 0.0f, 1.0f);
  return kOK;
}

Result Channel::getVolume(float* volume) { CHANNEL_LOCK; *volume = m_Volume; return kOK; }

// The sign gives the direction. A channel at position 0 of a 1000-frame sound that turns backwards
// is moved to 999, because from 0 it would end almost at once.
Result Channel::setFrequency(float frequency)
{
  if (!std::isfinite(frequency))
    return kErrInvalidParam;
  CHANNEL_LOCK;
  // Turning backwards at the start begins from the end.
  if (frequency < 0 && m_Frequency >= 0 && m_Position <= 0 && LengthFrames() != 0)
    m_Position = double(LengthFrames()) - 1;
  m_Frequency = frequency;
  return kOK;
}

Result Channel::getFrequency(float* frequency) { CHANNEL_LOCK; *frequency = m_Frequency; return kOK; }

Result Channel::setPan(float pan)
{
  if (!std::isfinite(pan))
    return kErrInvalidParam;
  CHANNEL_LOCK;
  m_Pan = std::clamp(pan, -1.0f, 1.0f);
  m_System->Update3D(this);
  return kOK;
}

Result Channel::getPan(float* pan) { CHANNEL_LOCK; *pan = m_Pan; return kOK; }
Result Channel::setMute(bool mute) { CHANNEL_LOCK; m_Mute = mute; return kOK; }
Result Channel::getMute(bool* mute) { CHANNEL_LOCK; *mute = m_Mute; return kOK; }

Result Channel::setPriority(int priority)
{
  if (priority < 0 || priority > 256)
    return kErrInvalidParam;
  CHANNEL_LOCK;
  m_Priority = priority;
  return kOK;
}

Result Channel::getPriority(int* priority) { CHANNEL_LOCK; *priority = m_Priority; return kOK; }

// Moves the play position, given in milliseconds, frames or bytes. A generator has no position, so
// the call succeeds without doing anything.
Result Channel::setPosition(unsigned int position, int timeUnit)
{
  CHANNEL_LOCK;
  if (m_Sound == nullptr)
    return kOK;
  double frames = 0;
  int rate = m_Sound->m_Info.frequency;
  switch (timeUnit)
  {
    // 1500 ms at 44100 Hz is frame 66150.
    case kTimeUnitMS: frames = double(position) * rate / 1000.0; break;
    case kTimeUnitPCM: frames = position; break;
    // The integer division drops a partial frame: with 4-byte frames, byte 10 is frame 2. The
    // maximum guards against a frame size of 0.
    case kTimeUnitPCMBytes: frames = double(position / std::max<std::uint64_t>(1, m_Sound->GetFrameBytes())); break;
    default: return kErrInvalidParam;
  }
  std::uint64_t length = LengthFrames();
  // The length itself is already outside. While the length is unknown, no position is refused.
  if (length != 0 && frames >= double(length))
    return kErrInvalidPosition;
  // The decoder is not touched here: Fetch seeks it when the new frame is not in the cache.
  m_Position = frames;
  if (m_Sound->m_PCMSetPos != nullptr)
    m_Sound->m_PCMSetPos(m_Sound, 0, position, unsigned(timeUnit));
  return kOK;
}

Result Channel::getPosition(unsigned int* position, int timeUnit)
{
  CHANNEL_LOCK;
  if (m_Sound == nullptr)
  {
    *position = 0;
    return kOK;
  }
  int rate = std::max(1, m_Sound->m_Info.frequency);
  // Backwards play can leave the position slightly below 0, and converting a negative double to
  // unsigned is undefined.
  double frames = std::max(0.0, m_Position);
  switch (timeUnit)
  {
    case kTimeUnitMS: *position = unsigned(frames * 1000.0 / rate); break;
    case kTimeUnitPCM: *position = unsigned(frames); break;
    case kTimeUnitPCMBytes: *position = unsigned(std::uint64_t(frames) * m_Sound->GetFrameBytes()); break;
    default: return kErrInvalidParam;
  }
  return kOK;
}

Result Channel::setDelay(int delayType, unsigned int hi, unsigned int lo)
{
  CHANNEL_LOCK;
  // Widened before the shift so that the high half is not lost: hi 1 and lo 0 make 4294967296.
  std::uint64_t clock = std::uint64_t(hi) << 32 | lo;
  if (delayType == kDelayDSPClockStart)
    m_StartClock = clock;
  else if (delayType == kDelayDSPClockEnd)
    m_EndClock = clock;
  else
    return kErrInvalidParam;
  return kOK;
}

Result Channel::getDelay(int delayType, unsigned int* hi, unsigned int* lo)
{
  CHANNEL_LOCK;
  std::uint64_t clock = delayType == kDelayDSPClockEnd ? m_EndClock : m_StartClock;
  *hi = unsigned(clock >> 32);
  *lo = unsigned(clock);
  return kOK;
}

// Only the pointer is kept, and the mixer reads the group's volume and pause state through it for
// each block, so the group must live as long as it is set. Null means no group.
Result Channel::setChannelGroup(ChannelGroup* group) { CHANNEL_LOCK; m_Group = group; return kOK; }
Result Channel::getChannelGroup(ChannelGroup** group) { CHANNEL_LOCK; *group = m_Group; return kOK; }

// Replaces the 2D/3D choice and the loop choice separately, each only when mode names one. Passing
// kModeLoopNormal alone therefore leaves a 3D channel 3D, and bits outside these two sets are
// ignored.
Result Channel::setMode(Mode mode)
{
  CHANNEL_LOCK;
  const Mode changeable = kMode2D | kMode3D | kModeLoopOff | kModeLoopNormal | kModeLoopBidi;
  if (mode & (kMode2D | kMode3D))
    m_Mode &= ~(kMode2D | kMode3D);
  if (mode & (kModeLoopOff | kModeLoopNormal | kModeLoopBidi))
    m_Mode &= ~(kModeLoopOff | kModeLoopNormal | kModeLoopBidi);
  m_Mode |= mode & changeable;
  m_System->Update3D(this);
  return kOK;
}

Result Channel::getMode(Mode* mode) { CHANNEL_LOCK; *mode = m_Mode; return kOK; }

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
  CHANNEL_LOCK;
  if (!(m_Mode & kMode3D))
    return kErrNeeds3D;
  // A null pointer leaves the stored value as it is, so either can be set alone.
  if (position) m_Position3D = *position;
  if (velocity) m_Velocity3D = *velocity;
  m_System->Update3D(this);
  return kOK;
}

Result Channel::get3DAttributes(Vector* position, Vector* velocity)
{
  CHANNEL_LOCK;
  if (position) *position = m_Position3D;
  if (velocity) *velocity = m_Velocity3D;
  return kOK;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
  // Written as negated comparisons so that NaN is refused too. A finite maximum that is not below
  // the minimum also rules out an infinite minimum.
  if (!(minDistance >= 0) || !(maxDistance >= minDistance) || !std::isfinite(maxDistance))
    return kErrInvalidParam;
  CHANNEL_LOCK;
  m_MinDistance = minDistance;
  m_MaxDistance = maxDistance;
  m_System->Update3D(this);
  return kOK;
}

Result Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
  CHANNEL_LOCK;
  if (minDistance) *minDistance = m_MinDistance;
  if (maxDistance) *maxDistance = m_MaxDistance;
  return kOK;
}

Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
  // The angles are compared before clamping, which keeps their order: 400 and 500 both become 360.
  if (!std::isfinite(insideAngle) || !std::isfinite(outsideAngle) || !std::isfinite(outsideVolume) || outsideAngle < insideAngle)
    return kErrInvalidParam;
  CHANNEL_LOCK;
  m_ConeInside = std::clamp(insideAngle, 0.0f, 360.0f);
  m_ConeOutside = std::clamp(outsideAngle, 0.0f, 360.0f);
  m_ConeOutsideVolume = std::clamp(outsideVolume, 0.0f, 1.0f);
  m_System->Update3D(this);
  return kOK;
}

Result Channel::set3DConeOrientation(const Vector* orientation)
{
  if (orientation == nullptr)
    return kErrInvalidParam;
  CHANNEL_LOCK;
  m_ConeOrientation = *orientation;
  m_System->Update3D(this);
  return kOK;
}

Result Channel::set3DDopplerLevel(float level)
{
  if (!std::isfinite(level))
    return kErrInvalidParam;
  CHANNEL_LOCK;
  m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
  m_System->Update3D(this);
  return kOK;
}

Result Channel::set3DPanLevel(float level)
{
  if (!std::isfinite(level))
    return kErrInvalidParam;
  CHANNEL_LOCK;
  m_PanLevel = std::clamp(level, 0.0f, 1.0f);
  m_System->Update3D(this);
  return kOK;
}

Result Channel::set3DSpread(float angle)
{
  if (!std::isfinite(angle))
    return kErrInvalidParam;
  CHANNEL_LOCK;
  m_Spread = std::clamp(angle, 0.0f, 360.0f);
  m_System->Update3D(this);
  return kOK;
}

// Reports the factors MixInto would apply. In 2D the gain and pitch are 1 and the pan is the plain
// one, whatever the stored 3D values are. Any pointer may be null.
Result Channel::get3DAudibility(float* gain, float* pitch, float* pan)
{
  CHANNEL_LOCK;
  const bool is3D = (m_Mode & kMode3D) != 0;
  if (gain) *gain = is3D ? m_Gain3D : 1.0f;
  if (pitch) *pitch = is3D ? m_Pitch3D : 1.0f;
  if (pan) *pan = is3D ? m_Pan3D : m_Pan;
  return kOK;
}

Result Channel::setUserData(void* data) { CHANNEL_LOCK; m_UserData = data; return kOK; }
Result Channel::getUserData(void** data) { *data = nullptr; CHANNEL_LOCK; *data = m_UserData; return kOK; }
// Cleared before the lock macro, so a channel not in use gives null along with the error. A
// generator also gives null, but with kOK.
Result Channel::getCurrentSound(Sound** sound) { *sound = nullptr; CHANNEL_LOCK; *sound = m_Sound; return kOK; }
}
