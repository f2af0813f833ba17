/*
 * Tests the registry that runs start-up initialisers by order number and their releases in
 * reverse, first on local registries and then on the engine's own. The local tests register
 * callbacks that append to a shared trace, call Execute and ReleaseAll, and compare the trace with
 * the expected sequence. The engine tests inspect what had already run before main. The exit tests
 * end a child process normally or fatally and read back the file it wrote.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/MathConstants.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Utilities/FatalExit.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Support/DeathTestPath.h"
#include "Support/LogCapture.h"

namespace
{
// Ordinary static initialisation of this unit: the engine's globals must already be set.
const bool s_EngineInitializedBeforeOrdinaryStatics = HasRuntimeInitializationRun();

// Records callbacks in the order they ran. It is shared by the tests, so the fixture empties it
// before each one.
std::vector<std::string> g_Trace;

// The callbacks receive no argument, so the template parameter gives each entry its own function
// and its own letter in the trace.
template<char N> bool Init() { g_Trace.push_back(std::string("init ") + N); return true; }
template<char N> void Release() { g_Trace.push_back(std::string("release ") + N); }
bool FailingInit() { g_Trace.push_back("init failing"); return false; }

std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RegistryFixture : ::testing::Test
{
  void SetUp() override { g_Trace.clear(); }
};
}

TEST_F(RegistryFixture, InitialisersRunByOrderThenRegistrationAndReleaseInReverse)
{
  RuntimeInitializeRegistry registry;
  ASSERT_TRUE(registry.Add("c", 30, Init<'c'>, Release<'c'>));
  ASSERT_TRUE(registry.Add("a", 10, Init<'a'>, Release<'a'>));
  ASSERT_TRUE(registry.Add("d", 30, Init<'d'>, nullptr));        // same order as c: after it
  ASSERT_TRUE(registry.Add("b", 10, nullptr, Release<'b'>));     // release only
  ASSERT_TRUE(registry.Add("e", 20, Init<'e'>, Release<'e'>));
  EXPECT_TRUE(g_Trace.empty()) << "registration alone must not initialise";

  // Sorting gives a and b (10), e (20), then c and d (30), with ties kept in registration order. b
  // has no initialiser and leaves no trace, yet it still counts among the five initialised
  // entries.
  EXPECT_EQ(registry.Execute(), 0);
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"init a", "init e", "init c", "init d"}));
  ASSERT_EQ(registry.GetInitializedCount(), 5);
  const char* expectedOrder[] = {"a", "b", "e", "c", "d"};
  for (int i = 0; i < 5; ++i)
    EXPECT_STREQ(registry.GetInitialized(i).name, expectedOrder[i]) << i;

  g_Trace.clear();
  registry.ReleaseAll();
  // d comes first in reverse order but has no release, so the trace starts with c.
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"release c", "release e", "release b", "release a"}));
  EXPECT_FALSE(registry.ReleaseLast());
  registry.ReleaseAll();
  EXPECT_EQ(g_Trace.size(), 4u) << "a release runs at most once";
}

TEST_F(RegistryFixture, LateRegistrationIsInitialisedAtOnceAndReleasedFirst)
{
  RuntimeInitializeRegistry registry;
  registry.Add("a", 10, Init<'a'>, Release<'a'>);
  registry.Execute();
  g_Trace.clear();
  // A function-local static made on first call after start-up, with a low order number.
  registry.Add("late", 1, Init<'l'>, Release<'l'>);
  // Once Execute has run, Add calls the initialiser itself. Order 1 does not place it before "a"
  // for release: what was initialised last is released first.
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"init l"}));
  g_Trace.clear();
  registry.ReleaseAll();
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"release l", "release a"}));
}

namespace
{
// Gives the argument-less initialiser below access to the registry under test; it must be set
// before Execute.
RuntimeInitializeRegistry* g_NestingRegistry = nullptr;
bool InitRegisteringAnother()
{
  g_Trace.push_back("init outer");
  g_NestingRegistry->Add("inner", 5, Init<'i'>, Release<'i'>);
  return true;
}
}

TEST_F(RegistryFixture, EntryRegisteredByAnInitialiserRunsInTheSamePass)
{
  RuntimeInitializeRegistry registry;
  g_NestingRegistry = &registry;
  registry.Add("outer", 10, InitRegisteringAnother, Release<'o'>);
  registry.Add("b", 20, Init<'b'>, Release<'b'>);
  registry.Execute();
  // "inner" has order 5, below the 10 of the entry already running, so it goes next, ahead of b at
  // 20. The release order follows this actual run order.
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"init outer", "init i", "init b"}));
  g_Trace.clear();
  registry.ReleaseAll();
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"release b", "release i", "release o"}));
}

TEST_F(RegistryFixture, FailedInitialiserIsReportedAtStartupAndTheOthersStillRun)
{
  LogCapture log;
  RuntimeInitializeRegistry registry;
  registry.Add("ThreadSlot", 10, FailingInit, Release<'f'>);
  registry.Add("after", 20, Init<'x'>, nullptr);
  // Execute returns the number of failed initialisers, not the number run.
  EXPECT_EQ(registry.Execute(), 1);
  EXPECT_EQ(registry.GetFailureCount(), 1);
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"init failing", "init x"}));
  EXPECT_EQ(log.Count("Start-up initialisation of ThreadSlot failed"), 1u) << log.Text();
  EXPECT_EQ(log.Count("Start-up initialisation of"), 1u) << "only the failed one is reported";
  // A failed entry keeps its place in the initialised list and is told apart only by this flag.
  EXPECT_FALSE(registry.GetInitialized(0).succeeded);
  EXPECT_TRUE(registry.GetInitialized(1).succeeded);
}

TEST_F(RegistryFixture, FullRegistryAndEmptyEntriesAreRefusedWithMessage)
{
  LogCapture log;
  RuntimeInitializeRegistry registry;
  EXPECT_FALSE(registry.Add("nothing", 1, nullptr, nullptr));
  // A release alone makes a valid entry, so these fill the registry without running anything. All
  // kCapacity of them must fit, which also shows that the refused "nothing" took no slot.
  for (int i = 0; i < RuntimeInitializeRegistry::kCapacity; ++i)
    ASSERT_TRUE(registry.Add("filler", i, nullptr, Release<'r'>));
  EXPECT_FALSE(registry.Add("one too many", 1, Init<'o'>, nullptr));
  EXPECT_EQ(log.Count("nothing could not be registered"), 1u) << log.Text();
  EXPECT_EQ(log.Count("one too many could not be registered"), 1u) << log.Text();
  EXPECT_EQ(log.Count("could not be registered"), 2u) << log.Text();
}

// ---------------------------------------------------------------- the engine's own pass

TEST(EngineStartup, RanBeforeOrdinaryStaticConstructorsWithoutFailures)
{
  EXPECT_TRUE(s_EngineInitializedBeforeOrdinaryStatics);
  EXPECT_EQ(GetRuntimeInitializeFailureCount(), 0);
}

TEST(EngineStartup, GlobalsAreInitialisedInTheirStartupOrder)
{
  RuntimeInitializeRegistry& registry = GetRuntimeInitializeRegistry();
  std::vector<std::string> names;
  int previousOrder = -1;
  for (int i = 0; i < registry.GetInitializedCount(); ++i)
  {
    RuntimeInitializeRegistry::Entry entry = registry.GetInitialized(i);
    names.push_back(entry.name);
    // On a violation the highest order seen so far is kept, so later entries are still measured
    // against it.
    if (entry.order >= previousOrder)
      previousOrder = entry.order;
    else
      ADD_FAILURE() << entry.name << " ran after an entry with a higher order number";
  }
  // The engine's own entries, in the order start-up must give them (test entries may sit between).
  const char* expected[] = {"MemoryManager", "JobSchedulerSemaphore", "MainThreadID", "CurrentDirectory", "LogReentrySlot", "ThreadIDSlot", "MathConstants", "ClassRegistry",
    "ObjectLock", "MessageHandler", "TagTables", "SafeReadRegistry", "VertexStreamStrides", "DefaultVertexStreams", "RendererShaderNames", "IntermediateRendererPool", "ScriptingMatrixStacks", "ScriptingRandom"};
  size_t at = 0;
  // Looks for the expected names as a subsequence: the position only moves forward, so other
  // entries may lie between, but a name that ran too early is not found.
  for (const char* name : expected)
  {
    while (at < names.size() && names[at] != name)
      ++at;
    ASSERT_LT(at, names.size()) << name << " missing or out of order";
  }
  EXPECT_EQ(names.front(), "MemoryManager") << "the memory manager is made by the first initialiser";
}

TEST(EngineStartup, ComputedConstantsHoldTheirValuesBeforeMain)
{
  Matrix4x4f identity = Matrix4x4f::Identity();
  EXPECT_EQ(std::memcmp(gIdentityMatrix.m_Data, identity.m_Data, sizeof(identity.m_Data)), 0);
  for (float value : {gInfinity, gInfinityVec.x, gInfinityVec.y, gInfinityVec.z})
  {
    // Compares the bit pattern, so only positive infinity passes, not merely a very large float.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    EXPECT_EQ(bits, 0x7F800000u);
  }
  EXPECT_EQ(gEmptyAABB, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

// ---------------------------------------------------------------- exit paths (in a child process)

namespace
{
FILE* g_ReleaseLog = nullptr;
void WriteReleaseA() { std::fputs("release A;", g_ReleaseLog); }
void WriteReleaseB() { std::fputs("release B;", g_ReleaseLog); }

// In the fatal child a detached thread holds this for good, so the destructor below fails its
// TryLock and leaves a mark in the file if static destruction runs.
Mutex g_HeldLock;
// A static whose destruction would touch a lock another thread still holds.
struct LocksOnDestruction
{
  ~LocksOnDestruction()
  {
    if (g_HeldLock.TryLock())
      g_HeldLock.Unlock();
    else
      std::fputs("lock touched at exit;", g_ReleaseLog);
  }
};

// Body of the child process. It registers two releases, leaves text in the stream's buffer, and
// ends through std::exit or FatalExit; the file then shows which exit steps took place.
[[noreturn]] void ExitChild(const std::filesystem::path& path, bool fatal)
{
  g_ReleaseLog = std::fopen(path.c_str(), "w");
  if (g_ReleaseLog == nullptr)
    std::_Exit(3);
  // With no initialiser nothing runs here; the equal order numbers leave registration order to
  // decide that B is released before A.
  GetRuntimeInitializeRegistry().Add("ChildA", 1, nullptr, WriteReleaseA);
  GetRuntimeInitializeRegistry().Add("ChildB", 1, nullptr, WriteReleaseB);
  std::fputs("pending;", g_ReleaseLog);   // buffered: only a flush gets it to the file
  if (!fatal)
    std::exit(0);
  // Constructed only on the fatal path, so its destructor is not registered for the normal exit
  // above.
  static LocksOnDestruction s_Locker;
  std::promise<void> locked;
  std::thread([&locked] {
    g_HeldLock.Lock();
    locked.set_value();
    // The temporary promise lives until the end of this full expression, which the wait never lets
    // finish, so the future cannot become ready through a broken promise.
    std::promise<void>().get_future().wait();   // holds the lock until the process ends
  }).detach();
  // Without this wait FatalExit could run before the thread has the lock, and a destructor that
  // did run might take it and leave no mark.
  locked.get_future().wait();
  FatalExit(1);
}
}

TEST(EngineExit, NormalExitRunsReleasesLastRegisteredFirst)
{
  std::filesystem::path path = DeathTestSharedPath("normal-exit");
  EXPECT_EXIT(ExitChild(path, false), ::testing::ExitedWithCode(0), "");
  // The releases write to the same stream after "pending;", so they must run while it is still
  // open.
  EXPECT_EQ(ReadFile(path), "pending;release B;release A;");
  std::filesystem::remove(path);
}

TEST(EngineExit, FatalExitFlushesAndEndsWithCodeOneWithoutReleases)
{
  std::filesystem::path path = DeathTestSharedPath("fatal-exit");
  EXPECT_EXIT(ExitChild(path, true), ::testing::ExitedWithCode(1), "");
  // "pending;" shows that the buffer was flushed; the absence of any other text shows that neither
  // the releases nor the static's destructor wrote to the file.
  EXPECT_EQ(ReadFile(path), "pending;");
  std::filesystem::remove(path);
}
