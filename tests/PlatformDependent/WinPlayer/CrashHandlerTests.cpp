/*
 * Crashes child processes on purpose and has the parent read what the crash handler left behind:
 * the report folder, report.ini, error.log and the minidump. Each death-test child creates a
 * handler, installs it and touches a null pointer; the parent expects death by SIGSEGV and then
 * checks that the files agree with each other. Parent and child find the same folder through an
 * environment variable, because the child is a fresh run of the test program. Further crashes
 * cover an unwritable folder, a second crashing thread, a fault inside the report and held stream
 * locks. The remaining tests check module matching, time stamps and formatting without crashing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <time.h>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "Platform/CrashHandler/SignalCrashHandler.h"
#include "Platform/CrashHandler/SignalSafe.h"
#include "PlatformDependent/WinPlayer/CrashHandler.h"
#include "PlatformDependent/WinPlayer/PlayerCrashReport.h"
#include "Support/MinidumpReader.h"

namespace
{
const char* const kFolderVariable = "ZENTU_CRASH_TEST_FOLDER";

// Reads in binary so that "\r\n" and UTF-16 bytes arrive unchanged. A file that can't be opened
// gives an empty string, which then fails the caller's comparison.
std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// UTF-16LE (after its byte-order mark) to UTF-8.
std::string DecodeUtf16(const std::string& bytes)
{
  std::string out;
  // Starts behind the two bytes of the mark; a single odd byte at the end is ignored.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
  {
    uint32_t code = (unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8);
    // A high surrogate is joined with the unit after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200
    // = 0x1F600. The extra step of two bytes skips the low half.
    if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size())
    {
      uint32_t low = (unsigned char)bytes[i + 2] | ((unsigned char)bytes[i + 3] << 8);
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    // The code's size picks one to four bytes. The ü of the test folder is 0xFC: 0xC0 | 3 gives C3
    // and 0x80 | 0x3C gives BC, the same bytes SetUp puts into the path.
    if (code < 0x80)
      out += (char)code;
    else if (code < 0x800)
      out += {(char)(0xC0 | (code >> 6)), (char)(0x80 | (code & 0x3F))};
    else if (code < 0x10000)
      out += {(char)(0xE0 | (code >> 12)), (char)(0x80 | ((code >> 6) & 0x3F)), (char)(0x80 | (code & 0x3F))};
    else
      out += {(char)(0xF0 | (code >> 18)), (char)(0x80 | ((code >> 12) & 0x3F)), (char)(0x80 | ((code >> 6) & 0x3F)),
              (char)(0x80 | (code & 0x3F))};
  }
  return out;
}

// Takes the dump writer's place and reports failure without writing anything.
bool FailingDumpWriter(int, const CrashContext&, const ProcessModule*, int)
{
  return false;
}

// Marks that the callback ran with the folder (a path ending in '/').
void WriteCallbackMarker(const char* folder)
{
  // This runs inside the crash handler, so the path is built in a stack buffer with the
  // signal-safe helpers and not with std::string or stdio.
  char path[1040];
  SafeFormat(path, sizeof(path), "%scallback-ran", folder);
  SafeClose(SafeCreateFile(path, true));
}

// One way of crashing. The instances at the end of the suite are initialised by position, so
// reordering these fields silently changes what they mean.
struct CrashCase
{
  const char* name;
  bool write;             // write through the null pointer, else read
  bool addLogFile;
  bool failDump;
  bool folderTaken;       // another run made the start-time folder first
};

__attribute__((no_sanitize("null"), noinline)) int TouchNull(bool write)
{
  // The pointer itself is volatile as well, so the compiler can't see that it is null and remove
  // or replace the access that has to fault.
  volatile int* volatile target = nullptr;
  if (write)
    *target = 7;
  return *target;
}

[[noreturn]] void CrashUnderHandler(const std::filesystem::path& root, const CrashCase& c)
{
  CrashHandler* handler = CrashHandler::Create("Test App", "Test Info 1.0", root.string().c_str());
  handler->SetCrashCallback(WriteCallbackMarker, !c.failDump);
  if (c.addLogFile)
  {
    // The temporary stream is closed at the end of the statement, so the log is complete on disk
    // before the crash.
    std::ofstream(root.parent_path() / "output_log.txt") << "log";
    handler->AddFile((root.parent_path() / "output_log.txt").string().c_str(), "Output log file");
    // Never written: not listed.
    handler->AddFile((root.parent_path() / "never_written.txt").string().c_str(), "Other file");
  }
  if (c.failDump)
    CrashHandler::SetMiniDumpWriterForTesting(FailingDumpWriter);
  // The folder name is already settled before the crash. Creating that folder here makes the
  // handler find it taken and move on to another name.
  if (c.folderTaken)
    std::filesystem::create_directory(root / handler->GetFolderName().c_str());
  handler->Install();
  // Doesn't return when the handler works. Otherwise abort ends the child with SIGABRT, which the
  // parent does not accept.
  TouchNull(c.write);
  std::abort();
}

class CrashReportTestBase : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The death-test child runs this again and inherits the folder from the parent.
    if (const char* inherited = getenv(kFolderVariable))
      root = inherited;
    else
    {
      static int s_Count = 0;
      // Process id and counter keep the folders of parallel runs and of successive tests apart.
      root = std::filesystem::temp_directory_path() / ("crashrep" + std::to_string(getpid()) + "_" + std::to_string(++s_Count)) /
             "Spiele_\xC3\xBC";   // a non-ASCII path must survive into report.ini
      std::filesystem::remove_all(root.parent_path());
      std::filesystem::create_directories(root);
      // Has to be set before the death test starts, or the child would make a folder under its own
      // process id and the parent would find no report.
      setenv(kFolderVariable, root.string().c_str(), 1);
      // Only the process that made the folder removes it; one that inherited it leaves it for the
      // parent to read.
      ownsFolder = true;
    }
    savedStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  void TearDown() override
  {
    GTEST_FLAG_SET(death_test_style, savedStyle);
    if (ownsFolder)
    {
      unsetenv(kFolderVariable);
      // Problems while cleaning up are dropped here rather than thrown out of TearDown.
      std::error_code ignored;
      std::filesystem::remove_all(root.parent_path(), ignored);
    }
  }

  std::vector<std::filesystem::path> ReportFolders() const
  {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(root))
      folders.push_back(entry.path());
    // directory_iterator gives no particular order. After sorting, a plain folder name comes
    // before the same name with "_2", which the tests rely on when they take the first or last
    // entry.
    std::sort(folders.begin(), folders.end());
    return folders;
  }

  std::filesystem::path root;
  bool ownsFolder = false;
  std::string savedStyle;
};

class CrashReportTest : public CrashReportTestBase, public ::testing::WithParamInterface<CrashCase>
{
};

TEST_P(CrashReportTest, WritesTheFolderAndItsFilesAndEndsByTheSignal)
{
  const CrashCase& c = GetParam();
  // Only a failed dump has a message to look for; the empty pattern accepts whatever the child
  // printed.
  EXPECT_EXIT(CrashUnderHandler(root, c), ::testing::KilledBySignal(SIGSEGV),
              c.failDump ? "The crash dump could not be written" : "");

  std::vector<std::filesystem::path> folders = ReportFolders();
  ASSERT_EQ(folders.size(), c.folderTaken ? 2u : 1u);
  std::string name = folders[0].filename().string();
  std::smatch stamp;
  ASSERT_TRUE(std::regex_match(name, stamp, std::regex("Crash_(\\d{4})-(\\d{2})-(\\d{2})_(\\d{2})(\\d{2})(\\d{2})"))) << name;
  EXPECT_EQ(std::stoi(stamp[6]) % 2, 0) << "seconds are even";
  // The last folder holds the report in either case: it is the only one, or the one with "_2"
  // behind the taken name.
  std::filesystem::path folder = folders.back();
  if (c.folderTaken)
  {
    EXPECT_TRUE(std::filesystem::is_empty(folders[0])) << "the other run's folder is left alone";
    EXPECT_EQ(folder.filename().string(), name + "_2");
  }
  std::string prefix = folder.string() + "/";
  EXPECT_TRUE(std::filesystem::exists(folder / "callback-ran"));

  // report.ini: UTF-16LE with its mark, keys in the written order.
  std::string iniBytes = ReadFile(folder / "report.ini");
  ASSERT_GE(iniBytes.size(), 2u);
  EXPECT_EQ((unsigned char)iniBytes[0], 0xFF);
  EXPECT_EQ((unsigned char)iniBytes[1], 0xFE);
  // The time differs from run to run, so it is replaced by a fixed letter and the rest can be
  // compared as a whole.
  std::string ini = std::regex_replace(DecodeUtf16(iniBytes), std::regex("Time=[0-9_-]+\r\n"), "Time=T\r\n");
  // File01 is listed before the time and the other files after it. The file that was added but
  // never written must not appear.
  std::string expected = "[ZentuCrashHandler]\r\nAppName=Test App\r\nInfo=Test Info 1.0\r\nFilesPath=" + prefix +
                         "\r\nFile01=" + prefix + "error.log|Error log\r\nTime=T\r\n";
  // Numbers are given only to files that are listed, without gaps: the output log is File03 behind
  // a dump but File02 when the dump failed.
  int next = 2;
  if (!c.failDump)
    expected += "File0" + std::to_string(next++) + "=" + prefix + "crash.dmp|Error dump\r\n";
  if (c.addLogFile)
    expected += "File0" + std::to_string(next++) + "=" + (root.parent_path() / "output_log.txt").string() + "|Output log file\r\n";
  EXPECT_EQ(ini, expected);
  EXPECT_EQ(std::filesystem::exists(folder / "crash.dmp"), !c.failDump) << "a failed dump is neither kept nor listed";

  // error.log: the fault, full 64-bit registers, every module, the closing line.
  std::string log = ReadFile(folder / "error.log");
  EXPECT_EQ(log.rfind("Test App [version: Test Info 1.0]\r\n\r\n", 0), 0u);
  EXPECT_NE(log.find("engine_tests caused an Access Violation (0xc0000005)\r\n  in module engine_tests at "), std::string::npos) << log.substr(0, 400);
  EXPECT_NE(log.find(std::string(c.write ? "Write to" : "Read from") + " location 0000000000000000 caused an access violation.\r\n"),
            std::string::npos);
  std::smatch rip;
  // The captured instruction pointer is compared with the minidump further down.
  ASSERT_TRUE(std::regex_search(log, rip, std::regex("RIP:    0x([0-9a-f]{16})  RBP: 0x[0-9a-f]{16}  SegCs: 0x[0-9a-f]{16}\r\n")));
  EXPECT_TRUE(std::regex_search(log, std::regex("Bytes at CS:EIP:\r\n([0-9a-f]{2} ){16}Module 1\r\n")));
  char self[1040];
  // readlink doesn't terminate its result, so the string is built from the returned length.
  ssize_t selfLength = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(selfLength, 0);
  std::string selfPath(self, (size_t)selfLength);
  EXPECT_NE(log.find("\r\n" + selfPath + "\r\nImage Base: 0x"), std::string::npos);
  EXPECT_TRUE(std::regex_search(log, std::regex("libc\\.so\\.6\r\nImage Base: 0x[0-9a-f]{16}  Image Size: 0x[0-9a-f]{16}\r\nFile Size:  [0-9]+ +  File Time:  \\d{4}-")));
  // The closing line proves that the log was written to its end and not cut off in the middle of
  // the module list.
  EXPECT_TRUE(log.ends_with("   ProdVer:    0.0.0.0\r\n\r\n\r\n== [end of error.log] ==\r\n")) << log.substr(log.size() - 80);

  if (c.failDump)
    return;
  Minidump dump;
  std::string error;
  ASSERT_TRUE(MinidumpReader(ReadFile(folder / "crash.dmp")).Read(dump, error)) << error;
  // The comparison covers the order of the streams as well as their presence.
  EXPECT_EQ(dump.streamTypes, (std::vector<uint32_t>{7, 3, 6, 4, 5}));
  EXPECT_EQ(dump.processorArchitecture, 9);
  EXPECT_NE(dump.osDescription.find("Linux"), std::string::npos);
  // Only the crashed thread is in the dump, so its id has to be the one the exception names.
  ASSERT_EQ(dump.threads.size(), 1u);
  EXPECT_EQ(dump.threads[0].id, dump.exceptionThread);
  EXPECT_NE(dump.exceptionThread, 0u);
  EXPECT_EQ(dump.exceptionCode, 0xC0000005u);
  EXPECT_EQ(dump.exceptionParameterCount, 2u);
  // The first parameter tells a write (1) from a read (0), and the second is the address touched,
  // here null.
  EXPECT_EQ(dump.exceptionParameters[0], c.write ? 1u : 0u);
  EXPECT_EQ(dump.exceptionParameters[1], 0u);
  // The log has the address as hexadecimal text. The exception record, its saved context and the
  // thread's own context all have to name the same instruction.
  uint64_t logRip = std::stoull(rip[1].str(), nullptr, 16);
  EXPECT_EQ(dump.exceptionAddress, logRip);
  EXPECT_EQ(dump.exceptionContextRip, logRip);
  EXPECT_EQ(dump.threads[0].rip, logRip);
  // The faulting address lies in the module the log blamed, the stack was captured.
  auto self_ = std::find_if(dump.modules.begin(), dump.modules.end(), [&](const MinidumpModule& m) { return m.name == selfPath; });
  ASSERT_NE(self_, dump.modules.end());
  // The end is exclusive: an address equal to base plus size belongs to whatever follows the
  // module.
  EXPECT_TRUE(logRip >= self_->base && logRip < self_->base + self_->size);
  EXPECT_TRUE(std::any_of(dump.modules.begin(), dump.modules.end(), [](const MinidumpModule& m) { return m.name.find("libc.so.6") != std::string::npos; }));
  ASSERT_EQ(dump.memoryRanges.size(), 1u);
  EXPECT_GT(dump.threads[0].stackSize, 128u);
  // The stack pointer has to lie within the saved memory, since a stack can't be walked from a
  // dump that lacks the bytes it points to.
  EXPECT_TRUE(dump.threads[0].rsp >= dump.memoryRanges[0].first && dump.threads[0].rsp < dump.memoryRanges[0].first + dump.memoryRanges[0].second);
}

// The flags are, in order: write, add a log file, fail the dump, folder taken. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Crashes, CrashReportTest,
                         ::testing::Values(CrashCase{"WriteNull", true, true, false, false},
                                           CrashCase{"ReadNullNoLogFile", false, false, false, false},
                                           CrashCase{"DumpFails", true, true, true, false},
                                           CrashCase{"FolderTakenBySecondRun", true, false, false, true}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// The game's folder cannot take the report (here a file stands where a folder would be
// made, which holds for root too): it goes to the fallback folder, made with its parents.
[[noreturn]] void CrashWithUnwritableGameFolder(const std::filesystem::path& root)
{
  std::ofstream(root / "blocker") << "a file, not a folder";
  CrashHandler* handler = CrashHandler::Create("Test App", "Test Info 1.0", (root / "blocker" / "game").string().c_str());
  handler->SetFallbackFolder((root / "state" / "Zentu" / "Crashes").string().c_str());
  handler->SetCrashCallback(WriteCallbackMarker, false);
  handler->Install();
  TouchNull(true);
  std::abort();
}

TEST_F(CrashReportTestBase, AGameFolderThatCannotBeWrittenToSendsTheReportToTheFallbackFolderAndSaysWhere)
{
  // The player has to be told the place, so the child's message must name the fallback folder
  // together with the report folder inside it.
  EXPECT_EXIT(CrashWithUnwritableGameFolder(root), ::testing::KilledBySignal(SIGSEGV),
              "cannot be written to: the crash report folder is \".*/state/Zentu/Crashes/Crash_[0-9_-]+\"");
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(root / "state" / "Zentu" / "Crashes"))
    folders.push_back(entry.path());
  // The report goes there once and complete, including the callback, which has to be handed the
  // fallback folder and not the game's.
  ASSERT_EQ(folders.size(), 1u);
  for (const char* file : {"report.ini", "error.log", "crash.dmp", "callback-ran"})
    EXPECT_TRUE(std::filesystem::exists(folders[0] / file)) << file;
}

