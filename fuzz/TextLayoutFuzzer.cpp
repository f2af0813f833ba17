// A font's object data as a level or bundle holds it (grid and table fonts: cells,
// glyph records, kerning pairs, spacing, case conversion), read by the streamed
// reader and awoken, then a text laid out in it by both layouts: the text mesh's
// (anchors, alignments, tabs, line spacing, pixel snapping; built into streams of
// exactly the size it asks for) and the GUI's (word wrap, cursor positions and the
// character under points, inside and outside the text):
// [flags][alignment][anchor][size][style][wrap][text units: 2][UTF-16 text][font data].
// Flags bit 0: pixel correct; bit 1: the text is taken as UTF-8 bytes instead.
// Seeds: a grid font, a table font with kerning pairs and one converting case.
#include <algorithm>
#include <cmath>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshBuilder.h"

namespace
{
void EnsureDevice()
{
  if (!HasGfxDevice())
    SetGfxDevice(CreateNullGfxDevice());
}

FuzzBytes FontData(int kind)
{
  Font* font = static_cast<Font*>(MakeFuzzObject(Font::kClassID));
  if (font == nullptr)
    return {};
  font->Reset();
  font->SetFontSize(16);
  font->SetAscent(13.0f);
  font->SetLineSpacing(18.0f);
  if (kind == 0)
  {
    font->SetGrid(true, 16, 8);
    font->SetAsciiStartOffset(32);
  }
  else
  {
    font->SetGrid(false, 16, 16);
    font->SetConvertCase(kind == 2 ? kFontUpperCase : kFontNoCaseConversion);
    for (UInt32 c : {UInt32(' '), UInt32('A'), UInt32('V'), UInt32('a'), UInt32('g'), UInt32('\t'), UInt32(0xE9), UInt32(0x4E2D)})
    {
      CharacterInfo info;
      info.index = c;
      info.uv = Rectf(float(c % 16) / 16.0f, float(c / 16 % 16) / 16.0f, 1.0f / 16.0f, 1.0f / 16.0f);
      info.vert = Rectf(0.0f, 0.0f, 8.0f + float(c % 3), -12.0f);
      info.width = 9.0f + float(c % 4);
      info.flipped = (c & 1) != 0;
      font->GetCharacterRects().push_back(info);
    }
    font->GetKerningValues().pairs.push_back({{UInt16('A'), UInt16('V')}, -1.5f});
    font->GetKerningValues().pairs.push_back({{UInt16('V'), UInt16('a')}, -0.75f});
  }
  const FuzzBytes bytes = WriteFuzzObjectData(*font);
  DeleteFuzzObject(font);
  return bytes;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  EnsureDevice();
  const UInt16 text[] = {'A', 'V', 'a', ' ', 'g', '\t', 'A', '\n', 0xE9, ' ', 'a', 'a', 'a', ' ', 0x4E2D, '\n', '\n', 'V'};
  for (int kind = 0; kind < 3; ++kind)
  {
    const FuzzBytes font = FontData(kind);
    for (uint8_t flags = 0; flags < 2; ++flags)
    {
      FuzzBytes seed = {flags, uint8_t(kind), uint8_t(4 + kind), uint8_t(kind * 12), uint8_t(kind), 40};
      const size_t units = sizeof(text) / sizeof(text[0]);
      seed.push_back(uint8_t(units));
      seed.push_back(0);
      for (UInt16 c : text)
      {
        seed.push_back(uint8_t(c));
        seed.push_back(uint8_t(c >> 8));
      }
      seed.insert(seed.end(), font.begin(), font.end());
      seeds.Add(seed);
    }
  }
}

void Touch(float value)
{
  volatile float sink = value;
  (void)sink;
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  EnsureDevice();
  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const int alignment = input.Byte() % 4;
  const int anchor = input.Byte();
  const int fontSize = input.Byte();
  const int style = input.Byte() % 4;
  const float wrap = float(input.Byte()) * 2.0f;
  const size_t units = size_t(input.Byte()) | size_t(input.Byte()) << 8;
  FuzzBytes textBytes = input.Take((flags & 2) != 0 ? units : units * 2);
  FuzzBytes fontBytes = input.Rest();

  Font* font = static_cast<Font*>(MakeFuzzObject(Font::kClassID));
  if (font == nullptr)
    return 0;
  font->Reset();
  ReadFuzzObjectData(*font, fontBytes, false);
  font->Awake(kAwakeDidLoad);

  TextMeshBuilder builder;
  builder.SetFont(font);
  if ((flags & 2) != 0)
    builder.SetText(EngineString(reinterpret_cast<const char*>(textBytes.data()), textBytes.size()));
  else
  {
    std::vector<UInt16> text(textBytes.size() / 2);
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = UInt16(textBytes[2 * i] | textBytes[2 * i + 1] << 8);
    builder.SetTextUTF16(text.data(), SInt32(text.size()));
  }
  builder.SetAlignment(SInt16(alignment));
  builder.SetAnchor(SInt16(anchor % 10));
  builder.SetFontSize(fontSize);
  builder.SetFontStyle(UInt32(style));
  builder.SetCharacterSize(1.0f + float(anchor % 3));
  builder.SetLineSpacing(0.5f + float(fontSize % 4) * 0.5f);
  builder.SetTabWidth(float(style) * 2.0f);
  builder.SetPixelCorrect((flags & 1) != 0);
  builder.CacheGlyphs();
  AABB bounds = builder.GetBounds();
  const SInt32 count = builder.GetTextLength();
  // Exactly the streams it asks for, so that a step past them is caught.
  std::vector<TextMeshVertex> vertices(size_t(count) * 4 + (count == 0 ? 1 : 0));
  std::vector<UInt16> indices(size_t(count) * 6 + (count == 0 ? 1 : 0));
  SInt32 vertexCount = 0, indexCount = 0;
  builder.Build(vertices.data(), indices.data(), vertexCount, indexCount, bounds);
  if (vertexCount > count * 4 || indexCount > count * 6 || vertexCount < 0 || indexCount < 0)
    __builtin_trap();
  for (SInt32 i = 0; i < indexCount; ++i)
    if (indices[size_t(i)] >= vertexCount)
      __builtin_trap();

  // The GUI's layout of the same text.
  const UInt16* text = builder.GetText();
  if (TextMeshGenerator2* layout = TextMeshGenerator2::Get(text, count, font, alignment + 3 * (anchor % 3), wrap, float(style) * 8.0f, fontSize, style))
  {
    const Rectf rect(0.0f, 0.0f, wrap + 10.0f, 100.0f);
    for (int index : {-1, 0, 1, count / 2, count - 1, count, count + 5})
    {
      Vector2f at = layout->GetCursorPosition(rect, index);
      Touch(at.x + at.y);
    }
    for (const Vector2f& point : {Vector2f(0, 0), Vector2f(5, 5), Vector2f(-50, 3), Vector2f(1e9f, 1e9f), Vector2f(wrap, 20)})
      Touch(float(layout->GetCursorIndexAtPosition(rect, point)));
    if (layout->GetCursorPositions().size() > size_t(count) + 1 || layout->GetIndices().size() > layout->GetVertices().size() * 2)
      __builtin_trap();
    for (UInt16 index : layout->GetIndices())
      if (index >= layout->GetVertices().size())
        __builtin_trap();
  }
  TextMeshGenerator2::ClearCache();
  DeleteFuzzObject(font);
  return 0;
}
