/*
 * Checks that clipboard text survives the conversion to UTF-16 and back, and what happens when the
 * text is invalid or the clipboard is already open. Setting and getting each need to open it, so
 * they have no effect while someone else holds it.
 */
#include <gtest/gtest.h>
#include <thread>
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
  // The face lies outside the basic plane and takes a surrogate pair, so the 11 bytes of UTF-8
  // become 8 units.
  EXPECT_EQ(std::u16string(units, count), u"h\u00E9llo \U0001F600");
  PlatformCloseClipboard();

  SetClipboardText(EngineString());
  EXPECT_EQ(GetClipboardText(), "");
}

TEST(Clipboard, InvalidTextBecomesEmpty)
{
  SetClipboardText(EngineString("before"));
  // C3 announces a two-byte character but 28 cannot continue one; the earlier text is cleared too,
  // not kept.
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

TEST(Clipboard, ThreadsTakeTurns)
{
  const EngineString texts[2] = { EngineString("first \xE2\x82\xAC"), EngineString("second") };
  std::thread writers[2];
  for (int t = 0; t < 2; ++t)
    writers[t] = std::thread([&texts, t] {
      for (int i = 0; i < 200; ++i)
      {
        SetClipboardText(texts[t]);
        EngineString seen = GetClipboardText();
        // Empty is accepted here because the other thread may hold the clipboard at that moment.
        EXPECT_TRUE(seen.empty() || seen == texts[0] || seen == texts[1]) << seen;
      }
    });
  for (std::thread& w : writers)
    w.join();
  EngineString last = GetClipboardText();
  EXPECT_TRUE(last == texts[0] || last == texts[1]) << last;
}
