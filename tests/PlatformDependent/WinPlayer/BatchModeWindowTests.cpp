/*
 * Drives the batch-mode window without a player around it. Close messages go straight to the
 * window procedure or arrive as raised signals that a pump turns into messages, and a scripted
 * quit request decides whether each is accepted. The fixture puts the global quit state back after
 * each test and expects no window class use to remain, so a test has to destroy every window it
 * creates. The last test needs no window: it looks at the signal masks engine threads start with.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <pthread.h>
#include "Platform/WinAPI/PlatformCloseSignals.h"
#include "PlatformDependent/WinPlayer/BatchModeWindow.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "Runtime/Threads/Thread.h"

namespace
{
int g_QuitRequests = 0;
int g_Refusals = 0;   // how many requests to refuse first, as Application.CancelQuit does

// Refuses while g_Refusals is above zero and counts it down: with 2 set, the third request is the
// first to be accepted. A close must arrive unforced, or there would be nothing to refuse.
bool ScriptedQuit(bool force)
{
  ++g_QuitRequests;
  EXPECT_FALSE(force);
  if (g_Refusals > 0)
  {
    --g_Refusals;
    return false;
  }
  return true;
}

struct BatchWindowFixture : ::testing::Test
{
  void SetUp() override
  {
    g_QuitRequests = 0;
    g_Refusals = 0;
    SetBatchModeQuitRequest(ScriptedQuit);
  }
  void TearDown() override
  {
    SetBatchModeQuitRequest(nullptr);
    ClearBatchModeQuitMessage();
    ResetShellStateForTesting();
    EXPECT_EQ(GetBatchModeWindowClassUseCount(), 0);
  }
};
}

TEST_F(BatchWindowFixture, ARefusedCloseKeepsTheWindowAndTheNextOneEndsTheLoop)
{
  BatchModeWindowHolder* window = CreateBatchModeWindow("Sample");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetBatchModeWindowClassUseCount(), 1);
  g_Refusals = 1;

  BatchModeWindowProc(window, kBatchModeWindowClose);
  EXPECT_TRUE(window->hasWindow);
  EXPECT_FALSE(gQuitPending);
  EXPECT_FALSE(gQuitAccepted);
  EXPECT_FALSE(IsBatchModeQuitMessagePosted());

  BatchModeWindowProc(window, kBatchModeWindowClose);
  EXPECT_EQ(g_QuitRequests, 2);
  EXPECT_FALSE(window->hasWindow);
  EXPECT_TRUE(gQuitPending) << "an accepted close stops all further frames";
  EXPECT_TRUE(gQuitAccepted) << "the player's main shuts the engine down after the loop";
  EXPECT_TRUE(IsBatchModeQuitMessagePosted());
  // The accepted close took the window away but not its holder, which still has to be destroyed.
  DestroyBatchModeWindow(window);
}

TEST_F(BatchWindowFixture, TheClassIsSharedAndReleasedWithItsLastWindow)
{
  BatchModeWindowHolder* a = CreateBatchModeWindow(nullptr);
  BatchModeWindowHolder* b = CreateBatchModeWindow("b");
  EXPECT_EQ(GetBatchModeWindowClassUseCount(), 2);
  DestroyBatchModeWindow(a);   // destroyed while it still had its window
  EXPECT_EQ(GetBatchModeWindowClassUseCount(), 1);
  DestroyBatchModeWindow(b);
}

TEST_F(BatchWindowFixture, EachCloseSignalBecomesOneCloseMessage)
{
  BatchModeWindowHolder* window = CreateBatchModeWindow("Sample");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(PumpBatchModeWindowMessages(window));

  g_Refusals = 2;
  RaiseCloseSignalForTesting(0);   // SIGTERM, refused
  // Waiting reports the signal without taking it; the pump below still finds it and makes the quit
  // request.
  EXPECT_TRUE(WaitForCloseSignal(1.0));
  EXPECT_FALSE(PumpBatchModeWindowMessages(window));
  RaiseCloseSignalForTesting(2);   // SIGHUP, refused
  // The pump returns false for a refused close just as it does for no message, so the request
  // count below is what proves that both signals arrived.
  EXPECT_FALSE(PumpBatchModeWindowMessages(window));
  EXPECT_EQ(g_QuitRequests, 2);
  EXPECT_FALSE(WaitForCloseSignal(0.01)) << "each signal is taken once";

  RaiseCloseSignalForTesting(1);   // SIGINT, accepted
  EXPECT_TRUE(PumpBatchModeWindowMessages(window));
  EXPECT_EQ(g_QuitRequests, 3);
  DestroyBatchModeWindow(window);
}

// A run under nohup (or as a background job) inherits ignored signals; they stay ignored.
TEST_F(BatchWindowFixture, AnInheritedIgnoredCloseSignalStaysIgnored)
{
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // The signal has to be ignored before the window is created, because the test is about what
  // creation finds in place.
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &previous), 0);
  BatchModeWindowHolder* window = CreateBatchModeWindow("Sample");
  ASSERT_NE(window, nullptr);
  struct sigaction now = {};
  sigaction(SIGHUP, nullptr, &now);
  // SA_SIGINFO is looked at first because sa_handler means something only when that flag is clear.
  EXPECT_TRUE((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN);
  RaiseCloseSignalForTesting(2);
  EXPECT_FALSE(PumpBatchModeWindowMessages(window));
  EXPECT_EQ(g_QuitRequests, 0);
  DestroyBatchModeWindow(window);
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_TRUE(now.sa_handler == SIG_IGN) << "given back as it was";
  sigaction(SIGHUP, &previous, nullptr);
}

namespace
{
int BlockedCloseSignals()
{
  sigset_t mask;
  // With a null set the call changes nothing and only reads the calling thread's mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGTERM) + sigismember(&mask, SIGINT) + sigismember(&mask, SIGHUP);
}
}

// A close signal sent to the process is taken by the loop's thread: the engine's other
// threads start with the three blocked, and the starting thread keeps its own mask.
TEST(CloseSignals, EngineThreadsLeaveThemToTheLoopsThread)
{
  // A signal already blocked here would be inherited by the new thread and make the count of 3
  // below prove nothing.
  ASSERT_EQ(BlockedCloseSignals(), 0);
  struct Seen
  {
    // No real count is -1, so a thread function that never ran can't pass.
    int blocked = -1;
  } seen;
  Thread thread;
  ASSERT_TRUE(thread.Start([](void* data) -> void* {
    static_cast<Seen*>(data)->blocked = BlockedCloseSignals();
    return nullptr;
  }, &seen));
  thread.JoinAndClose();
  EXPECT_EQ(seen.blocked, 3);
  EXPECT_EQ(BlockedCloseSignals(), 0);
}
