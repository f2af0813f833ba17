/*
 * Checks fonts that find glyphs by grid arithmetic or in a table of records, and how fonts are
 * stored and read back. A test fills in a font through its setters, calls Awake where the font
 * needs preparing, then asks for quads, advances and cached state. Messages are counted with a
 * LogCapture opened before the calls that should give them.
 */
#include "TextTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Support/LogCapture.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

class FontAssetTest : public FontTest
{
protected:
  // Leaves Awake to the caller, so that kerning or a name can be added first. The 0.5 is the
  // advance of a character without a kerning entry of its own.
  Font* MakeGrid(SInt32 columns, SInt32 rows)
  {
    Font* font = Make<Font>();
    font->SetGrid(true, columns, rows);
    font->SetAsciiStartOffset(32);
    font->SetKerning(0.5f);
    return font;
  }
  void Quad(Font* font, UInt16 c, Rectf& vert, Rectf& uv)
  {
    // Starts true so that the check below proves GetGlyphQuad wrote it.
    bool flipped = true;
    font->GetGlyphQuad(c, 0, 0, vert, uv, flipped);
    EXPECT_FALSE(flipped);
  }
};

TEST_F(FontAssetTest, GridCellsRunRowByRowFromTheTop)
{
  Font* font = MakeGrid(4, 2);
  font->GetPerCharacterKerning().push_back({Code('"'), 2.0f});
  font->GetPerCharacterKerning().push_back({Code('"'), 3.0f});   // the first one counts
  font->Awake(kAwakeDidLoad);
  // Worked from the code minus the start offset 32: 36 gives cell 4, which is column 0 of row 1 in
  // four columns. v is the cell's lower edge, 1 - (row + 1) / 2, so row 0 gives 0.5, row 1 gives 0
  // and row 2 gives -0.5.
  struct Case { UInt16 c; float u, v; bool cached; };
  const Case cases[] = {
    {32, 0.0f, 0.5f, true},     // cell 0: top left
    {33, 0.25f, 0.5f, true},
    {36, 0.0f, 0.0f, true},     // cell 4: second row
    {39, 0.75f, 0.0f, true},
    {40, 0.0f, -0.5f, false},   // past the grid: arithmetic still gives a cell
  };
  for (const Case& c : cases)
  {
    Rectf vert, uv;
    Quad(font, c.c, vert, uv);
    EXPECT_FLOAT_EQ(vert.width, 1.0f);
    EXPECT_FLOAT_EQ(vert.height, -1.0f);
    EXPECT_FLOAT_EQ(uv.x, c.u) << c.c;
    EXPECT_FLOAT_EQ(uv.y, c.v) << c.c;
    EXPECT_FLOAT_EQ(uv.width, 0.25f);
    EXPECT_FLOAT_EQ(uv.height, 0.5f);
    EXPECT_EQ(font->IsGlyphCached(c.c, 0, 0), c.cached) << c.c;
  }
  // The entry's 2.0 multiplies the font's 0.5.
  EXPECT_FLOAT_EQ(font->GetAdvance(Code('"'), 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(font->GetAdvance(Code('#'), 40, 1), 0.5f);   // sizes and styles ignored silently
  EXPECT_FLOAT_EQ(font->GetTabUnitAdvance(), 0.5f);
}

TEST_F(FontAssetTest, GridWithoutColumnsOrRowsIsReportedAndShowsNothing)
{
  for (auto size : {std::pair<SInt32, SInt32>{0, 4}, {4, 0}, {-1, 4}})
  {
    Font* font = MakeGrid(size.first, size.second);
    font->SetName("Broken");
    LogCapture log;
    font->Awake(kAwakeDidLoad);
    EXPECT_EQ(log.Count("Font 'Broken' has a character grid"), 1u);
    // Filled with ones so that the zero widths below must come from the call.
    Rectf vert(1, 1, 1, 1), uv(1, 1, 1, 1);
    Quad(font, 40, vert, uv);
    EXPECT_FLOAT_EQ(vert.width, 0.0f);
    EXPECT_FLOAT_EQ(uv.width, 0.0f);
    EXPECT_FALSE(font->IsGlyphCached(40, 0, 0));
  }
}

TEST_F(FontAssetTest, TableRecordsLastWinsDirectFirstWinsSorted)
{
  Font* font = Make<Font>();
  font->SetGrid(false, 16, 16);
  auto add = [&](UInt32 index, float width)
  {
    CharacterInfo record;
    record.index = index;
    record.width = width;
    font->GetCharacterRects().push_back(record);
  };
  // Each pair shares an index but not a width, which shows the record the lookup keeps: the later
  // one for 65, the earlier one for 300.
  add(65, 1.0f);
  add(65, 2.0f);
  add(300, 3.0f);
  add(300, 4.0f);
  add(0xFFFFFFFFu, 7.0f);   // takes its position, 4
  font->Awake(kAwakeDidLoad);
  EXPECT_FLOAT_EQ(font->GetAdvance(65, 0, 0), 2.0f);
  EXPECT_FLOAT_EQ(font->GetAdvance(300, 0, 0), 3.0f);
  EXPECT_FLOAT_EQ(font->GetAdvance(4, 0, 0), 7.0f);
  EXPECT_EQ(font->GetCharacterRects()[4].index, 4u);
  EXPECT_FLOAT_EQ(font->GetAdvance(66, 0, 0), 0.0f);
  EXPECT_FALSE(font->IsGlyphCached(66, 0, 0));
  EXPECT_FLOAT_EQ(font->GetLineHeightForSize(0), 0.1f);
  font->SetFontSize(10);
  // The 0.1 is scaled by 20 / 10, the asked size over the font's own.
  EXPECT_FLOAT_EQ(font->GetLineHeightForSize(20), 0.2f);
}

TEST_F(FontAssetTest, CaseConversionFoldsOnlyASCII)
{
  Font* font = MakeTableFont({{Code('A'), 3.0f}, {0xE9, 4.0f}});
  font->SetConvertCase(kFontUpperCase);
  EXPECT_FLOAT_EQ(font->GetAdvance(Code('a'), 0, 0), 3.0f);
  // A record for 0xE9 exists, but as a signed byte the code is -23 and does not reach it.
  EXPECT_FLOAT_EQ(font->GetAdvance(0xE9, 0, 0), 0.0f);   // 0xE9 as a signed byte matches nothing
  // The low byte of 0x141 is 0x41, the code of 'A'.
  EXPECT_FLOAT_EQ(font->GetAdvance(0x141, 0, 0), 3.0f);  // only its low byte is looked at
}

TEST_F(FontAssetTest, SizeAndStyleOverridesOnFixedFontsAreDroppedWithAMessage)
{
  Font* font = MakeTableFont({{Code('A'), 3.0f}});
  LogCapture log;
  // The size or style is dropped, not the request: the answer is that of the plain glyph. Both
  // calls log, so two messages are expected.
  EXPECT_FLOAT_EQ(font->GetAdvance(Code('A'), 20, 0), 3.0f);
  EXPECT_TRUE(font->IsGlyphCached(Code('A'), 0, 2));
  EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 2u);
}

TEST_F(FontAssetTest, GridPixelScaleWithoutTextureIsOneAndReported)
{
  Font* font = MakeGrid(16, 16);
  font->Awake(kAwakeDidLoad);
  {
    LogCapture log;
    EXPECT_FLOAT_EQ(font->GetGridPixelScale(), 1.0f);
    EXPECT_EQ(log.Count("Unable to find texture for font"), 1u);
  }
  ScopedCurrentDevice<TextureRecordingDevice> device;
  Texture2D* texture = Make<Texture2D>();
  ASSERT_TRUE(texture->InitTexture(128, 128, kTexFormatAlpha8, 0, 1));
  font->SetTexture(texture);
  // 128 pixels over 16 columns make 8 per cell, and the scale is one over that.
  EXPECT_FLOAT_EQ(font->GetGridPixelScale(), 1.0f / 8.0f);
}

TEST_F(FontAssetTest, StoredFormReadsBackAndDynamicFontsKeepNoTable)
{
  Font* source = MakeTableFont({{Code('A'), 3.0f}});
  source->GetKerningValues().pairs.push_back({{1, 2}, 0.25f});
  // Goes straight into the loading list, since SetFontNames refuses fonts that are not dynamic.
  source->GetFontNamesForLoad().push_back(MakeEngineString("DejaVu Sans"));
  source->SetFontSize(12);
  source->SetAscent(9.5f);
  source->SetDefaultStyle(2);
  source->GetFontData().assign({'x', 'y', 'z'});
  MemoryStreamBuffer bytes = WriteObjectDirect(*source);
  Font* copy = Make<Font>();
  ReadObjectSafely(*copy, ObjectTypeTree(*source), bytes);
  ASSERT_EQ(copy->GetCharacterRects().size(), 1u);
  EXPECT_FLOAT_EQ(copy->GetCharacterRects()[0].width, 3.0f);
  EXPECT_EQ(copy->GetKerningValues().pairs.size(), 1u);
  EXPECT_EQ(copy->GetFontNames()[0], "DejaVu Sans");
  EXPECT_EQ(copy->GetFontSize(), 12);
  EXPECT_FLOAT_EQ(copy->GetAscent(), 9.5f);
  EXPECT_EQ(copy->GetDefaultStyle(), 2u);
  EXPECT_EQ(copy->GetFontData().size(), 3u);
  EXPECT_FALSE(copy->IsGridFont());

  // A dynamic font writes an empty table, and reading skips stored records.
  source->SetConvertCase(kFontDynamic);
  MemoryStreamBuffer dynamicBytes = WriteObjectDirect(*source);
  Font* dynamicCopy = Make<Font>();
  ReadObjectSafely(*dynamicCopy, ObjectTypeTree(*source), dynamicBytes);
  EXPECT_TRUE(dynamicCopy->GetCharacterRects().empty());
  EXPECT_EQ(dynamicCopy->GetFontSize(), 12);
}

TEST_F(FontAssetTest, OldVersionsAreConvertedOnRead)
{
  Font* source = MakeTableFont({{Code('A'), 3.0f}}, 0.5f);
  // Set apart from the record's width of 3, so the result shows which of the two was used.
  source->GetCharacterRects()[0].vert.width = 6.0f;
  TypeTree tree = ObjectTypeTree(*source);
  MemoryStreamBuffer bytes = WriteObjectDirect(*source);

  // The bytes stay in the current layout; only the tree claims version 1, which is what sets off
  // the conversion. Font and record carry versions of their own, so the loops also lower that of
  // the record element.
  tree.m_Version = 1;
  for (TypeTree& child : tree.m_Children)
    if (child.m_Name == "m_CharacterRects")
      for (TypeTree& array : child.m_Children)
        for (TypeTree& element : array.m_Children)
          if (element.m_Name == "data")
            element.m_Version = 1;
  Font* copy = Make<Font>();
  ReadObjectSafely(*copy, tree, bytes);
  EXPECT_FLOAT_EQ(copy->GetLineSpacing(), 1.5f);
  ASSERT_EQ(copy->GetCharacterRects().size(), 1u);
  EXPECT_FLOAT_EQ(copy->GetCharacterRects()[0].width, 6.0f);   // width taken from the quad
}

TEST_F(FontAssetTest, AGridFontWithItsTextureOnlyOnItsMaterialMeasuresThatTexture)
{
  ScopedCurrentDevice<TextureRecordingDevice> device;
  Font* font = MakeGrid(16, 16);
  font->Awake(kAwakeDidLoad);
  Texture2D* texture = Make<Texture2D>();
  ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1));
  Material* material = static_cast<Material*>(CreateObjectOfClass(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
  material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = texture;
  font->SetMaterial(PPtr<Object>(material));
  LogCapture log;
  // 256 / 16 = 16 pixels per cell, measured when asked, since the material was set after Awake.
  EXPECT_FLOAT_EQ(font->GetGridPixelScale(), 1.0f / 16.0f);
  EXPECT_EQ(log.Count("Unable to find texture for font"), 0u);
  // Not created through Make, so the test deletes it itself.
  DeleteObject(material);
}
