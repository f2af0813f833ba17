#include "TextTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Text/TextMeshBuilder.h"

class TextMeshBuilderTest : public FontTest
{
protected:
  void SetUp() override
  {
    FontTest::SetUp();
    // Every letter 5 units wide, a space 2; line height 2.
    std::vector<std::pair<UInt16, float> > advances = {{32, 2.0f}};
    for (char c = 'a'; c <= 'z'; ++c)
      advances.push_back({Code(c), 5.0f});
    m_Font = MakeTableFont(advances);
  }
  struct Layout
  {
    std::vector<TextMeshVertex> vertices;
    std::vector<UInt16> indices;
    AABB bounds;
  };
  Layout Build(TextMeshBuilder& builder)
  {
    Layout out;
    out.vertices.resize(size_t(builder.GetTextLength()) * 4);
    out.indices.resize(size_t(builder.GetTextLength()) * 6);
    SInt32 vertexCount = -1, indexCount = -1;
    builder.Build(out.vertices.data(), out.indices.data(), vertexCount, indexCount, out.bounds);
    out.vertices.resize(size_t(vertexCount));
    out.indices.resize(size_t(indexCount));
    return out;
  }
  TextMeshBuilder Make(const char* text)
  {
    TextMeshBuilder builder;
    builder.SetFont(m_Font);
    builder.SetLineSpacing(1.0f);
    builder.SetText(MakeEngineString(text));
    return builder;
  }
  Font* m_Font = nullptr;
};

TEST_F(TextMeshBuilderTest, LinesVerticesAndIndicesPerText)
{
  struct Case { const char* text; int lines; float width; int vertices; int indices; };
  const Case cases[] = {
    {"", 0, 0.0f, 0, 0},
    {"ab", 1, 10.0f, 8, 12},
    {"ab\n", 1, 10.0f, 12, 12},
    {"ab\ncd", 2, 10.0f, 20, 24},
    {"\n", 1, 0.0f, 4, 0},
    {"a b", 1, 12.0f, 12, 12},     // spaces between words count
    {"ab  ", 1, 10.0f, 16, 12},    // trailing spaces do not
    {"a\nbcd", 2, 15.0f, 20, 24},
  };
  for (const Case& c : cases)
  {
    TextMeshBuilder builder = Make(c.text);
    Layout layout = Build(builder);
    EXPECT_EQ(int(layout.vertices.size()), c.vertices) << c.text;
    EXPECT_EQ(int(layout.indices.size()), c.indices) << c.text;
    EXPECT_FLOAT_EQ(layout.bounds.extent.x * 2.0f, c.width) << c.text;
    EXPECT_FLOAT_EQ(layout.bounds.extent.y * 2.0f, 2.0f * float(c.lines)) << c.text;
  }
}

