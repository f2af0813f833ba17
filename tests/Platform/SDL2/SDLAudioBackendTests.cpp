// The sound kit over SDL's audio: SDL's "disk" driver plays the mix into a
// file and feeds a microphone from one, so output and capture run for real
// without a sound server. The waits poll for the bytes to arrive; no timing
// is asserted.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>
#include "Platform/AudioKit/System.h"
#include "Platform/SDL2/SDLAudioBackend.h"

using namespace AudioKit;

namespace
{
class SDLDiskAudioTest : public testing::Test
{
protected:
  std::string folder;
  std::string input, output;

  void SetUp() override
  {
    char pattern[] = "/tmp/sdl-disk-audio-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    input = folder + "/in.raw";
    output = folder + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);
  }
  void TearDown() override
  {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIODELAY");
    std::remove(input.c_str());
    std::remove(output.c_str());
    rmdir(folder.c_str());
  }
  template<class Done> static bool WaitFor(Done done)
  {
    for (int i = 0; i < 2000; ++i)
    {
      if (done())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(SDLDiskAudioTest, AMicrophoneFedFromAFileRecordsItsSamples)
{
  std::vector<float> voice(4000);
  for (std::size_t i = 0; i < voice.size(); ++i)
    voice[i] = float(i % 200) / 200.0f - 0.5f;
  {
    std::ofstream file(input, std::ios::binary);
    file.write(reinterpret_cast<const char*>(voice.data()), std::streamsize(voice.size() * sizeof(float)));
  }
  std::unique_ptr<SDLAudioBackend> backend = SDLAudioBackend::Create();
  ASSERT_NE(backend, nullptr);
  ASSERT_GE(backend->GetNumRecordDrivers(), 1);
  System* system = nullptr;
  System_Create(&system, backend.get());
  system->setOutput(kOutputNoSoundNRT);
  ASSERT_EQ(system->init(8, 0, nullptr), kOK);
  CreateSoundExInfo exinfo;
  exinfo.length = 8000 * sizeof(float);
  exinfo.numchannels = 1;
  exinfo.format = kFormatPCMFloat;
  exinfo.defaultfrequency = 8000;
  Sound* sound = nullptr;
  ASSERT_EQ(system->createSound(nullptr, kMode2D | kModeSoftware | kModeOpenUser, &exinfo, &sound), kOK);
  ASSERT_EQ(system->recordStart(0, sound, false), kOK);
  // A slow poll can find the whole sound already recorded: the recording has then
  // ended and its position reads 0.
  ASSERT_TRUE(WaitFor([&] {
    unsigned position = 0;
    bool recording = true;
    system->getRecordPosition(0, &position);
    system->isRecording(0, &recording);
    return position >= 4000 || !recording;
  }));
  system->recordStop(0);
  void *p1 = nullptr, *p2 = nullptr;
  unsigned l1 = 0, l2 = 0;
  ASSERT_EQ(sound->lock(0, 4000 * sizeof(float), &p1, &p2, &l1, &l2), kOK);
  const float* recorded = static_cast<const float*>(p1);
  for (std::size_t i = 0; i < voice.size(); ++i)
    ASSERT_EQ(recorded[i], voice[i]) << i;
  sound->unlock(p1, p2, l1, l2);
  system->release();
}

TEST_F(SDLDiskAudioTest, TheMixIsPlayedIntoTheOutputFile)
{
  std::unique_ptr<SDLAudioBackend> backend = SDLAudioBackend::Create();
  ASSERT_NE(backend, nullptr);
  System* system = nullptr;
  System_Create(&system, backend.get());
  system->setSoftwareFormat(22050, kFormatPCMFloat, 2, 0, 0);
  ASSERT_EQ(system->init(8, 0, nullptr), kOK);
  std::vector<float> level(22050, 0.5f);
  CreateSoundExInfo exinfo;
  exinfo.length = unsigned(level.size() * sizeof(float));
  exinfo.numchannels = 1;
  exinfo.defaultfrequency = 22050;
  exinfo.format = kFormatPCMFloat;
  Sound* sound = nullptr;
  ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(level.data()), kModeOpenMemory | kModeOpenRaw | kModeLoopNormal, &exinfo, &sound), kOK);
  Channel* channel = nullptr;
  system->playSound(kChannelFree, sound, false, &channel);
  // Somewhere in the file the voice is heard at its level on both sides (under load
  // the device may write silence for a while before the voice starts).
  std::size_t heard = 0;
  ASSERT_TRUE(WaitFor([&] {
    std::ifstream file(output, std::ios::binary);
    std::vector<float> written(std::size_t(1) << 20);
    file.read(reinterpret_cast<char*>(written.data()), std::streamsize(written.size() * sizeof(float)));
    const std::size_t count = std::size_t(file.gcount()) / sizeof(float);
    heard = 0;
    for (std::size_t i = 0; i < count; ++i)
      heard += written[i] == 0.5f ? 1 : 0;
    return heard > 1000;
  })) << heard;
  system->close();
  system->release();
}
}
