/*
 * Sends UTF-8 engine text through the platform clipboard as UTF-16 and back, and checks that
 * malformed text ends up empty and that a clipboard already held open blocks both reading and
 * writing. The clipboard outlives a single test, so each test first sets the text it relies on.
 */
#include <gtest/gtest.h>
#include "Platform/WinAPI/Clipboard.h"
#include "PlatformDependent/Win/ClipboardText.h"

TEST(Clipboard, TextRoundTripsThroughUTF16)
{
  SetClipboardText(EngineString("h\xC3\xA9llo \xF0\x9F\x98\x80"));
  EXPECT_EQ(GetClipboardText(), "h\xC3\xA9llo \xF0\x9F\x98\x80");
  ASSERT_TRUE(PlatformOpenClipboard());
  std::size_t count = 0;
  const char16_t* units = PlatformGetClipboardUnicodeText(&count);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(std::u16string(units, count), u"h\u00E9llo \U0001F600");
  // Must come before the next SetClipboardText, which has no effect while the clipboard is held
  // open.
  PlatformCloseClipboard();

  SetClipboardText(EngineString());
  EXPECT_EQ(GetClipboardText(), "");
}

TEST(Clipboard, InvalidTextBecomesEmpty)
{
  SetClipboardText(EngineString("before"));
  // C3 opens a two-byte sequence, but 28 is no continuation byte. Starting from "before" shows
  // that the old text is replaced and not kept.
  SetClipboardText(EngineString("bad\xC3\x28"));
  EXPECT_EQ(GetClipboardText(), "");
}

TEST(Clipboard, ClipboardHeldOpenGivesNothing)
{
  SetClipboardText(EngineString("kept"));
  ASSERT_TRUE(PlatformOpenClipboard());
  EXPECT_EQ(GetClipboardText(), "");     // cannot open it a second time
  SetClipboardText(EngineString("lost"));  // nor set it
  PlatformCloseClipboard();
  EXPECT_EQ(GetClipboardText(), "kept");
}
