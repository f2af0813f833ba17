// Font files as a dynamic font's embedded bytes: [flags][font file bytes].
// The bytes are registered with the FreeType engine, its faces looked up by
// their families and by fixed names, glyphs rasterised at sizes and styles from
// the flags; with flag bit 7 they also go through a dynamic Font as its
// m_FontData (opened, searched, its glyphs cached into its texture).
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include "FuzzSupport.h"
#include "Platform/FreeType/FreeTypeFontEngine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Text/Font.h"

namespace
{
const char* const kSeedFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void WriteSeeds(FuzzSeeds& seeds)
{
  // If this font cannot be opened, the vector stays empty and each cut below clamps to 0, leaving
  // seeds that hold just their flag byte.
  std::ifstream in(kSeedFont, std::ios::binary);
  std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // As decoded in Rasterise, 0x00 is size 1 and style 0, 0x13 is size 20 and style 0, and 0x86 is
  // size 7 and style 2, with bit 7 also sending the bytes through a Font.
  for (uint8_t flags : {uint8_t(0x00), uint8_t(0x13), uint8_t(0x86)})
  {
    for (size_t cut : {size_t(12), size_t(300), size_t(4096), font.size()})
    {
      FuzzBytes seed(1, flags);
      seed.insert(seed.end(), font.begin(), font.begin() + std::ptrdiff_t(std::min(cut, font.size())));
      seeds.Add(seed);
    }
  }
  // The lengths are explicit because these literals contain zero bytes, where a plain string
  // constructor would stop: 1 flag byte + 4 tag bytes + 4 more = 9.
  seeds.Add(std::string("\x01" "true\x00\x01\x00\x00", 9));
  seeds.Add(std::string("\x02" "OTTO", 5));
  seeds.Add(std::string("\x03" "ttcf\x00\x01\x00\x00\x00\x00\x00\x02", 13));
}

FontEngine& Engine()
{
  static std::unique_ptr<FontEngine> engine = CreateFreeTypeFontEngine();
  return *engine;
}

void Rasterise(FontEngineFace& face, uint8_t flags)
{
  const uint32_t characters[] = {'A', 'g', ' ', 0xE9, 0x4E2D, 0x1F600, 0, 0xFFFF};
  FontEngineGlyph glyph;
  for (uint32_t c : characters)
  {
    (void)face.HasCharacter(c);
    // The low six bits give sizes 1 to 64 and the top two give styles 0 to 3, so bit 7 is both
    // part of the style and the switch for ThroughFont.
    int32_t size = 1 + (flags & 0x3F);
    if (face.RasterizeGlyph(c, size, (flags >> 6) & 3, glyph))
    {
      // Every byte the glyph claims is read.
      unsigned sum = 0;
      for (size_t i = 0; i < size_t(glyph.pitch) * glyph.height; ++i)
        sum += glyph.coverage[i];
      (void)sum;
    }
  }
}

void ThroughFont(const uint8_t* data, size_t size)
{
  if (!HasGfxDevice())
    SetGfxDevice(CreateNullGfxDevice());
  // The shared engine stays installed until font and texture are deleted; the previous one is put
  // back last.
  FontEngine* previous = SetFontEngine(&Engine());
  Texture2D* texture = NewTexture2D(kAwakeInstantiateOrCreate, kMemBaseObject);
  Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  font->Reset();
  font->SetConvertCase(kFontDynamic);
  font->SetGrid(false, 16, 16);
  font->SetFontSize(16);
  font->SetAscent(12.0f);
  font->SetTexture(texture);
  // Data, names and texture are all set before Awake, so that it works on the complete font.
  font->GetFontData().assign(data, data + size);
  font->GetFontNamesForLoad().push_back(MakeEngineString("DejaVu Sans"));
  font->Awake(kAwakeDidLoad);
  const UInt16 text[] = {'H', 'i', ' ', 0xE9, 0x3042, 9, 200};
  font->EnsureGlyphsCached(text, SInt32(sizeof(text) / sizeof(text[0])), 0, 0);
  font->EnsureGlyphsCached(text, 3, 40, 3);
  DeleteObject(font);
  DeleteObject(texture);
  SetFontEngine(previous);
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  uint8_t flags = data[0];
  const uint8_t* bytes = data + 1;
  size_t count = size - 1;
  FontEngine& engine = Engine();
  int32_t font = engine.AddMemoryFont(bytes, count);
  if (font != 0)
  {
    std::vector<std::string> families = engine.GetMemoryFontFamilies(font);
    for (size_t i = 0; i < families.size() && i < 4; ++i)
      if (std::unique_ptr<FontEngineFace> face = engine.FindFace(families[i], font))
        Rasterise(*face, flags);
    // The XOR gives these lookups another size and style than the family pass: 0x13 (size 20,
    // style 0) becomes 0x46 (size 7, style 1).
    for (const char* name : {"DejaVu Sans", "dejavu sans bold", ""})
      if (std::unique_ptr<FontEngineFace> face = engine.FindFace(name, font))
        Rasterise(*face, uint8_t(flags ^ 0x55));
    // The engine outlives this input, so the registration must go. Each face is released at the
    // end of its own if statement, before the font behind it is removed.
    engine.RemoveMemoryFont(font);
  }
  if ((flags & 0x80) != 0)
    ThroughFont(bytes, count);
  return 0;
}
