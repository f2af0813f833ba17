/*
 * Checks what the log does around its own teardown: entries raised from inside a listener, a
 * cleaned log that is closed or reopened, and logging after the release has run. Scenarios that
 * end the process run as gtest death tests, so the child reports back through its exit code and
 * through files that the parent reads and removes. The remaining tests open and close the cleaned
 * log in the test process itself, and clear the log listeners before they finish.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "Runtime/Utilities/LogAssert.h"
#include "Support/DeathTestPath.h"

namespace
{
std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int g_UsePlayerLog = -1;
int QueryUsePlayerLog() { return g_UsePlayerLog; }

// Becomes the child's exit code, which is how the parent learns how often the listener ran.
int g_ListenerCalls = 0;
void ReenteringListener(LogType, const char*, va_list)
{
  ++g_ListenerCalls;
  // Raised while the outer entry is still being delivered; if it were let through, the listener
  // would be entered again and the count would pass 1.
  WriteLogEntry("from inside the listener", 0, "b.cpp", 1, kLogModeLog);
}

// Without its thread-local slot the log still drops entries raised from inside it.
[[noreturn]] void ReenterWithoutSlot()
{
  ReleaseLogForTesting();
  AddLogListener(ReenteringListener);
  WriteLogEntry("outer", 0, "a.cpp", 1, kLogModeLog);
  std::exit(g_ListenerCalls);
}
}

TEST(LogTeardown, ReentryIsStillDroppedAfterTheSlotWasReleased)
{
  // Exit code 1 stands for one listener call: "outer" was delivered and the nested entry dropped.
  // A code of 0 would mean the listener was not reached at all.
  EXPECT_EXIT(ReenterWithoutSlot(), ::testing::ExitedWithCode(1), "");
}

TEST(LogTeardown, EntriesAfterTheCleanedLogWasClosedAreNotWrittenToIt)
{
  std::filesystem::path path = DeathTestSharedPath("cleaned-log");
  ASSERT_TRUE(OpenCleanedLogFile(path.c_str()));
  WriteLogEntry("before close", 0, "a.cpp", 1, kLogModeLog);
  CloseCleanedLogFile();
  WriteLogEntry("after close", 0, "a.cpp", 2, kLogModeLog);
  CloseCleanedLogFile();   // twice is harmless
  EXPECT_EQ(ReadFile(path), "before close\n\n");
  ClearLogListeners();
  std::filesystem::remove(path);
}

TEST(LogTeardown, ReopeningTheCleanedLogDoesNotWriteEntriesTwice)
{
  std::filesystem::path first = DeathTestSharedPath("cleaned-first");
  std::filesystem::path second = DeathTestSharedPath("cleaned-second");
  ASSERT_TRUE(OpenCleanedLogFile(first.c_str()));
  CloseCleanedLogFile();
  ASSERT_TRUE(OpenCleanedLogFile(second.c_str()));
  WriteLogEntry("once", 0, "a.cpp", 1, kLogModeLog);
  CloseCleanedLogFile();
  // Comparing the whole file catches a doubled entry, as would happen if the first open left
  // something active beside the second.
  EXPECT_EQ(ReadFile(second), "once\n\n");
  ClearLogListeners();
  std::filesystem::remove(first);
  std::filesystem::remove(second);
}

namespace
{
// In a child: the log is redirected into a file with a cleaned log beside it, the
// log's exit-time release runs, and later releases log again.
[[noreturn]] void LogAfterRelease(const std::filesystem::path& logPath, const std::filesystem::path& cleanedPath)
{
  SetUsePlayerLogQuery(QueryUsePlayerLog);
  g_UsePlayerLog = 1;
  SetLogFilePath(EngineString(logPath.c_str()));
  // Code 3 keeps a failed setup apart from the expected 0, and _Exit skips the exit handlers.
  if (!OpenCleanedLogFile(cleanedPath.c_str()))
    std::_Exit(3);
  WriteLogEntry("into the log", 0, "a.cpp", 1, kLogModeLog);
  ReleaseLogForTesting();
  WriteLogEntry("after the release", 0, "a.cpp", 2, kLogModeError);
  CloseLogFile();
  WriteLogEntry("after close too", 0, "a.cpp", 3, kLogModeError);
  std::exit(0);   // the release runs again at exit
}
}

TEST(LogTeardown, LoggingAfterTheLogsExitReleaseGoesToStandardOutputOnly)
{
  std::filesystem::path logPath = DeathTestSharedPath("player-log");
  std::filesystem::path cleanedPath = DeathTestSharedPath("player-cleaned");
  EXPECT_EXIT(LogAfterRelease(logPath, cleanedPath), ::testing::ExitedWithCode(0), "");
  std::string log = ReadFile(logPath);
  EXPECT_NE(log.find("into the log"), std::string::npos);
  EXPECT_EQ(log.find("after the release"), std::string::npos) << "the closed log file was reopened";
  EXPECT_EQ(log.find("after close too"), std::string::npos);
  // Neither later entry may reach the cleaned log either, although the child never closes it
  // explicitly.
  EXPECT_EQ(ReadFile(cleanedPath), "into the log\n\n");
  std::filesystem::remove(logPath);
  std::filesystem::remove(cleanedPath);
}
