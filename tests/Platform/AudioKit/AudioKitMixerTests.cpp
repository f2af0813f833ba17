// The mixer on an offline output: levels and pan of known signals, resampling,
// sums, sample-exact delayed starts, backwards play, groups, virtual voices.
#include <algorithm>
#include <numeric>
#include "AudioKitTestSupport.h"

using namespace AudioKit;

namespace
{
std::vector<float> Constant(int frames, float value) { return std::vector<float>(std::size_t(frames), value); }

TEST(AudioKitMixer, MonoLevelAndPanReachEachSideAsTheBalanceLawSays)
{
  struct Case { float volume; float pan; float left; float right; };
  const Case cases[] = {
    {1.0f, 0.0f, 0.5f, 0.5f},
    {0.5f, 0.0f, 0.25f, 0.25f},
    {1.0f, -1.0f, 0.5f, 0.0f},
    {1.0f, 1.0f, 0.0f, 0.5f},
    {1.0f, 0.5f, 0.25f, 0.5f},
    {0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    OfflineSystem kit;
    Sound* sound = kit.Raw(Constant(4800, 0.5f), 1, 48000);
    Channel* channel = nullptr;
    ASSERT_EQ(kit.system->playSound(kChannelFree, sound, true, &channel), kOK);
    channel->setVolume(c.volume);
    channel->setPan(c.pan);
    channel->setPaused(false);
    std::vector<float> out = kit.Pull(256);
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
    for (int i = 0; i < 256; ++i)
    {
      EXPECT_FLOAT_EQ(out[std::size_t(i) * 2], c.left);
      EXPECT_FLOAT_EQ(out[std::size_t(i) * 2 + 1], c.right);
    }
  }
}

TEST(AudioKitMixer, SameRateSinePassesUnchangedAndTwoVoicesAdd)
{
  OfflineSystem kit;
  std::vector<float> a = Sine(2048, 1, 440.0, 48000.0, 0.25f);
  std::vector<float> b = Sine(2048, 1, 1000.0, 48000.0, 0.25f);
  Channel* ca = nullptr;
  Channel* cb = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(a, 1, 48000), false, &ca);
  kit.system->playSound(kChannelFree, kit.Raw(b, 1, 48000), false, &cb);
  std::vector<float> out = kit.Pull(1024);
  for (int i = 0; i < 1024; ++i)
  {
    EXPECT_NEAR(out[std::size_t(i) * 2], a[std::size_t(i)] + b[std::size_t(i)], 1e-6f) << i;
    EXPECT_NEAR(out[std::size_t(i) * 2 + 1], a[std::size_t(i)] + b[std::size_t(i)], 1e-6f) << i;
  }
}

TEST(AudioKitMixer, A44100HzSineIsResampledTo48000HzAtItsPitch)
{
  OfflineSystem kit;
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(Sine(44100, 1, 440.0, 44100.0), 1, 44100), false, &channel);
  std::vector<float> out;
  for (int block = 0; block < 8; ++block)
  {
    std::vector<float> part = kit.Pull(1024);
    out.insert(out.end(), part.begin(), part.end());
  }
  // The same sine read at the output rate, within linear interpolation's error.
  for (std::size_t i = 0; i < out.size() / 2; ++i)
    ASSERT_NEAR(out[i * 2], 0.5 * std::sin(2.0 * M_PI * 440.0 * double(i) / 48000.0), 2e-3) << i;
}

TEST(AudioKitMixer, DelayedStartBeginsOnTheExactSampleOfTheClock)
{
  for (unsigned delay : {0u, 1u, 1023u, 1024u, 3000u})
  {
    OfflineSystem kit;
    kit.Pull(512);   // the clock has moved before the start is set
    Channel* channel = nullptr;
    kit.system->playSound(kChannelFree, kit.Raw(Constant(48000, 0.5f), 1, 48000), true, &channel);
    unsigned hi = 0, lo = 0;
    kit.system->lockDSP();
    kit.system->getDSPClock(&hi, &lo);
    std::uint64_t start = (std::uint64_t(hi) << 32 | lo) + delay;
    channel->setDelay(kDelayDSPClockStart, unsigned(start >> 32), unsigned(start));
    channel->setPaused(false);
    kit.system->unlockDSP();
    std::vector<float> out;
    for (int block = 0; block < 4; ++block)
    {
      std::vector<float> part = kit.Pull(1024);
      out.insert(out.end(), part.begin(), part.end());
    }
    std::size_t first = 0;
    while (first < out.size() / 2 && out[first * 2] == 0.0f)
      ++first;
    EXPECT_EQ(first, delay);
  }
}

TEST(AudioKitMixer, ANegativeFrequencyPlaysTheSoundBackwardsFromItsEnd)
{
  OfflineSystem kit;
  std::vector<float> ramp(1000);
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = float(i) / 1000.0f;
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(ramp, 1, 48000), true, &channel);
  ASSERT_EQ(channel->setFrequency(-48000.0f), kOK);
  channel->setPaused(false);
  std::vector<float> out = kit.Pull(1024);
  for (std::size_t i = 0; i < 1000; ++i)
    ASSERT_FLOAT_EQ(out[i * 2], ramp[999 - i]) << i;
  // It ends at the start: the rest is silent and the channel is gone.
  EXPECT_EQ(out[1010 * 2], 0.0f);
  bool playing = true;
  EXPECT_EQ(channel->isPlaying(&playing), kErrInvalidHandle);
  EXPECT_FALSE(playing);
}

