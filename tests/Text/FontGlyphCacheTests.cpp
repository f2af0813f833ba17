/*
 * Checks how dynamic fonts pack, upload, look up and drop glyphs. A box engine supplies glyphs of
 * chosen sizes, so positions can be worked out by hand, and a recording device keeps what is sent
 * to the texture. Tests cache text, then read the placed rectangles, character records and uploads
 * it leaves behind. The last test compares each position with a plain reference packer.
 */
#include "TextTestSupport.h"
#include "Support/LogCapture.h"

class FontGlyphCacheTest : public FontTest
{
protected:
  ScopedCurrentDevice<SubUploadRecordingDevice> m_Device;
  BoxFontEngine m_Engine;
  // Holds a pointer to m_Engine, so it must be declared after it: built later, and gone before the
  // engine is.
  ScopedFontEngine m_Installed{&m_Engine};
  SubUploadRecordingDevice& device() { return m_Device.device(); }

  bool Cache(Font* font, const std::vector<UInt16>& text, SInt32 size = 0, UInt32 style = 0)
  {
    return font->EnsureGlyphsCached(text.data(), SInt32(text.size()), size, style);
  }
  std::vector<UInt16> Run(UInt16 first, int count)
  {
    std::vector<UInt16> text;
    for (int i = 0; i < count; ++i)
      text.push_back(UInt16(first + i));
    return text;
  }
};

TEST_F(FontGlyphCacheTest, FirstGlyphsTakeTheCornersInSetOrder)
{
  Font* font = MakeDynamicFont();
  EXPECT_EQ(font->GetTexWidth(), 256u);
  ASSERT_TRUE(Cache(font, UTF16("ABC")));
  const auto& placed = font->GetPlacedRects();
  ASSERT_EQ(placed.size(), 3u);
  // 8x8 boxes with a margin of 1: (0, 0), then (0, 9) before (9, 0) (same x + y, smaller x).
  EXPECT_EQ(placed[0].x, 0);
  EXPECT_EQ(placed[0].y, 0);
  EXPECT_EQ(placed[0].width, 9);
  EXPECT_EQ(placed[1].x, 0);
  EXPECT_EQ(placed[1].y, 9);
  EXPECT_EQ(placed[2].x, 9);
  EXPECT_EQ(placed[2].y, 0);

  Rectf vert, uv;
  bool flipped = true;
  font->GetGlyphQuad(Code('B'), 0, 0, vert, uv, flipped);
  EXPECT_FALSE(flipped);
  EXPECT_FLOAT_EQ(uv.x, 0.0f);
  // B lies at y = 9, and its uv rectangle starts at the far edge, (9 + 8) / 256, with a negative
  // height leading back to 9 / 256.
  EXPECT_FLOAT_EQ(uv.y, 17.0f / 256.0f);
  EXPECT_FLOAT_EQ(uv.width, 8.0f / 256.0f);
  EXPECT_FLOAT_EQ(uv.height, -8.0f / 256.0f);
  EXPECT_FLOAT_EQ(vert.x, 1.0f);            // origin + 1
  EXPECT_FLOAT_EQ(vert.y, 8.0f);
  EXPECT_FLOAT_EQ(vert.height, -8.0f);
  EXPECT_FLOAT_EQ(font->GetAdvance(Code('B'), 0, 0), 9.0f);

  // Only each glyph's rectangle is uploaded, after the one clear of the whole texture.
  ASSERT_EQ(device().subUploads.size(), 4u);
  EXPECT_EQ(device().subUploads[0].width, 256);
  EXPECT_EQ(device().subUploads[1].format, kTexFormatAlpha8);
  EXPECT_EQ(device().subUploads[1].width * device().subUploads[1].height, 64);
  // Coverage 63 becomes 252, 64 becomes 255.
  EXPECT_EQ(device().subUploads[1].bytes[0], 252);
  EXPECT_EQ(device().subUploads[1].bytes[1], 255);
}

