// The kit's built-in effects, group chains, 3D placement and reverbs on the
// offline output.
#include <complex>
#include <thread>
#include "AudioKitTestSupport.h"
#include "Platform/AudioKit/Effects.h"
#include "Platform/AudioKit/FFT.h"

using namespace AudioKit;

namespace
{
double Rms(const std::vector<float>& samples, std::size_t first, std::size_t count, int channels, int channel)
{
  double sum = 0;
  for (std::size_t i = first; i < first + count; ++i)
    sum += double(samples[i * channels + channel]) * samples[i * channels + channel];
  return std::sqrt(sum / double(count));
}

// |H| of a biquad at frequency f.
double BiquadMagnitude(const BiquadCoefficients& k, double f, double rate)
{
  std::complex<double> z = std::polar(1.0, -2 * M_PI * f / rate);
  std::complex<double> num = double(k.b0) + double(k.b1) * z + double(k.b2) * z * z;
  std::complex<double> den = 1.0 + double(k.a1) * z + double(k.a2) * z * z;
  return std::abs(num / den);
}

struct FilterResponseCase
{
  int type;
  float cutoff, q, probe;
};

TEST(AudioKitEffects, LowAndHighPassAttenuateByTheirBiquadResponse)
{
  const FilterResponseCase cases[] = {
    {kDSPTypeLowPass, 1000, 1, 5000},
    {kDSPTypeLowPass, 1000, 1, 200},
    {kDSPTypeLowPass, 5000, 4, 5000},
    {kDSPTypeHighPass, 1000, 1, 200},
    {kDSPTypeHighPass, 3000, 2, 8000},
  };
  for (const FilterResponseCase& c : cases)
  {
    std::unique_ptr<Effect> effect = MakeEffect(c.type);
    ASSERT_NE(effect, nullptr);
    effect->SetParameter(0, c.cutoff);
    effect->SetParameter(1, c.q);
    std::vector<float> signal = Sine(48000, 2, c.probe, 48000, 0.5f);
    std::vector<float> input = signal;
    for (std::size_t at = 0; at < 48000; at += 1024)
      effect->Process(signal.data() + at * 2, unsigned(std::min<std::size_t>(1024, 48000 - at)), 2, 48000);
    double measured = 20 * std::log10(Rms(signal, 24000, 24000, 2, 0) / Rms(input, 24000, 24000, 2, 0));
    double expected = 20 * std::log10(BiquadMagnitude(MakeRBJFilter(c.type == kDSPTypeHighPass, c.cutoff, c.q, 48000), c.probe, 48000));
    EXPECT_NEAR(measured, expected, 0.5) << "type " << c.type << " cutoff " << c.cutoff << " probe " << c.probe;
  }
  // The RBJ low pass at 1 kHz, Q 1, is about 28 dB down at 5 kHz: the test above is not comparing nothing.
  EXPECT_LT(20 * std::log10(BiquadMagnitude(MakeRBJFilter(false, 1000, 1, 48000), 5000, 48000)), -25.0);
}

TEST(AudioKitEffects, AnEchoImpulseReturnsAfterTheDelayAtTheDecayLevel)
{
  std::unique_ptr<Effect> echo = MakeEffect(kDSPTypeEcho);
  std::vector<float> block(48000 * 2 * 2, 0.0f);
  block[0] = block[1] = 1.0f;
  echo->Process(block.data(), 96000, 2, 48000);
  EXPECT_FLOAT_EQ(block[0], 1.0f);   // dry 1
  EXPECT_FLOAT_EQ(block[24000 * 2], 0.5f);   // 500 ms, decay 0.5, wet 1
  EXPECT_FLOAT_EQ(block[24000 * 2 + 1], 0.5f);
  EXPECT_FLOAT_EQ(block[48000 * 2], 0.25f);
  EXPECT_EQ(block[23999 * 2], 0.0f);
}

struct ClampCase
{
  int type, index;
  float given, kept;
};

TEST(AudioKitEffects, EveryEffectClampsItsOwnParameters)
{
  const ClampCase cases[] = {
    {kDSPTypeEcho, 0, 5, 10},
    {kDSPTypeEcho, 0, 6000, 5000},
    {kDSPTypeEcho, 0, -1e9f, 10},
    {kDSPTypeEcho, 1, 3, 1},
    {kDSPTypeLowPass, 0, 1e6f, 22000},
    {kDSPTypeHighPass, 1, 0, 1},
    {kDSPTypeChorus, 4, 0, 0.1f},
    {kDSPTypeDistortion, 0, -2, 0},
    {kDSPTypeSFXReverb, 3, 100, 20},
    {kDSPTypeSFXReverb, 0, 50, 0},
  };
  for (const ClampCase& c : cases)
  {
    std::unique_ptr<Effect> effect = MakeEffect(c.type);
    ASSERT_TRUE(effect->SetParameter(c.index, c.given));
    float value = 0;
    ASSERT_TRUE(effect->GetParameter(c.index, &value));
    EXPECT_FLOAT_EQ(value, c.kept) << "type " << c.type << " index " << c.index;
  }
  EXPECT_FALSE(MakeEffect(kDSPTypeEcho)->SetParameter(5, 1));
  EXPECT_EQ(MakeEffect(99), nullptr);
}

TEST(AudioKitEffects, AllEffectsStayFiniteOnLoudInput)
{
  const int types[] = {kDSPTypeLowPass, kDSPTypeHighPass, kDSPTypeEcho, kDSPTypeDistortion, kDSPTypeChorus, kDSPTypeSFXReverb};
  for (int type : types)
  {
    std::unique_ptr<Effect> effect = MakeEffect(type);
    if (type == kDSPTypeSFXReverb)
    {
      effect->SetParameter(1, 0);   // room at full level
      effect->SetParameter(3, 20);  // longest decay
    }
    std::vector<float> signal = Sine(48128, 2, 440, 48000, 4.0f);
    for (std::size_t at = 0; at < 48128; at += 512)
      effect->Process(signal.data() + at * 2, 512, 2, 48000);
    for (float v : signal)
      ASSERT_TRUE(std::isfinite(v)) << "type " << type;
  }
}

Result Doubler(DSP*, const float* in, float* out, unsigned int length, int inChannels, int)
{
  for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
    out[i] = in[i] * 2.0f;
  return kOK;
}

TEST(AudioKitEffects, AGroupsChainProcessesOnlyItsOwnChannelsAndSubgroups)
{
  OfflineSystem kit;
  ChannelGroup* wet = nullptr;
  ChannelGroup* child = nullptr;
  kit.system->createChannelGroup("wet", &wet);
  kit.system->createChannelGroup("child", &child);
  wet->addGroup(child);
  DSPDescription description;
  description.read = &Doubler;
  DSP* dsp = nullptr;
  kit.system->createDSP(&description, &dsp);
  ASSERT_EQ(wet->addDSP(dsp), kOK);
  Channel* inChild = nullptr;
  Channel* inMaster = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(std::vector<float>(4800, 0.125f), 1, 48000), false, &inChild);
  inChild->setChannelGroup(child);
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.25f);
  kit.system->playSound(kChannelFree, kit.Raw(std::vector<float>(4800, 0.125f), 1, 48000), false, &inMaster);
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.375f);
  // Moved onto the master output's chain, it doubles both.
  kit.system->addDSP(dsp);
  int count = -1;
  wet->getNumDSPs(&count);
  EXPECT_EQ(count, 0);
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.5f);
  dsp->setBypass(true);
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.25f);
  dsp->release();
}

