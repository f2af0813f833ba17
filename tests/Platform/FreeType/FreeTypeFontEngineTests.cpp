/*
 * Tests a font engine that finds faces by name, loads fonts from memory, turns glyphs into
 * coverage bitmaps and picks fallback faces. The fixture builds a new engine from a test font
 * configuration for each test, and skips when the DejaVu fonts are absent. In FindFace, a font id
 * of 0 searches the configured fonts, while an id from AddMemoryFont limits the search to that
 * font. Exact glyph sizes are checked, so those expectations depend on the font and on the
 * rasterizer's behaviour.
 */
#include "Text/FontConfigFixture.h"

#include <algorithm>

class FreeTypeFontEngineTest : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!TestFontConfig::HaveDejaVu())
      GTEST_SKIP() << "fonts-dejavu-core is not installed";
    m_Engine = m_Config.MakeEngine();
  }
  // Declared before the engine, so it is destroyed after it.
  TestFontConfig m_Config;
  std::unique_ptr<FontEngine> m_Engine;
};

TEST_F(FreeTypeFontEngineTest, InstalledFacesByFullNameFamilyAndAlias)
{
  struct Case { const char* name; const char* family; };
  // A null family means that no face may be found. The lookup must not hand back a default font
  // for an unknown or empty name.
  const Case cases[] = {
    {"DejaVu Sans", "DejaVu Sans"},
    {"dejavu sans bold", "DejaVu Sans"},   // full name, any case
    {"DEJAVU SERIF", "DejaVu Serif"},
    {"Arial", "Liberation Sans"},           // a metric-compatible stand-in counts as found
    {"No Such Font", nullptr},
    {"", nullptr},
  };
  for (const Case& c : cases)
  {
    // The Arial case needs the Liberation fonts, so it is passed over where their directory is
    // missing.
    if (c.family != nullptr && std::string(c.family) == "Liberation Sans" &&
        !std::filesystem::exists("/usr/share/fonts/truetype/liberation2"))
      continue;
    std::unique_ptr<FontEngineFace> face = m_Engine->FindFace(c.name, 0);
    if (c.family == nullptr)
    {
      EXPECT_EQ(face, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(face, nullptr) << c.name;
    EXPECT_EQ(face->GetFamilyName(), c.family) << c.name;
  }
}

TEST_F(FreeTypeFontEngineTest, GenericNameTakesWhatTheConfigurationGives)
{
  std::unique_ptr<FontEngineFace> face = m_Engine->FindFace("sans-serif", 0);
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(face->GetFamilyName().empty());
}

TEST_F(FreeTypeFontEngineTest, MemoryFontAnswersOnlyToItsOwnNames)
{
  std::vector<char> bytes = ReadFontFile(kDejaVuSansPath);
  int32_t font = m_Engine->AddMemoryFont(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ASSERT_NE(font, 0);
  EXPECT_NE(m_Engine->FindFace("DejaVu Sans", font), nullptr);
  EXPECT_NE(m_Engine->FindFace("dejavu sans", font), nullptr);
  // DejaVu Serif may well be installed, but a search within the memory font must not reach it.
  EXPECT_EQ(m_Engine->FindFace("DejaVu Serif", font), nullptr);
  m_Engine->RemoveMemoryFont(font);
  EXPECT_EQ(m_Engine->FindFace("DejaVu Sans", font), nullptr);

  // The bytes begin like a TrueType header with nothing usable behind it. Zero is the engine's
  // answer for a font it cannot load.
  const uint8_t garbage[64] = {0, 1, 0, 0, 0, 9};
  EXPECT_EQ(m_Engine->AddMemoryFont(garbage, sizeof(garbage)), 0);
  EXPECT_EQ(m_Engine->AddMemoryFont(bytes.empty() ? garbage : reinterpret_cast<const uint8_t*>(bytes.data()), 100), 0);
  EXPECT_EQ(m_Engine->AddMemoryFont(nullptr, 0), 0);
}

TEST_F(FreeTypeFontEngineTest, GlyphComesAsPaddedCoverageUpTo64)
{
  std::unique_ptr<FontEngineFace> face = m_Engine->FindFace("DejaVu Sans", 0);
  ASSERT_NE(face, nullptr);
  FontEngineGlyph glyph;
  ASSERT_TRUE(face->RasterizeGlyph('A', 16, 0, glyph));
  EXPECT_EQ(glyph.width, 11u);
  EXPECT_EQ(glyph.height, 12u);
  // Rows are padded to a multiple of 4 bytes, so a width of 11 gives a pitch of 12 and leaves
  // column 11 as padding, which must be zero.
  EXPECT_EQ(glyph.pitch, 12u);
  EXPECT_EQ(glyph.originY, 12);
  EXPECT_EQ(glyph.advance, 11);
  int peak = 0;
  for (uint32_t y = 0; y < glyph.height; ++y)
    for (uint32_t x = 0; x < glyph.pitch; ++x)
    {
      int v = glyph.coverage[y * glyph.pitch + x];
      peak = std::max(peak, v);
      if (x >= glyph.width)
      {
        EXPECT_EQ(v, 0) << "padding at " << x << "," << y;
      }
    }
  // Full coverage is 64, not 255. The peak must reach it exactly, so a wrong scale fails in either
  // direction.
  EXPECT_EQ(peak, 64);

  // A space has an advance and no pixels.
  ASSERT_TRUE(face->RasterizeGlyph(' ', 16, 0, glyph));
  // The product is zero if either dimension is, so the test does not insist on both.
  EXPECT_EQ(glyph.width * glyph.height, 0u);
  EXPECT_GT(glyph.advance, 0);
  EXPECT_FALSE(face->RasterizeGlyph('A', 0, 0, glyph));
}

TEST_F(FreeTypeFontEngineTest, SyntheticBoldIsWiderAndItalicLeans)
{
  // All three glyphs come from one regular face in memory, so the bold and italic differences are
  // made by the engine and not by another installed font.
  std::vector<char> bytes = ReadFontFile(kDejaVuSansPath);
  int32_t font = m_Engine->AddMemoryFont(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::unique_ptr<FontEngineFace> face = m_Engine->FindFace("DejaVu Sans", font);
  ASSERT_NE(face, nullptr);
  FontEngineGlyph plain, bold, italic;
  ASSERT_TRUE(face->RasterizeGlyph('l', 32, 0, plain));
  uint32_t plainWidth = plain.width;
  ASSERT_TRUE(face->RasterizeGlyph('l', 32, kFontEngineBold, bold));
  EXPECT_GT(bold.width, plainWidth);
  ASSERT_TRUE(face->RasterizeGlyph('l', 32, kFontEngineItalic, italic));
  EXPECT_GT(italic.width, plainWidth);
}

TEST_F(FreeTypeFontEngineTest, FallbackFaceShowsWhatTheMainFaceLacks)
{
  std::unique_ptr<FontEngineFace> main = m_Engine->FindFace("Liberation Sans", 0);
  if (main == nullptr)
    GTEST_SKIP() << "fonts-liberation2 is not installed";
  const uint32_t forAll = 0x2200;
  // The main face must lack the character, or finding a fallback would prove nothing.
  ASSERT_FALSE(main->HasCharacter(forAll));
  std::unique_ptr<FontEngineFace> fallback = m_Engine->FindFallbackFace(*main, forAll);
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(fallback->HasCharacter(forAll));
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // Any DejaVu family will do.
  EXPECT_EQ(fallback->GetFamilyName().rfind("DejaVu", 0), 0u) << fallback->GetFamilyName();
  // This code point is in a private-use plane, where no character is assigned, so no fallback is
  // expected.
  EXPECT_EQ(m_Engine->FindFallbackFace(*main, 0x10FFFD), nullptr);
}
