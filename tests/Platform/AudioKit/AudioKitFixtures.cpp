// Encoded fixtures made from known signals with the encoder libraries.
#include <lame/lame.h>
#include <cstdlib>
#include "AudioKitTestSupport.h"
#include "SampleGame/Builder/OggVorbisEncoder.h"

std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate)
{
  return EncodeOggVorbis(samples, channels, rate, 0.6f, 1234);
}

std::vector<std::uint8_t> EncodeMp3(const std::vector<float>& samples, int channels, int rate)
{
  lame_global_flags* lame = lame_init();
  lame_set_num_channels(lame, channels);
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, 128);
  lame_set_quality(lame, 5);
  lame_init_params(lame);
  int frames = int(samples.size() / std::size_t(channels));
  std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
  {
    left[std::size_t(i)] = samples[std::size_t(i) * channels] * 32768.0f;
    right[std::size_t(i)] = samples[std::size_t(i) * channels + (channels - 1)] * 32768.0f;
  }
  std::vector<std::uint8_t> out(std::size_t(1.25 * frames + 7200));
  int written = lame_encode_buffer_float(lame, left.data(), right.data(), frames, out.data(), int(out.size()));
  int flushed = lame_encode_flush(lame, out.data() + written, int(out.size()) - written);
  out.resize(std::size_t(written + flushed));
  lame_close(lame);
  return out;
}

std::vector<std::uint8_t> ComposeMod(int rows)
{
  std::vector<std::uint8_t> mod(1084, 0);
  std::memcpy(mod.data(), "fixture", 7);
  const int sampleBytes = 32 * 64;
  // Sample 1: name, length in words, finetune, volume, loop start, loop length.
  std::uint8_t* s = &mod[20];
  s[22] = std::uint8_t((sampleBytes / 2) >> 8);
  s[23] = std::uint8_t((sampleBytes / 2) & 0xFF);
  s[24] = 0;
  s[25] = 64;
  s[26] = 0; s[27] = 0;
  s[28] = std::uint8_t((sampleBytes / 2) >> 8);
  s[29] = std::uint8_t((sampleBytes / 2) & 0xFF);
  for (int i = 1; i < 31; ++i)
    mod[20 + i * 30 + 29] = 1;   // empty samples loop one word
  mod[950] = 1;      // song length
  mod[951] = 127;
  mod[952] = 0;      // order 0: pattern 0
  std::memcpy(&mod[1080], "M.K.", 4);
  std::vector<std::uint8_t> pattern(64 * 4 * 4, 0);
  // Row 0, channel 0: sample 1, period 428 (C-2).
  pattern[0] = 0x01;
  pattern[1] = 0xAC;
  pattern[2] = 0x10;
  pattern[3] = 0x00;
  if (rows < 64)
  {
    // Pattern break on the last row wanted ends the song there.
    std::size_t at = std::size_t(rows - 1) * 16 + 4;
    pattern[at + 2] = 0x0D;
    pattern[at + 3] = 0x00;
  }
  mod.insert(mod.end(), pattern.begin(), pattern.end());
  for (int i = 0; i < sampleBytes; ++i)
    mod.push_back(std::uint8_t(std::int8_t(std::lround(100.0 * std::sin(2.0 * M_PI * (i % 32) / 32.0)))));
  return mod;
}