TEST_F(FontGlyphCacheTest, WideGlyphIsStoredTurned)
{
  // Ten wide and six high: wider than high, so it is packed as 6 x 10, and uv and upload swap
  // sides while vert does not.
  m_Engine.face.boxes[Code('W')] = {10, 6, 11};
  Font* font = MakeDynamicFont();
  ASSERT_TRUE(Cache(font, UTF16("W")));
  Rectf vert, uv;
  bool flipped = false;
  font->GetGlyphQuad(Code('W'), 0, 0, vert, uv, flipped);
  EXPECT_TRUE(flipped);
  EXPECT_FLOAT_EQ(uv.width, 6.0f / 256.0f);
  EXPECT_FLOAT_EQ(uv.height, -10.0f / 256.0f);
  EXPECT_FLOAT_EQ(vert.width, 10.0f);       // the quad keeps the glyph as drawn
  EXPECT_FLOAT_EQ(vert.height, -6.0f);
  const auto& upload = device().subUploads.back();
  EXPECT_EQ(upload.width, 6);
  EXPECT_EQ(upload.height, 10);
  // The source's first pixel (63 -> 252) lands last in the turned buffer.
  EXPECT_EQ(upload.bytes.back(), 252);
  EXPECT_EQ(upload.bytes.front(), 255);
}

TEST_F(FontGlyphCacheTest, FullTextureIsRebuiltThenGrowsOneSideAtATime)
{
  // Each count after the first is one more than the previous size holds: 2 x 2 = 4 in 256 x 256, 2
  // x 5 = 10 in 256 x 512, 5 x 5 = 25 in 512 x 512 and 5 x 10 = 50 in 512 x 1024. Height doubles
  // first, then width.
  struct Case { int glyphs; UInt32 width, height; };
  // 100-pixel boxes take 101 with the margin: 2 x 2 fit in 256 x 256.
  const Case cases[] = {{4, 256, 256}, {5, 256, 512}, {11, 512, 512}, {26, 512, 1024}, {51, 1024, 1024}};
  m_Engine.face.defaultBox = {100, 100, 100};
  for (const Case& c : cases)
  {
    Font* font = MakeDynamicFont();
    ASSERT_TRUE(Cache(font, Run(Code('A'), c.glyphs))) << c.glyphs;
    EXPECT_EQ(font->GetTexWidth(), c.width) << c.glyphs;
    EXPECT_EQ(font->GetTexHeight(), c.height) << c.glyphs;
    for (UInt16 ch : Run(Code('A'), c.glyphs))
      EXPECT_TRUE(font->IsGlyphCached(ch, 0, 0)) << c.glyphs << " " << ch;
  }
}

TEST_F(FontGlyphCacheTest, RebuildKeepsOnlyThisFramesGlyphsAtTheSameSize)
{
  m_Engine.face.defaultBox = {100, 100, 100};
  Font* font = MakeDynamicFont();
  ASSERT_TRUE(Cache(font, Run(Code('A'), 3)));
  // A glyph of an earlier frame is dropped by the rebuild.
  font->GetCharacterRects()[0].lastUsedFrame -= 1;
  font->RebuildGlyphTables();
  ASSERT_TRUE(Cache(font, Run(Code('X'), 2)));
  // B, C, X and Y fill the 2 x 2 places of 256 x 256. With A still there, five glyphs would need a
  // height of 512.
  EXPECT_EQ(font->GetTexHeight(), 256u);
  EXPECT_FALSE(font->IsGlyphCached(Code('A'), 0, 0));
  EXPECT_TRUE(font->IsGlyphCached(Code('B'), 0, 0));
  EXPECT_TRUE(font->IsGlyphCached(Code('Y'), 0, 0));
}

TEST_F(FontGlyphCacheTest, TextureBeyond4096FailsWithTheMessageAndClamps)
{
  // 5000 exceeds the largest side of 4096 whichever way the glyph lies, so growing stops at 4096 x
  // 4096 with nothing placed.
  m_Engine.face.boxes[Code('H')] = {3000, 5000, 10};
  Font* font = MakeDynamicFont();
  LogCapture log;
  EXPECT_FALSE(Cache(font, UTF16("H")));
  EXPECT_EQ(log.Count("Failed to generate dynamic font texture, because all the needed characters do not fit onto a single "
                      "texture. Try using less text or a smaller font size."), 1u);
  EXPECT_EQ(font->GetTexWidth(), 4096u);
  EXPECT_EQ(font->GetTexHeight(), 4096u);
  EXPECT_TRUE(font->GetCharacterRects().empty());
}

TEST_F(FontGlyphCacheTest, ControlCharactersAndMissingOnesAreNeverPacked)
{
  m_Engine.face.missing.insert(Code('Q'));
  Font* font = MakeDynamicFont();
  std::vector<UInt16> text = {31, 150, 128, 158, Code('Q'), Code('A')};
  // Characters without a glyph do not make the call fail: five of the six are passed over and it
  // still returns true.
  ASSERT_TRUE(Cache(font, text));
  ASSERT_EQ(font->GetCharacterRects().size(), 1u);
  EXPECT_EQ(font->GetCharacterRects()[0].index, Code('A'));
  EXPECT_EQ(m_Engine.face.rasterised, std::vector<uint32_t>{Code('A')});
  EXPECT_FALSE(font->HasCharacter(31));
  EXPECT_TRUE(font->HasCharacter(159));
}

