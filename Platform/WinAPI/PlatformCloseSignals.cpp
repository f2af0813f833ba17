/*
 * Turns termination signals into a counter that a loop consumes. The handler adds one and writes a
 * byte to a pipe, WaitForCloseSignal polls that pipe, and TakeCloseSignal removes one count at a
 * time. Installing saves the previous signal actions, and restoring puts them back and clears what
 * is pending.
 */
#include "Platform/WinAPI/PlatformCloseSignals.h"
#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>
#include <fcntl.h>

namespace
{
const int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<int> s_Pending{0};
std::atomic<bool> s_Installed{false};
struct sigaction s_Previous[3];
// A self-pipe wakes a waiting loop; the handler only writes one byte to it.
int s_WakePipe[2] = {-1, -1};

void OnCloseSignal(int)
{
  // write may change errno, which the interrupted code may be about to read.
  int saved = errno;
  s_Pending.fetch_add(1, std::memory_order_relaxed);
  if (s_WakePipe[1] >= 0)
  {
    char byte = 1;
    ssize_t ignored = write(s_WakePipe[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

void DrainWakePipe()
{
  char buffer[64];
  while (s_WakePipe[0] >= 0 && read(s_WakePipe[0], buffer, sizeof(buffer)) > 0)
  {
  }
}
}

bool InstallCloseSignalHandlers()
{
  if (s_Installed.exchange(true))
    return true;
  // Non-blocking so that a full pipe cannot stall the handler and draining stops once nothing is
  // left. Restoring keeps the pipe, and a later install reuses it.
  if (s_WakePipe[0] < 0 && pipe2(s_WakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    s_WakePipe[0] = s_WakePipe[1] = -1;
  bool ok = true;
  for (int i = 0; i < 3; ++i)
  {
    // An ignored signal inherited from the parent (nohup, a background job) stays ignored.
    struct sigaction inherited = {};
    if (sigaction(kSignals[i], nullptr, &inherited) == 0 && (inherited.sa_flags & SA_SIGINFO) == 0 &&
        inherited.sa_handler == SIG_IGN)
    {
      // Saved although nothing changes, because restoring writes back all three entries.
      s_Previous[i] = inherited;
      continue;
    }
    struct sigaction action = {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume where they can; poll never does, hence the retry loop in
    // WaitForCloseSignal.
    action.sa_flags = SA_RESTART;
    if (sigaction(kSignals[i], &action, &s_Previous[i]) != 0)
      ok = false;
  }
  return ok;
}

void RestoreCloseSignalHandlers()
{
  if (!s_Installed.exchange(false))
    return;
  for (int i = 0; i < 3; ++i)
    sigaction(kSignals[i], &s_Previous[i], nullptr);
  DrainWakePipe();
  s_Pending.store(0);
}

bool TakeCloseSignal()
{
  int pending = s_Pending.load(std::memory_order_relaxed);
  while (pending > 0)
  {
    // A failed exchange reloads pending, so the loop condition tests the current count again.
    if (s_Pending.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed))
    {
      // The bytes stay while counts remain: with two pending, the first take leaves the pipe
      // readable and the second drains it.
      if (pending == 1)
        DrainWakePipe();
      return true;
    }
  }
  return false;
}

bool WaitForCloseSignal(double seconds)
{
  if (s_Pending.load(std::memory_order_relaxed) > 0)
    return true;
  if (s_WakePipe[0] < 0 || seconds <= 0.0)
    return false;
  pollfd descriptor = {s_WakePipe[0], POLLIN, 0};
  int milliseconds = int(seconds * 1000.0 + 0.5);
  while (poll(&descriptor, 1, milliseconds) < 0 && errno == EINTR)
  {
  }
  // The counter decides, not the poll result, since a byte alone does not prove a signal is still
  // pending.
  return s_Pending.load(std::memory_order_relaxed) > 0;
}

void RaiseCloseSignalForTesting(int which)
{
  if (which >= 0 && which < 3)
    raise(kSignals[which]);
}
