// AudioClip object data as a level or bundle holds it, read by the streamed
// readers and awoken on an audio manager, then written and read by a script's
// calls: [mode][frames: 2][offset: 2][data]. Mode bit 0: the byte-swapping reader;
// bit 1: the samples written are NaN, infinities and values past 1 instead of a
// ramp. The script's array holds frames x the clip's channels floats, as the
// bindings size it; nothing may be written or read past it or past the sound.
// Seeds: WAV clips of 8, 16 and 32-bit float samples, a sound-only Ogg Vorbis
// movie, streamed and not, each with its own format stored and with a wider one.
#include <cmath>
#include <cstring>
#include <limits>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "SampleGame/Builder/OggMovieWriter.h"

namespace
{
// Made once, in its slot, over no drivers (the kit's no-sound output).
void EnsureManager()
{
  static Object* manager = [] {
    Object* made = MakeFuzzObject(AudioManager::kClassID);
    SetManagerInSlot(kAudioManager, made);
    made->Awake(kAwakeDidLoad);
    return made;
  }();
  (void)manager;
}

std::vector<uint8_t> Wav(int frames, int channels, int bits)
{
  std::vector<uint8_t> pcm(size_t(frames) * size_t(channels) * size_t(bits / 8));
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = uint8_t(i * 37);
  if (bits == 32)
  {
    // Floats of the WAV's format 3.
    for (size_t i = 0; i + 4 <= pcm.size(); i += 4)
    {
      float v = float(int(i % 200) - 100) / 128.0f;
      std::memcpy(&pcm[i], &v, 4);
    }
  }
  std::vector<uint8_t> wav = BuildWAVHeader(pcm.data(), pcm.size(), 8000, channels, bits);
  if (bits == 32)
    wav[20] = 3;
  return wav;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  EnsureManager();
  OggMovieSettings ogg;
  ogg.width = 0;
  ogg.audioChannels = 2;
  ogg.audioSeconds = 0.1;
  struct Clip { std::vector<uint8_t> file; int type, format; };
  const Clip clips[] = {
    {Wav(40, 1, 8), 20, 1}, {Wav(30, 2, 16), 20, 2}, {Wav(20, 2, 32), 20, 5}, {WriteOggMovie(ogg), 14, 2},
  };
  for (const Clip& clip : clips)
    for (int stored : {clip.format, 5})
      for (int stream : {0, 1})
      {
        AudioClip* object = static_cast<AudioClip*>(MakeFuzzObject(AudioClip::kClassID));
        if (object == nullptr)
          continue;
        object->SetName("seed");
        object->m_Type = clip.type;
        object->m_Format = stored;
        object->m_Stream = stream;
        object->m_AudioData.assign(clip.file.data(), clip.file.data() + clip.file.size());
        const FuzzBytes bytes = WriteFuzzObjectData(*object);
        DeleteFuzzObject(object);
        FuzzBytes seed = {uint8_t(stream * 2), 24, 0, 3, 0};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        seeds.Add(seed);
      }
}

}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  EnsureManager();
  FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const int frames = int(input.Byte()) | int(input.Byte()) << 8;
  const int offset = int(input.Byte()) | int(input.Byte()) << 8;
  FuzzBytes rest = input.Rest();
  AudioClip* clip = static_cast<AudioClip*>(MakeFuzzObject(AudioClip::kClassID));
  if (clip == nullptr)
    return 0;
  ReadFuzzObjectData(*clip, rest, (mode & 1) != 0);
  clip->Awake(kAwakeDidLoad);
  const int channels = clip->GetChannels();
  if (channels > 0 && frames > 0)
  {
    // Exactly the floats the script's array holds, so that a step past them is caught.
    std::vector<float> samples(size_t(frames) * size_t(channels));
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3.5f, -2.0f, 1.0f};
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = (mode & 2) != 0 ? odd[i % 6] : float(int(i % 64) - 32) / 32.0f;
    clip->SetData(samples.data(), frames, offset);
    clip->GetData(samples.data(), frames, offset);
    clip->GetData(samples.data(), frames, 0);
  }
  clip->GetLength();
  clip->GetSampleCount();
  DeleteFuzzObject(clip);
  return 0;
}