TEST_F(FontGlyphCacheTest, SizeOfTheFontIsStoredAsZeroAndOtherSizesApart)
{
  Font* font = MakeDynamicFont("Box Sans", 16, 20.0f);
  ASSERT_TRUE(Cache(font, UTF16("A"), 16));
  // Asking for 16 and asking for 0 mean the same glyph here, so both share one record instead of
  // being packed twice.
  EXPECT_EQ(font->GetCharacterRects()[0].size, 0);
  EXPECT_TRUE(font->IsGlyphCached(Code('A'), 0, 0));
  EXPECT_FALSE(font->IsGlyphCached(Code('A'), 32, 0));
  ASSERT_TRUE(Cache(font, UTF16("A"), 32, 1));
  EXPECT_TRUE(font->IsGlyphCached(Code('A'), 32, 1));
  // Ascent 20 at size 16, asked at 32: the quad's top is the origin minus 40.
  Rectf vert, uv;
  bool flipped;
  font->GetGlyphQuad(Code('A'), 32, 1, vert, uv, flipped);
  EXPECT_FLOAT_EQ(vert.y, 8.0f - 40.0f);
}

TEST_F(FontGlyphCacheTest, DynamicFontWithoutNamesUsesArialAndSaysSo)
{
  Texture2D* texture = Make<Texture2D>();
  Font* font = Make<Font>();
  font->SetConvertCase(kFontDynamic);
  font->SetGrid(false, 16, 16);
  font->SetFontSize(16);
  font->SetTexture(texture);
  LogCapture log;
  font->Awake(kAwakeDidLoad);
  EXPECT_EQ(log.Count("Font does not contain font names!"), 1u);
  ASSERT_EQ(font->GetFontNames().size(), 1u);
  EXPECT_EQ(font->GetFontNames()[0], "Arial");
  // The test never sizes the texture: Awake does, to the starting 256 and an alpha-only format.
  EXPECT_EQ(texture->GetDataWidth(), 256);
  EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
}

TEST_F(FontGlyphCacheTest, DynamicFontWithoutTextureRefusesQuietly)
{
  Font* font = Make<Font>();
  font->SetConvertCase(kFontDynamic);
  font->SetGrid(false, 16, 16);
  font->SetFontSize(16);
  font->GetFontNamesForLoad().push_back(MakeEngineString("Box Sans"));
  LogCapture log;
  font->Awake(kAwakeDidLoad);
  EXPECT_FALSE(Cache(font, UTF16("A")));
  EXPECT_EQ(log.Text(), "");
}

TEST_F(FontGlyphCacheTest, DeviceResetClearsTheCacheAndRemakesTheTexture)
{
  Font* font = MakeDynamicFont();
  ASSERT_TRUE(Cache(font, UTF16("AB")));
  size_t uploadsBefore = device().uploads.size();
  ClearDynamicFontsAfterDeviceReset();
  EXPECT_TRUE(font->GetCharacterRects().empty());
  EXPECT_FALSE(font->IsGlyphCached(Code('A'), 0, 0));
  // The texture was made on the device again, then cleared.
  EXPECT_GT(device().uploads.size(), uploadsBefore);
  EXPECT_EQ(device().subUploads.back().width, 256);
  ASSERT_TRUE(Cache(font, UTF16("A")));
  EXPECT_TRUE(font->IsGlyphCached(Code('A'), 0, 0));
}

TEST_F(FontGlyphCacheTest, SetFontNamesOnlyForDynamicFonts)
{
  Font* table = MakeTableFont({{Code('a'), 1.0f}});
  Font::FontNames names(1, MakeEngineString("Other"));
  {
    LogCapture log;
    table->SetFontNames(names);
    EXPECT_EQ(log.Count("Font.names can only be set for dynamic fonts."), 1u);
    EXPECT_TRUE(table->GetFontNames().empty());
  }
  Font* font = MakeDynamicFont();
  ASSERT_TRUE(Cache(font, UTF16("A")));
  font->SetFontNames(names);
  EXPECT_EQ(font->GetFontNames()[0], "Other");
  EXPECT_TRUE(font->GetCharacterRects().empty());
}

