/*
 * Runs dynamic fonts on the FreeType engine. SetUp installs an engine that sees only the fixture's
 * font folders, MakeFont builds and awakens a font from names or embedded bytes, and the tests
 * read what was logged, rasterised and uploaded. TearDown puts the previous engine back.
 */
#include "TextTestSupport.h"
#include "FontConfigFixture.h"
#include "Support/LogCapture.h"

#include <algorithm>

class DynamicFontFreeTypeTest : public FontTest
{
protected:
  void SetUp() override
  {
    FontTest::SetUp();
    if (!TestFontConfig::HaveDejaVu())
      GTEST_SKIP() << "fonts-dejavu-core is not installed";
    m_Engine = m_Config.MakeEngine();
    m_Previous = SetFontEngine(m_Engine.get());
  }
  void TearDown() override
  {
    FontTest::TearDown();
    // A skipped SetUp returns before an engine is installed, and TearDown still runs; restoring
    // then would install the null m_Previous.
    if (m_Engine != nullptr)
      SetFontEngine(m_Previous);
  }
  Font* MakeFont(std::vector<const char*> names, bool embedded)
  {
    Texture2D* texture = Make<Texture2D>();
    Font* font = Make<Font>();
    font->SetName("Sign");
    font->SetConvertCase(kFontDynamic);
    font->SetGrid(false, 16, 16);
    font->SetFontSize(16);
    font->SetTexture(texture);
    if (embedded)
    {
      std::vector<char> bytes = ReadFontFile(kDejaVuSansPath);
      font->GetFontData().assign(bytes.begin(), bytes.end());
    }
    for (const char* name : names)
      font->GetFontNamesForLoad().push_back(MakeEngineString(name));
    // Names, data and texture must be in place before Awake, which looks for the face and logs a
    // failure.
    font->Awake(kAwakeDidLoad);
    return font;
  }
  ScopedCurrentDevice<SubUploadRecordingDevice> m_Device;
  TestFontConfig m_Config;
  // Declared after m_Config and so destroyed before it: the engine goes first, then the folder
  // with its font cache.
  std::unique_ptr<FontEngine> m_Engine;
  FontEngine* m_Previous = nullptr;
};

TEST_F(DynamicFontFreeTypeTest, EmbeddedFaceAnswersBeforeInstalledOnesAndRasterisesA)
{
  LogCapture log;
  // "Arial" names an installed stand-in; the embedded face still wins.
  Font* font = MakeFont({"Arial", "DejaVu Sans"}, true);
  EXPECT_EQ(log.Count("Failed to find fonts"), 0u);
  const UInt16 a = 'A';
  ASSERT_TRUE(font->EnsureGlyphsCached(&a, 1, 0, 0));
  const auto& upload = m_Device.device().subUploads.back();
  EXPECT_EQ(upload.width, 11);
  EXPECT_EQ(upload.height, 12);
  int peak = 0;
  // The size checks would pass on a blank bitmap too; the peak shows that something was really
  // drawn.
  for (uint8_t v : upload.bytes)
    peak = std::max(peak, int(v));
  EXPECT_EQ(peak, 255);
  EXPECT_FLOAT_EQ(font->GetAdvance(a, 0, 0), 11.0f);
}

TEST_F(DynamicFontFreeTypeTest, NamesAreTriedInOrderAndAMissReportedOnce)
{
  {
    LogCapture log;
    Font* font = MakeFont({"No Such Face", "DejaVu Serif"}, false);
    EXPECT_EQ(log.Count("Failed to find fonts"), 0u);
    EXPECT_TRUE(font->HasCharacter('A'));
  }
  {
    LogCapture log;
    Font* font = MakeFont({"No Such Face"}, false);
    EXPECT_EQ(log.Count("Failed to find fonts for font asset 'Sign'"), 1u);
    EXPECT_TRUE(font->HasCharacter('A'));   // the stand-in for Arial, or the configuration's default
  }
}
