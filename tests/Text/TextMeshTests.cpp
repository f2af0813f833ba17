/*
 * Checks the mesh a TextMesh component builds from its font and text, and when it rebuilds it.
 * Each test makes a font with the FontTest helpers, hands it to MakeTextMesh and reads vertices,
 * bounds or the rebuild counter back. The sign's object uses the font, so it is destroyed before
 * the base TearDown deletes the fonts.
 */
#include "TextTestSupport.h"

#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Text/TextMesh.h"

class TextMeshTest : public FontTest
{
protected:
  void TearDown() override
  {
    if (m_Object != nullptr)
      DestroyGameObjectHierarchy(*m_Object);
    FontTest::TearDown();
  }
  TextMesh* MakeTextMesh(Font* font, const char* text)
  {
    // The fixture remembers one object, so a test calls this once.
    m_Object = CreateGameObjectWithComponents(EngineString("Sign"), "Transform", "TextMesh", nullptr);
    TextMesh* mesh = m_Object->QueryComponent<TextMesh>();
    mesh->SetFont(font);
    mesh->SetText(MakeEngineString(text));
    return mesh;
  }
  // As a member it is current from before SetUp until after TearDown, which covers both building
  // and deleting meshes.
  ScopedCurrentDevice<NullGfxDevice> m_Device;
  GameObject* m_Object = nullptr;
};

TEST_F(TextMeshTest, ThreeCharactersMakeTwelveVerticesAndEighteenIndices)
{
  Font* font = MakeTableFont({{Code('a'), 10.0f}, {Code('b'), 10.0f}});
  TextMesh* text = MakeTextMesh(font, "aba");
  Mesh* mesh = text->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetVertexCount(), 12u);
  ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
  EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 18u);
  // A glyph 10 font units wide is 1 unit wide at character size 1.
  StrideIterator<Vector3f> positions = mesh->GetVertexBegin();
  EXPECT_FLOAT_EQ(positions[1].x - positions[0].x, 1.0f);
  // The extent is half the size: three characters of 1 unit give 3 / 2 = 1.5.
  EXPECT_FLOAT_EQ(mesh->GetBounds().extent.x, 1.5f);
  EXPECT_NE(mesh->GetHideFlags() & kHideInHierarchy, 0);
}

TEST_F(TextMeshTest, GridFontKeepsOneCellPerUnit)
{
  Font* grid = Make<Font>();
  grid->Awake(kAwakeDidLoad);
  TextMesh* text = MakeTextMesh(grid, "ab");
  StrideIterator<Vector3f> positions = text->GetMesh()->GetVertexBegin();
  EXPECT_FLOAT_EQ(positions[1].x - positions[0].x, 1.0f);
  // Vertex 4 is the first corner of the second character.
  EXPECT_FLOAT_EQ(positions[4].x, 1.0f);
}

TEST_F(TextMeshTest, SettersRebuildOnlyOnAChange)
{
  Font* font = MakeTableFont({{Code('a'), 10.0f}});
  TextMesh* text = MakeTextMesh(font, "a");
  // The setters in MakeTextMesh may already have rebuilt, so the counts are taken relative to this
  // one.
  int before = text->GetRebuildCount();
  text->SetCharacterSize(text->GetCharacterSize());
  text->SetText(MakeEngineString("a"));
  text->SetAnchor(0);
  text->SetFont(font);
  EXPECT_EQ(text->GetRebuildCount(), before);
  // NaN is unequal even to itself, so setting it a second time counts as a change again and
  // rebuilds.
  text->SetCharacterSize(std::nanf(""));
  EXPECT_EQ(text->GetRebuildCount(), before + 1);
  text->SetCharacterSize(std::nanf(""));
  EXPECT_EQ(text->GetRebuildCount(), before + 2);
  text->SetAnchor(4);
  EXPECT_EQ(text->GetRebuildCount(), before + 3);
}

TEST_F(TextMeshTest, TabStopsAreTabSizeSpacesApart)
{
  Font* font = MakeTableFont({{32, 10.0f}, {Code('a'), 10.0f}});
  // Tabs take four vertices too, so the letters start at vertices 0, 8 and 20. The pen goes from 1
  // to 4, the second letter ends at 5, and the two tabs move it to 8 and then 12.
  TextMesh* text = MakeTextMesh(font, "a\ta\t\ta");
  StrideIterator<Vector3f> positions = text->GetMesh()->GetVertexBegin();
  // 10 x 4 x 0.1: stops every 4 units from the block's left edge.
  EXPECT_FLOAT_EQ(positions[2 * 4].x, 4.0f);
  EXPECT_FLOAT_EQ(positions[5 * 4].x, 12.0f);
}
