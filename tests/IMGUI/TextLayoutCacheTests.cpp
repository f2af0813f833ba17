// The GUI text layout: wrapping, tabs, alignment, cursor positions and indices, and
// the cache that keeps a layout while it is used.
#include "Text/TextTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Time is driven by hand: a frame passes when a test calls time->Update(), which makes the age of
// cache entries exact. The cache is shared by the whole process, so it is emptied on both sides of
// a test.
class TextLayout : public FontTest
{
protected:
  ManualClock clock;
  ScopedManager<TimeManager> time;
  // Members are built in the order declared and destroyed in reverse, so the slot must follow the
  // manager whose pointer it takes.
  ScopedSlot slot{kTimeManager, time.get()};
  static constexpr float LH = 2.0f;

  void SetUp() override
  {
    FontTest::SetUp();
    TextMeshGenerator2::ClearCache();
    // Letters 5 wide, "w" 101, a space 2; line height 2.
    std::vector<std::pair<UInt16, float> > advances = {{32, 2.0f}};
    for (char c = 'a'; c <= 'v'; ++c)
      advances.push_back({Code(c), 5.0f});
    // An odd width, so that half of it is not a whole number; the centring test depends on that.
    advances.push_back({Code('w'), 101.0f});
    font = MakeTableFont(advances, LH);
  }
  void TearDown() override
  {
    TextMeshGenerator2::ClearCache();
    FontTest::TearDown();
  }
  // A wrap of 0 means no wrapping. The text sits in a new buffer on each call, so getting the same
  // pointer twice shows that entries are matched by content. The 16 is where the tab tests find
  // their first tab stop.
  TextMeshGenerator2* Layout(const char* text, float wrap = 0, int alignment = 0, int size = 0)
  {
    std::vector<UInt16> t = UTF16(text);
    return TextMeshGenerator2::Get(t.data(), int(t.size()), font, alignment, wrap, 16, size, 0);
  }
  Font* font = nullptr;
};

TEST_F(TextLayout, EntryUsedInFrameFSurvivesFivePlusAndIsDroppedAtSix)
{
  TextMeshGenerator2* g = Layout("abc");
  EXPECT_EQ(Layout("abc"), g);
  EXPECT_NE(Layout("abc", 50), g);
  // "abc" was last used in the starting frame, the wrapped entry in frame 2. After five frames
  // their ages are 5 and 3 and both stay; after the sixth they are 6 and 4, and just "abc" goes.
  // From then on g must not be used.
  for (int frame = 1; frame <= 5; ++frame)
  {
    time->Update();
    if (frame == 2)
      Layout("abc", 50);   // the other entry is used later and lives longer
    TextMeshGenerator2::GarbageCollect();
  }
  EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);
  time->Update();
  TextMeshGenerator2::GarbageCollect();
  ASSERT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);
  EXPECT_NE(Layout("abc", 50), nullptr);
  EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1u);   // found, not made again
}

TEST_F(TextLayout, LineFeedAloneGivesTwoCursorsAndTwoLines)
{
  TextMeshGenerator2* g = Layout("\n");
  // There is one cursor more than there are characters. The one after the line feed stands on a
  // new, empty line, which counts towards the height.
  ASSERT_EQ(g->GetCursorPositions().size(), 2u);
  EXPECT_EQ(g->GetCursorPositions()[0], Vector2f(0, 0));
  EXPECT_EQ(g->GetCursorPositions()[1], Vector2f(0, LH));
  EXPECT_EQ(g->GetBounds().height, 2 * LH);
}

