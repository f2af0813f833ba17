// A stop-the-world collector's way of stopping a thread: a suspend signal whose handler
// acknowledges and then waits in sigsuspend for a restart signal. The thread must take
// every round and keep its own signal mask, however late its handler runs.
#include <gtest/gtest.h>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include "Platform/WinAPI/ThreadSanitizerSignalWait.h"
#endif

namespace
{
// Far from the real-time signals the scripting runtime takes from the bottom.
int SuspendSignal() { return SIGRTMAX - 2; }
int RestartSignal() { return SIGRTMAX - 1; }

sem_t g_Acknowledged;
volatile sig_atomic_t g_LastSignal = 0;
std::atomic<bool> g_Stop{false};

void OnRestart(int signal)
{
  g_LastSignal = signal;
}

void OnSuspend(int)
{
  int savedErrno = errno;
  sigset_t waitMask;
  sigfillset(&waitMask);
  sigdelset(&waitMask, RestartSignal());
  // Held back until the wait, so that an early restart is not lost.
  sigset_t restartOnly;
  sigemptyset(&restartOnly);
  sigaddset(&restartOnly, RestartSignal());
  pthread_sigmask(SIG_BLOCK, &restartOnly, nullptr);
  sem_post(&g_Acknowledged);
  do
  {
    g_LastSignal = 0;
    sigsuspend(&waitMask);
  } while (g_LastSignal != RestartSignal());
  pthread_sigmask(SIG_UNBLOCK, &restartOnly, nullptr);
  errno = savedErrno;
}

struct WorkerResult
{
  bool suspendBlocked = true;
  bool restartBlocked = true;
};

// Mostly plain computation: the signals land outside any library call.
void* Work(void* result)
{
  volatile unsigned long sum = 0;
  while (!g_Stop.load(std::memory_order_relaxed))
  {
    for (unsigned long i = 0; i < 200000; ++i)
      sum = sum + i;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
  }
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  static_cast<WorkerResult*>(result)->suspendBlocked = sigismember(&mask, SuspendSignal()) == 1;
  static_cast<WorkerResult*>(result)->restartBlocked = sigismember(&mask, RestartSignal()) == 1;
  return nullptr;
}

bool WaitForAcknowledgement(double seconds)
{
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += time_t(seconds);
  while (sem_timedwait(&g_Acknowledged, &deadline) != 0)
  {
    if (errno != EINTR)
      return false;
  }
  return true;
}

// The collector's two handlers and the acknowledgement, for one test.
struct CollectorSignals
{
  struct sigaction oldSuspend = {}, oldRestart = {};
  bool installed = false;
  CollectorSignals()
  {
    struct sigaction suspend = {}, restart = {};
    suspend.sa_handler = &OnSuspend;
    sigfillset(&suspend.sa_mask);
    restart.sa_handler = &OnRestart;
    sigfillset(&restart.sa_mask);
    installed = sigaction(SuspendSignal(), &suspend, &oldSuspend) == 0 && sigaction(RestartSignal(), &restart, &oldRestart) == 0;
    sem_init(&g_Acknowledged, 0, 0);
  }
  ~CollectorSignals()
  {
    sigaction(SuspendSignal(), &oldSuspend, nullptr);
    sigaction(RestartSignal(), &oldRestart, nullptr);
    sem_destroy(&g_Acknowledged);
  }
};
}

TEST(SignalSuspend, AThreadStoppedByASuspendSignalTakesEveryRoundAndKeepsItsMask)
{
  CollectorSignals signals;
  ASSERT_TRUE(signals.installed);
  g_Stop = false;

  WorkerResult result;
  pthread_t worker;
  ASSERT_EQ(pthread_create(&worker, nullptr, &Work, &result), 0);
  int rounds = 0;
  for (; rounds < 20; ++rounds)
  {
    pthread_kill(worker, SuspendSignal());
    if (!WaitForAcknowledgement(10.0))
      break;
    pthread_kill(worker, RestartSignal());
  }
  EXPECT_EQ(rounds, 20) << "the thread stopped answering the suspend signal";
  g_Stop = true;
  if (rounds < 20)
  {
    // Let a blocked suspend through once the thread unblocks it, or end it unanswered.
    pthread_kill(worker, RestartSignal());
  }
  pthread_join(worker, nullptr);
  EXPECT_FALSE(result.suspendBlocked);
  EXPECT_FALSE(result.restartBlocked);
}

namespace
{
std::atomic<bool> g_AboutToLock{false};

// Takes the mutex as the scripting runtime's code does (under the thread sanitizer, the
// wait that callers outside the executable get).
void* LockAsTheRuntimeDoes(void* mutex)
{
  g_AboutToLock = true;
#if defined(__SANITIZE_THREAD__)
  ThreadSanitizerWaitForMutex(static_cast<pthread_mutex_t*>(mutex));
#else
  pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex));
#endif
  pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex));
  return nullptr;
}
}

// The collector holds its lock while it stops the world: a thread waiting for that lock
// must take the suspend signal during the wait, or the collection never ends.
TEST(SignalSuspend, AThreadWaitingForALockTheCollectorHoldsTakesTheSuspendSignal)
{
#if defined(__SANITIZE_THREAD__)
  // Libraries opened at run time find the engine's lock.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "pthread_mutex_lock"), reinterpret_cast<void*>(&pthread_mutex_lock));
#endif
  CollectorSignals signals;
  ASSERT_TRUE(signals.installed);
  g_AboutToLock = false;

  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_lock(&mutex);
  pthread_t worker;
  ASSERT_EQ(pthread_create(&worker, nullptr, &LockAsTheRuntimeDoes, &mutex), 0);
  while (!g_AboutToLock)
    sched_yield();
  timespec settle = {0, 50 * 1000 * 1000};
  nanosleep(&settle, nullptr);
  pthread_kill(worker, SuspendSignal());
  const bool takenWhileWaiting = WaitForAcknowledgement(10.0);
  pthread_mutex_unlock(&mutex);
  if (!takenWhileWaiting)
    WaitForAcknowledgement(10.0);   // late, once the thread has the lock
  pthread_kill(worker, RestartSignal());
  pthread_join(worker, nullptr);
  EXPECT_TRUE(takenWhileWaiting) << "the waiting thread did not take the suspend signal";
}
