/*
 * Synthesises three short sounds and returns each as the bytes of a complete file: a WAV chime, an
 * Ogg Vorbis ambience and a four-channel MOD tune. Each generator computes its samples or notes
 * from formulas and small tables with no outside input, and a single entry point picks one by
 * name. Nothing is written to disk here.
 */
#include "SampleGame/Builder/SampleSounds.h"
#include "SampleGame/Builder/OggVorbisEncoder.h"
#include <cmath>
#include <cstring>

namespace
{
// Appends the low bytes of v, lowest first. Negative samples work too, as the cast keeps their
// two's complement bits: -2 in two bytes is FE FF.
void Put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    b.push_back(std::uint8_t(v >> (8 * i)));
}

std::vector<std::uint8_t> Chime()
{
  const int rate = 44100, frames = rate * 8 / 10;
  std::vector<std::uint8_t> pcm;
  for (int i = 0; i < frames; ++i)
  {
    double t = double(i) / rate;
    // The three amplitudes add up to 0.87, so the sum cannot leave the 16-bit range.
    double v = 0.5 * std::exp(-4.0 * t) * std::sin(2 * M_PI * 880.0 * t) + 0.25 * std::exp(-6.0 * t) * std::sin(2 * M_PI * 1320.0 * t) +
               0.12 * std::exp(-9.0 * t) * std::sin(2 * M_PI * 2217.0 * t);
    Put(pcm, std::uint32_t(std::int32_t(std::lround(v * 32767.0))), 2);
  }
  std::vector<std::uint8_t> wav;
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
  // samples.
  Put(wav, std::uint32_t(36 + pcm.size()), 4);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(wav, 16, 4);
  Put(wav, 1, 2);
  Put(wav, 1, 2);
  Put(wav, rate, 4);
  Put(wav, rate * 2, 4);
  Put(wav, 2, 2);
  Put(wav, 16, 2);
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  Put(wav, std::uint32_t(pcm.size()), 4);
  wav.insert(wav.end(), pcm.begin(), pcm.end());
  return wav;
}

std::vector<std::uint8_t> Ambience()
{
  const int rate = 22050, frames = rate * 4, channels = 2;
  std::vector<float> samples(std::size_t(frames) * channels);
  std::uint32_t noise = 12345;
  float lowLeft = 0, lowRight = 0;
  for (int i = 0; i < frames; ++i)
  {
    double t = double(i) / rate;
    // Wind: low-passed noise swelling slowly, over a quiet drone.
    noise = noise * 1664525u + 1013904223u;
    // The shift leaves 23 bits, so the result runs from -1 to just below 1.
    float white = float(int(noise >> 9) - (1 << 22)) / float(1 << 22);
    lowLeft += 0.02f * (white - lowLeft);
    lowRight += 0.015f * (white - lowRight);
    // One swell takes 4 s, the length of the clip, and the drone fits 440 whole periods into it,
    // so both meet their start when looped. The right channel uses 1 - swell, so the wind passes
    // from side to side.
    float swell = float(0.5 + 0.5 * std::sin(2 * M_PI * 0.25 * t));
    float drone = float(0.05 * std::sin(2 * M_PI * 110.0 * t));
    samples[std::size_t(i) * 2] = 0.6f * swell * lowLeft + drone;
    samples[std::size_t(i) * 2 + 1] = 0.6f * (1 - swell) * lowRight + drone;
  }
  return EncodeOggVorbis(samples, channels, rate, 0.3f, 7);
}

std::vector<std::uint8_t> Tune()
{
  // One pattern of 32 rows: a melody on channel 1 over a bass on channel 2.
  std::vector<std::uint8_t> mod(1084, 0);
  std::memcpy(mod.data(), "sample tune", 11);
  const int sampleBytes = 64;
  // Fills one 30-byte sample header. MOD counts lengths in 16-bit words, high byte first, hence
  // the halved size.
  auto setSample = [&](int index, int volume) {
    std::uint8_t* s = &mod[20 + std::size_t(index) * 30];
    s[22] = 0;
    s[23] = sampleBytes / 2;
    s[25] = std::uint8_t(volume);
    s[28] = 0;
    s[29] = sampleBytes / 2;   // loops whole
  };
  setSample(0, 48);   // a soft square
  setSample(1, 64);   // a triangle
  for (int i = 2; i < 31; ++i)
    mod[20 + std::size_t(i) * 30 + 29] = 1;
  mod[950] = 1;
  mod[951] = 127;
  mod[952] = 0;
  std::memcpy(&mod[1080], "M.K.", 4);
  static const int kMelody[] = {254, 0, 226, 0, 202, 0, 190, 0, 170, 0, 190, 0, 202, 0, 226, 0,
                                254, 0, 202, 0, 170, 0, 151, 0, 170, 0, 0, 0, 0, 0, 0, 0};
  static const int kBass[] = {508, 0, 0, 0, 0, 0, 0, 0, 404, 0, 0, 0, 0, 0, 0, 0,
                              453, 0, 0, 0, 0, 0, 0, 0, 339, 0, 0, 0, 0, 0, 0, 0};
  // A MOD pattern has 64 rows of four 4-byte cells, so all 1024 bytes are needed though only 32
  // rows are played.
  std::vector<std::uint8_t> pattern(64 * 16, 0);
  for (int row = 0; row < 32; ++row)
  {
    // Splits the sample number over two bytes around the 12-bit period. Sample 2 at period 508
    // gives 01 FC 20. Samples count from 1 here, while setSample counts from 0.
    auto note = [&](int channel, int sample, int period) {
      std::uint8_t* cell = &pattern[std::size_t(row) * 16 + std::size_t(channel) * 4];
      cell[0] = std::uint8_t((sample & 0xF0) | ((period >> 8) & 0x0F));
      cell[1] = std::uint8_t(period & 0xFF);
      cell[2] = std::uint8_t((sample & 0x0F) << 4);
    };
    if (kMelody[row] != 0)
      note(0, 1, kMelody[row]);
    if (kBass[row] != 0)
      note(1, 2, kBass[row]);
  }
  // The song ends after row 32.
  pattern[std::size_t(31) * 16 + 8 + 2] = 0x0D;
  mod.insert(mod.end(), pattern.begin(), pattern.end());
  // Sample data follows the pattern in the order of the headers: the square first, then the
  // triangle, which climbs from -100 through 0 at i = 16 to 100 at i = 32 and falls back.
  for (int i = 0; i < sampleBytes; ++i)
    mod.push_back(std::uint8_t(i < sampleBytes / 2 ? 40 : -40));
  for (int i = 0; i < sampleBytes; ++i)
    mod.push_back(std::uint8_t(std::int8_t(i < sampleBytes / 2 ? -100 + i * 200 / (sampleBytes / 2) : 100 - (i - sampleBytes / 2) * 200 / (sampleBytes / 2))));
  return mod;
}
}

// For an unknown kind it returns false and leaves file, type and format untouched.
bool MakeSampleSound(const std::string& kind, std::vector<std::uint8_t>& file, int& type, int& format)
{
  if (kind == "chime")
  {
    file = Chime();
    type = 20;
    format = 2;
  }
  else if (kind == "ambience")
  {
    file = Ambience();
    type = 14;
    format = 2;
  }
  else if (kind == "tune")
  {
    file = Tune();
    type = 12;
    format = 2;
  }
  else
    return false;
  return true;
}