TEST_F(TextLayout, CursorIndexAtEveryCursorPositionOfAWrappedTextIsItsIndex)
{
  const char* text = "abc def ghi";
  TextMeshGenerator2* g = Layout(text, 20);
  // "abc " takes 17, and "d" would reach 22, past 20. Cursor 4 therefore belongs to the start of
  // the second line, not to the end of the first.
  EXPECT_EQ(g->GetCursorPositions()[4], Vector2f(0, LH));
  EXPECT_EQ(g->GetCursorPositions()[8], Vector2f(0, 2 * LH));
  EXPECT_EQ(g->GetBounds().height, 3 * LH);
  Rectf rect(30, 40, 100, 100);
  // The loop includes the cursor after the last letter. The round trip works because no two
  // cursors share a place: cursor 3 is at x 15 on the first line, cursor 4 at x 0 on the second.
  for (int i = 0; i <= int(std::strlen(text)); ++i)
    EXPECT_EQ(g->GetCursorIndexAtPosition(rect, g->GetCursorPosition(rect, i)), i) << i;
}

TEST_F(TextLayout, CentredLineOfWidth101ShiftsByMinus50)
{
  TextMeshGenerator2* g = Layout("w", 0, 1);
  // Half of 101 is 50.5. The cursor's start is rounded to -50 and the left edge of the bounds to
  // -51, so both are whole numbers but not the same one.
  EXPECT_EQ(g->GetCursorPositions()[0].x, -50);
  EXPECT_EQ(g->GetBounds(), Rectf(-51, 0, 101, LH));
  TextMeshGenerator2* right = Layout("ab", 0, 2);
  // A right-aligned line ends at x 0, so ten units of text start at -10. Positions are relative to
  // the alignment point, not to a rectangle.
  EXPECT_EQ(right->GetCursorPositions()[0].x, -10);
}

TEST_F(TextLayout, LongWordBreaksBeforeTheCharacterThatPassesTheWidth)
{
  TextMeshGenerator2* g = Layout("aaaaa", 12);
  EXPECT_EQ(g->GetCursorPositions()[1], Vector2f(5, 0));
  // Two letters take 10 and a third would reach 15, so the lines are "aa", "aa" and "a", starting
  // at cursors 0, 2 and 4.
  EXPECT_EQ(g->GetCursorPositions()[2], Vector2f(0, LH));
  EXPECT_EQ(g->GetCursorPositions()[4], Vector2f(0, 2 * LH));
  // Each character owns four vertices, so the third one starts at vertex 2 * 4.
  EXPECT_EQ(g->GetVertices()[2 * 4].x, 0);   // the moved glyph's quad goes with it
  EXPECT_EQ(g->GetVertices()[2 * 4].y, LH);
  EXPECT_LE(g->GetBounds().width, 12);
}

TEST_F(TextLayout, TrailingSpacesDoNotWidenALineTabsDo)
{
  // The two spaces would make 14 but are left out of the width, while a tab counts up to its stop
  // at 16.
  EXPECT_EQ(Layout("ab  ")->GetBounds().width, 10);
  EXPECT_EQ(Layout("ab\t")->GetBounds().width, 16);
}

TEST_F(TextLayout, TabThatWrapsLeavesNoStrayVertices)
{
  TextMeshGenerator2* g = Layout("abc\t", 15);
  for (int v = 0; v < 4; ++v)
  {
    // "abc" fills the 15 and the tab's stop at 16 lies beyond, so the tab moves down a line. It
    // keeps its four vertices, all at zero, so that character index times four still finds a quad,
    // but it gets no indices: 3 * 6 for four characters.
    const TextMeshVertex& tab = g->GetVertices()[3 * 4 + v];
    EXPECT_EQ(tab.x, 0);
    EXPECT_EQ(tab.y, 0);
  }
  EXPECT_EQ(g->GetCursorPositions()[4], Vector2f(16, LH));
  EXPECT_EQ(g->GetIndices().size(), 3u * 6);
}

TEST_F(TextLayout, ALineEndedByAWrappingTabKeepsItsWidth)
{
  // "abcdefgh" fills the 40 of the first line; the tab wraps and "b" follows its stop.
  TextMeshGenerator2* g = Layout("abcdefgh\tb", 40);
  EXPECT_EQ(g->GetCursorPositions()[9], Vector2f(16, LH));
  EXPECT_EQ(g->GetCursorPositions()[10], Vector2f(21, LH));
  EXPECT_EQ(g->GetBounds().width, 40) << "the widest line, not the last one (21)";
  EXPECT_EQ(g->GetBounds().height, 2 * LH);
}