std::atomic<int> s_OtherThreadMayCrash{0};

// Runs inside the first thread's report: lets the other thread crash and gives it time
// to reach the handler before the report goes on.
void LetOtherThreadCrashDuringReport(const char* folder)
{
  s_OtherThreadMayCrash = 1;
  // 300 * 1000 * 1000 nanoseconds are 0.3 seconds, many times the millisecond at which the other
  // thread looks at the flag.
  struct timespec pause = {0, 300 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  WriteCallbackMarker(folder);
}

[[noreturn]] void CrashTwoThreads(const std::filesystem::path& root)
{
  CrashHandler* handler = CrashHandler::Create("Test App", "Test Info 1.0", root.string().c_str());
  handler->SetCrashCallback(LetOtherThreadCrashDuringReport, true);
  handler->Install();
  std::thread other([] {
    // An alternate signal stack belongs to a single thread, so this one prepares its own before it
    // crashes.
    EnsureCrashSignalStack();
    while (s_OtherThreadMayCrash == 0)
      usleep(1000);
    // This thread reads while the first one writes, so the log's "Write to" or "Read from" shows
    // whose crash was reported.
    TouchNull(false);
  });
  other.detach();
  TouchNull(true);
  std::abort();
}

// A crash while this thread holds the standard streams' locks: a report that used
// stdio (or anything else taking a lock) would hang until the alarm ends the process.
[[noreturn]] void CrashHoldingStdioLocks(const std::filesystem::path& root)
{
  // The alarm's default action ends the process by SIGALRM, so a hang fails the SIGSEGV
  // expectation instead of stalling the test run.
  alarm(30);
  CrashHandler* handler = CrashHandler::Create("Test App", "Test Info 1.0", root.string().c_str());
  handler->SetCrashCallback(WriteCallbackMarker, false);
  handler->Install();
  flockfile(stderr);
  flockfile(stdout);
  TouchNull(true);
  std::abort();
}

TEST_F(CrashReportTestBase, ASecondThreadCrashingDuringTheReportWaitsForItToFinish)
{
  EXPECT_EXIT(CrashTwoThreads(root), ::testing::KilledBySignal(SIGSEGV), "");
  std::vector<std::filesystem::path> folders = ReportFolders();
  ASSERT_EQ(folders.size(), 1u) << "one report for the process";
  EXPECT_TRUE(std::filesystem::exists(folders[0] / "callback-ran"));
  std::string ini = DecodeUtf16(ReadFile(folders[0] / "report.ini"));
  // The dump's entry in report.ini and the closing line of the log show that the second crash
  // didn't cut the first report short.
  EXPECT_NE(ini.find("crash.dmp|Error dump\r\n"), std::string::npos) << ini;
  std::string log = ReadFile(folders[0] / "error.log");
  EXPECT_NE(log.find("Write to location 0000000000000000"), std::string::npos) << "the first crash is reported";
  EXPECT_TRUE(log.ends_with("== [end of error.log] ==\r\n"));
}

// Installed as the report's callback, so this fault happens on the reporting thread while the
// first crash is still being handled.
void FaultInsideTheReport(const char*)
{
  TouchNull(true);
}

// The player's crash set-up, with a report callback that faults; the console (standard
// output) goes to a file the parent reads.
[[noreturn]] void CrashInsideThePlayersReport(const std::filesystem::path& root)
{
  int console = open((root / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Descriptor 1 itself is redirected, so text written straight to it lands in the file as well as
  // text sent through stdout.
  dup2(console, 1);
  InstallPlayerCrashHandler(MakeEngineString(root.string().c_str()), EngineString(), true);
  // The player's set-up creates the handler itself, so the callback is replaced afterwards on the
  // installed one.
  CrashHandler::GetInstalled()->SetCrashCallback(FaultInsideTheReport, true);
  TouchNull(false);
  std::abort();
}

size_t CountOf(const std::string& text, const std::string& part)
{
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST_F(CrashReportTestBase, AFaultInsideThePlayersReportIsSaidOnceAndTheFaultEndsTheProcess)
{
  EXPECT_EXIT(CrashInsideThePlayersReport(root), ::testing::KilledBySignal(SIGSEGV), "");
  const std::string console = ReadFile(root / "console.txt");
  const std::string second = "Crash in winutils::ProcessInternalCrash(PEXCEPTION_POINTERS pExInfo)";
  // Each message has to appear exactly once and in this order. A handler that started over on the
  // second fault would repeat the first.
  EXPECT_EQ(CountOf(console, "Crash!!!\n"), 1u) << console;
  EXPECT_EQ(CountOf(console, second), 1u) << console;
  EXPECT_LT(console.find("Crash!!!\n"), console.find(second)) << console;
  // The folder also holds console.txt, so only names that begin with "Crash_" are counted, each
  // adding 1.
  size_t reports = 0;
  for (const std::filesystem::path& entry : ReportFolders())
    reports += entry.filename().string().rfind("Crash_", 0) == 0;
  EXPECT_EQ(reports, 1u) << "no second report is begun";
}

TEST_F(CrashReportTestBase, TheReportTakesNoLockTheCrashedThreadHolds)
{
  // The message has to reach standard error although the crashed thread still holds that stream's
  // lock.
  EXPECT_EXIT(CrashHoldingStdioLocks(root), ::testing::KilledBySignal(SIGSEGV), "Oops!\nThe game crashed.\nThe crash report folder named \"Crash_");
  std::vector<std::filesystem::path> folders = ReportFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(ReadFile(folders[0] / "error.log").ends_with("== [end of error.log] ==\r\n"));
  EXPECT_TRUE(std::filesystem::exists(folders[0] / "crash.dmp"));
}

TEST(CrashReportModules, IgnoredModulesMatchWithoutRegardToCase)
{
  EXPECT_TRUE(IsIgnoredCrashModule("ntdll.dll"));
  EXPECT_TRUE(IsIgnoredCrashModule("NTDLL.DLL"));
  EXPECT_TRUE(IsIgnoredCrashModule("Shockwave 3d Asset.x32"));
  // The whole name has to match: an ignored name with something added behind it is still reported.
  EXPECT_FALSE(IsIgnoredCrashModule("ntdll.dll.so"));
  EXPECT_FALSE(IsIgnoredCrashModule("engine_tests"));
  // A code without a name of its own gets the general text and not a null pointer.
  EXPECT_STREQ(GetCrashExceptionName(0x12345678), "an Unknown exception type");
}

TEST(CrashReportText, TimeStampsAreLocalWithEvenSeconds)
{
  const char* savedZone = getenv("TZ");
  std::string saved = savedZone != nullptr ? savedZone : "";
  struct Case { const char* zone; int64_t seconds; const char* text; };
  // Odd seconds go down to the even one below: 13:05:07 becomes 130506 and 23:59:59 becomes
  // 235958. EST5 is five hours behind UTC, so 13 turns into 08. The third case is the second day
  // after the one before it in the table, which shows that 29 February 2000 was counted.
  const Case cases[] = {
    {"UTC", 1797685507, "2026-12-19_130506"},
    {"UTC", 951782399, "2000-02-28_235958"},
    {"UTC", 951868800, "2000-03-01_000000"},
    {"EST5", 1797685507, "2026-12-19_080506"},
  };
  for (const Case& c : cases)
  {
    setenv("TZ", c.zone, 1);
    // The time zone is taken in ahead of time, so this has to follow every change of TZ. The call
    // at the end does the same for the restored zone.
    PrepareSafeLocalTime();
    char text[64];
    SafeFormatTimeStamp(c.seconds, text, sizeof(text));
    EXPECT_STREQ(text, c.text) << c.zone << " " << c.seconds;
  }
  if (savedZone != nullptr)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  PrepareSafeLocalTime();
}

TEST(CrashReportText, SignalSafeFormatMatchesPrintfForTheReportsConversions)
{
  struct Case { std::string got; std::string want; };
  char b[64];
  // Both lambdas write into the same buffer, so each returns a copy before the next call
  // overwrites it. snprintf serves as the reference for the project's own formatter.
  auto f = [&](auto... a) { SafeFormat(b, sizeof(b), a...); return std::string(b); };
  auto p = [&](auto... a) { snprintf(b, sizeof(b), a...); return std::string(b); };
  const Case cases[] = {
    {f("%08x|%04x", 0xc0000005u, 0x33u), p("%08x|%04x", 0xc0000005u, 0x33u)},
    {f("%016llx", 0x7ffe12345678ull), p("%016llx", 0x7ffe12345678ull)},
    {f("%-10llu|", 42ull), p("%-10llu|", 42ull)},
    {f("%d%%|%d|%i", 57, -12, 0), p("%d%%|%d|%i", 57, -12, 0)},
    {f("%02d-%02x ", 5, 0xab), p("%02d-%02x ", 5, 0xab)},
    {f("[%s][%5s][%-5s]", "ab", "ab", "ab"), p("[%s][%5s][%-5s]", "ab", "ab", "ab")},
    {f("%lld %llu", (long long)INT64_MIN, (unsigned long long)UINT64_MAX), p("%lld %llu", (long long)INT64_MIN, (unsigned long long)UINT64_MAX)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.want);
  char small[8];
  // Eight bytes hold seven characters and the terminator. The result is the number of characters
  // stored, whereas snprintf would return the full length, 10.
  EXPECT_EQ(SafeFormat(small, sizeof(small), "%s", "0123456789"), 7);
  EXPECT_STREQ(small, "0123456");
}
}
