/*
 * Checks what the player does when it cannot go on: it collects error details, formats them under
 * a message, shows them in a box and exits. Details go to a shared buffer and to the console, and
 * FormatFatalErrorText reads that buffer, so tests that log clear it on both sides. The box is
 * driven by a headless toolkit that plays back queued actions and events. The full exit path runs
 * as a death test, because it ends the process. Cutting UTF-8 text and filtering URLs are checked
 * on their own.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "Platform/Dialog/HeadlessDialogToolkit.h"
#include "PlatformDependent/WinPlayer/FatalError.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "Runtime/Utilities/ErrorDetails.h"

namespace
{
struct DetailsFixture : ::testing::Test
{
  void SetUp() override { ClearErrorDetails(); }
  void TearDown() override { ClearErrorDetails(); }
};
}

// The buffer ends each detail with a newline, but the formatted text drops the last one. With no
// details the heading still appears, followed by its own newline.
TEST_F(DetailsFixture, DetailsAreJoinedInOrderAndShownUnderTheMessage)
{
  EXPECT_EQ(FormatFatalErrorText("Failed"), "Failed\nDetails:\n");
  testing::internal::CaptureStdout();
  LogErrorDetailFormatted("first %d", 1);
  LogErrorDetailText("100% plain");   // never read as a format
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console, "first 1\n100% plain\n");
  EXPECT_EQ(GetErrorDetails(), "first 1\n100% plain\n");
  EXPECT_EQ(FormatFatalErrorText("Failed to load mono"), "Failed to load mono\nDetails:\nfirst 1\n100% plain");
}

// The limit counts bytes, not characters. The euro sign takes bytes 2047 to 2049, so a plain cut
// at 2047 would keep just its lead byte; the text goes back to 2046 instead. The newline is added
// after the cut.
TEST_F(DetailsFixture, ALongDetailIsCutTo2047BytesNeverInsideAUtf8Sequence)
{
  // 2046 ASCII bytes and a 3-byte character that would straddle the cut.
  std::string text(2046, 'a');
  text += "\xE2\x82\xAC";   // euro sign
  text += "tail";
  testing::internal::CaptureStdout();
  LogErrorDetailText(text.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(GetErrorDetails().c_str()), std::string(2046, 'a') + "\n");

  ClearErrorDetails();
  std::string ascii(3000, 'b');
  testing::internal::CaptureStdout();
  // The formatted path has the same limit as the plain one: 3000 bytes come out as 2047 plus the
  // newline.
  LogErrorDetailFormatted("%s", ascii.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(GetErrorDetails().size(), 2048u) << "2047 bytes and the line end";
}

// The result is a byte count never above the limit. With 3 bytes allowed, the 2-byte sequence
// starting at offset 2 does not fit, so 2 is returned. It can be 0 when the first character is
// already too long, so callers must accept an empty prefix.
TEST(Utf8Prefix, CutsBeforeTheLeadByteOfASplitSequence)
{
  struct Case { const char* text; std::size_t max; std::size_t expected; };
  const Case cases[] = {
    {"abc", 5, 3},                       // short enough: whole
    {"abcdef", 4, 4},                    // plain ASCII
    {"ab\xC3\xA9z", 3, 2},               // 2-byte sequence split after its lead
    {"ab\xC3\xA9z", 4, 4},               // cut right after it
    {"a\xF0\x9F\x98\x80z", 3, 1},        // 4-byte sequence split in its middle
    {"\xF0\x9F\x98\x80", 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8PrefixLength(c.text, std::strlen(c.text), c.max), c.expected) << c.text << " max " << c.max;
}

// The scheme is compared without regard to case, and a line break anywhere refuses the whole URL
// even if its start matches. Null is a valid argument and is refused.
TEST(OpenURL, OnlyWebAndMailURLsAreOpened)
{
  struct Case { const char* url; bool opened; };
  const Case cases[] = {
    {"http://example.com/", true},
    {"HTTPS://example.com/a?b=c", true},
    {"mailto:someone@example.com", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"/usr/bin/xterm", false},
    {"--help", false},
    {"http://example.com/\nsecond line", false},
    {"", false},
    {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOpenableURL(c.url), c.opened) << (c.url != nullptr ? c.url : "(null)");

  testing::internal::CaptureStdout();
  OpenURL("file:///etc/passwd");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "OpenURL refused a URL that is not http, https or mailto\n");
}

namespace
{
// Queues the steps in the order they are played: first print what the box shows, then press OK.
// The print goes to stderr because a death test matches its pattern there. The raw pointer stays
// valid when the toolkit is handed over, since moving a unique_ptr does not move the object.
std::unique_ptr<DialogToolkit> MakeScriptedToolkit(std::string&)
{
  auto toolkit = std::make_unique<HeadlessDialogToolkit>();
  HeadlessDialogToolkit* raw = toolkit.get();
  raw->PushAction([raw] {
    HeadlessDialogWindow* box = raw->GetTopDialog();
    std::fprintf(stderr, "box [%s] says [%s]\n", box->GetTitle().c_str(), box->GetText(1000).c_str());
  });
  raw->PushEvent(DialogEvent{kDialogEventCommand, 1});
  return toolkit;
}

// Meant for the child process of the death test: it changes the environment and globals without
// restoring them, and it must end in the exit.
[[noreturn]] void FailWithADisplay()
{
  setenv("DISPLAY", ":97", 1);
  gBatchMode = false;
  SetSilentCrashes(false);
  SetFatalErrorDialogToolkitMaker(MakeScriptedToolkit);
  ShowFatalErrorAndExit("Failed to initialize player");
}
}

TEST(FatalErrorBox, IsDrawnWithTheDialogToolkitAndEndsWithOk)
{
  HeadlessDialogToolkit toolkit;
  toolkit.PushEvent(DialogEvent{kDialogEventCommand, 1});
  EXPECT_TRUE(ShowErrorBoxWithDialogs(toolkit, "Error", "Failed\nDetails:\nsomething"));
  ASSERT_EQ(toolkit.GetCreatedTitles(), std::vector<std::string>{"Error"});
  EXPECT_EQ(toolkit.GetStepsLeft(), 0u) << "the OK press ended it";
  // When the dialog cannot be created the function returns false, so a caller can tell that nobody
  // has seen the message.
  toolkit.SetCreateFails(true);
  EXPECT_FALSE(ShowErrorBoxWithDialogs(toolkit, "Error", "text"));
}

TEST(FatalErrorBox, AFatalErrorWithADisplayShowsTheBoxThroughTheToolkit)
{
  // The threadsafe style runs the test binary again for the child instead of continuing from a
  // bare fork, so threads already started by this process do not matter.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FailWithADisplay(), ::testing::ExitedWithCode(1), "box \\[Error\\] says \\[Failed to initialize player\nDetails:");
}
