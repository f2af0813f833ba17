// GUIStyle.CalcSize from C#: 100k measurements of a 20-character label through the
// binding, beside the native GUIStyle::CalcSize on the same style record and text.
#include <benchmark/benchmark.h>
#include <vector>
#include "BenchClassSetup.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/GUIScriptLayouts.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Text/Font.h"
#include "ScriptingBenchSupport.h"

namespace
{
  // Twenty characters plus the terminating zero, so sizeof gives 21; the native benchmark takes
  // one off to leave the zero out.
  const char kLabel[] = "Twenty characters ok";
  const int kCalls = 100000;

  // These raw pointers stay usable because Setup takes a handle on each object. ok turns true only
  // if the class, both methods and the style were obtained and MakeStyle threw nothing.
  struct Bench
  {
    MonoMethod* loop = nullptr;
    MonoObject* style = nullptr;
    MonoString* text = nullptr;
    bool ok = false;
  };

  // Every printable character 7 wide on a line of 14: the layout itself stays cheap
  // and the same for both sides.
  Font* TableFont()
  {
    Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetGrid(false, 16, 16);
    font->SetLineSpacing(14.0f);
    for (int c = 32; c < 127; ++c)
    {
      CharacterInfo record;
      record.index = c;
      record.vert = Rectf(0.0f, 0.0f, 7.0f, -1.0f);
      record.uv = Rectf(0.0f, 0.0f, 0.5f, 0.5f);
      record.width = 7.0f;
      font->GetCharacterRects().push_back(record);
    }
    font->Awake(kAwakeDidLoad);
    return font;
  }

  const Bench& Setup()
  {
    // Built on the first call and kept, so both benchmarks measure the same objects. A failed
    // setup is kept too: ok stays false and each benchmark skips.
    static Bench made = [] {
      Bench result;
      MonoClass* klass = FindBenchTestScriptClass("GUIBindingBench");
      if (klass == nullptr)
        return result;
      GUIStyle::SetDefaultFont(TableFont());
      // The 3 is the parameter count used to pick the method; it has to match the arguments array
      // built for the invoke.
      result.loop = gMono.mono_class_get_method_from_name(klass, "CalcSizeLoop", 3);
      MonoMethod* makeStyle = gMono.mono_class_get_method_from_name(klass, "MakeStyle", 0);
      MonoObject* exception = nullptr;
      result.style = makeStyle != nullptr ? gMono.mono_runtime_invoke(makeStyle, nullptr, nullptr, &exception) : nullptr;
      result.text = CreateMonoString(kLabel);
      // The handle is pinned (true) and not released, so the collector neither moves nor frees the
      // style while native code holds its plain address.
      if (result.style != nullptr)
        gMono.mono_gchandle_new(result.style, true);
      gMono.mono_gchandle_new(reinterpret_cast<MonoObject*>(result.text), true);
      result.ok = result.loop != nullptr && result.style != nullptr && exception == nullptr;
      return result;
    }();
    return made;
  }

  void BM_guibindings_CalcSizeFromScript(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("the scripts did not load"); return; }
    int count = kCalls;
    // The invoke takes objects as they are but a value type by address, hence &count.
    void* arguments[] = {b.style, b.text, &count};
    for (auto _ : state)
    {
      MonoObject* exception = nullptr;
      // One invoke covers all 100000 calls, so the cost of entering managed code is spread thinly
      // across them.
      benchmark::DoNotOptimize(gMono.mono_runtime_invoke(b.loop, nullptr, arguments, &exception));
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
  }
  BENCHMARK(BM_guibindings_CalcSizeFromScript)->Unit(benchmark::kMillisecond);

  void BM_guibindings_NativeCalcSize(benchmark::State& state)
  {
    const Bench& b = Setup();
    if (!b.ok) { state.SkipWithError("the scripts did not load"); return; }
    // Reads the native record out of the managed style, which is why ok must be checked first.
    const GUIStyle& style = *static_cast<const GUIStyle*>(ScriptFields<ScriptStyleData>(b.style).record);
    std::vector<UInt16> text(kLabel, kLabel + sizeof(kLabel) - 1);
    for (auto _ : state)
    {
      float total = 0;
      for (int i = 0; i < kCalls; ++i)
        total += style.CalcSize(text.data(), int(text.size()), nullptr).x;
      // Using the sum keeps the compiler from dropping the loop.
      benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
  }
  BENCHMARK(BM_guibindings_NativeCalcSize)->Unit(benchmark::kMillisecond);
}
