/*
 * Answers questions about the machine and the user from the environment, small system files and
 * POSIX calls. Failures come back as an empty string, zero or false, not as an exception of their
 * own making. The folder functions only build paths: they neither create the folder nor check that
 * it exists. The data, config, state and cache folders share one rule, while the temporary and
 * runtime folders have their own.
 */
#include "Platform/WinAPI/PlatformSystemInfo.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
// An unset variable and an empty one look the same to callers.
std::string Environment(const char* name)
{
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// HOME wins over the password database, so a user can redirect all the folders derived from it.
std::string HomeFolder()
{
  std::string home = Environment("HOME");
  if (!home.empty())
    return home;
  passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : std::string();
}

std::string FirstLine(const char* path)
{
  std::ifstream file(path);
  std::string line;
  if (!file || !std::getline(file, line))
    return std::string();
  return line;
}

std::string XdgFolder(const char* variable, const char* fallback)
{
  // Relative values are to be ignored, as the base-directory rules say.
  std::string value = Environment(variable);
  if (!value.empty() && value[0] == '/')
    return value;
  std::string home = HomeFolder();
  // An unknown home gives "" instead of the bare fallback, which would otherwise name a folder
  // under the root. Example: XDG_CONFIG_HOME set to "conf" is relative, so with home "/home/u" the
  // result is "/home/u/.config".
  return home.empty() ? std::string() : home + fallback;
}
}

std::uint64_t PlatformGetPhysicalMemoryBytes()
{
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a value it cannot tell, which must not reach the unsigned product
  // below.
  if (pages <= 0 || pageSize <= 0)
    return 0;
  return std::uint64_t(pages) * std::uint64_t(pageSize);
}

std::string PlatformGetProcessorNameString()
{
  std::ifstream file("/proc/cpuinfo");
  std::string line;
  // The first processor with a model name answers for the whole machine.
  while (std::getline(file, line))
  {
    if (line.compare(0, 10, "model name") != 0)
      continue;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos)
      continue;
    return line.substr(colon + 1);
  }
  return std::string();
}

bool PlatformGetKernelVersion(std::string& system, std::string& release, std::string& machine)
{
  utsname names;
  if (uname(&names) != 0)
    return false;
  system = names.sysname;
  release = names.release;
  machine = names.machine;
  return true;
}

std::string PlatformGetDistributionName()
{
  const char* paths[] = {"/etc/os-release", "/usr/lib/os-release"};
  // The second file is tried when the first is missing or has no PRETTY_NAME line.
  for (const char* path : paths)
  {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
      if (line.compare(0, 12, "PRETTY_NAME=") != 0)
        continue;
      std::string value = line.substr(12);
      // Strips one matching pair of quotes: "Some Linux" in quotes loses both. The size check
      // keeps a lone quote character, which is its own front and back, from being taken for a
      // pair.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return value;
    }
  }
  return std::string();
}

std::string PlatformGetComputerName()
{
  // Zero-filled and passed one byte short, so the name is terminated even if it was cut to fit.
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) != 0)
    return std::string();
  return std::string(name);
}

std::string PlatformGetUserLocaleName()
{
  // The order is the precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. The value is
  // returned as set, including any encoding suffix such as ".UTF-8".
  const char* variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* variable : variables)
  {
    std::string value = Environment(variable);
    if (!value.empty())
      return value;
  }
  return std::string();
}

std::string PlatformGetMachineID()
{
  std::string id = FirstLine("/etc/machine-id");
  // An existing file with an empty first line also falls through to the second path.
  if (id.empty())
    id = FirstLine("/var/lib/dbus/machine-id");
  return id;
}

std::string PlatformGetUserDataFolder()
{
  return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string PlatformGetUserConfigFolder()
{
  return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string PlatformGetUserStateFolder()
{
  return XdgFolder("XDG_STATE_HOME", "/.local/state");
}

std::string PlatformGetUserCacheFolder()
{
  return XdgFolder("XDG_CACHE_HOME", "/.cache");
}

std::string PlatformGetTempFolder()
{
  std::string value = Environment("TMPDIR");
  return !value.empty() && value[0] == '/' ? value : std::string("/tmp");
}

std::string PlatformGetRuntimeFolder()
{
  std::string value = Environment("XDG_RUNTIME_DIR");
  // There is no fallback folder here, unlike the temporary folder, so callers must handle "".
  return !value.empty() && value[0] == '/' ? value : std::string();
}
