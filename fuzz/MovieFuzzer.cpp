// Any bytes as a movie texture's Ogg data: [mode][movie bytes]. The headers are read,
// the video memory sized from them (on a device whose textures are at most 1024 on a
// side) and up to 40 frames decoded on a clock that moves a tenth of a second per
// frame. Mode bit 0: the sound is played too (its PCM buffers fill for a clip on a
// playing channel); bit 1: the movie loops; bit 2: the pages keep the checksums they
// have (else each page's checksum is made right after mutation, so that the damaged
// packets reach the codecs and the size checks behind them).
#include <cstring>
#include <ogg/ogg.h>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/System.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Video/MovieTexture.h"
#include "SampleGame/Builder/OggMovieWriter.h"

namespace
{
class StepClock : public MovieClock
{
public:
  double now = 0.0;
  double GetRealTime() const override { return now; }
  double GetCaptureFrameTime() const override { return -1.0; }
};

void EnsureDevice()
{
  static NullGfxDevice* device = [] {
    FillNullGraphicsCaps();
    gGraphicsCaps.maxTextureSize = 1024;
    NullGfxDevice* made = new NullGfxDevice();
    SetGfxDevice(made);
    return made;
  }();
  (void)device;
}

// A looping silent sound on the kit's non-realtime output: a channel that plays.
AudioKit::Channel* PlayingChannel()
{
  static AudioKit::System* system = [] {
    AudioKit::System* made = nullptr;
    AudioKit::System_Create(&made, nullptr);
    made->setOutput(AudioKit::kOutputNoSoundNRT);
    made->init(8, 0, nullptr);
    return made;
  }();
  static AudioKit::Sound* silence = [] {
    static std::vector<uint8_t> pcm(4096, 0);
    AudioKit::CreateSoundExInfo exinfo;
    exinfo.length = unsigned(pcm.size());
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 22050;
    exinfo.format = AudioKit::kFormatPCM16;
    AudioKit::Sound* made = nullptr;
    system->createSound(reinterpret_cast<const char*>(pcm.data()), AudioKit::kModeOpenMemory | AudioKit::kModeOpenRaw | AudioKit::kModeLoopNormal,
                        &exinfo, &made);
    return made;
  }();
  AudioKit::Channel* channel = nullptr;
  if (silence != nullptr)
    system->playSound(AudioKit::kChannelFree, silence, false, &channel);
  return channel;
}

// Every whole page found from a capture pattern gets the checksum of its bytes.
void ResealPages(FuzzBytes& bytes)
{
  size_t at = 0;
  while (at + 27 <= bytes.size())
  {
    if (std::memcmp(&bytes[at], "OggS", 4) != 0)
    {
      ++at;
      continue;
    }
    const size_t segments = bytes[at + 26];
    const size_t headerLength = 27 + segments;
    if (at + headerLength > bytes.size())
      return;
    size_t bodyLength = 0;
    for (size_t i = 0; i < segments; ++i)
      bodyLength += bytes[at + 27 + i];
    if (at + headerLength + bodyLength > bytes.size())
      return;
    ogg_page page;
    page.header = &bytes[at];
    page.header_len = long(headerLength);
    page.body = bytes.data() + at + headerLength;
    page.body_len = long(bodyLength);
    ogg_page_checksum_set(&page);
    at += headerLength + bodyLength;
  }
}

void WriteSeeds(FuzzSeeds& seeds)
{
  struct Shape { int width, height, frames, channels, pixelFormat; const char* duration; };
  const Shape shapes[] = {
    {32, 16, 6, 0, 0, ""}, {16, 16, 4, 1, 0, "0.4"}, {24, 8, 4, 2, 2, ""}, {8, 8, 3, 6, 3, ""}, {0, 0, 4, 2, 0, "12.5"},
  };
  for (const Shape& shape : shapes)
  {
    OggMovieSettings s;
    s.width = shape.width;
    s.height = shape.height;
    s.frames = shape.frames;
    s.audioChannels = shape.channels;
    s.pixelFormat = shape.pixelFormat;
    s.durationComment = shape.duration;
    if (shape.width == 0)
      s.audioSeconds = 0.4;
    const std::vector<uint8_t> movie = WriteOggMovie(s);
    for (uint8_t mode = 0; mode < 8; ++mode)
    {
      FuzzBytes seed(1, mode);
      seed.insert(seed.end(), movie.begin(), movie.end());
      seeds.Add(seed);
    }
  }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  EnsureDevice();
  const uint8_t mode = data[0];
  Object* object = MakeFuzzObject(MovieTexture::kClassID);
  if (object == nullptr)
    return 0;
  MovieTexture& movie = *static_cast<MovieTexture*>(object);
  movie.Reset();
  StepClock clock;
  MoviePlayback& playback = movie.GetPlayback();
  playback.SetClock(&clock);
  AudioClip* clip = nullptr;
  if (mode & 1)
  {
    clip = static_cast<AudioClip*>(MakeFuzzObject(AudioClip::kClassID));
    if (clip != nullptr)
    {
      clip->Reset();
      clip->InitStream(nullptr, &playback, false, 0);
      playback.SetMovieAudioClip(clip);
      playback.SetAudioChannel(PlayingChannel());
    }
  }
  movie.SetLoop((mode & 2) != 0);
  FuzzBytes bytes(data + 1, data + size);
  if ((mode & 4) == 0)
    ResealPages(bytes);
  movie.SetMovieData(bytes.data(), bytes.size());
  movie.Awake(kAwakeDidLoad);
  movie.Play();
  for (int frame = 0; frame < 40 && movie.IsPlaying(); ++frame)
  {
    clock.now += 0.1;
    BaseVideoTexture::UpdateAllVideoTextures();
    if (clip != nullptr)
      clip->ClearQueuedAudio();
  }
  if (AudioKit::Channel* channel = playback.GetAudioChannel())
    channel->stop();
  playback.SetAudioChannel(nullptr);
  DeleteFuzzObject(object);
  DeleteFuzzObject(clip);
  return 0;
}