TEST(AudioKitEffects, ABuiltInEffectOnAGroupShapesItsChannels)
{
  OfflineSystem kit;
  ChannelGroup* group = nullptr;
  kit.system->createChannelGroup("g", &group);
  DSP* lowPass = nullptr;
  ASSERT_EQ(kit.system->createDSPByType(kDSPTypeLowPass, &lowPass), kOK);
  lowPass->setParameter(0, 500);
  group->addDSP(lowPass);
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(Sine(48000, 1, 8000, 48000), 1, 48000), false, &channel);
  channel->setChannelGroup(group);
  kit.Pull(4800);
  std::vector<float> out = kit.Pull(4800);
  EXPECT_LT(Rms(out, 0, 4800, 2, 0), 0.35 * 0.02);
  float cutoff = 0;
  lowPass->getParameter(0, &cutoff);
  EXPECT_FLOAT_EQ(cutoff, 500.0f);
  DSP* unknown = nullptr;
  EXPECT_EQ(kit.system->createDSPByType(42, &unknown), kErrUnsupported);
  lowPass->release();
}

int g_RolloffCalls = 0;
std::thread::id g_RolloffThread;
float HalfRolloff(Channel*, float)
{
  ++g_RolloffCalls;
  g_RolloffThread = std::this_thread::get_id();
  return 0.5f;
}

