// The sound kit's 3D and effect path: 100 playing 3D voices, each in its own
// group with a low pass, under a 3D reverb and an echo on the master output,
// mixed offline into 1024-frame blocks (with the update that places them once
// a block); its "realtime" counter is seconds of sound made per second of
// work (the aim of at most 5% of real time is a counter of 20 or more). And
// the low-pass effect beside a plain RBJ biquad loop over the same samples.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Platform/AudioKit/Effects.h"
#include "Platform/AudioKit/System.h"

using namespace AudioKit;

namespace
{
const std::uint32_t kBlock = 1024;
const int kRate = 48000;

void BM_audio3d_100SourcesLowPassReverbEcho_Kit(benchmark::State& state)
{
  System* system = nullptr;
  System_Create(&system, nullptr);
  system->setOutput(kOutputNoSoundNRT);
  system->setSoftwareFormat(kRate, kFormatPCMFloat, 2, 0, 0);
  system->init(128, 0, nullptr);
  std::vector<std::vector<float> > signals;
  std::vector<Channel*> channels;
  std::vector<DSP*> dsps;
  for (int v = 0; v < 100; ++v)
  {
    signals.emplace_back(std::size_t(44100));
    for (int i = 0; i < 44100; ++i)
      signals.back()[std::size_t(i)] = float(0.2 * std::sin(2 * M_PI * (110.0 + 7 * v) * i / 44100.0));
    CreateSoundExInfo exinfo;
    exinfo.length = unsigned(signals.back().size() * sizeof(float));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 44100;
    exinfo.format = kFormatPCMFloat;
    Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(signals.back().data()), kModeOpenMemory | kModeOpenRaw | kModeLoopNormal | kMode3D, &exinfo, &sound);
    ChannelGroup* group = nullptr;
    system->createChannelGroup("Wet Group", &group);
    DSP* lowPass = nullptr;
    system->createDSPByType(kDSPTypeLowPass, &lowPass);
    lowPass->setParameter(0, 2000.0f + 100.0f * float(v));
    group->addDSP(lowPass);
    dsps.push_back(lowPass);
    Channel* channel = nullptr;
    system->playSound(kChannelFree, sound, true, &channel);
    channel->setChannelGroup(group);
    Vector position;
    position.x = float(v % 10) * 3 - 15;
    position.z = float(v / 10) * 3;
    channel->set3DAttributes(&position, nullptr);
    channel->set3DMinMaxDistance(1, 50);
    channel->setPaused(false);
    channels.push_back(channel);
  }
  Reverb* reverb = nullptr;
  system->createReverb(&reverb);
  ReverbProperties stone;
  stone.Room = -1000;
  stone.DecayTime = 2.31f;
  reverb->setProperties(&stone);
  Vector centre;
  reverb->set3DAttributes(&centre, 10, 30);
  DSP* echo = nullptr;
  system->createDSPByType(kDSPTypeEcho, &echo);
  system->addDSP(echo);
  std::vector<float> out(kBlock * 2);
  Vector listener, forward, up;
  forward.z = 1;
  up.y = 1;
  int frame = 0;
  for (auto _ : state)
  {
    listener.x = float(frame % 100) * 0.1f;
    system->set3DListenerAttributes(0, &listener, nullptr, &forward, &up);
    system->update();
    system->getOfflineOutput()->Pull(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    ++frame;
  }
  state.counters["realtime"] = benchmark::Counter(double(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
  system->release();
}
BENCHMARK(BM_audio3d_100SourcesLowPassReverbEcho_Kit)->Unit(benchmark::kMicrosecond);

std::vector<float> Noise(std::size_t samples)
{
  std::vector<float> out(samples);
  std::uint32_t seed = 12345;
  for (float& v : out)
  {
    seed = seed * 1664525u + 1013904223u;
    v = float(seed >> 8) / float(1 << 24) - 0.5f;
  }
  return out;
}

void BM_audio3d_LowPass_Kit(benchmark::State& state)
{
  const std::vector<float> input = Noise(kBlock * 2);
  std::vector<float> samples(input.size());
  std::unique_ptr<Effect> lowPass = MakeEffect(kDSPTypeLowPass);
  lowPass->SetParameter(0, 1000);
  lowPass->SetParameter(1, 2);
  for (auto _ : state)
  {
    // The same block every time (filtering its own output would drift towards the resonance).
    std::memcpy(samples.data(), input.data(), input.size() * sizeof(float));
    lowPass->Process(samples.data(), kBlock, 2, kRate);
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_audio3d_LowPass_Kit);

// The peer: the textbook RBJ low pass, direct form I, both channels in one loop.
void BM_audio3d_LowPass_PlainBiquad(benchmark::State& state)
{
  const std::vector<float> input = Noise(kBlock * 2);
  std::vector<float> samples(input.size());
  double w0 = 2 * M_PI * 1000.0 / kRate, alpha = std::sin(w0) / (2 * 2.0), cosw = std::cos(w0), a0 = 1 + alpha;
  const float b0 = float((1 - cosw) / 2 / a0), b1 = float((1 - cosw) / a0), b2 = b0;
  const float a1 = float(-2 * cosw / a0), a2 = float((1 - alpha) / a0);
  float x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
  for (auto _ : state)
  {
    std::memcpy(samples.data(), input.data(), input.size() * sizeof(float));
    float* s = samples.data();
    for (std::uint32_t i = 0; i < kBlock; ++i)
      for (int c = 0; c < 2; ++c)
      {
        float x = s[i * 2 + c];
        float y = b0 * x + b1 * x1[c] + b2 * x2[c] - a1 * y1[c] - a2 * y2[c];
        x2[c] = x1[c];
        x1[c] = x;
        y2[c] = y1[c];
        y1[c] = y;
        s[i * 2 + c] = y;
      }
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_audio3d_LowPass_PlainBiquad);
}
