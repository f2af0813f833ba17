// The sound kit's decoders on arbitrary bytes: [selector][file bytes]. The
// selector picks the type (sniffed, WAV, raw, Ogg Vorbis, MPEG, IT, XM, S3M,
// MOD) and how the kit makes the sound (decoder alone, sample, compressed
// sample, stream, each mixed for a block).
#include <cstring>
#include "FuzzSupport.h"
#include "Platform/AudioKit/AudioDecoder.h"
#include "Platform/AudioKit/System.h"

using namespace AudioKit;

namespace
{
const int kTypes[] = {kSoundTypeUnknown, kSoundTypeWAV, kSoundTypeRaw, kSoundTypeOggVorbis, kSoundTypeMPEG,
                      kSoundTypeIT, kSoundTypeXM, kSoundTypeS3M, kSoundTypeMOD};

FuzzBytes Wav(int format, int bits, int channels)
{
  FuzzBytes b;
  auto put = [&](uint32_t v, int n) { for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i))); };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put(36 + 64, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(uint32_t(format), 2);
  put(uint32_t(channels), 2);
  put(8000, 4);
  put(uint32_t(8000 * channels * bits / 8), 4);
  put(uint32_t(channels * bits / 8), 2);
  put(uint32_t(bits), 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(64, 4);
  for (int i = 0; i < 64; ++i)
    b.push_back(uint8_t(i * 37));
  return b;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  const FuzzBytes files[] = {Wav(1, 16, 1), Wav(1, 8, 2), Wav(1, 24, 1), Wav(3, 32, 2), Wav(0xFFFE, 16, 1)};
  for (int selector = 0; selector < 36; ++selector)
    for (const FuzzBytes& file : files)
    {
      FuzzBytes seed(1, uint8_t(selector));
      seed.insert(seed.end(), file.begin(), file.end());
      seeds.Add(seed);
    }
  for (const char* head : {"OggS", "ID3\x03", "IMPM", "Extended Module: ", "\xFF\xFB\x90\x00"})
    seeds.Add(std::string(1, char(0)) + head + std::string(64, '\0'));
}

void DecodeSome(Decoder& decoder)
{
  const DecodedInfo& info = decoder.GetInfo();
  if (info.channels < 1 || info.channels > 16)
    __builtin_trap();
  std::vector<float> block(std::size_t(1024) * std::size_t(info.channels));
  for (int i = 0; i < 64; ++i)
  {
    std::uint32_t got = 0;
    decoder.Read(block.data(), 1024, &got);
    if (got > 1024)
      __builtin_trap();
    if (got == 0)
      break;
  }
  decoder.Seek(info.lengthFrames / 2);
  std::uint32_t got = 0;
  decoder.Read(block.data(), 1024, &got);
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  int selector = data[0];
  int type = kTypes[selector % 9];
  int how = (selector / 9) % 4;
  const uint8_t* file = data + 1;
  size_t length = size - 1;
  if (how == 0)
  {
    RawLayout raw;
    raw.format = 1 + (selector / 36) % 5;
    raw.channels = 1 + (selector / 180) % 2;
    std::unique_ptr<Decoder> decoder;
    if (OpenDecoder(std::make_unique<MemoryFile>(file, length, true), type, raw, decoder) == kOK)
      DecodeSome(*decoder);
    return 0;
  }
  static System* system = [] {
    System* made = nullptr;
    System_Create(&made, nullptr);
    made->setOutput(kOutputNoSoundNRT);
    made->init(8, 0, nullptr);
    return made;
  }();
  if (length == 0)
    return 0;
  CreateSoundExInfo exinfo;
  exinfo.length = unsigned(length);
  exinfo.suggestedsoundtype = type;
  exinfo.numchannels = 2;
  exinfo.defaultfrequency = 22050;
  exinfo.format = kFormatPCM16;
  Mode mode = kModeOpenMemory | (how == 2 ? Mode(kModeCreateCompressedSample) : how == 3 ? Mode(kModeCreateStream) : Mode(0));
  Sound* sound = nullptr;
  if (system->createSound(reinterpret_cast<const char*>(file), mode, &exinfo, &sound) != kOK)
    return 0;
  Channel* channel = nullptr;
  system->playSound(kChannelFree, sound, false, &channel);
  if (channel != nullptr)
    channel->setFrequency(-44100.0f);
  std::vector<float> out(std::size_t(1024) * std::size_t(system->GetOutputChannels()));
  system->getOfflineOutput()->Pull(out.data(), 1024);
  sound->release();
  return 0;
}
