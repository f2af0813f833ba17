// AudioClip.GetData from C#: 1 s of 48 kHz stereo 16-bit samples into one float array a call,
// beside a plain int16-to-float loop over the same samples.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "ScriptingBenchSupport.h"
#include "bench/BenchClassSetup.h"

namespace
{
  // Times a managed loop that reads a clip's samples as floats against a native loop that does
  // only the conversion. Both start from the same generated wave, so the gap between them is the
  // cost of the engine and the call path. Setup runs once, on first use, and leaves the clip, the
  // float array and the method in a static Bench; when its ok flag is false the engine benchmark
  // skips itself.
  const int kFrames = 48000;
  const int kChannels = 2;

  std::vector<std::int16_t> Samples()
  {
    std::vector<std::int16_t> samples(std::size_t(kFrames) * kChannels);
    // The peak of 12000 stays inside the int16 range, so the cast cannot overflow.
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = std::int16_t(12000.0 * std::sin(double(i) * 0.01));
    return samples;
  }

  struct Bench
  {
    MonoMethod* getDataLoop = nullptr;
    MonoObject* clip = nullptr;
    MonoArray* samples = nullptr;
    bool ok = false;
  };

  const Bench& Setup()
  {
    static Bench made = [] {
      Bench result;
      MonoClass* klass = FindBenchTestScriptClass("AudioBindingBench");
      if (klass == nullptr)
        return result;
      // The 3 is the parameter count and has to match the three entries of the benchmark's
      // arguments array.
      result.getDataLoop = gMono.mono_class_get_method_from_name(klass, "GetDataLoop", 3);
      if (GetAudioManagerPtr() == nullptr)
      {
        AudioManager* audio = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInSlot(kAudioManager, audio);
        audio->Awake(kAwakeDidLoad);
      }
      std::vector<std::int16_t> pcm = Samples();
      AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
      // The size is in bytes: 96000 samples of 2 bytes make 192000.
      clip->WrapPCMAsWAV(reinterpret_cast<const UInt8*>(pcm.data()), pcm.size() * sizeof(std::int16_t), 48000, kChannels, 16);
      clip->m_3D = false;
      clip->Awake(kAwakeInstantiateOrCreate);
      result.clip = GetOrCreateScriptWrapper(clip);
      result.samples = gMono.mono_array_new(gMono.mono_domain_get(), gMono.mono_get_single_class(), pcm.size());
      // The static Bench holds raw pointers, so pinned handles, kept for the rest of the process,
      // stop the collector from freeing or moving the wrapper and the array.
      gMono.mono_gchandle_new(result.clip, true);
      gMono.mono_gchandle_new(reinterpret_cast<MonoObject*>(result.samples), true);
      result.ok = result.getDataLoop != nullptr && clip->GetSound() != nullptr && clip->GetChannels() == kChannels;
      return result;
    }();
    return made;
  }

  void BM_audiobindings_ClipGetDataOneSecond(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("the clip or the scripts did not load"); return; }
    int count = 1;
    // Reference arguments go in as the object pointers themselves, the int by its address.
    void* arguments[] = {b.clip, b.samples, &count};
    for (auto _ : state)
    {
      MonoObject* exception = nullptr;
      gMono.mono_runtime_invoke(b.getDataLoop, nullptr, arguments, &exception);
    }
    float* out = GetMonoArrayElements<float>(b.samples);
    benchmark::DoNotOptimize(out[kFrames]);
    // Items are single samples, not frames: 96000 an iteration, the same as in the plain loop.
    state.SetItemsProcessed(state.iterations() * kFrames * kChannels);
  }
  BENCHMARK(BM_audiobindings_ClipGetDataOneSecond);

  void BM_audiobindings_PlainInt16ToFloat(benchmark::State& state)
  {
    std::vector<std::int16_t> pcm = Samples();
    std::vector<float> out(pcm.size());
    for (auto _ : state)
    {
      const std::int16_t* in = pcm.data();
      // Dividing by 32768 maps -32768 to exactly -1 and keeps 32767 just under 1; the wave's peak
      // of 12000 becomes about 0.366.
      for (std::size_t i = 0; i < pcm.size(); ++i)
        out[i] = float(in[i]) / 32768.0f;
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(state.iterations() * kFrames * kChannels);
  }
  BENCHMARK(BM_audiobindings_PlainInt16ToFloat);
}
