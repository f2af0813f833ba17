#pragma once
// A back end of fake drivers for the sound kit's tests: output drivers whose
// devices are offline outputs the test pulls block by block, and record drivers
// fed with frames the test pushes. Plus the signals and files the tests play.

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Platform/AudioKit/System.h"

class FakeAudioBackend : public AudioKit::AudioBackend
{
public:
  std::vector<AudioKit::DriverInfo> outputs;
  std::vector<AudioKit::DriverInfo> records;
  bool failOutputs = false;
  // The devices made so far (owned by the systems that asked for them).
  std::vector<AudioKit::OfflineOutput*> madeOutputs;
  std::vector<AudioKit::FedCaptureDevice*> madeCaptures;

  static AudioKit::DriverInfo Driver(const char* name, int speakerMode = AudioKit::kSpeakerModeStereo, int caps = AudioKit::kCapsOutputFormatPCM16)
  {
    AudioKit::DriverInfo info;
    info.name = name;
    info.speakerMode = speakerMode;
    info.caps = caps;
    return info;
  }

  int GetNumOutputDrivers() override { return int(outputs.size()); }
  bool GetOutputDriverInfo(int index, AudioKit::DriverInfo& info) override
  {
    if (index < 0 || index >= int(outputs.size()))
      return false;
    info = outputs[std::size_t(index)];
    return true;
  }
  std::unique_ptr<AudioKit::OutputDevice> CreateOutput(int) override
  {
    if (failOutputs)
      return nullptr;
    auto device = std::make_unique<AudioKit::OfflineOutput>();
    madeOutputs.push_back(device.get());
    return device;
  }
  int GetNumRecordDrivers() override { return int(records.size()); }
  bool GetRecordDriverInfo(int index, AudioKit::DriverInfo& info) override
  {
    if (index < 0 || index >= int(records.size()))
      return false;
    info = records[std::size_t(index)];
    return true;
  }
  std::unique_ptr<AudioKit::CaptureDevice> CreateCapture(int) override
  {
    auto device = std::make_unique<AudioKit::FedCaptureDevice>();
    madeCaptures.push_back(device.get());
    return device;
  }
  AudioKit::OfflineOutput* LastOutput() const { return madeOutputs.empty() ? nullptr : madeOutputs.back(); }
};

// Installs a back end as the kit's default for one test.
class ScopedDefaultAudioBackend
{
public:
  explicit ScopedDefaultAudioBackend(AudioKit::AudioBackend* backend) : m_Previous(AudioKit::GetDefaultAudioBackend())
  {
    AudioKit::SetDefaultAudioBackend(backend);
  }
  ~ScopedDefaultAudioBackend() { AudioKit::SetDefaultAudioBackend(m_Previous); }

private:
  AudioKit::AudioBackend* m_Previous;
};

inline std::vector<float> Sine(int frames, int channels, double frequency, double rate, float amplitude = 0.5f)
{
  std::vector<float> out(std::size_t(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[std::size_t(i) * channels + c] = float(amplitude * std::sin(2.0 * M_PI * frequency * i / rate + c));
  return out;
}

inline void PutLE(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    b.push_back(std::uint8_t(v >> (8 * i)));
}

// A WAV file of the samples in the format (1 PCM8, 2 PCM16, 3 PCM24, 4 PCM32, 5 float).
inline std::vector<std::uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate, int format)
{
  static const int kBits[] = {0, 8, 16, 24, 32, 32};
  int bits = kBits[format];
  std::vector<std::uint8_t> data;
  for (float s : samples)
  {
    double clamped = std::fmax(-1.0, std::fmin(s, 1.0));
    switch (format)
    {
      case 1: data.push_back(std::uint8_t(int(std::fmin(127.0, clamped * 128.0)) + 128)); break;
      case 2: PutLE(data, std::uint32_t(std::int32_t(std::fmin(32767.0, clamped * 32768.0))), 2); break;
      case 3: PutLE(data, std::uint32_t(std::int32_t(std::fmin(8388607.0, clamped * 8388608.0))), 3); break;
      case 4: PutLE(data, std::uint32_t(std::int32_t(std::fmin(2147483647.0, clamped * 2147483648.0))), 4); break;
      case 5: { std::uint32_t v; std::memcpy(&v, &s, 4); PutLE(data, v, 4); break; }
    }
  }
  std::vector<std::uint8_t> file;
  file.insert(file.end(), {'R', 'I', 'F', 'F'});
  PutLE(file, std::uint32_t(36 + data.size()), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLE(file, 16, 4);
  PutLE(file, format == 5 ? 3 : 1, 2);
  PutLE(file, std::uint32_t(channels), 2);
  PutLE(file, std::uint32_t(rate), 4);
  PutLE(file, std::uint32_t(rate * channels * bits / 8), 4);
  PutLE(file, std::uint32_t(channels * bits / 8), 2);
  PutLE(file, std::uint32_t(bits), 2);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  PutLE(file, std::uint32_t(data.size()), 4);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// Ogg Vorbis, MP3 and a MOD tune made from known signals (AudioKitFixtures.cpp).
std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate);
std::vector<std::uint8_t> EncodeMp3(const std::vector<float>& samples, int channels, int rate);
// One channel playing, for rows rows, a note of an 8-bit sample holding
// cycles of a sine 32 bytes long each.
std::vector<std::uint8_t> ComposeMod(int rows);

// A system on an offline output at the rate, initialised; the test pulls.
struct OfflineSystem
{
  AudioKit::System* system = nullptr;
  explicit OfflineSystem(int rate = 48000, int maxChannels = 32, int speakerMode = AudioKit::kSpeakerModeStereo)
  {
    AudioKit::System_Create(&system, nullptr);
    system->setOutput(AudioKit::kOutputNoSoundNRT);
    system->setSpeakerMode(speakerMode);
    system->setSoftwareFormat(rate, AudioKit::kFormatPCMFloat, 0, 0, 0);
    EXPECT_EQ(system->init(maxChannels, 0, nullptr), AudioKit::kOK);
  }
  ~OfflineSystem() { system->release(); }
  std::vector<float> Pull(std::uint32_t frames)
  {
    std::vector<float> out(std::size_t(frames) * system->GetOutputChannels());
    system->getOfflineOutput()->Pull(out.data(), frames);
    return out;
  }
  AudioKit::Sound* Raw(const std::vector<float>& samples, int channels, int rate, AudioKit::Mode extra = 0)
  {
    AudioKit::CreateSoundExInfo exinfo;
    exinfo.length = unsigned(samples.size() * sizeof(float));
    exinfo.numchannels = channels;
    exinfo.defaultfrequency = rate;
    exinfo.format = AudioKit::kFormatPCMFloat;
    AudioKit::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(samples.data()), AudioKit::kModeOpenMemory | AudioKit::kModeOpenRaw | extra, &exinfo, &sound), AudioKit::kOK);
    return sound;
  }
  AudioKit::Sound* FromBytes(const std::vector<std::uint8_t>& bytes, AudioKit::Mode mode, int type = 0)
  {
    AudioKit::CreateSoundExInfo exinfo;
    exinfo.length = unsigned(bytes.size());
    exinfo.suggestedsoundtype = type;
    AudioKit::Sound* sound = nullptr;
    AudioKit::Result result = system->createSound(reinterpret_cast<const char*>(bytes.data()), AudioKit::kModeOpenMemory | mode, &exinfo, &sound);
    return result == AudioKit::kOK ? sound : nullptr;
  }
};