TEST(AudioKitMixer, GroupVolumeAndPauseApplyToTheirChannelsAndSubgroups)
{
  OfflineSystem kit;
  ChannelGroup* outer = nullptr;
  ChannelGroup* inner = nullptr;
  kit.system->createChannelGroup("outer", &outer);
  kit.system->createChannelGroup("inner", &inner);
  outer->addGroup(inner);
  outer->setVolume(0.5f);
  inner->setVolume(0.5f);
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(Constant(48000, 1.0f), 1, 48000), true, &channel);
  channel->setChannelGroup(inner);
  channel->setPaused(false);
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.25f);
  outer->setPaused(true);
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.0f);
  unsigned position = 0;
  channel->getPosition(&position, kTimeUnitPCM);
  EXPECT_EQ(position, 64u);   // a paused group's channels keep their place
  outer->setPaused(false);
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.25f);
}

TEST(AudioKitMixer, VoicesPastTheChannelCountGoVirtualByPriority)
{
  OfflineSystem kit(48000, 2);
  Channel* channels[3] = {};
  const int priorities[3] = {200, 10, 100};
  const float levels[3] = {0.4f, 0.1f, 0.2f};
  for (int i = 0; i < 3; ++i)
  {
    kit.system->playSound(kChannelFree, kit.Raw(Constant(48000, levels[i]), 1, 48000), true, &channels[i]);
    channels[i]->setPriority(priorities[i]);
    channels[i]->setPaused(false);
  }
  std::vector<float> out = kit.Pull(128);
  EXPECT_NEAR(out[0], 0.3f, 1e-6f);   // the two most important ones
  bool isVirtual = false;
  channels[0]->isVirtual(&isVirtual);
  EXPECT_TRUE(isVirtual);
  unsigned position = 0;
  channels[0]->getPosition(&position, kTimeUnitPCM);
  EXPECT_EQ(position, 128u);   // still moving on
  channels[1]->isVirtual(&isVirtual);
  EXPECT_FALSE(isVirtual);
}

TEST(AudioKitMixer, AFinishedOrStoppedChannelRefusesEveryCall)
{
  OfflineSystem kit;
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(Constant(100, 0.5f), 1, 48000), false, &channel);
  kit.Pull(256);
  float volume = 0;
  EXPECT_EQ(channel->getVolume(&volume), kErrInvalidHandle);
  Channel* second = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(Constant(100, 0.5f), 1, 48000), false, &second);
  EXPECT_EQ(second->stop(), kOK);
  EXPECT_EQ(second->setPaused(false), kErrInvalidHandle);
}

TEST(AudioKitMixer, ALoopingSoundWrapsWithoutAGap)
{
  OfflineSystem kit;
  std::vector<float> ramp(300);
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = float(i + 1) / 300.0f;
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(ramp, 1, 48000, kModeLoopNormal), false, &channel);
  std::vector<float> out = kit.Pull(1000);
  for (std::size_t i = 0; i < 1000; ++i)
    ASSERT_FLOAT_EQ(out[i * 2], ramp[i % 300]) << i;
}

TEST(AudioKitMixer, MasterVolumeScalesEverything)
{
  OfflineSystem kit;
  ChannelGroup* master = nullptr;
  kit.system->getMasterChannelGroup(&master);
  master->setVolume(0.8f);
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(Constant(1000, 0.5f), 1, 48000), false, &channel);
  EXPECT_FLOAT_EQ(kit.Pull(16)[0], 0.4f);
}

TEST(AudioKitMixer, TheNoSoundOutputKeepsTheClockRunning)
{
  System* system = nullptr;
  System_Create(&system, nullptr);
  system->setOutput(kOutputNoSound);
  ASSERT_EQ(system->init(8, 0, nullptr), kOK);
  unsigned hi = 0, lo = 0;
  // Waits for the no-sound thread's first blocks (no bound on how fast they come).
  for (int i = 0; i < 2000 && lo == 0 && hi == 0; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    system->getDSPClock(&hi, &lo);
  }
  EXPECT_GT(lo, 0u);
  system->release();
}
}

namespace
{
AudioKit::Result Doubler(AudioKit::DSP*, const float* in, float* out, unsigned int length, int inChannels, int)
{
  for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
    out[i] = in[i] * 2.0f;
  return AudioKit::kOK;
}

TEST(AudioKitMixer, AScriptDSPRewritesTheMixUnlessBypassed)
{
  OfflineSystem kit;
  AudioKit::DSPDescription description;
  description.read = &Doubler;
  AudioKit::DSP* dsp = nullptr;
  ASSERT_EQ(kit.system->createDSP(&description, &dsp), AudioKit::kOK);
  kit.system->addDSP(dsp);
  AudioKit::Channel* channel = nullptr;
  kit.system->playSound(AudioKit::kChannelFree, kit.Raw(std::vector<float>(4800, 0.25f), 1, 48000), false, &channel);
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.5f);
  dsp->setBypass(true);
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.25f);
  dsp->release();
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.25f);
}

int g_DeviceListChanges = 0;
AudioKit::Result CountChanges(AudioKit::System*, int type, void*, void*)
{
  g_DeviceListChanges += type == AudioKit::kSystemCallbackDeviceListChanged ? 1 : 0;
  return AudioKit::kOK;
}

TEST(AudioKitMixer, AChangedDriverListIsReportedAtTheNextUpdate)
{
  FakeAudioBackend backend;
  backend.outputs.push_back(FakeAudioBackend::Driver("Speakers"));
  AudioKit::System* system = nullptr;
  AudioKit::System_Create(&system, &backend);
  ASSERT_EQ(system->init(8, 0, nullptr), AudioKit::kOK);
  system->setCallback(&CountChanges);
  g_DeviceListChanges = 0;
  system->update();
  EXPECT_EQ(g_DeviceListChanges, 0);
  backend.outputs.push_back(FakeAudioBackend::Driver("Headset"));
  system->update();
  system->update();
  EXPECT_EQ(g_DeviceListChanges, 1);
  system->release();
}
}