namespace
{
// The placement as first described: every tested position against every placed rectangle.
struct ReferencePacker
{
  struct Rect { int x, y, w, h; };
  struct Corner { int x, y; };
  struct Order
  {
    // Smaller x + y first, then smaller x: (0, 9) and (9, 0) both sum to 9, and (0, 9) wins. Equal
    // corners compare equivalent, so the set holds each once.
    bool operator()(const Corner& a, const Corner& b) const { return a.x + a.y != b.x + b.y ? a.x + a.y < b.x + b.y : a.x < b.x; }
  };
  int width, height;
  std::vector<Rect> placed;
  // Candidate positions. Each placement uses one up and offers two new ones, at the x + w and y +
  // h ends of the new rectangle, so the set never runs empty.
  std::set<Corner, Order> corners{{0, 0}};
  // Where the next search starts. Initialised from corners, so it must be declared after it.
  std::set<Corner, Order>::iterator cursor = corners.begin();

  bool Fits(int x, int y, int w, int h) const
  {
    if (x < 0 || y < 0 || x + w > width || y + h > height)
      return false;
    // Strict comparisons let edges touch: a 9-wide rectangle at x = 0 does not block x = 9.
    for (const Rect& r : placed)
      if (r.x + r.w > x && r.y + r.h > y && r.x < x + w && r.y < y + h)
        return false;
    return true;
  }
  bool Place(int w, int h, Rect& out)
  {
    auto it = cursor;
    while (it != corners.end() && !Fits(it->x, it->y, w, h))
      ++it;
    if (it == corners.end())
    {
      // A search that began at the first corner has seen them all. Otherwise the corners before
      // the cursor are still untried, so one more pass runs from the start.
      if (cursor == corners.begin())
        return false;
      cursor = corners.begin();
      for (it = corners.begin(); it != corners.end() && !Fits(it->x, it->y, w, h); ++it)
      {
      }
      if (it == corners.end())
        return false;
    }
    int x = it->x, y = it->y;
    // Slides towards x = 0 as far as possible, then towards y = 0. The order matters, since
    // starting with y can end elsewhere.
    while (x > 0 && Fits(x - 1, y, w, h))
      --x;
    while (y > 0 && Fits(x, y - 1, w, h))
      --y;
    out = {x, y, w, h};
    placed.push_back(out);
    // Step past the corner before erasing it, which makes its iterator invalid. After the first
    // placement this is end(), so the second search wraps at once.
    cursor = std::next(it);
    corners.erase(it);
    corners.insert({x + w, y});
    corners.insert({x, y + h});
    return true;
  }
};
}

TEST_F(FontGlyphCacheTest, PlacementsMatchAScanOverEveryPlacedRectangle)
{
  // A fixed seed makes the same sizes each run, with sides from 3 to 3 + 18 = 21.
  uint32_t seed = 99;
  std::vector<UInt16> text;
  for (UInt16 c = 0x4E00; c < 0x4E00 + 600; ++c)
  {
    seed = seed * 1664525u + 1013904223u;
    m_Engine.face.boxes[c] = {3 + (seed >> 8) % 19, 3 + (seed >> 20) % 19, 5};
    text.push_back(c);
  }
  Font* font = MakeDynamicFont();
  ReferencePacker reference{256, 256};
  size_t placed = 0;
  for (UInt16 c : text)
  {
    BoxFontFace::Box box = m_Engine.face.boxes[c];
    uint32_t w = box.width, h = box.height;
    // The font stores wide glyphs turned, so the reference must get the narrow side as width; the
    // 1 added below is the margin.
    if (h < w)
      std::swap(w, h);
    ReferencePacker::Rect expected;
    bool fits = reference.Place(int(w) + 1, int(h) + 1, expected);
    // Called directly, PackGlyph reports a full texture instead of rebuilding or growing it as
    // caching would. Both packers are asked for each glyph, so that their searches stay in step.
    ASSERT_EQ(font->PackGlyph(c, 0, 0), fits) << c;
    // A smaller glyph may still fit later, so the loop goes on; expected is unset here and must
    // not be read.
    if (!fits)
      continue;
    const Font::PlacedRect& got = font->GetPlacedRects().back();
    ASSERT_EQ(got.x, expected.x) << c;
    ASSERT_EQ(got.y, expected.y) << c;
    ++placed;
  }
  EXPECT_GT(placed, 200u);
  EXPECT_LT(placed, text.size());   // the texture filled up on the way
}
