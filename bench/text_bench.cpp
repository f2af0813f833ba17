// Text: the layout of a long text with cached glyphs beside HarfBuzz shaping the
// same text over FreeType; the glyph packer beside stb_rect_pack on the same
// rectangles; DrawGUITexture on the null device.
#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <harfbuzz/hb-ft.h>
#include <harfbuzz/hb.h>
// Static: two benchmark files build the packer into one program.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include "Platform/FreeType/FreeTypeFontEngine.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshBuilder.h"
#include "bench/BenchClassSetup.h"

namespace
{
// Both layout benchmarks read this one file, so they work with the same outlines. The path has to
// exist on the machine that runs them.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void EnsureClasses()
{
  EnsureBenchClassesRegistered();
}

std::vector<char> ReadFont()
{
  // A file that cannot be opened raises no error here: the iterators meet the end at once and the
  // result is empty.
  std::ifstream in(kFontPath, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 10,000 characters of words, spaces and line feeds.
std::vector<UInt16> LongText()
{
  const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "Signpost", "AVA", "W.T."};
  std::vector<UInt16> text;
  // Both loops check the length, so the text has exactly 10,000 units and may end in the middle of
  // a word.
  for (size_t i = 0; text.size() < 10000; ++i)
  {
    for (const char* c = words[i % 11]; *c != 0 && text.size() < 10000; ++c)
      text.push_back(UInt16(*c));
    if (text.size() < 10000)
      text.push_back(i % 12 == 11 ? 10 : 32);
  }
  return text;
}

// Installs a null device and a FreeType engine as the current ones, builds a dynamic font on them,
// and puts the previous ones back at the end. The fixture owns the device, the engine, the font
// and the texture, so anything using the font must end before it does.
struct DynamicFontFixture
{
  std::unique_ptr<GfxDevice> device{CreateNullGfxDevice()};
  GfxDevice* previousDevice = nullptr;
  std::unique_ptr<FontEngine> engine = CreateFreeTypeFontEngine();
  FontEngine* previousEngine = nullptr;
  Texture2D* texture = nullptr;
  Font* font = nullptr;

  DynamicFontFixture()
  {
    // Class registration comes before the texture and the font are created by class.
    EnsureClasses();
    previousDevice = GetGfxDevicePointer();
    SetGfxDevice(device.get());
    previousEngine = SetFontEngine(engine.get());
    texture = NewTexture2D(kAwakeInstantiateOrCreate, kMemBaseObject);
    font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetConvertCase(kFontDynamic);
    font->SetGrid(false, 16, 16);
    font->SetFontSize(16);
    font->SetAscent(15.0f);
    font->SetLineSpacing(19.0f);
    font->SetTexture(texture);
    std::vector<char> bytes = ReadFont();
    // The bytes are copied into the font's own storage, so the local vector can go when the
    // constructor ends.
    font->GetFontData().assign(bytes.begin(), bytes.end());
    font->GetFontNamesForLoad().push_back(MakeEngineString("DejaVu Sans"));
    // Awake comes last, after the engine, size, texture, font data and name are all in place.
    font->Awake(kAwakeDidLoad);
  }
  ~DynamicFontFixture()
  {
    // Font and texture are deleted while their engine and device are still current. The previous
    // pointers are then restored before the unique_ptr members are destroyed, so the globals do
    // not point at dead objects.
    DeleteObject(font);
    DeleteObject(texture);
    SetFontEngine(previousEngine);
    SetGfxDevice(previousDevice);
  }
};

void BM_text_Layout10k_TextMeshBuilder(benchmark::State& state)
{
  DynamicFontFixture fixture;
  std::vector<UInt16> text = LongText();
  // Room for one quad for each character, 4 vertices and 6 indices. With 10,000 characters the
  // highest vertex is 39,999, which a 16-bit index can still name. A text above 16,384 characters
  // would not fit.
  std::vector<TextMeshVertex> vertices(text.size() * 4);
  std::vector<UInt16> indices(text.size() * 6);
  {
    // Caches every glyph of the text in the font before timing. The builder itself is thrown away,
    // since the glyphs stay with the font, and the CacheGlyphs call in the timed loop then finds
    // them there.
    TextMeshBuilder warm;
    warm.SetFont(fixture.font);
    warm.SetTextUTF16(text.data(), SInt32(text.size()));
    warm.CacheGlyphs();
  }
  for (auto _ : state)
  {
    // A new builder for each pass, so its setup counts as part of the layout time.
    TextMeshBuilder builder;
    builder.SetFont(fixture.font);
    builder.SetLineSpacing(1.0f);
    builder.SetTabWidth(40.0f);
    builder.SetTextUTF16(text.data(), SInt32(text.size()));
    builder.CacheGlyphs();
    SInt32 vertexCount = 0, indexCount = 0;
    AABB bounds;
    builder.Build(vertices.data(), indices.data(), vertexCount, indexCount, bounds);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(bounds);
  }
  // Counts characters, as the HarfBuzz benchmark does, so the two rates can be compared directly.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_text_Layout10k_TextMeshBuilder)->Unit(benchmark::kMicrosecond);

void BM_text_Layout10k_HarfBuzzOverFreeType(benchmark::State& state)
{
  std::vector<UInt16> text = LongText();
  std::vector<char> bytes = ReadFont();
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  // FreeType does not copy the font bytes. The vector has to stay alive and unchanged until the
  // face is gone.
  FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face);
  // A width of 0 means the same as the height, so this is 16 pixels both ways, the size the
  // fixture's font uses.
  FT_Set_Pixel_Sizes(face, 0, 16);
  // The HarfBuzz font takes its own reference to the face and drops it in hb_font_destroy.
  hb_font_t* font = hb_ft_font_create_referenced(face);
  hb_buffer_t* buffer = hb_buffer_create();
  std::vector<float> positions(text.size() * 2);
  for (auto _ : state)
  {
    // Shaping turns the buffer's characters into glyphs and clearing also drops the script and
    // direction, so text and segment properties have to be set again in every pass.
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_position_t* glyphs = hb_buffer_get_glyph_positions(buffer, &count);
    float x = 0.0f, y = 0.0f;
    // Shaping can merge or split characters, so the glyph count need not equal the text length.
    // The second bound keeps the writes inside positions.
    for (unsigned i = 0; i < count && i < text.size(); ++i)
    {
      // HarfBuzz gives these in 1/64 pixel: an advance of 640 moves the pen 10 pixels. The offset
      // shifts only this glyph, while the advance carries on to the next. Line feeds do not break
      // the line here, so the pen runs on along a single one.
      positions[2 * i] = x + float(glyphs[i].x_offset) / 64.0f;
      positions[2 * i + 1] = y + float(glyphs[i].y_offset) / 64.0f;
      x += float(glyphs[i].x_advance) / 64.0f;
      y += float(glyphs[i].y_advance) / 64.0f;
    }
    benchmark::DoNotOptimize(positions.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  // Closing the library also frees the face, which has no FT_Done_Face of its own here. The
  // HarfBuzz font is destroyed first because it still holds a reference to that face.
  FT_Done_FreeType(library);
}
BENCHMARK(BM_text_Layout10k_HarfBuzzOverFreeType)->Unit(benchmark::kMicrosecond);

// 2,000 glyph boxes of 4-20 pixels, the same for both packers.
struct Box { int w, h; };
std::vector<Box> GlyphBoxes()
{
  std::vector<Box> boxes;
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i)
  {
    seed = seed * 1664525u + 1013904223u;
    // The remainder of 17 is 0 to 16, so each side is 4 to 20 pixels. Both come from different
    // shifts of one draw: the first seed, 87628868, gives a box of 9 x 15.
    int w = 4 + int((seed >> 8) % 17), h = 4 + int((seed >> 16) % 17);
    boxes.push_back({w, h});
  }
  return boxes;
}

// A face that rasterizes nothing: it reports the size of a listed box and hands out one shared
// block of coverage, so the benchmark's time goes to the font's own work. The box list must be set
// and not empty before the first glyph, because its size is a divisor.
class BoxFace : public FontEngineFace
{
public:
  const std::vector<Box>* boxes = nullptr;
  // Large enough for the biggest box: 20 rows with a pitch of 20 need 400 of the 576 bytes.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(24 * 24, 64);
  std::string family = "Boxes";
  const std::string& GetFamilyName() const override { return family; }
  bool HasCharacter(uint32_t) const override { return true; }
  bool RasterizeGlyph(uint32_t c, int32_t, uint32_t, FontEngineGlyph& out) override
  {
    // Character 0x4E00 is box 0 and 0x4E05 is box 5. After the last box the list starts again.
    const Box& box = (*boxes)[(c - 0x4E00) % boxes->size()];
    out.width = uint32_t(box.w);
    out.height = uint32_t(box.h);
    // Rounds the row length up to a multiple of 4: a width of 9 gives 12, a width of 8 stays 8.
    out.pitch = (out.width + 3u) & ~3u;
    // Points into this face's buffer, so the pixels are valid only as long as the face lives.
    out.coverage = buffer.data();
    out.advance = box.w;
    return true;
  }
};

class BoxEngine : public FontEngine
{
public:
  BoxFace* face = nullptr;
  int32_t AddMemoryFont(const uint8_t*, size_t) override { return 0; }
  void RemoveMemoryFont(int32_t) override {}
  std::vector<std::string> GetMemoryFontFamilies(int32_t) override { return {}; }
  std::unique_ptr<FontEngineFace> FindFace(const std::string&, int32_t) override
  {
    // FindFace must return an object the caller owns, but the BoxFace belongs to the benchmark.
    // This small wrapper can be destroyed freely while its target lives on.
    struct Forward : FontEngineFace
    {
      BoxFace* target;
      explicit Forward(BoxFace* t) : target(t) {}
      const std::string& GetFamilyName() const override { return target->GetFamilyName(); }
      bool HasCharacter(uint32_t c) const override { return target->HasCharacter(c); }
      bool RasterizeGlyph(uint32_t c, int32_t s, uint32_t st, FontEngineGlyph& o) override { return target->RasterizeGlyph(c, s, st, o); }
    };
    return std::make_unique<Forward>(face);
  }
  std::unique_ptr<FontEngineFace> FindFallbackFace(const FontEngineFace&, uint32_t) override { return nullptr; }
};

void BM_text_Pack2000Glyphs_FontLinearScan(benchmark::State& state)
{
  EnsureClasses();
  std::vector<Box> boxes = GlyphBoxes();
  BoxFace face;
  face.boxes = &boxes;
  BoxEngine engine;
  engine.face = &face;
  // The engine is installed before the font is created and woken, so the font's face lookups come
  // to BoxEngine.
  FontEngine* previous = SetFontEngine(&engine);
  std::unique_ptr<GfxDevice> device(CreateNullGfxDevice());
  GfxDevice* previousDevice = GetGfxDevicePointer();
  SetGfxDevice(device.get());
  Texture2D* texture = NewTexture2D(kAwakeInstantiateOrCreate, kMemBaseObject);
  Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  font->Reset();
  font->SetConvertCase(kFontDynamic);
  font->SetGrid(false, 16, 16);
  font->SetFontSize(16);
  font->SetTexture(texture);
  font->GetFontNamesForLoad().push_back(MakeEngineString("Boxes"));
  // The same 1024 x 1024 area as the stb target, so both packers have equal room.
  font->SetPackingTextureSize(1024, 1024);
  font->Awake(kAwakeDidLoad);
  std::vector<UInt16> text;
  for (int i = 0; i < 2000; ++i)
    text.push_back(UInt16(0x4E00 + i));
  int64_t placed = 0;
  for (auto _ : state)
  {
    // Each pass must start from an empty texture, or the glyphs would already be there. Clearing
    // is not part of the measurement.
    state.PauseTiming();
    font->ClearGlyphTexture();
    state.ResumeTiming();
    for (UInt16 c : text)
      placed += font->PackGlyph(c, 0, 0) ? 1 : 0;
  }
  // A packer that gives up early would look fast, so a single missing glyph in any pass turns the
  // result into an error.
  if (placed != int64_t(state.iterations()) * 2000)
    state.SkipWithError("not every glyph was placed");
  // The font goes before the engine is restored and before the box objects on the stack end, since
  // its faces forward to them.
  DeleteObject(font);
  DeleteObject(texture);
  SetGfxDevice(previousDevice);
  SetFontEngine(previous);
}
BENCHMARK(BM_text_Pack2000Glyphs_FontLinearScan)->Unit(benchmark::kMillisecond);

void BM_text_Pack2000Glyphs_StbRectPack(benchmark::State& state)
{
  std::vector<Box> boxes = GlyphBoxes();
  // One node for each pixel of the target's width. With fewer nodes stb_rect_pack rounds widths up
  // to coarser steps and wastes room.
  std::vector<stbrp_node> nodes(1024);
  std::vector<stbrp_rect> rects(boxes.size());
  int64_t placed = 0;
  for (auto _ : state)
  {
    stbrp_context context;
    // Starts every pass with an empty target. It is timed, and the node array is reused without a
    // new allocation.
    stbrp_init_target(&context, 1024, 1024, nodes.data(), int(nodes.size()));
    for (size_t i = 0; i < boxes.size(); ++i)
    {
      // The same sizes as the font packs: turned when wider than high, plus the margin.
      int w = boxes[i].w, h = boxes[i].h;
      if (h < w)
        std::swap(w, h);
      rects[i].id = int(i);
      rects[i].w = w + 1;
      rects[i].h = h + 1;
    }
    stbrp_pack_rects(&context, rects.data(), int(rects.size()));
    for (const stbrp_rect& r : rects)
      placed += r.was_packed ? 1 : 0;
  }
  if (placed != int64_t(state.iterations()) * int64_t(boxes.size()))
    state.SkipWithError("not every rectangle was placed");
}
BENCHMARK(BM_text_Pack2000Glyphs_StbRectPack)->Unit(benchmark::kMillisecond);

void BM_text_DrawGUITexture_NullDevice(benchmark::State& state)
{
  EnsureClasses();
  std::unique_ptr<GfxDevice> device(CreateNullGfxDevice());
  GfxDevice* previousDevice = GetGfxDevicePointer();
  SetGfxDevice(device.get());
  Texture2D* texture = NewTexture2D(kAwakeInstantiateOrCreate, kMemBaseObject);
  texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1);
  // Runs once with no borders and once with 10 on all four sides, as the Arg values below choose.
  const int borders = int(state.range(0));
  for (auto _ : state)
    DrawGUITexture(Rectf(10, 20, 100, 50), texture, Rectf(0, 0, 1, 1), borders, borders, borders, borders,
                   ColorRGBA32(255, 255, 255, 255), nullptr);
  DeleteObject(texture);
  SetGfxDevice(previousDevice);
}
BENCHMARK(BM_text_DrawGUITexture_NullDevice)->Arg(0)->Arg(10);
}