// The size has no effect on a fixed font, so 20, 30 and none must find the same entry; otherwise
// each size asked for would add a copy of one layout.
TEST_F(TextLayout, SizeOverridesOnAFixedFontShareOneEntryAndWarnOnce)
{
  LogCapture log;
  TextMeshGenerator2* a = Layout("abc", 0, 0, 20);
  TextMeshGenerator2* b = Layout("abc", 0, 0, 30);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, Layout("abc"));
  EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1u);
}

TEST_F(TextLayout, AlignmentOffsetPlacesTheBlockInTheRect)
{
  TextMeshGenerator2* middle = Layout("ab", 0, 4);
  // The middle is at 10 + 50 = 60 across and 10 + (21 - 2) / 2 = 19.5 down, which rounds to 20.
  // For the lower right, x is the right edge itself, 110, as the line already runs left from 0,
  // and y is 30 - 2 = 28.
  EXPECT_EQ(middle->GetAlignmentOffset(Rectf(10, 10, 100, 21)), Vector2f(60, 20));
  TextMeshGenerator2* lower = Layout("ab", 0, 8);
  EXPECT_EQ(lower->GetAlignmentOffset(Rectf(10, 10, 100, 20)), Vector2f(110, 28));
}
}

namespace
{
class TextLayoutGlyphRebuild : public FontTest
{
protected:
  void SetUp() override
  {
    FontTest::SetUp();
    TextMeshGenerator2::ClearCache();
  }
  void TearDown() override
  {
    TextMeshGenerator2::ClearCache();
    FontTest::TearDown();
  }
  ScopedCurrentDevice<SubUploadRecordingDevice> m_Device;
  BoxFontEngine m_Engine;
  // Declared after the engine it points to, so it is released before that engine is destroyed.
  ScopedFontEngine m_Installed{&m_Engine};
};
}

// A rebuilt glyph texture gives glyphs new places: a layout made before must not
// keep drawing from the old ones, nor may the layout a caller holds be freed.
TEST_F(TextLayoutGlyphRebuild, LayoutMadeBeforeARebuildIsLaidOutAgainInPlace)
{
  Font* dynamic = MakeDynamicFont();
  const std::vector<UInt16> ab = UTF16("AB"), c = UTF16("C");
  TextMeshGenerator2* first = TextMeshGenerator2::Get(ab.data(), 2, dynamic, 0, 0, 16, 0, 0);
  ASSERT_NE(first, nullptr);
  // Copied as numbers, because the same layout object is filled anew further down and its old
  // vertices are gone by then.
  const float uA = first->GetVertices()[0].u, vA = first->GetVertices()[0].v;
  ASSERT_TRUE(dynamic->ClearGlyphTexture());
  // "C" now takes the place "A" had.
  TextMeshGenerator2* other = TextMeshGenerator2::Get(c.data(), 1, dynamic, 0, 0, 16, 0, 0);
  EXPECT_EQ(other->GetVertices()[0].u, uA);
  EXPECT_EQ(other->GetVertices()[0].v, vA);
  TextMeshGenerator2* again = TextMeshGenerator2::Get(ab.data(), 2, dynamic, 0, 0, 16, 0, 0);
  // The pointer a caller holds stays good while the vertices behind it change. A layout made anew
  // at another address would leave that caller with a dead one.
  EXPECT_EQ(again, first);
  // A glyph may move along one axis alone, so a difference in either coordinate is enough.
  EXPECT_TRUE(again->GetVertices()[0].u != uA || again->GetVertices()[0].v != vA);
  // Laying the text out again must also have put "A" back into the font's texture, or the new
  // coordinates would point at nothing drawn for it.
  EXPECT_TRUE(dynamic->IsGlyphCached(UInt16('A'), 0, 0));
}
