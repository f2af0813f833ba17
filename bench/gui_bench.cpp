// The GUI text layout cache: finding a cached layout among 1,000 live labels, as a
// GUI frame does for every label it draws or measures; and a whole GUI frame of
// 1,000 labels (layout and repaint) on the null device beside the peer immediate-mode
// GUI library building the draw lists of 1,000 text labels.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>
#include <imgui.h>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "bench/BenchClassSetup.h"

namespace
{
// Times the engine's label text at two levels, a single cache lookup and a complete layout and
// repaint frame, and then the same label strings in ImGui. The two engine benchmarks share
// MakeTableFont and Labels, so they work with the same glyph metrics and text. Class registration
// must come before the font is created. The layout cache is global and its entries are made with
// that font, so each engine benchmark clears it before deleting the font. The ImGui benchmark
// keeps to its own context and touches no engine state.
void EnsureClasses()
{
  EnsureBenchClassesRegistered();
}

// Builds a font from a fixed table instead of a font file: 95 records for codes 32 to 126, all
// with the same box and a width of 8. The caller must delete it. Awake comes last, once the
// spacing and the records are in place.
Font* MakeTableFont()
{
  Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  font->Reset();
  font->SetGrid(false, 16, 16);
  font->SetLineSpacing(16.0f);
  for (UInt16 c = 32; c < 127; ++c)
  {
    CharacterInfo record;
    record.index = c;
    record.vert = Rectf(0.0f, 0.0f, 7.0f, -12.0f);
    record.uv = Rectf(0.0f, 0.0f, 0.05f, 0.05f);
    record.width = 8.0f;
    font->GetCharacterRects().push_back(record);
  }
  font->Awake(kAwakeDidLoad);
  return font;
}

// The text is plain ASCII, so widening each byte gives one UTF-16 unit. The number makes every
// label distinct, so no two can share a cached layout.
std::vector<std::vector<UInt16> > Labels(int count)
{
  std::vector<std::vector<UInt16> > labels;
  for (int i = 0; i < count; ++i)
  {
    std::string text = "Label number " + std::to_string(i) + " of the panel";
    labels.emplace_back(text.begin(), text.end());
  }
  return labels;
}

void BM_gui_CachedLayoutLookup_1000Labels(benchmark::State& state)
{
  EnsureClasses();
  Font* font = MakeTableFont();
  std::vector<std::vector<UInt16> > labels = Labels(1000);
  // Fills the cache before timing. The arguments must equal those of the timed call, or the loop
  // would measure layout generation instead of lookup.
  for (const auto& label : labels)
    TextMeshGenerator2::Get(label.data(), int(label.size()), font, 0, 0, 16, 0, 0);
  size_t i = 0;
  for (auto _ : state)
  {
    const auto& label = labels[i];
    // Steps through the labels in turn, going from 999 back to 0, so successive lookups ask for
    // different entries.
    i = i + 1 == labels.size() ? 0 : i + 1;
    benchmark::DoNotOptimize(TextMeshGenerator2::Get(label.data(), int(label.size()), font, 0, 0, 16, 0, 0));
  }
  TextMeshGenerator2::ClearCache();
  DeleteObject(font);
}
BENCHMARK(BM_gui_CachedLayoutLookup_1000Labels);
}

