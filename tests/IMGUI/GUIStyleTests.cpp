// What a GUI style measures and where it places content: state fallbacks, image
// beside wide text, word-wrapped minimum widths, selections over several lines.
#include "Text/TextTestSupport.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Text/TextMeshBuilder.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The font gives hand-checkable widths: "abcdefgh" is 8 * 5 = 40 wide and "ab" is 10. The layout
// cache and the GUI state are global and outlive a test, so the fixture clears the one before and
// after each test and puts back the enabled flag of the other.
class GUIStyleTest : public FontTest
{
protected:
  void SetUp() override
  {
    FontTest::SetUp();
    TextMeshGenerator2::ClearCache();
    // Letters 5 wide, a space 2; line height 10.
    std::vector<std::pair<UInt16, float> > advances = {{32, 2.0f}};
    for (char c = 'a'; c <= 'z'; ++c)
      advances.push_back({Code(c), 5.0f});
    style.font = MakeTableFont(advances, 10.0f)->GetInstanceID();
  }
  void TearDown() override
  {
    // The cached layouts were made from this test's font, so they go before the base fixture tears
    // down.
    TextMeshGenerator2::ClearCache();
    GetGUIState().enabled = true;
    FontTest::TearDown();
  }
  Texture2D* Image(int width, int height)
  {
    Texture2D* texture = Make<Texture2D>();
    // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and do
    // not compile in a function that returns one.
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
    return texture;
  }
  GUIStyle style;
};

// The flags are hover, active, on and focused, in that order. Backgrounds are added one at a time,
// so a changed answer comes from the newest one. Comparing addresses proves that the style's own
// member is returned, not a copy.
TEST_F(GUIStyleTest, StatesFallBackToWhatHasABackground)
{
  style.normal.background = Image(4, 4)->GetInstanceID();
  style.hover.background = 0;
  style.focused.background = 0;
  EXPECT_EQ(&style.GetStyleState(true, false, false, false), &style.normal);
  style.hover.background = Image(4, 4)->GetInstanceID();
  EXPECT_EQ(&style.GetStyleState(false, false, false, true), &style.hover);   // focused without one
  style.focused.background = Image(4, 4)->GetInstanceID();
  EXPECT_EQ(&style.GetStyleState(false, false, false, true), &style.focused);
  style.active.background = Image(4, 4)->GetInstanceID();
  EXPECT_EQ(&style.GetStyleState(true, true, false, false), &style.active);
  EXPECT_EQ(&style.GetStyleState(false, true, false, false), &style.normal);   // active needs hover
  EXPECT_EQ(&style.GetStyleState(true, true, true, false), &style.normal);   // on, no on states
  style.onNormal.background = Image(4, 4)->GetInstanceID();
  EXPECT_EQ(&style.GetStyleState(true, true, true, false), &style.onNormal);
  GetGUIState().enabled = false;
  // Hover, active and focused all have backgrounds by now, so a disabled GUI is the sole reason
  // left for getting the normal state.
  EXPECT_EQ(&style.GetStyleState(true, true, false, true), &style.normal);
}

TEST_F(GUIStyleTest, ImageBesideWideTextShrinksToFit)
{
  std::vector<UInt16> text = UTF16("abcdefgh");   // 40 wide
  Texture2D* image = Image(40, 40);
  // The text keeps its 40 and leaves 20 for an image 40 wide, so the image is scaled by 0.5 in
  // both directions. The text then starts one unit past the image, at 20 + 1.
  GUIContentPlaces places = style.PlaceContent(Rectf(0, 0, 60, 40), text.data(), int(text.size()), image);
  EXPECT_EQ(places.image.width, 20);   // (60 - 40) / 40 of the image
  EXPECT_EQ(places.image.height, 20);
  EXPECT_EQ(places.text.x, 21);
  // Here 30 - 40 is negative; the image width stops at 0 instead of following it, and the one unit
  // gap goes too.
  places = style.PlaceContent(Rectf(0, 0, 30, 40), text.data(), int(text.size()), image);
  EXPECT_EQ(places.image.width, 0);   // no room left at all
  EXPECT_EQ(places.text.x, 0);
}

TEST_F(GUIStyleTest, ContentIsPlacedByAlignmentInsideThePadding)
{
  std::vector<UInt16> text = UTF16("ab");
  style.padding = RectOffset{4, 6, 2, 2};
  // The padding leaves a box from 4 to 94 across and 2 to 98 down, and the text is 10 by 10.
  // Centred, that is 4 + (90 - 10) / 2 = 44 and 2 + (96 - 10) / 2 = 45; at the lower right it is
  // 94 - 10 = 84 and 98 - 10 = 88.
  struct Case { int alignment; float x, y; } cases[] = {{0, 4, 2}, {4, 44, 45}, {8, 84, 88}};
  for (const Case& c : cases)
  {
    style.alignment = c.alignment;
    GUIContentPlaces places = style.PlaceContent(Rectf(0, 0, 100, 100), text.data(), int(text.size()), nullptr);
    EXPECT_EQ(places.text.x, c.x) << c.alignment;
    EXPECT_EQ(places.text.y, c.y) << c.alignment;
  }
}

