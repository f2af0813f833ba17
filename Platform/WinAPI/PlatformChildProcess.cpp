/*
 * Starts programs from argument lists through posix_spawn and follows them by process id.
 * StartChildProcess prepares environment, redirections and signal state, and the id it returns
 * feeds WaitForChildProcess, which polls and reaps, and SignalChildProcess. StartDetachedProcess
 * spawns from an intermediate process that it reaps itself, so it reports only success or failure
 * and gives no id.
 */
#include "Platform/WinAPI/PlatformChildProcess.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Applies the changes in order to a copy of this process's environment, so a later change to the
// same name wins. With A=1 inherited, the change "A=2" drops the old entry and appends the new
// one, while "A=" only drops it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes)
{
  std::vector<std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    result.push_back(*entry);
  for (const std::string& change : changes)
  {
    std::size_t equals = change.find('=');
    if (equals == std::string::npos)
      continue;
    // The '=' stays in the prefix so that a change to PATH does not match PATHEXT.
    std::string prefix = change.substr(0, equals + 1);
    for (std::size_t i = 0; i < result.size();)
    {
      if (result[i].compare(0, prefix.size(), prefix) == 0)
        result.erase(result.begin() + i);
      else
        ++i;
    }
    if (equals + 1 < change.size())
      result.push_back(change);
  }
  return result;
}

// The pointers refer into texts, which must stay alive and unchanged until the spawn call. The
// final null ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}
}

int StartChildProcess(const ChildProcessOptions& options)
{
  if (options.arguments.empty())
    return -1;
  std::vector<std::string> arguments = options.arguments;
  std::vector<std::string> environment = MergedEnvironment(options.environment);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.standardOutputPath.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.standardOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!options.standardErrorPath.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.standardErrorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child starts with default signal handling whatever this process installed.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGHUP);
  sigaddset(&defaults, SIGPIPE);
  // A started program inherits the signal mask, so without an empty one a signal blocked in this
  // thread would stay blocked in the child.
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  int result = options.searchPath
    ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data())
    : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns an error number instead of setting errno, so zero is the only success.
  return result == 0 ? int(pid) : -1;
}

// Polls at once and then about every 2 ms, so zero seconds makes a single check. Reporting an end
// also reaps the child, after which its id must not be waited for again.
int WaitForChildProcess(int processID, double seconds)
{
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;)
  {
    int status = 0;
    pid_t done = waitpid(processID, &status, WNOHANG);
    if (done == processID)
    {
      if (WIFEXITED(status))
        return WEXITSTATUS(status);
      // A child killed by SIGKILL, signal 9, gives 137.
      if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
      return -1;
    }
    if (done < 0 && errno != EINTR)
      return -1;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond difference may be negative and still adds up: from 1.9 s to 2.1 s it is 1 -
    // 0.8 = 0.2.
    double elapsed = double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) * 1e-9;
    if (elapsed >= seconds)
      return -1;
    timespec pause = {0, 2 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

bool SignalChildProcess(int processID, int which)
{
  static const int kSignals[4] = {SIGTERM, SIGINT, SIGHUP, SIGKILL};
  // Ids of zero or less are refused because kill would address whole process groups with them.
  if (processID <= 0 || which < 0 || which > 3)
    return false;
  return kill(processID, kSignals[which]) == 0;
}

bool StartDetachedProcess(const std::vector<std::string>& arguments)
{
  if (arguments.empty())
    return false;
  // Prepared before the fork, so the child does not have to allocate these lists while other
  // threads' locks may be frozen.
  std::vector<std::string> copy = arguments;
  std::vector<char*> argv = Pointers(copy);
  pid_t middle = fork();
  if (middle < 0)
    return false;
  if (middle == 0)
  {
    // The grandchild is adopted by init, so nobody has to wait for it.
    setsid();
    pid_t pid = -1;
    int result = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // _exit skips exit handlers and stdio flushing, which would otherwise write this process's
    // buffered output a second time.
    _exit(result == 0 ? 0 : 127);
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR)
  {
  }
  // The intermediate's exit code carries only the spawn result; how the program itself ends is not
  // seen here.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
