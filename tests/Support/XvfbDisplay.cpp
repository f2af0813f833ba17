/*
 * Starts an Xvfb process on first demand and lends its display to SDL back ends. GetTestXDisplay
 * runs StartServer at most once and keeps either the display or the reason it failed.
 * OpenTestSDL2Backend builds on it, changing DISPLAY and SDL_VIDEODRIVER only while the back end
 * is created. The server is stopped by an exit handler, and a check registered with the global
 * state guard reports a server that ended earlier.
 */
#include "Support/XvfbDisplay.h"
#include "Platform/SDL2/SDL2WindowBackend.h"
#include "Support/GlobalStateGuard.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
pid_t s_ServerPid = 0;
pid_t s_OwnerPid = 0;   // the process that started the server; forked children must not stop it
std::string s_Display;
std::string s_Failure;
bool s_Tried = false;

void StopServer()
{
  // Clearing the id after the wait makes a second call harmless: a failed start stops the server
  // at once, and the exit handler still runs later.
  if (s_ServerPid > 0 && getpid() == s_OwnerPid)
  {
    kill(s_ServerPid, SIGTERM);
    waitpid(s_ServerPid, nullptr, 0);
    s_ServerPid = 0;
  }
}

void StartServer()
{
  const char* server = "/usr/bin/Xvfb";
  if (access(server, X_OK) != 0)
  {
    s_Failure = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0)
  {
    s_Failure = "no pipe for Xvfb";
    return;
  }
  // The server gets the pipe's write end by number. pipe() leaves its descriptors open across
  // exec, so the number is valid in the child.
  std::string fdText = std::to_string(fds[1]);
  const char* argv[] = {server, "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, server, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or a server that dies early would never give end of
  // file and the loop below would sit out its timeout.
  close(fds[1]);
  if (spawned != 0)
  {
    close(fds[0]);
    s_Failure = "Xvfb could not be started";
    return;
  }
  s_ServerPid = pid;
  s_OwnerPid = getpid();
  std::atexit(StopServer);
  std::string number;
  pollfd waiting = {fds[0], POLLIN, 0};
  // The server writes its display number once it accepts connections.
  while (poll(&waiting, 1, 10000) > 0)
  {
    char c = 0;
    // Reads one byte at a time up to the newline, so "99\n" gives display ":99". The 10 second
    // limit applies to each byte, not to the whole answer.
    if (read(fds[0], &c, 1) != 1 || c == '\n')
      break;
    number += c;
  }
  close(fds[0]);
  if (number.empty())
  {
    StopServer();
    s_Failure = "Xvfb did not report a display";
    return;
  }
  s_Display = ":" + number;
}

class ScopedDisplayVariable
{
public:
  explicit ScopedDisplayVariable(const std::string& display)
  {
    const char* old = getenv("DISPLAY");
    // An unset variable and an empty one are told apart, and the text is copied because setenv may
    // invalidate the pointer getenv gave.
    m_HadOld = old != nullptr;
    if (m_HadOld)
      m_Old = old;
    setenv("DISPLAY", display.c_str(), 1);
  }
  ~ScopedDisplayVariable()
  {
    if (m_HadOld)
      setenv("DISPLAY", m_Old.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

private:
  bool m_HadOld = false;
  std::string m_Old;
};
}

namespace
{
// The display outlives the tests that use it: none may end it.
std::string DisplayServerState()
{
  // Starting it on first use is no change.
  if (s_ServerPid <= 0 && s_Display.empty())
    return "usable";
  // With WNOHANG, waitpid gives 0 while the child runs. Once it has ended the call reaps it, and
  // later calls fail, which still reads as ended.
  return s_ServerPid > 0 && waitpid(s_ServerPid, nullptr, WNOHANG) == 0 ? "usable" : "ended";
}
GlobalStateCheckRegistration s_DisplayCheck("test X display", &DisplayServerState);
}

std::string GetTestXDisplay(std::string& reason)
{
  if (!s_Tried)
  {
    // Set before the attempt, so a failed start is not repeated and later callers get the same
    // reason at once.
    s_Tried = true;
    StartServer();
  }
  reason = s_Failure;
  return s_Display;
}

std::unique_ptr<WindowBackend> OpenTestSDL2Backend(std::string& reason)
{
  std::string display = GetTestXDisplay(reason);
  if (display.empty())
    return nullptr;
  // Lives until the function returns, so DISPLAY names the test server during creation and is put
  // back on each path out.
  ScopedDisplayVariable scoped(display);
  // Wayland would win over X11 where a compositor runs; the test display is X11.
  const char* oldDriver = getenv("SDL_VIDEODRIVER");
  std::string savedDriver = oldDriver != nullptr ? oldDriver : "";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  std::unique_ptr<WindowBackend> backend = CreateSDL2WindowBackend(error);
  if (oldDriver != nullptr)
    setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  if (backend == nullptr)
    reason = "SDL could not open the test display " + display + ": " + error;
  return backend;
}
