// Loading the runtime library and binding its entry points, without starting it.
#include <gtest/gtest.h>
#include <cstdarg>
#include <string>
#include "PlatformDependent/Win/File.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Utilities/ErrorDetails.h"

namespace
{
  // Managed first, then Mono: the same two folders, in the same order, as the runtime start prints
  // them.
  MonoPathList PathsOf(const std::string& data)
  {
    MonoPathList paths;
    paths.push_back(EngineString((data + "/Managed").c_str()));
    paths.push_back(EngineString((data + "/Mono").c_str()));
    return paths;
  }

  // The error text is shared by the process. This scope clears it so a test sees just its own
  // messages, and puts the earlier text back at the end.
  class ErrorDetailsScope
  {
  public:
    ErrorDetailsScope() : m_Saved(GetErrorDetails()) { ClearErrorDetails(); }
    ~ErrorDetailsScope()
    {
      ClearErrorDetails();
      // LogErrorDetail ends its text with a line break, so the saved final one is cut off first:
      // "a\n" is logged as "a" and becomes "a\n" again. The empty check is needed because size() -
      // 1 would wrap around for empty text.
      if (!m_Saved.empty())
        LogErrorDetail(m_Saved.substr(0, m_Saved.size() - 1).c_str());
    }
  private:
    EngineString m_Saved;
  };
}

TEST(ScriptingRuntimeLoader, EveryEntryPointHasANameInBindingOrder)
{
  // Names and table slots belong together by position. Samples from the start, the middle and the
  // end would show a name that was added or dropped in between.
  const char* const* names = GetMonoFunctionNames();
  EXPECT_STREQ(names[0], "mono_thread_suspend_all_other_threads");
  EXPECT_STREQ(names[12], "mono_jit_init_version");
  EXPECT_STREQ(names[kMonoFunctionCount - 1], "mono_trace_set_mask_string");
  // The bound entries, the module, the optional raw internal-call registration and
  // the optional thread-list detach.
  EXPECT_EQ(sizeof(MonoFunctionTable), (kMonoFunctionCount + 3) * sizeof(void*));
}

TEST(ScriptingRuntimeLoader, MissingLibraryIsReportedWithItsPath)
{
  ErrorDetailsScope details;
  const std::string data = std::string(ENGINE_TEST_FAKE_RUNTIME_DATA) + "/NoSuchFolder";
  const EngineString library((data + "/Mono/mono.dll").c_str());
  // Another test may have started the runtime in this process already, so the expectation is
  // "unchanged" and not "unbound".
  bool wasBound = IsScriptingRuntimeBound();
  EXPECT_FALSE(LoadScriptingRuntime(PathsOf(data), EngineString((data + "/Mono/etc").c_str()), library));
  EXPECT_EQ(std::string(GetErrorDetails().c_str()), "Unable to load mono library from " + std::string(library.c_str()) + "\n");
  EXPECT_EQ(IsScriptingRuntimeBound(), wasBound);
}

TEST(ScriptingRuntimeLoader, LibraryLackingTwoEntryPointsReportsBothInTableOrderAndDoesNotStart)
{
  ErrorDetailsScope details;
  const std::string data = ENGINE_TEST_FAKE_RUNTIME_DATA;
  // Kept to show that a failed load does not replace the module in use.
  void* previousModule = gMono.module;
  EXPECT_FALSE(LoadScriptingRuntime(PathsOf(data), EngineString((data + "/Mono/etc").c_str()), EngineString((data + "/Mono/mono.dll").c_str())));
  // Two lines, so the loader goes on after the first missing name and reports the rest too.
  EXPECT_EQ(std::string(GetErrorDetails().c_str()),
    "mono: function mono_jit_init_version not found\n"
    "mono: function mono_gc_collect not found\n");
  // A runtime started earlier in this process is left as it was.
  EXPECT_EQ(gMono.module, previousModule);
}

TEST(ScriptingRuntimeLoader, SecondUnloadReleasesNothing)
{
  // Unloading would pull a running runtime away from the other tests in this process.
  if (IsScriptingRuntimeBound())
    GTEST_SKIP() << "the runtime of this process is in use";
  UnloadScriptingRuntime();
  UnloadScriptingRuntime();
  EXPECT_FALSE(IsScriptingRuntimeBound());
  EXPECT_EQ(gMono.mono_runtime_invoke, nullptr);
}

