/*
 * Tests the engine's log from the entry functions down to its outputs: the console, the listeners,
 * the script callback, the cleaned log file and the player's log file. Each output has its own
 * text form, and the tests compare it exactly. Log settings are global, so the fixture resets them
 * after every test, and the callbacks write through global pointers into vectors that belong to
 * the fixture. Where the console output goes is decided when something is printed, and
 * CloseLogFile undoes that decision.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "Platform/WinAPI/ConsoleStreams.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"

namespace
{
// Holds copies of the strings, because the format and its arguments need only be valid during the
// listener call.
struct ListenerCall { LogType type; std::string format; std::string text; };
// Listeners are plain functions without a context argument, so they find the running test's vector
// through this pointer. It is set only while a LogFixture test runs.
std::vector<ListenerCall>* g_Calls = nullptr;

void RecordingListener(LogType type, const char* format, va_list args)
{
  char buffer[512];
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  g_Calls->push_back({type, format, buffer});
}

// Records first and then logs again, to provoke the recursion the logger has to stop.
void ReenteringListener(LogType type, const char* format, va_list args)
{
  RecordingListener(type, format, args);
  WriteLogEntry("from inside the listener", 0, "b.cpp", 1, kLogModeLog);
}

struct ScriptCall { std::string message, stackTrace; int type; };
std::vector<ScriptCall>* g_ScriptCalls = nullptr;
void RecordingScriptCallback(const EngineString& message, const EngineString& stackTrace, int type)
{
  g_ScriptCalls->push_back({message.c_str(), stackTrace.c_str(), type});
}

// The answer the log receives when it asks for the setting: -1 while the settings are not known, 0
// for off, 1 for on.
int g_UsePlayerLog = -1;
int QueryUsePlayerLog() { return g_UsePlayerLog; }

std::string ReadFile(const std::filesystem::path& path)
{
  // Binary mode keeps line endings exactly as they were written.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct LogFixture : ::testing::Test
{
  std::vector<ListenerCall> calls;
  std::vector<ScriptCall> scriptCalls;
  std::filesystem::path folder;

  void SetUp() override
  {
    g_Calls = &calls;
    g_ScriptCalls = &scriptCalls;
    g_UsePlayerLog = -1;
    // Named after the running test, so tests do not share files. Leftovers of an aborted run are
    // removed first.
    folder = std::filesystem::temp_directory_path() /
      (std::string("log_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override
  {
    // The file is closed before its folder is deleted, and the listeners and the callback are
    // removed before the pointers they write through become null.
    CloseLogFile();
    SetUsePlayerLogQuery(nullptr);
    SetLogCallback(nullptr, false);
    ClearLogListeners();
    SetEnvironmentValue("ZENTU_LOG_FILE", nullptr);
    SetLogFilePath(EngineString());
    std::filesystem::remove_all(folder);
    g_Calls = nullptr;
    g_ScriptCalls = nullptr;
  }
  // Takes a plain function pointer, so the callers pass lambdas without captures.
  std::string Capture(void (*write)())
  {
    testing::internal::CaptureStdout();
    write();
    return testing::internal::GetCapturedStdout();
  }
};
}

TEST(LogType, DerivedFromTheModeFlagsAndThePrinterLevel)
{
  struct Row { int flags; LogType type; int printerLevel; };
  // Type and printer level are looked up separately and need not agree: 0x804 is an error but
  // prints at level 3, while 0x1000 is a warning at level 0. Where several flags are set, the
  // exception flag wins over the error flag, as in 0x20000 | 0x1. No flags at all gives a plain
  // log at level 0.
  const Row rows[] = {
    {kLogModeError, kLogTypeError, 0},
    {kLogModeLog, kLogTypeLog, 3},
    {kLogModeWarning, kLogTypeWarning, 2},
    {kLogModeAssert, kLogTypeAssert, 1},
    {0x8011, kLogTypeError, 0},
    {0x20000 | 0x1, kLogTypeException, 0},
    {0x20104, kLogTypeException, 3},
    {0x1000, kLogTypeWarning, 0},
    {0x804, kLogTypeError, 3},
    {0x400 | 0x4000, kLogTypeLog, 3},
    {0x200 | 0x4000, kLogTypeWarning, 2},
    {0x100 | 0x4000, kLogTypeError, 0},
    {0x80, kLogTypeWarning, 2},
    {0x40, kLogTypeError, 0},
    {0, kLogTypeLog, 0},
  };
  for (const Row& row : rows)
  {
    EXPECT_EQ(LogTypeFromMode(row.flags), row.type) << std::hex << row.flags;
    EXPECT_EQ(ConsolePrintLevelForMode(row.flags), row.printerLevel) << std::hex << row.flags;
  }
}

TEST_F(LogFixture, EntriesHaveTheirExactConsoleAndListenerForms)
{
  AddLogListener(RecordingListener);
  std::string plain = Capture([] { WriteLogEntry("Hello", 0, "a.cpp", 7, kLogModeLog); });
  // The console form names the source file and line; the listener form checked below leaves them
  // out.
  EXPECT_EQ(plain, "Hello\n \n(Filename: a.cpp Line: 7)\n\n");
  // An error number other than zero appears in both forms, but in different places.
  std::string withError = Capture([] { WriteLogEntry("Hello", 5, "a.cpp", 7, kLogModeError); });
  EXPECT_EQ(withError, "Hello\n \n(Error: 5 Filename: a.cpp Line: 7)\n\n");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].type, kLogTypeLog);
  EXPECT_EQ(calls[0].format, "%s\n\n");
  EXPECT_EQ(calls[0].text, "Hello\n\n");
  EXPECT_EQ(calls[1].type, kLogTypeError);
  EXPECT_EQ(calls[1].format, "%s (Error: %d)\n\n");
  EXPECT_EQ(calls[1].text, "Hello (Error: 5)\n\n");
}

TEST_F(LogFixture, TheConsoleTraceDecidesTheLineForm)
{
  struct Row { const char* message; const char* consoleTrace; int error; const char* expected; };
  // The one-line form needs a message without a line break and a null trace. An empty trace is not
  // the same as null: it already selects the block form, as the last row shows. Negative error
  // numbers are printed like positive ones.
  const Row rows[] = {
    {"one line", nullptr, 0, "one line (Filename: f.cpp Line: 3)\n"},
    {"one line", nullptr, -2, "one line (Error: -2 Filename: f.cpp Line: 3)\n"},
    {"two\nlines", nullptr, 0, "two\nlines \n(Filename: f.cpp Line: 3)\n\n"},
    {"msg", "at Foo()", 0, "msg\nat Foo() \n(Filename: f.cpp Line: 3)\n\n"},
    {"msg", "", 9, "msg\n \n(Error: 9 Filename: f.cpp Line: 3)\n\n"},
  };
  for (const Row& row : rows)
  {
    testing::internal::CaptureStdout();
    FormatLogEntry(row.message, "", row.consoleTrace, row.error, "f.cpp", 3, kLogModeError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.expected);
  }
}

// A script's entry (the may-ignore-line-number flag) is its own line: no binding source
// and line, no blank line; its trace follows; listeners still get the usual form.
TEST_F(LogFixture, ScriptEntriesAreTheirOwnLines)
{
  struct Row { const char* message; const char* consoleTrace; int error; const char* expected; };
  // Here an empty and a null trace give the same result. Only an error number brings the usual
  // block with file and line back, as in the last row.
  const Row rows[] = {
    {"Greeter: Awake", "", 0, "Greeter: Awake\n"},
    {"Greeter: Awake", nullptr, 0, "Greeter: Awake\n"},
    {"two\nlines", "", 0, "two\nlines\n"},
    {"boom", "at Foo()", 0, "boom\nat Foo()\n"},
    {"numbered", "", 4, "numbered\n \n(Error: 4 Filename: f.cpp Line: 3)\n\n"},
  };
  AddLogListener(RecordingListener);
  for (const Row& row : rows)
  {
    testing::internal::CaptureStdout();
    FormatLogEntry(row.message, "", row.consoleTrace, row.error, "f.cpp", 3, kLogModeScriptingLog | kLogModeMayIgnoreLineNumber);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.expected) << row.message;
  }
  ASSERT_FALSE(calls.empty());
  // The flag changes only the console text, not the format that listeners receive.
  EXPECT_EQ(calls[0].format, "%s\n\n");
}

TEST_F(LogFixture, AListenerThatLogsDoesNotRecurse)
{
  AddLogListener(ReenteringListener);
  std::string out = Capture([] { WriteLogEntry("outer", 0, "a.cpp", 1, kLogModeLog); });
  // The entry written inside the listener is dropped completely: it reaches neither the listener
  // again nor the console below.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "outer\n\n");
  EXPECT_EQ(out, "outer\n \n(Filename: a.cpp Line: 1)\n\n");
  // The flag is cleared afterwards: the next entry is written again.
  Capture([] { WriteLogEntry("next", 0, "a.cpp", 2, kLogModeLog); });
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(LogFixture, ListenersAreCalledInOrderAndCleared)
{
  AddLogListener(RecordingListener);
  // The same function registered twice is called twice, as the list does not filter duplicates.
  AddLogListener(RecordingListener);
  Capture([] { WarningString("twice"); });
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].type, kLogTypeWarning);
  ClearLogListeners();
  Capture([] { WarningString("none"); });
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(LogFixture, TheScriptCallbackRunsOnTheMainThreadUnlessAllowedEverywhere)
{
  SetLogCallback(RecordingScriptCallback, false);
  // 0x20104 is one of the exception rows in the table above. The trace is given as the ordinary
  // one, with none for the console, and it is the ordinary one that the callback receives.
  Capture([] { FormatLogEntry("boom", "at Script.Update()", nullptr, 0, "s.cs", 4, 0x20104); });
  ASSERT_EQ(scriptCalls.size(), 1u);
  EXPECT_EQ(scriptCalls[0].message, "boom");
  EXPECT_EQ(scriptCalls[0].stackTrace, "at Script.Update()");
  EXPECT_EQ(scriptCalls[0].type, kLogTypeException);

  testing::internal::CaptureStdout();
  // Joined before the capture ends, so the worker's output falls inside it and the count can be
  // read without a race.
  std::thread([] { WriteLogEntry("from a worker", 0, "w.cpp", 1, kLogModeLog); }).join();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(scriptCalls.size(), 1u);

  // The second argument now allows calls from every thread, so the worker's entry arrives.
  SetLogCallback(RecordingScriptCallback, true);
  testing::internal::CaptureStdout();
  std::thread([] { WriteLogEntry("from a worker", 0, "w.cpp", 1, kLogModeWarning); }).join();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(scriptCalls.size(), 2u);
  EXPECT_EQ(scriptCalls[1].message, "from a worker");
  // An entry written without a trace passes an empty string to the callback.
  EXPECT_EQ(scriptCalls[1].stackTrace, "");
  EXPECT_EQ(scriptCalls[1].type, kLogTypeWarning);
}

TEST_F(LogFixture, TheCleanedLogFileGetsTheListenerForm)
{
  std::filesystem::path cleaned = folder / "cleaned.txt";
  ASSERT_TRUE(OpenCleanedLogFile(cleaned.string().c_str()));
  Capture([] {
    WriteLogEntry("first", 0, "a.cpp", 1, kLogModeLog);
    WriteLogEntry("second", 12, "a.cpp", 2, kLogModeError);
  });
  // Read while the file is still open, so each entry must have reached it by the time the call
  // returns. The text is the listeners' form, without file and line.
  EXPECT_EQ(ReadFile(cleaned), "first\n\nsecond (Error: 12)\n\n");
  // The folder does not exist; opening fails and does not create it.
  EXPECT_FALSE(OpenCleanedLogFile((folder / "missing" / "x.txt").string().c_str()));
}

TEST_F(LogFixture, ConsolePrintLinesPrintsEachRunOnItsOwnLine)
{
  struct Row { const char* text; const char* expected; };
  // Every run of CR and LF characters counts as one separator. Text made only of line breaks
  // prints nothing, and a last line without a break gets one.
  const Row rows[] = {
    {"\r\nab\r\n\ncd", "ab\ncd\n"},
    {"", ""},
    {"\n\r\n", ""},
    {"single", "single\n"},
    {"x\ny\n", "x\ny\n"},
  };
  for (const Row& row : rows)
  {
    testing::internal::CaptureStdout();
    ConsolePrintLines(row.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.expected) << row.text;
  }
  // Far longer than a usual line, to show that nothing is cut.
  std::string longLine(3000, 'z');
  testing::internal::CaptureStdout();
  ConsolePrintLines(longLine.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), longLine + "\n");
}

TEST_F(LogFixture, SetLogFilePathTakesTheEnvironmentOnlyForANonEmptyPath)
{
  EXPECT_EQ(SetLogFilePath(MakeEngineString("data/output_log.txt")), "data/output_log.txt");
  SetEnvironmentValue("ZENTU_LOG_FILE", "/tmp/elsewhere.txt");
  // The environment variable replaces the path the caller gave.
  EXPECT_EQ(SetLogFilePath(MakeEngineString("data/output_log.txt")), "/tmp/elsewhere.txt");
  EXPECT_EQ(GetLogFilePath(), "/tmp/elsewhere.txt");
  // The variable is still set here, yet an empty path stays empty: logging to a file that was
  // turned off is not turned on from outside.
  EXPECT_EQ(SetLogFilePath(EngineString()), "");
  // A variable that is set but empty counts as absent.
  SetEnvironmentValue("ZENTU_LOG_FILE", "");
  EXPECT_EQ(SetLogFilePath(MakeEngineString("p.txt")), "p.txt");
}

TEST_F(LogFixture, TheShellsLogFileChoice)
{
  EngineString data = MakeEngineString("/games/Demo_Data");
  // The first argument switches the log file off and wins even over a path given explicitly.
  // Otherwise the given path comes first, and output_log.txt in the data folder is the default.
  EXPECT_EQ(ChooseLogFilePath(true, "given.txt", data), "");
  EXPECT_EQ(ChooseLogFilePath(false, "given.txt", data), "given.txt");
  EXPECT_EQ(ChooseLogFilePath(false, nullptr, data), "/games/Demo_Data/output_log.txt");

  std::filesystem::path old = folder / "output_log.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call.
  std::ofstream(old) << "last run";
  EngineString dataFolder = MakeEngineString(folder.string());
  EXPECT_EQ(InitializeLogFilePath(false, nullptr, dataFolder), EngineString(old.string().c_str()));
  EXPECT_EQ(ReadFile(old), "last run");   // a run that never writes keeps it

  SetUsePlayerLogQuery(QueryUsePlayerLog);
  g_UsePlayerLog = 1;
  // The first write after InitializeLogFilePath empties the file, which removes "last run".
  ConsolePrintf("this run\n");
  CloseLogFile();
  ConsolePrintf("second part\n");   // decided again: appended, not emptied twice
  CloseLogFile();
  // Back to undecided only after closing, so that later output does not open the log again.
  g_UsePlayerLog = -1;
  EXPECT_EQ(ReadFile(old), "this run\nsecond part\n");
}

TEST_F(LogFixture, UsePlayerLogRedirectsOutputAndErrorIntoTheLogFileUntilClosed)
{
  std::filesystem::path log = folder / "output_log.txt";
  std::ofstream(log) << "earlier\n";
  // Setting the path directly does not ask for the file to be emptied, so "earlier" stays at the
  // top. This differs from InitializeLogFilePath.
  SetLogFilePath(MakeEngineString(log.string()));
  SetUsePlayerLogQuery(QueryUsePlayerLog);
  HoldConsoleOutputUntilDecided(true);   // as the player does

  testing::internal::CaptureStdout();
  ConsolePrintf("before settings\n");   // no settings yet: held, nothing decided
  g_UsePlayerLog = 1;
  ConsolePrintf("into the log %d\n", 1);
  // Written past the log functions, so it reaches the file only if the error stream itself has
  // been redirected.
  std::fprintf(stderr, "error stream\n");
  LogString("entry");
  CloseLogFile();
  g_UsePlayerLog = -1;
  // The redirection has been undone, so this goes to standard output at once, even though holding
  // is still switched on.
  ConsolePrintf("after close\n");
  std::string out = testing::internal::GetCapturedStdout();
  HoldConsoleOutputUntilDecided(false);

  EXPECT_EQ(out, "The log goes to " + log.string() + "\nafter close\n") << "one line on the terminal names the log";
  std::string logged = ReadFile(log);
  // rfind with position 0 tests only the beginning. The text stops before the file name, because
  // path and line of LogString's entry are not fixed here.
  EXPECT_EQ(logged.rfind("earlier\nbefore settings\ninto the log 1\nerror stream\nentry\n \n(Filename: ", 0), 0u)
    << "what came before the settings is in the log, first: " << logged;
}

TEST_F(LogFixture, UsePlayerLogOffOrAnUnopenableFileKeepsStandardOutput)
{
  std::filesystem::path log = folder / "output_log.txt";
  SetLogFilePath(MakeEngineString(log.string()));
  SetUsePlayerLogQuery(QueryUsePlayerLog);
  // A clear "off" is a decision too: output passes straight through and the file is not even
  // created.
  g_UsePlayerLog = 0;
  std::string out = Capture([] { ConsolePrintf("off\n"); });
  EXPECT_EQ(out, "off\n");
  EXPECT_FALSE(std::filesystem::exists(log));
  // Drops the decision, so that the next print asks again with the new path and setting.
  CloseLogFile();

  const std::string missing = (folder / "no" / "such" / "dir" / "log.txt").string();
  SetLogFilePath(MakeEngineString(missing));
  g_UsePlayerLog = 1;
  out = Capture([] { ConsolePrintf("still here\n"); });
  // The failure is reported once, with its reason, ahead of the text that triggered the attempt.
  EXPECT_EQ(out, "The log file " + missing + " could not be opened (No such file or directory); the log stays here\nstill here\n");
  // After a failed open the console stream is still the process's own standard output.
  EXPECT_EQ(GetConsoleStream(), stdout);

  CloseLogFile();
  SetLogFilePath(EngineString());   // "nolog": no path, nothing redirected
  // The setting is still 1, but with an empty path there is nothing to open and no message is
  // printed.
  out = Capture([] { ConsolePrintf("no path\n"); });
  EXPECT_EQ(out, "no path\n");
}

TEST(MainThreadID, TheThreadThatRanStaticInitialisationIsTheMainThread)
{
  EXPECT_TRUE(CurrentThreadIsMainThread());
  // Starts as true, so the check passes only if the worker really ran and wrote false. The join
  // comes before the read.
  bool workerIsMain = true;
  std::thread([&] { workerIsMain = CurrentThreadIsMainThread(); }).join();
  EXPECT_FALSE(workerIsMain);
}