TEST_F(TextMeshBuilderTest, AnchorsPlaceTheBlock)
{
  struct Case { SInt16 anchor; float x0, y0; };
  // One line 10 wide and 2 high.
  const Case cases[] = {{0, 0, 0}, {1, -5, 0}, {2, -10, 0}, {3, 0, 1}, {4, -5, 1}, {5, -10, 1},
                        {6, 0, 2}, {7, -5, 2}, {8, -10, 2}, {9, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases)
  {
    TextMeshBuilder builder = Make("ab");
    builder.SetAnchor(c.anchor);
    builder.SetOffsetZ(3.0f);
    Layout layout = Build(builder);
    // The glyph's quad starts at the pen: x0 + vert.x, y0 + vert.y.
    EXPECT_FLOAT_EQ(layout.vertices[0].x, c.x0) << c.anchor;
    EXPECT_FLOAT_EQ(layout.vertices[0].y, c.y0) << c.anchor;
    EXPECT_FLOAT_EQ(layout.vertices[0].z, 3.0f);
    EXPECT_FLOAT_EQ(layout.bounds.center.x, c.x0 + 5.0f) << c.anchor;
    EXPECT_FLOAT_EQ(layout.bounds.center.y, c.y0 - 1.0f) << c.anchor;
    EXPECT_FLOAT_EQ(layout.bounds.center.z, 3.0f);
    EXPECT_FLOAT_EQ(layout.bounds.extent.z, 0.0f);
  }
}

TEST_F(TextMeshBuilderTest, QuadCornersTextureCoordinatesAndIndices)
{
  TextMeshBuilder builder = Make("ab");
  Layout layout = Build(builder);
  const TextMeshVertex& v0 = layout.vertices[4];   // second character starts at vertex 4
  EXPECT_FLOAT_EQ(v0.x, 5.0f);
  EXPECT_FLOAT_EQ(layout.vertices[5].x, 10.0f);
  EXPECT_FLOAT_EQ(layout.vertices[6].y, -1.0f);
  EXPECT_FLOAT_EQ(v0.u, 0.0f);
  EXPECT_FLOAT_EQ(v0.v, 0.5f);
  EXPECT_FLOAT_EQ(layout.vertices[6].u, 0.5f);
  EXPECT_FLOAT_EQ(layout.vertices[6].v, 0.0f);
  const std::vector<UInt16> second = {5, 6, 4, 6, 7, 4};
  EXPECT_EQ(std::vector<UInt16>(layout.indices.begin() + 6, layout.indices.end()), second);
}

TEST_F(TextMeshBuilderTest, RightAlignmentMovesShorterLines)
{
  TextMeshBuilder builder = Make("abcd\nab");
  builder.SetAlignment(2);
  Layout layout = Build(builder);
  // Line two starts at x0 + (W - w) = 20 - 10, one line height down.
  EXPECT_FLOAT_EQ(layout.vertices[5 * 4].x, 10.0f);
  EXPECT_FLOAT_EQ(layout.vertices[5 * 4].y, -2.0f);
  builder.SetAlignment(1);
  layout = Build(builder);
  EXPECT_FLOAT_EQ(layout.vertices[5 * 4].x, 5.0f);
}

TEST_F(TextMeshBuilderTest, TabsMoveToTheNextStop)
{
  struct Case { const char* text; float tab; float penAfter; };
  // The vertices of the character after the tab sit at the pen.
  const Case cases[] = {
    {"\ta", 8.0f, 8.0f},      // from 0 to one tab width
    {"ab\ta", 10.0f, 20.0f},  // from exactly one tab width to two
    {"a\ta", 8.0f, 8.0f},
    {"a\ta", 0.0f, 5.0f},     // no tab width: the pen stays
  };
  for (const Case& c : cases)
  {
    TextMeshBuilder builder = Make(c.text);
    builder.SetTabWidth(c.tab);
    Layout layout = Build(builder);
    size_t after = std::strlen(c.text) - 1;
    EXPECT_FLOAT_EQ(layout.vertices[after * 4].x, c.penAfter) << c.text << " tab " << c.tab;
    EXPECT_TRUE(std::isfinite(layout.bounds.extent.x));
  }
}

TEST_F(TextMeshBuilderTest, PixelCorrectSnapsHalvesUp)
{
  struct Case { float value; float snapped; };
  const Case cases[] = {{2.5f, 3.0f}, {-2.5f, -2.0f}, {2.4f, 2.0f}, {-2.6f, -3.0f}};
  for (const Case& c : cases)
  {
    TextMeshBuilder builder = Make("a");
    builder.SetPixelCorrect(true);
    if (c.value > 0)
    {
      // The quad's right edge: 5 units times the character size.
      builder.SetCharacterSize(c.value / 5.0f);
      EXPECT_FLOAT_EQ(Build(builder).vertices[1].x, c.snapped) << c.value;
    }
    else
    {
      // Centred on top: the pen starts at -W/2.
      builder.SetCharacterSize(-2.0f * c.value / 5.0f);
      builder.SetAnchor(1);
      EXPECT_FLOAT_EQ(Build(builder).vertices[0].x, c.snapped) << c.value;
    }
  }
}

// Damaged fonts and sizes give coordinates no integer holds (once converted to one out of
// range): they are snapped as they are.
TEST_F(TextMeshBuilderTest, PixelCorrectKeepsValuesPastEveryIntegerAsTheyAre)
{
  const float inf = std::numeric_limits<float>::infinity();
  for (float size : {2e29f, -2e29f, inf, std::nanf("")})
  {
    TextMeshBuilder builder = Make("a");
    builder.SetPixelCorrect(true);
    builder.SetCharacterSize(size);
    const float right = Build(builder).vertices[1].x;
    // Infinite and NaN sizes only lay out (the sanitizer builds catch a conversion out of range).
    if (std::isfinite(size))
    {
      EXPECT_EQ(right, size * 5.0f) << size;
    }
  }
}

TEST_F(TextMeshBuilderTest, KerningPairMovesTheSecondCharacter)
{
  m_Font->GetKerningValues().pairs.push_back({{Code('a'), Code('b')}, -1.5f});
  TextMeshBuilder builder = Make("abab");
  builder.SetCharacterSize(2.0f);
  Layout layout = Build(builder);
  EXPECT_FLOAT_EQ(layout.vertices[4].x, 10.0f - 3.0f);
  EXPECT_FLOAT_EQ(layout.vertices[8].x, 17.0f);   // "ba" has no pair
}

TEST_F(TextMeshBuilderTest, LongTextIsCutWhereSixteenBitIndicesEnd)
{
  std::string text(20000, 'a');
  TextMeshBuilder builder = Make(text.c_str());
  EXPECT_EQ(builder.GetTextLength(), TextMeshBuilder::kMaxCharacters);
  Layout layout = Build(builder);
  ASSERT_EQ(layout.vertices.size(), size_t(65536));
  EXPECT_EQ(layout.indices.back(), 65532);
}

TEST_F(TextMeshBuilderTest, InvalidUTF8LaysOutAsEmptyText)
{
  TextMeshBuilder builder;
  builder.SetFont(m_Font);
  EXPECT_FALSE(builder.SetText(MakeEngineString("a\x80" "b")));
  EXPECT_EQ(builder.GetTextLength(), 0);
}