TEST_F(GUIStyleTest, MeasuresWithPaddingAndWordWrap)
{
  std::vector<UInt16> text = UTF16("abcdefgh ijkl");
  style.padding = RectOffset{3, 5, 1, 1};
  // The line is 40 + 2 + 20 = 62 wide; padding adds 3 + 5 across and 1 + 1 down.
  EXPECT_EQ(style.CalcSize(text.data(), int(text.size()), nullptr), Vector2f(62 + 8, 10 + 2));
  float minWidth = 0, maxWidth = 0;
  style.CalcMinMaxWidth(text.data(), int(text.size()), nullptr, minWidth, maxWidth);
  EXPECT_EQ(minWidth, 62 + 8);
  style.wordWrap = true;
  style.CalcMinMaxWidth(text.data(), int(text.size()), nullptr, minWidth, maxWidth);
  // The wrapped minimum is 32 before padding, below the 40 of the longest word, so a caller can't
  // take it as a width at which no word breaks. The maximum stays that of the unwrapped line.
  EXPECT_EQ(minWidth, 32 + 8);
  EXPECT_EQ(maxWidth, 62 + 8);
  // The width passed in includes the padding: 48 - 8 = 40 just holds "abcdefgh", and "ijkl" goes
  // to a second line.
  EXPECT_EQ(style.CalcHeight(text.data(), int(text.size()), nullptr, 48), 2 * 10 + 2);
  EXPECT_EQ(style.CalcSize(nullptr, 0, nullptr).y, 10 + 2);   // empty text keeps a line
}

TEST_F(GUIStyleTest, ThreeLineSelectionIsThreeRectangles)
{
  style.wordWrap = true;
  std::vector<UInt16> text = UTF16("abc def ghi");   // wraps into three lines at 20
  const Rectf r(10, 20, 20, 100);
  // Cursor 1 lies 5 into the first line, so that rectangle runs from 15 to the right edge at 30.
  // Cursor 10 is two letters into the third line, which gives 10 and one unit more.
  std::vector<Rectf> rects = style.SelectionRects(r, text.data(), int(text.size()), nullptr, 1, 10);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], Rectf(15, 20, 15, 10));   // the rest of the first line
  EXPECT_EQ(rects[1], Rectf(10, 30, 20, 10));   // the middle line whole
  EXPECT_EQ(rects[2], Rectf(10, 40, 11, 10));   // the last line up to its cursor
  // The cursors are passed in reverse order here, and the result is still a rectangle of positive
  // width.
  std::vector<Rectf> one = style.SelectionRects(r, text.data(), int(text.size()), nullptr, 2, 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], Rectf(10, 20, 11, 10));
}
}

namespace
{
// The log listener is a plain function with no object to write to, so the entries are kept in a
// static. It lives on between tests and must be cleared before use.
std::vector<std::pair<LogType, std::string>>& SeenEntries()
{
  static std::vector<std::pair<LogType, std::string>> seen;
  return seen;
}
void KeepEntry(LogType type, const char* format, va_list args)
{
  char text[512];
  va_list copy;
  // Formatting uses up a va_list, so it works on a copy and leaves the caller's list readable.
  // Text over 511 characters is cut, still with its terminator.
  va_copy(copy, args);
  std::vsnprintf(text, sizeof(text), format, copy);
  va_end(copy);
  SeenEntries().emplace_back(type, text);
}
}

// With no font anywhere the style says so as a plain message, not as an error.
TEST_F(GUIStyleTest, NoFontAnywhereIsAPlainMessage)
{
  // A built-in font would be found as the last resort, and the message under test would not
  // appear.
  if (GetBuiltinFont() != nullptr)
    GTEST_SKIP() << "the built-in font is loaded in this process";
  GUIStyle bare;
  GUIStyle::SetDefaultFont(nullptr);
  SeenEntries().clear();
  // Listening just around the one call keeps other log output from changing the count checked
  // below.
  AddLogListener(&KeepEntry);
  EXPECT_EQ(bare.GetFontOrDefault(), nullptr);
  RemoveLogListener(&KeepEntry);
  ASSERT_EQ(SeenEntries().size(), 1u);
  EXPECT_EQ(SeenEntries()[0].first, kLogTypeLog);
  // rfind with position 0 tests for a prefix, so the message may go on after this text.
  EXPECT_EQ(SeenEntries()[0].second.rfind("Couldn't load default font or font material!", 0), 0u) << SeenEntries()[0].second;
}
