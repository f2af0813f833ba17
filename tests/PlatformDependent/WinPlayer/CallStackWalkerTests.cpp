/*
 * Tests the call stack walker on real stacks (this thread, a parked one, a crashed one) and on
 * scripted ones. RecordingWalker overrides the walker's callbacks to collect frame kinds,
 * addresses, errors and text, which the tests then compare or match with regular expressions.
 * Scripted frame sources make limits, failures and endless stacks repeatable, which real stacks
 * can't. Several helper functions are kept out of line because their names have to appear as
 * frames of their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdlib>
#include <dlfcn.h>
#include <regex>
#include <string>
#include <vector>

#include "Platform/CrashHandler/SignalCrashHandler.h"
#include "Platform/StackWalk/SymbolLookup.h"
#include "PlatformDependent/WinPlayer/CallStackWalker.h"

namespace
{
// Keeps what the walker says instead of writing it out.
class RecordingWalker : public CallStackWalker
{
public:
  using CallStackWalker::CallStackWalker;
  std::string text;
  std::vector<StackFrameKind> kinds;
  std::vector<uint64_t> addresses;
  std::vector<std::string> errors;

protected:
  // Records the frame first and then lets the base class format it, whose text comes back through
  // OnText. That way the kinds and the text describe the same walk.
  void OnFrame(StackFrameKind kind, const StackFrameInfo& frame) override
  {
    kinds.push_back(kind);
    addresses.push_back(frame.address);
    CallStackWalker::OnFrame(kind, frame);
  }
  void OnLibraryError(const char* functionName, uint32_t errorCode, uint64_t address) override
  {
    errors.push_back(functionName);
    CallStackWalker::OnLibraryError(functionName, errorCode, address);
  }
  // The base class is not called here, so the pieces are only gathered, in the order they come.
  void OnText(const char* piece) override { text += piece; }
};

// A stack given frame by frame; after the last one, a failure when asked.
class ScriptedStack : public StackFrameSource
{
public:
  explicit ScriptedStack(std::vector<StackFrameAddresses> frames, bool failAtEnd = false) : m_Frames(std::move(frames)), m_FailAtEnd(failAtEnd) {}
  StackStepResult Next(StackFrameAddresses& frame) override
  {
    ++asked;
    if (m_Next < m_Frames.size())
    {
      frame = m_Frames[m_Next++];
      return kStackFrame;
    }
    // The frame is filled in even when there is none to give, so a walker that overlooked the
    // result would report one frame too many.
    frame.programCounter = 0xABC;
    return m_FailAtEnd ? kStackStepFailed : kStackEnd;
  }
  // Counts the steps asked for, including the one answered with the end or a failure.
  int asked = 0;

private:
  std::vector<StackFrameAddresses> m_Frames;
  size_t m_Next = 0;
  bool m_FailAtEnd;
};

// Returns forever to itself.
class EndlessStack : public StackFrameSource
{
public:
  explicit EndlessStack(uint64_t address) : m_Address(address) {}
  StackStepResult Next(StackFrameAddresses& frame) override
  {
    // Program counter and return address are equal, which is the condition the walker's repeat
    // limit counts.
    frame.programCounter = frame.returnAddress = m_Address;
    return kStackFrame;
  }

private:
  uint64_t m_Address;
};

int s_WalkLine = 0;

__attribute__((noinline)) bool WalkFromHere(RecordingWalker& walker)
{
  // The line is stored on the same source line as the call, because the walk reports the line of
  // the call. Splitting the two statements would make the comparison in the test fail.
  s_WalkLine = __LINE__; bool walked = walker.WalkStack(0, nullptr, 0x7FFFFFFF);
  asm volatile("" ::: "memory");   // keeps the call from being a tail call
  return walked;
}

// Gives the scripted stacks a real address with a known name, file and line. It is not called by
// them; only its address is used.
__attribute__((noinline)) int KnownFunction(int value)
{
  asm volatile("");
  return value * 3 + 1;
}

uint64_t AddressOf(const void* function)
{
  return (uint64_t)(uintptr_t)function;
}

TEST(CallStackWalker, WalksTheCallingThreadWithFunctionFileAndLine)
{
  RecordingWalker walker;
  ASSERT_TRUE(WalkFromHere(walker)) << walker.text;
  std::smatch frame;
  // Group 1 captures the source file and group 2 the line, which the checks below compare with
  // this file's path and s_WalkLine.
  ASSERT_TRUE(std::regex_search(walker.text, frame, std::regex("\\(0x[0-9A-F]{16}\\) (\\S*CallStackWalkerTests\\.cpp) \\((\\d+)\\): [^\n]*WalkFromHere\\(\\(anonymous namespace\\)::RecordingWalker&\\)\n")))
      << walker.text;
  EXPECT_EQ(std::stoi(frame[2]), s_WalkLine);
  EXPECT_TRUE(frame[1].str().ends_with("tests/PlatformDependent/WinPlayer/CallStackWalkerTests.cpp"));
  // The test body calls it: the next frame out.
  size_t walkAt = walker.text.find("WalkFromHere((anonymous namespace)::RecordingWalker&)");
  // The search starts at the inner function's position, so the test body has to come after it:
  // frames are listed from the innermost outwards.
  EXPECT_NE(walker.text.find("WalksTheCallingThreadWithFunctionFileAndLine_Test::TestBody()", walkAt), std::string::npos) << walker.text;
  // First, further ..., and one end call after the outermost frame.
  ASSERT_GE(walker.kinds.size(), 4u);
  EXPECT_EQ(walker.kinds.front(), kFirstFrame);
  EXPECT_EQ(walker.kinds.back(), kLastFrame);
  for (size_t i = 1; i + 1 < walker.kinds.size(); ++i)
    EXPECT_EQ(walker.kinds[i], kNextFrame) << i;
}

TEST(CallStackWalker, RegistersEveryModuleAndTellsTheSearchPath)
{
  const char* saved = getenv("_NT_SYMBOL_PATH");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string savedValue = saved != nullptr ? saved : "";
  setenv("_NT_SYMBOL_PATH", "/opt/game-symbols", 1);
  RecordingWalker walker(kStackWalkAllOptions, "/first/symbols");
  // The result is kept and asserted only after the environment is restored. A failing ASSERT_TRUE
  // returns from the test at once and would leave the changed variable to later tests.
  bool loaded = walker.LoadSymbolModules();
  if (saved != nullptr)
    setenv("_NT_SYMBOL_PATH", savedValue.c_str(), 1);
  else
    unsetenv("_NT_SYMBOL_PATH");
  ASSERT_TRUE(loaded) << walker.text;
  EXPECT_TRUE(walker.LoadSymbolModules()) << "a second call is done at once";

  // rfind from position 0 can match only at the start. The path given to the constructor therefore
  // leads, the current folder follows, and the variable's folder comes somewhere later.
  EXPECT_EQ(walker.GetSearchPath().rfind("/first/symbols;.;", 0), 0u) << walker.GetSearchPath();
  EXPECT_NE(walker.GetSearchPath().find(";/opt/game-symbols;"), std::string::npos) << walker.GetSearchPath();
  EXPECT_EQ(walker.text.rfind("SymInit: Symbol-SearchPath: '" + walker.GetSearchPath() + "', symOptions: 528, UserName: '", 0), 0u)
      << walker.text.substr(0, 300);
  EXPECT_TRUE(std::regex_search(walker.text, std::regex("\nOS-Version: \\d+\\.\\d+\\.\\d+ \\(")));
  // This executable carries debug information; the C library at least its exports.
  EXPECT_TRUE(std::regex_search(walker.text, std::regex("/engine_tests:engine_tests \\([0-9A-F]{16}\\), size: [1-9]\\d* \\(result: 0\\), SymType: 'PDB', PDB: '/[^']+'\n")))
      << walker.text.substr(0, 2000);
  EXPECT_TRUE(std::regex_search(walker.text, std::regex("/libc\\.so\\.6:libc\\.so\\.6 \\([0-9A-F]{16}\\), size: [1-9]\\d* \\(result: 0\\), SymType: '(-exported-|SYM|PDB)', PDB: '[^']*'\n")))
      << walker.text.substr(0, 2000);
  EXPECT_TRUE(walker.errors.empty());
}

TEST(CallStackWalker, AStackReturningToItselfEndsAfterTheRepeatLimit)
{
  RecordingWalker walker(0);
  EndlessStack stack(AddressOf((const void*)&KnownFunction));
  // The frame limit is set far out of reach, so the repeat limit is what stops this walk. Ending
  // that way still counts as a successful walk.
  EXPECT_TRUE(walker.WalkFrames(stack, 0x7FFFFFFF));
  // 1001 frames in a row returning to their own address are reported; the next ends it.
  ASSERT_EQ(walker.kinds.size(), 1002u);
  EXPECT_EQ(walker.kinds[0], kFirstFrame);
  EXPECT_EQ(walker.kinds[1000], kNextFrame);
  EXPECT_EQ(walker.kinds[1001], kLastFrame);
  ASSERT_EQ(walker.errors.size(), 1u);
  EXPECT_EQ(walker.errors[0], "StackWalk64-Endless-Callstack!");
  EXPECT_TRUE(std::regex_search(walker.text, std::regex("CallStackWalkerTests\\.cpp \\(\\d+\\): [^\n]*KnownFunction\\(int\\)\n")));
}

TEST(CallStackWalker, FrameLimitsAndFailuresEndTheWalkWithOneEndCall)
{
  // Three different addresses, so no frame returns to itself and the repeat limit stays out of
  // these cases. In the full stack each return address is the next frame's program counter, and 0
  // marks the outermost frame.
  const uint64_t a = AddressOf((const void*)&KnownFunction), b = a + 1, c = a + 2;
  struct Case
  {
    const char* name;
    int limit;
    bool failAtEnd;
    std::vector<StackFrameAddresses> frames;
    std::vector<StackFrameKind> kinds;
    std::vector<std::string> errors;
  };
  // The limit counts frames and not the end call: a limit of 2 on three frames gives first, next
  // and then the end. A failed step also gets its end call, plus one error, while a limit of 0
  // gives no call at all and still returns true.
  const std::vector<Case> cases = {
    {"to the outermost frame", 5, false, {{a, b, false}, {b, c, true}, {c, 0, true}}, {kFirstFrame, kNextFrame, kNextFrame, kLastFrame}, {}},
    {"a limit of one", 1, false, {{a, b, false}, {b, c, true}, {c, 0, true}}, {kFirstFrame, kLastFrame}, {}},
    {"a limit of two", 2, false, {{a, b, false}, {b, c, true}, {c, 0, true}}, {kFirstFrame, kNextFrame, kLastFrame}, {}},
    {"no limit walks nothing", 0, false, {{a, b, false}}, {}, {}},
    {"a failed step", 5, true, {{a, b, false}, {b, c, true}}, {kFirstFrame, kNextFrame, kLastFrame}, {"StackWalk64"}},
  };
  for (const Case& c : cases)
  {
    RecordingWalker walker(0);
    ScriptedStack stack(c.frames, c.failAtEnd);
    EXPECT_TRUE(walker.WalkFrames(stack, c.limit)) << c.name;
    EXPECT_EQ(walker.kinds, c.kinds) << c.name;
    EXPECT_EQ(walker.errors, c.errors) << c.name;
    // With no frames allowed, the source must not be asked even once.
    if (c.limit == 0)
    {
      EXPECT_EQ(stack.asked, 0) << c.name;
    }
  }
}

TEST(CallStackWalker, FramesWithoutSymbolsUseThePlaceholders)
{
  // A library installed without debug information: its exports name the function.
  void* exported = dlsym(RTLD_DEFAULT, "uuid_generate");
  ASSERT_NE(exported, nullptr);
  RecordingWalker walker(0);
  // The first address lies in a library whose exports supply a name but no source line. The
  // second, 0x10, belongs to no module and takes all three placeholders.
  ScriptedStack stack({{AddressOf(exported), 0x10, false}, {0x10, 0, true}});
  EXPECT_TRUE(walker.WalkFrames(stack, 10));
  EXPECT_TRUE(std::regex_search(walker.text, std::regex("\\(0x[0-9A-F]{16}\\) \\(libuuid\\.so[.0-9]*\\): \\(filename not available\\): uuid_generate\n"))) << walker.text;
  EXPECT_NE(walker.text.find("(0x0000000000000010) ((module-name not available)): (filename not available): (function-name not available)\n"),
            std::string::npos)
      << walker.text;
  // A failed lookup is written into the text with its address, but it doesn't end the walk.
  EXPECT_NE(walker.text.find("ERROR: SymGetSymFromAddr64, GetLastError: "), std::string::npos);
  EXPECT_NE(walker.text.find("(Address: 0000000000000010)\n"), std::string::npos);
}

TEST(CallStackWalker, NamesAreDemangledInFullAndToTheNameOnly)
{
  struct Case
  {
    const char* mangled;
    const char* full;
    const char* nameOnly;
  };
  // The short form drops return type, parameters and a trailing const but keeps template
  // arguments: "int max<int>(int, int)" becomes "max<int>". A name that isn't mangled, such as
  // "main", gives an empty string in both forms.
  const Case cases[] = {
    {"_ZN2ns4Type4CallEi", "ns::Type::Call(int)", "ns::Type::Call"},
    {"_ZNK2ns4Type4CallEv", "ns::Type::Call() const", "ns::Type::Call"},
    {"_Z3maxIiET_S0_S0_", "int max<int>(int, int)", "max<int>"},
    {"_ZN12_GLOBAL__N_112WalkFromHereER15RecordingWalker", "(anonymous namespace)::WalkFromHere(RecordingWalker&)", "(anonymous namespace)::WalkFromHere"},
    {"main", "", ""},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(SymbolLookup::Demangle(c.mangled), c.full) << c.mangled;
    EXPECT_EQ(SymbolLookup::DemangleNameOnly(c.mangled), c.nameOnly) << c.mangled;
  }
}

// Zero means that the thread hasn't started its function yet; the test waits for the real id
// before it walks.
std::atomic<int> s_ParkedThreadID{0};
std::atomic<bool> s_ParkedThreadMayGo{false};

__attribute__((noinline)) void ParkedThreadFunction()
{
  // This is the kernel's thread id, the number WalkStack is given below, and not the pthread
  // handle.
  s_ParkedThreadID = (int)syscall(SYS_gettid);
  while (!s_ParkedThreadMayGo)
    usleep(1000);
  asm volatile("" ::: "memory");
}

TEST(CallStackWalker, WalksAnotherThreadWhileItStandsStill)
{
  // Both are reset before the thread starts, so that the test also works when it is repeated in
  // one process.
  s_ParkedThreadID = 0;
  s_ParkedThreadMayGo = false;
  std::thread parked([] { ParkedThreadFunction(); });
  while (s_ParkedThreadID == 0)
    usleep(1000);
  RecordingWalker walker(0);
  bool walked = walker.WalkStack((uint32_t)s_ParkedThreadID.load(), nullptr, 100);
  // The thread is released and joined before any assertion. An early return while it was still
  // joinable would end the whole process in std::thread's destructor.
  s_ParkedThreadMayGo = true;
  parked.join();
  ASSERT_TRUE(walked) << walker.text;
  EXPECT_TRUE(std::regex_search(walker.text, std::regex("CallStackWalkerTests\\.cpp \\(\\d+\\): [^\n]*ParkedThreadFunction\\(\\)\n"))) << walker.text;
  EXPECT_EQ(walker.text.find("CallStackWalker::WalkStack("), std::string::npos) << "not the walking thread's stack";
  ASSERT_FALSE(walker.kinds.empty());
  EXPECT_EQ(walker.kinds.back(), kLastFrame);
}

TEST(CallStackWalker, AThreadThatDoesNotExistCanNotBeWalked)
{
  RecordingWalker walker(0);
  // Linux thread ids stay far below this number, so it can't belong to a running thread. A walk
  // that can't start makes no frame calls, not even the end call.
  EXPECT_FALSE(walker.WalkStack(0x7FFFFFF0u, nullptr, 10));
  EXPECT_TRUE(walker.kinds.empty());
}

// A crashed thread's stack, walked from its registers inside the crash handler.
__attribute__((noinline, no_sanitize("null"))) int CrashForTheWalker(volatile int* target)
{
  *target = 5;
  return *target;
}

void WalkCrashedThread(const CrashContext& context)
{
  RecordingWalker walker(0);
  // Thread 0 is the calling thread. With the crash context the walk begins at the registers of the
  // fault, so the crashing function can be found beneath the handler.
  walker.WalkStack(0, &context, 100);
  // A death test matches its pattern against the child's standard error, so the text has to go
  // there.
  fputs(walker.text.c_str(), stderr);
}

[[noreturn]] __attribute__((noinline)) void CrashAndWalk()
{
  InstallCrashSignalHandlers(WalkCrashedThread);
  // This ends the process by SIGSEGV. If it ever returned, the abort below would end it by SIGABRT
  // and the test would fail.
  CrashForTheWalker(nullptr);
  std::abort();
}

TEST(CallStackWalker, WalksACrashedThreadFromItsRegisters)
{
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer's own signal handling does not let the walk run inside a crash handler";
#endif
  std::string style = GTEST_FLAG_GET(death_test_style);
  // The threadsafe style starts the test program afresh for the child instead of continuing in a
  // forked copy. The earlier style is put back at the end because the flag is global.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern wants the crashing function's line directly followed by its caller's, so a frame
  // lost or added between them fails the test.
  EXPECT_EXIT(CrashAndWalk(), ::testing::KilledBySignal(SIGSEGV),
              "CallStackWalkerTests\\.cpp \\([0-9]+\\): [^\n]*CrashForTheWalker\\(int volatile\\*\\)[^\n]*\n[^\n]*CrashAndWalk\\(\\)");
  GTEST_FLAG_SET(death_test_style, style);
}
}