TEST(AudioKitEffects, TheCustomRolloffIsAskedInTheUpdateNeverByTheMixer)
{
  OfflineSystem kit;
  kit.system->set3DRolloffCallback(&HalfRolloff);
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(std::vector<float>(48000, 0.5f), 1, 48000, kMode3D | kMode3DCustomRolloff), false, &channel);
  kit.system->update();
  g_RolloffCalls = 0;
  std::thread mixer([&] { kit.Pull(4096); });
  mixer.join();
  EXPECT_EQ(g_RolloffCalls, 0);
  kit.system->update();
  EXPECT_EQ(g_RolloffCalls, 1);
  EXPECT_EQ(g_RolloffThread, std::this_thread::get_id());
  EXPECT_FLOAT_EQ(kit.Pull(64)[0], 0.25f);
}

TEST(AudioKitEffects, ThreeDPlacementPansTowardsTheSourceAndDopplerFollowsTheMotion)
{
  OfflineSystem kit;
  Vector origin, forward, up;
  forward.z = 1;
  up.y = 1;
  kit.system->set3DListenerAttributes(0, &origin, &origin, &forward, &up);
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(std::vector<float>(48000, 0.5f), 1, 48000, kMode3D), false, &channel);
  Vector right;
  right.x = 1;
  channel->set3DAttributes(&right, nullptr);
  std::vector<float> out = kit.Pull(64);
  EXPECT_GT(out[1], out[0] * 4);   // right louder than left
  channel->set3DPanLevel(0);
  out = kit.Pull(64);
  EXPECT_FLOAT_EQ(out[0], out[1]);
  // Moving towards the listener raises the pitch, away lowers it.
  Vector towards;
  towards.x = -30;
  channel->set3DAttributes(&right, &towards);
  float gain = 0, pitch = 0;
  channel->get3DAudibility(&gain, &pitch, nullptr);
  EXPECT_NEAR(pitch, 340.0f / 310.0f, 1e-4);
  channel->set3DDopplerLevel(0);
  channel->get3DAudibility(&gain, &pitch, nullptr);
  EXPECT_FLOAT_EQ(pitch, 1.0f);
  // A cone turned away gives its outside volume.
  channel->set3DConeSettings(30, 60, 0.25f);
  Vector away;
  away.x = 1;
  channel->set3DConeOrientation(&away);
  channel->get3DAudibility(&gain, nullptr, nullptr);
  EXPECT_FLOAT_EQ(gain, 0.25f);
}

