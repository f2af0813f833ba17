// The sound kit's mixer and decoder beside their peers: 64 voices of a
// 44.1 kHz signal resampled to 48 kHz with volume and pan into 1024-frame
// float blocks, against SDL_MixAudioFormat (AUDIO_F32) adding the same voices
// already resampled and panned, and memcpy of the same bytes; Ogg Vorbis
// decoded through the kit against ov_read_float directly.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Platform/AudioKit/AudioDecoder.h"
#include "Platform/AudioKit/System.h"

// Declared outside the unnamed namespace so that it refers to a function with external linkage.
std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate);

using namespace AudioKit;

namespace
{
const int kVoices = 64;
const std::uint32_t kBlock = 1024;
const int kSourceFrames = 44100 * 2;

// Pitches repeat every 16 voices, from 110 to 1760 Hz. All are whole numbers of hertz, so two
// seconds hold whole cycles and the sound loops without a click.
std::vector<float> VoiceSignal(int voice, int frames, int rate)
{
  std::vector<float> out(static_cast<std::size_t>(frames));
  double frequency = 110.0 * (1 + voice % 16);
  for (int i = 0; i < frames; ++i)
    out[std::size_t(i)] = float(0.25 * std::sin(2.0 * M_PI * frequency * i / rate));
  return out;
}

float VoiceVolume(int voice) { return 0.3f + 0.01f * float(voice); }
// Dividing by kVoices - 1 makes the ends exact: voice 0 is at -1 and voice 63 at +1.
float VoicePan(int voice) { return -1.0f + 2.0f * float(voice) / float(kVoices - 1); }

void BM_audio_Mix64Voices_Kit(benchmark::State& state)
{
  System* system = nullptr;
  System_Create(&system, nullptr);
  system->setOutput(kOutputNoSoundNRT);
  // The output runs at 48000 Hz while the sounds below are 44100 Hz, which forces a resample for
  // each voice.
  system->setSoftwareFormat(48000, kFormatPCMFloat, 2, 0, 0);
  system->init(100, 0, nullptr);
  std::vector<std::vector<float> > signals;
  for (int v = 0; v < kVoices; ++v)
  {
    // When the outer vector grows it moves the inner vectors but not their samples, so the
    // pointers given to createSound for earlier voices stay valid.
    signals.push_back(VoiceSignal(v, kSourceFrames, 44100));
    CreateSoundExInfo exinfo;
    // Raw samples carry no header, so the layout is spelled out here. The length is in bytes:
    // 88200 frames of 4 bytes are 352800.
    exinfo.length = unsigned(signals.back().size() * sizeof(float));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 44100;
    exinfo.format = kFormatPCMFloat;
    Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(signals.back().data()), kModeOpenMemory | kModeOpenRaw | kModeLoopNormal, &exinfo, &sound);
    Channel* channel = nullptr;
    // Starts paused, so that volume and pan are in place before the voice is first mixed.
    system->playSound(kChannelFree, sound, true, &channel);
    channel->setVolume(VoiceVolume(v));
    channel->setPan(VoicePan(v));
    channel->setPaused(false);
  }
  std::vector<float> out(kBlock * 2);
  for (auto _ : state)
  {
    // Nothing else drives the mixer: each iteration pulls one block of 1024 stereo frames, and
    // that pull is the work being timed.
    system->getOfflineOutput()->Pull(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts stereo output bytes per voice, 64 * 1024 * 2 * 4 = 524288 an iteration. The three
  // mixing benchmarks share the formula, so their rates compare directly.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kVoices * kBlock * 2 * 4);
  system->release();
}
BENCHMARK(BM_audio_Mix64Voices_Kit);

// The peer is given the work the kit does per voice beforehand: resampled, scaled, panned.
void BM_audio_Mix64Voices_SDLMixAudioFormat(benchmark::State& state)
{
  const int frames = 48000 * 2;
  std::vector<std::vector<float> > voices;
  for (int v = 0; v < kVoices; ++v)
  {
    std::vector<float> mono = VoiceSignal(v, frames, 48000);
    std::vector<float> stereo(std::size_t(frames) * 2);
    // Pan acts as a balance: the centre keeps both sides at full volume and moving away lowers
    // only the far side. Voice 0 (volume 0.3, pan -1) gets left 0.3 and right 0.
    float left = VoiceVolume(v) * std::min(1.0f, 1.0f - VoicePan(v));
    float right = VoiceVolume(v) * std::min(1.0f, 1.0f + VoicePan(v));
    for (int i = 0; i < frames; ++i)
    {
      stereo[std::size_t(i) * 2] = mono[std::size_t(i)] * left;
      stereo[std::size_t(i) * 2 + 1] = mono[std::size_t(i)] * right;
    }
    voices.push_back(std::move(stereo));
  }
  std::vector<float> out(kBlock * 2);
  std::size_t at = 0;
  for (auto _ : state)
  {
    // SDL_MixAudioFormat adds to what is already in the destination, so each block has to start
    // from silence.
    std::memset(out.data(), 0, out.size() * sizeof(float));
    for (const std::vector<float>& voice : voices)
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(voice.data() + at * 2), AUDIO_F32SYS,
                         Uint32(kBlock * 2 * sizeof(float)), SDL_MIX_MAXVOLUME);
    // Counted in frames and kept below 96000 - 1024 = 94976, so a whole block can still be read.
    // After 94208 comes 95232, which wraps to 256.
    at = (at + kBlock) % std::size_t(frames - kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kVoices * kBlock * 2 * 4);
}
BENCHMARK(BM_audio_Mix64Voices_SDLMixAudioFormat);

void BM_audio_Mix64Voices_Memcpy(benchmark::State& state)
{
  std::vector<float> source(std::size_t(kVoices) * kBlock * 2, 0.25f);
  std::vector<float> out(source.size());
  for (auto _ : state)
  {
    std::memcpy(out.data(), source.data(), source.size() * sizeof(float));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kVoices * kBlock * 2 * 4);
}
BENCHMARK(BM_audio_Mix64Voices_Memcpy);

// Encoded once, on the first call, and shared by both decoding benchmarks. They fetch it before
// their timed loops, so the encoder's time is not measured.
const std::vector<std::uint8_t>& OggInput()
{
  static const std::vector<std::uint8_t> ogg = [] {
    std::vector<float> stereo(std::size_t(44100) * 10 * 2);
    for (std::size_t i = 0; i < stereo.size() / 2; ++i)
    {
      stereo[i * 2] = float(0.3 * std::sin(2.0 * M_PI * 440.0 * double(i) / 44100.0));
      stereo[i * 2 + 1] = float(0.3 * std::sin(2.0 * M_PI * 660.0 * double(i) / 44100.0));
    }
    return EncodeOggVorbis(stereo, 2, 44100);
  }();
  return ogg;
}

void BM_audio_DecodeOgg_Kit(benchmark::State& state)
{
  const std::vector<std::uint8_t>& ogg = OggInput();
  std::vector<float> block(4096 * 2);
  std::int64_t frames = 0;
  for (auto _ : state)
  {
    // Opening the decoder is inside the timed loop, as ov_open_callbacks is for the peer, so both
    // pay for reading the headers.
    std::unique_ptr<Decoder> decoder;
    OpenDecoder(std::make_unique<MemoryFile>(ogg.data(), ogg.size(), true), kSoundTypeOggVorbis, RawLayout(), decoder);
    std::uint32_t got = 0;
    do
    {
      decoder->Read(block.data(), 4096, &got);
      frames += got;
    } while (got != 0);
    benchmark::DoNotOptimize(block.data());
  }
  // Items are frames actually decoded, summed over all iterations, so the rate reads as frames a
  // second.
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_audio_DecodeOgg_Kit)->Unit(benchmark::kMillisecond);

// Lets vorbisfile read from memory through stdio-style callbacks. It only borrows the bytes, which
// must outlive the OggVorbis_File.
struct MemoryReader
{
  const std::vector<std::uint8_t>* bytes;
  std::size_t at;
  static size_t Read(void* buffer, size_t size, size_t count, void* self)
  {
    MemoryReader& r = *static_cast<MemoryReader*>(self);
    // Cut to what is left, so at the end of the data the result is 0, which vorbisfile takes as
    // end of file.
    std::size_t n = std::min(size * count, r.bytes->size() - r.at);
    std::memcpy(buffer, r.bytes->data() + r.at, n);
    r.at += n;
    return n / size;
  }
  static int Seek(void* self, ogg_int64_t offset, int whence)
  {
    MemoryReader& r = *static_cast<MemoryReader*>(self);
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? std::int64_t(r.at) : std::int64_t(r.bytes->size());
    r.at = std::size_t(base + offset);
    return 0;
  }
  static long Tell(void* self) { return long(static_cast<MemoryReader*>(self)->at); }
};

void BM_audio_DecodeOgg_VorbisFile(benchmark::State& state)
{
  const std::vector<std::uint8_t>& ogg = OggInput();
  std::vector<float> block(4096 * 2);
  std::int64_t frames = 0;
  for (auto _ : state)
  {
    MemoryReader reader{&ogg, 0};
    OggVorbis_File vf;
    // The null entry is the close callback: the reader is a local variable, so ov_clear has
    // nothing to close.
    ov_callbacks callbacks = {&MemoryReader::Read, &MemoryReader::Seek, nullptr, &MemoryReader::Tell};
    ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks);
    for (;;)
    {
      float** pcm = nullptr;
      int section = 0;
      // May return fewer than the 4096 frames asked for. The samples stay in the library's own
      // buffers, one array a channel, hence the interleaving copy below.
      long got = ov_read_float(&vf, &pcm, 4096, &section);
      // Zero is the end of the stream and a negative value an error; either ends the loop.
      if (got <= 0)
        break;
      for (long f = 0; f < got; ++f)
      {
        block[std::size_t(f) * 2] = pcm[0][f];
        block[std::size_t(f) * 2 + 1] = pcm[1][f];
      }
      frames += got;
    }
    // Frees the decoder state of this pass, since the next iteration opens a new one.
    ov_clear(&vf);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_audio_DecodeOgg_VorbisFile)->Unit(benchmark::kMillisecond);
}
