// The GUI text layout cache: finding a cached layout among 1,000 live labels, as a
// GUI frame does for every label it draws or measures.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Text/Font.h"
#include "bench/BenchClassSetup.h"

namespace
{
void EnsureClasses()
{
  EnsureBenchClassesRegistered();
}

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
  for (const auto& label : labels)
    TextMeshGenerator2::Get(label.data(), int(label.size()), font, 0, 0, 16, 0, 0);
  size_t i = 0;
  for (auto _ : state)
  {
    const auto& label = labels[i];
    i = i + 1 == labels.size() ? 0 : i + 1;
    benchmark::DoNotOptimize(TextMeshGenerator2::Get(label.data(), int(label.size()), font, 0, 0, 16, 0, 0));
  }
  TextMeshGenerator2::ClearCache();
  DeleteObject(font);
}
BENCHMARK(BM_gui_CachedLayoutLookup_1000Labels);
}
