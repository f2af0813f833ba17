/*
 * Points stdout and stderr at a log file by swapping the descriptors beneath them, and puts them
 * back from copies kept in the caller's state. Redirecting saves those copies before it changes
 * anything, so its failure paths can all go through RestoreStandardStreams. The remaining
 * functions are thin wrappers over environment, unlink, write and lock calls.
 */
#include "Platform/WinAPI/ConsoleStreams.h"
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool RedirectStandardStreamsToFile(const char* path, StandardStreamRedirection& state, bool truncate)
{
  if (state.active)
    RestoreStandardStreams(state);
  // Text still buffered belongs to the old target, so it must leave before the descriptors change.
  std::fflush(stdout);
  std::fflush(stderr);
  // Copies are numbered from 3 up, so they never land on a standard descriptor that happens to be
  // closed.
  state.savedOutput = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  state.savedError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  // Set before the check because restoring returns early unless active, and one of the two copies
  // may need closing.
  state.active = true;
  if (state.savedOutput < 0 || state.savedError < 0)
  {
    RestoreStandardStreams(state);
    return false;
  }
  // Open first and swap descriptors afterwards: a path that cannot be opened must
  // leave the standard streams untouched and usable.
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0644);
  if (fd < 0)
  {
    int error = errno;   // the reason, for the caller's message
    RestoreStandardStreams(state);
    errno = error;
    return false;
  }
  // Both streams end up on one open file description, so closing fd leaves the log open.
  bool ok = dup2(fd, STDOUT_FILENO) >= 0 && dup2(STDOUT_FILENO, STDERR_FILENO) >= 0;
  close(fd);
  if (!ok)
  {
    RestoreStandardStreams(state);
    return false;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  // Marks the file as this process's log while it is open (see IsLogFileInUse).
  flock(STDOUT_FILENO, LOCK_EX | LOCK_NB);
  return true;
}

void RestoreStandardStreams(StandardStreamRedirection& state)
{
  if (!state.active)
    return;
  std::fflush(stdout);
  std::fflush(stderr);
  if (state.savedOutput >= 0)
  {
    dup2(state.savedOutput, STDOUT_FILENO);
    close(state.savedOutput);
  }
  if (state.savedError >= 0)
  {
    dup2(state.savedError, STDERR_FILENO);
    close(state.savedError);
  }
  std::clearerr(stdout);
  std::clearerr(stderr);
  state.savedOutput = -1;
  state.savedError = -1;
  state.active = false;
}

FILE* GetStandardOutputStream() { return stdout; }

const char* GetEnvironmentValue(const char* name) { return std::getenv(name); }

void SetEnvironmentValue(const char* name, const char* value)
{
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

bool RemoveFileIfExists(const char* path)
{
  if (unlink(path) == 0)
    return true;
  return errno == ENOENT;
}

void WriteToDescriptor(int descriptor, const char* bytes, size_t length)
{
  while (length > 0)
  {
    ssize_t written = write(descriptor, bytes, length);
    // Interrupted before a byte was written, so the same range is tried again.
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    bytes += written;
    length -= size_t(written);
  }
}

bool IsLogFileInUse(const char* path)
{
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  // A flock lock belongs to the open file description, so this separate open conflicts with the
  // one the log holds.
  bool inUse = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);   // a lock taken here goes with the descriptor
  return inUse;
}