namespace
{
constexpr int kLabels = 1000;

void BM_gui_Frame1000Labels_NullDevice(benchmark::State& state)
{
  EnsureClasses();
  std::unique_ptr<GfxDevice> device(CreateNullGfxDevice());
  GfxDevice* previousDevice = GetGfxDevicePointer();
  GfxDevice* previousReal = GetRealGfxDevicePointer();
  // Both global pointers must refer to the null device before the shader system is initialised.
  SetGfxDevice(device.get());
  SetRealGfxDevice(device.get());
  InitializeShaderSystem();
  InitScreenManager();
  // A height of 20000 leaves 20 pixels for each of the 1,000 stacked labels.
  GetScreenManager().SetWidthAndHeight(1280, 20000);
  Font* font = MakeTableFont();
  Texture2D* glyphs = NewTexture2D(kAwakeInstantiateOrCreate, kMemBaseObject);
  glyphs->InitTexture(256, 256, kTexFormatAlpha8, 0, 1);
  font->SetTexture(glyphs);
  GUIStyle label;
  label.font = font->GetInstanceID();
  label.normal.textColor = ColorRGBAf(1, 1, 1, 1);
  label.padding = RectOffset{2, 2, 1, 1};
  std::vector<std::vector<UInt16> > labels = Labels(kLabels);
  // Written by the layout pass and read by the repaint of the same iteration.
  std::vector<Vector2f> sizes(labels.size());
  GUIClipState clip;
  InputEvent event;
  int64_t drawn = 0;
  for (auto _ : state)
  {
    // The layout pass measures every label, the repaint draws it where the layout put it.
    event.type = InputEvent::kLayout;
    // The event type is set before Begin, and each pass closes its clip state with End before the
    // next one opens.
    clip.Begin(event, event.type);
    for (size_t i = 0; i < labels.size(); ++i)
      sizes[i] = label.CalcSize(labels[i].data(), int(labels[i].size()), nullptr);
    clip.End(event.type);
    event.type = InputEvent::kRepaint;
    clip.Begin(event, event.type);
    float y = 0;
    for (size_t i = 0; i < labels.size(); ++i)
    {
      label.Draw(Rectf(8, y, sizes[i].x, sizes[i].y), labels[i].data(), int(labels[i].size()), nullptr, false, false, false, false);
      y += sizes[i].y;
      ++drawn;
    }
    clip.End(event.type);
  }
  benchmark::DoNotOptimize(drawn);
  // Teardown order matters: cached layouts and materials go before the font and texture, then the
  // managers, and the old device pointers return before the unique_ptr destroys the null device.
  TextMeshGenerator2::ClearCache();
  CleanupGUIMaterials();
  DeleteObject(font);
  DeleteObject(glyphs);
  ReleaseScreenManager();
  CleanupShaderSystem();
  SetRealGfxDevice(previousReal);
  SetGfxDevice(previousDevice);
}
BENCHMARK(BM_gui_Frame1000Labels_NullDevice)->Unit(benchmark::kMicrosecond);

// ImGui identifies a window by its name, so the five must differ. Constant strings keep name
// building out of the timed loop.
const char* const kWindowNames[5] = {"Labels 0", "Labels 1", "Labels 2", "Labels 3", "Labels 4"};

void BM_gui_Frame1000Labels_PeerDrawLists(benchmark::State& state)
{
  IMGUI_CHECKVERSION();
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // A null name turns off reading and writing of the settings file.
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 20000);   // tall enough that no label is culled
  io.DeltaTime = 1.0f / 60.0f;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // Builds the font atlas, which ImGui needs before the first NewFrame when no renderer backend is
  // present. The pixels themselves are not used.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  std::vector<std::string> labels;
  for (int i = 0; i < kLabels; ++i)
    labels.push_back("Label number " + std::to_string(i) + " of the panel");
  int64_t vertices = 0;
  for (auto _ : state)
  {
    ImGui::NewFrame();
    // Five windows of 200 labels: one draw list has 16-bit indices.
    for (int w = 0; w < 5; ++w)
    {
      // Five columns of 256 fill the 1280 width exactly.
      ImGui::SetNextWindowPos(ImVec2(float(w) * 256.0f, 0));
      ImGui::SetNextWindowSize(ImVec2(256.0f, io.DisplaySize.y));
      ImGui::Begin(kWindowNames[w], nullptr, ImGuiWindowFlags_NoDecoration);
      // Window 2 takes labels 400 to 599. A three-digit label has 24 visible glyphs of four
      // vertices, so 200 labels need about 19,200, whereas all 1,000 would need about 95,560 and
      // pass the 65,536 that 16-bit indices reach.
      for (int i = w * 200; i < (w + 1) * 200; ++i)
        ImGui::TextUnformatted(labels[size_t(i)].data(), labels[size_t(i)].data() + labels[size_t(i)].size());
      ImGui::End();
    }
    // Completes the draw lists, so the vertex count is valid only after it. Nothing is sent to a
    // graphics API.
    ImGui::Render();
    vertices += ImGui::GetDrawData()->TotalVtxCount;
  }
  benchmark::DoNotOptimize(vertices);
  ImGui::DestroyContext(context);
}
BENCHMARK(BM_gui_Frame1000Labels_PeerDrawLists)->Unit(benchmark::kMicrosecond);
}