TEST(ScriptingRuntimeLoader, SearchPathsJoinWithTheRuntimeSeparator)
{
  // The separator is a colon, placed between paths and not after the last one. An empty list gives
  // empty text.
  struct Case { std::vector<const char*> paths; const char* joined; };
  const Case cases[] = {
    {{}, ""},
    {{"/d/Managed"}, "/d/Managed"},
    {{"/d/Managed", "/d/Mono"}, "/d/Managed:/d/Mono"},
  };
  for (const Case& c : cases)
  {
    MonoPathList paths;
    for (const char* p : c.paths)
      paths.push_back(EngineString(p));
    EXPECT_EQ(std::string(JoinMonoPaths(paths).c_str()), c.joined);
  }
}

namespace
{
  // Turns a variable argument list into the va_list that FormatRaiseMessage takes. The array
  // reference makes the compiler insist on a buffer of exactly the expected size.
  int Format(char (&buffer)[kRaiseMessageBufferBytes], const char* format, ...)
  {
    va_list arguments;
    va_start(arguments, format);
    int length = FormatRaiseMessage(buffer, format, arguments);
    va_end(arguments);
    return length;
  }
}

TEST(ManagedExceptionMessage, LongMessagesAreCutWithoutSplittingASequence)
{
  // Sizes are in bytes, and at most 5119 are kept before the terminating zero. With 5117 letters a
  // two-byte character ends exactly at 5119 and stays, but a three-byte one would need 5120 and is
  // dropped whole. With 5116 letters the three-byte one fits and the "b" after it is cut.
  struct Case { std::string text; size_t kept; };
  const std::string e_acute = "\xC3\xA9";
  const std::string euro = "\xE2\x82\xAC";
  const Case cases[] = {
    {std::string(10, 'a'), 10},
    {std::string(5119, 'a'), 5119},
    {std::string(6000, 'a'), 5119},
    // The two-byte sequence would straddle the cut: dropped whole.
    {std::string(5118, 'a') + e_acute, 5118},
    // Ends exactly at the limit.
    {std::string(5117, 'a') + e_acute, 5119},
    {std::string(5117, 'a') + euro, 5117},
    {std::string(5116, 'a') + euro + "b", 5119},
  };
  for (const Case& c : cases)
  {
    char buffer[kRaiseMessageBufferBytes];
    int length = Format(buffer, "%s", c.text.c_str());
    EXPECT_EQ(size_t(length), c.kept) << c.text.size();
    EXPECT_EQ(std::string(buffer), c.text.substr(0, c.kept));
  }
}

TEST(ManagedExceptionLocation, FileAndLineComeFromTheFirstUsableFrame)
{
  // The current directory decides which absolute paths count as inside the data folder, so it is
  // set to a known one here and restored at the end.
  EngineString previous = GetEngineCurrentDirectory();
  SetEngineCurrentDirectory(EngineString("/game/Game_Data"));
  struct Case { const char* trace; const char* file; int line; };
  // A trace without a location gives an empty file and line -1. Backslashes come back as forward
  // slashes.
  const Case cases[] = {
    {"Thrower:Fail()\n", "", -1},
    {"A:B() (at Scripts/Player.cs:42)\n", "Scripts/Player.cs", 42},
    {"A:B() (at Scripts\\Win\\Player.cs:7)\n", "Scripts/Win/Player.cs", 7},
    // Inside the data folder: taken as it is.
    {"A:B() (at /game/Game_Data/x.cs:3)\nC:D() (at y.cs:4)\n", "/game/Game_Data/x.cs", 3},
    // Absolute elsewhere: the next relative frame wins.
    {"A:B() (at /usr/src/Engine.cs:5)\nC:D() (at Scripts/Game.cs:12)\n", "Scripts/Game.cs", 12},
    // No relative frame: the first stays.
    {"A:B() (at /usr/src/Engine.cs:5)\nC:D() (at /opt/x.cs:6)\n", "/usr/src/Engine.cs", 5},
    // A drive letter's colon ends the file text.
    {"A:B() (at C:/Game/x.cs:9)\n", "C", 0},
  };
  for (const Case& c : cases)
  {
    // Both outputs start with values that no case expects, so a call that leaves one of them
    // unwritten is noticed.
    EngineString file("stale");
    int line = 99;
    ExtractFileAndLine(c.trace, line, file);
    EXPECT_EQ(std::string(file.c_str()), c.file) << c.trace;
    EXPECT_EQ(line, c.line) << c.trace;
  }
  SetEngineCurrentDirectory(previous);
}
