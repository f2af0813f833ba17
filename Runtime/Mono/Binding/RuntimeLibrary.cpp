/*
 * Wraps the POSIX calls the scripting host needs: loading libraries, reading the command line,
 * setting signal dispositions and building absolute paths. Library handles are plain dlopen
 * pointers, and the find and close functions accept null, so the result of a failed open can be
 * passed on. Signal dispositions are recorded before the runtime starts and put back after,
 * through a mask the caller carries between the two calls.
 */
#include "Runtime/Mono/Binding/RuntimeLibrary.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

void* OpenRuntimeLibrary(const char* path)
{
  // dlopen takes a null path as a request for the main program's handle, so null is refused here.
  if (path == nullptr || path[0] == '\0')
    return nullptr;
  return dlopen(path, RTLD_NOW | RTLD_GLOBAL);
}

void* FindRuntimeLibrarySymbol(void* module, const char* name)
{
  return module != nullptr ? dlsym(module, name) : nullptr;
}

void CloseRuntimeLibrary(void* module)
{
  if (module != nullptr)
    dlclose(module);
}

void* OpenPluginLibrary(const char* path)
{
  // Lazy binding leaves functions unresolved until first called; without RTLD_GLOBAL the plug-in's
  // symbols do not serve libraries loaded later.
  return path != nullptr ? dlopen(path, RTLD_LAZY) : nullptr;
}

void* FindPluginSymbol(void* handle, const char* name)
{
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void ClosePluginLibrary(void* handle)
{
  if (handle != nullptr)
    dlclose(handle);
}

std::vector<EngineString, STLAllocator<EngineString> > ReadProcessArguments()
{
  std::vector<EngineString, STLAllocator<EngineString> > arguments;
  FILE* file = std::fopen("/proc/self/cmdline", "rb");
  if (file == nullptr)
    return arguments;
  EngineString current;
  bool any = false;
  for (int c; (c = std::fgetc(file)) != EOF;)
  {
    any = true;
    // A zero byte ends an argument, even an empty one: a, 0, 0, b, 0 gives "a", "" and "b".
    if (c == '\0')
    {
      arguments.push_back(current);
      current.clear();
    }
    else
      current += char(c);
  }
  if (!current.empty() || (!any && arguments.empty()))
  {
    if (!current.empty())
      arguments.push_back(current);
  }
  std::fclose(file);
  return arguments;
}

void WriteAbortSignalMessage(const char* text)
{
  // Only write(2): the process is in an unknown state, the log's locks may be held.
  std::size_t length = 0;
  while (text[length] != '\0')
    ++length;
  while (length > 0)
  {
    // write may take fewer bytes than asked, so the loop moves on by the count it returned.
    ssize_t written = write(STDOUT_FILENO, text, length);
    if (written <= 0)
      break;
    text += written;
    length -= std::size_t(written);
  }
}

namespace
{
// The index is the bit in the mask, for recording and restoring alike: both signals ignored gives
// 1 | 2 = 3.
const int kRuntimeChainedSignals[] = {SIGQUIT, SIGINT};
}

InheritedIgnoredSignals RecordInheritedIgnoredSignals()
{
  InheritedIgnoredSignals ignored;
  for (unsigned i = 0; i < sizeof(kRuntimeChainedSignals) / sizeof(kRuntimeChainedSignals[0]); ++i)
  {
    struct sigaction current;
    // A null new action only queries. With SA_SIGINFO the handler is in sa_sigaction, so
    // sa_handler means nothing then.
    if (sigaction(kRuntimeChainedSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_IGN)
      ignored.mask |= 1u << i;
  }
  return ignored;
}

void RestoreInheritedIgnoredSignals(const InheritedIgnoredSignals& ignored)
{
  for (unsigned i = 0; i < sizeof(kRuntimeChainedSignals) / sizeof(kRuntimeChainedSignals[0]); ++i)
  {
    if ((ignored.mask & (1u << i)) == 0)
      continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(kRuntimeChainedSignals[i], &action, nullptr);
  }
}

void InstallAbortSignalHandler(void (*handler)(int))
{
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGABRT, &action, nullptr);
}

bool IsStandardInputInteractive()
{
  return isatty(STDIN_FILENO) != 0;
}

EngineString GetFullPathOf(const EngineString& path)
{
  EngineString full;
  if (path.empty() || path[0] != '/')
  {
    char buffer[4096];
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
      return EngineString();
    full = buffer;
    full += '/';
  }
  full += path;
  std::vector<EngineString, STLAllocator<EngineString> > parts;
  std::size_t start = 0;
  while (start <= full.size())
  {
    std::size_t end = full.find('/', start);
    if (end == EngineString::npos)
      end = full.size();
    EngineString part = full.substr(start, end - start);
    // Works on the text alone, without resolving symbolic links: ../c in /a/b gives a, b, .., c
    // and ends as /a/c. At the root, ".." drops nothing.
    if (part == "..")
    {
      if (!parts.empty())
        parts.pop_back();
    }
    else if (!part.empty() && part != ".")
      parts.push_back(part);
    start = end + 1;
  }
  EngineString result;
  for (const EngineString& part : parts)
  {
    result += '/';
    result += part;
  }
  return result.empty() ? EngineString("/") : result;
}