TEST(AudioKitEffects, AThreeDReverbIsFullInsideItsMinimumAndSilentPastItsMaximum)
{
  OfflineSystem kit;
  Reverb* reverb = nullptr;
  ASSERT_EQ(kit.system->createReverb(&reverb), kOK);
  ReverbProperties room;
  room.Room = 0;
  room.Reverb = 0;
  reverb->setProperties(&room);
  Vector at;
  const struct { float listenerX, level; } cases[] = {{0, 1}, {5, 1}, {7.5f, 0.5f}, {10, 0}, {50, 0}};
  for (auto c : cases)
  {
    Vector listener;
    listener.x = c.listenerX;
    kit.system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr);
    reverb->set3DAttributes(&at, 5, 10);
    EXPECT_FLOAT_EQ(reverb->GetLevel(), c.level) << c.listenerX;
  }
  EXPECT_EQ(reverb->set3DAttributes(&at, 10, 5), kErrInvalidParam);
  // Inside: a click leaves a tail; far away: nothing after the click.
  auto tailEnergy = [&](float listenerX) {
    Vector listener;
    listener.x = listenerX;
    kit.system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr);
    kit.Pull(48000);
    std::vector<float> click(64, 0.0f);
    click[0] = 1;
    Channel* channel = nullptr;
    kit.system->playSound(kChannelFree, kit.Raw(click, 1, 48000), false, &channel);
    std::vector<float> out = kit.Pull(24000);
    return Rms(out, 4800, 19200, 2, 0);
  };
  EXPECT_GT(tailEnergy(0), 1e-4);
  EXPECT_EQ(tailEnergy(50), 0.0);
  reverb->release();
}

Result SquareGenerator(DSP*, const float*, float* out, unsigned int length, int channels, int)
{
  for (unsigned i = 0; i < length; ++i)
    for (int c = 0; c < channels; ++c)
      out[i * channels + c] = (i / 8) % 2 ? 0.5f : -0.5f;
  return kOK;
}

TEST(AudioKitEffects, APlayedDSPIsAChannelOfItsOwnOutput)
{
  OfflineSystem kit;
  DSPDescription description;
  description.read = &SquareGenerator;
  DSP* dsp = nullptr;
  kit.system->createDSP(&description, &dsp);
  Channel* channel = nullptr;
  ASSERT_EQ(kit.system->playDSP(kChannelFree, dsp, false, &channel), kOK);
  channel->setVolume(0.5f);
  std::vector<float> out = kit.Pull(32);
  EXPECT_FLOAT_EQ(out[0], -0.25f);
  EXPECT_FLOAT_EQ(out[8 * 2 + 1], 0.25f);
  channel->stop();
  EXPECT_EQ(kit.Pull(32)[0], 0.0f);
  dsp->release();
}

TEST(AudioKitEffects, WaveDataAndSpectrumShowWhatTheChannelPlayed)
{
  OfflineSystem kit;
  Channel* channel = nullptr;
  kit.system->playSound(kChannelFree, kit.Raw(Sine(48000, 1, 1500, 48000, 0.5f), 1, 48000), false, &channel);
  std::vector<float> wave(256);
  ASSERT_EQ(channel->getWaveData(wave.data(), 256, 0), kOK);   // starts recording
  kit.Pull(2048);
  ASSERT_EQ(channel->getWaveData(wave.data(), 256, 0), kOK);
  std::vector<float> expected = Sine(2048, 1, 1500, 48000, 0.5f);
  EXPECT_NEAR(wave[255], expected[2047], 1e-4);
  EXPECT_NEAR(wave[0], expected[2048 - 256], 1e-4);
  std::vector<float> spectrum(512);
  ASSERT_EQ(channel->getSpectrum(spectrum.data(), 512, 0, 3), kOK);
  // 1024 points at 48 kHz: 46.875 Hz a bin, so 1500 Hz is bin 32.
  EXPECT_EQ(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin(), 32);
  EXPECT_NEAR(spectrum[32], 0.5f, 0.05f);
  EXPECT_EQ(channel->getSpectrum(spectrum.data(), 500, 0, 0), kErrInvalidParam);
}
}
