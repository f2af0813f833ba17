/*
 * Looks up the user name, the executable path and the tracer state, using caller or stack buffers
 * and cutting text that does not fit.
 */
#include "Platform/CrashHandler/ProcessIdentity.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "Platform/CrashHandler/SignalSafe.h"

bool GetProcessUserName(char* buffer, size_t size)
{
  if (size == 0)
    return false;
  buffer[0] = '\0';
  struct passwd entry;
  struct passwd* found = nullptr;
  char scratch[4096];
  // found->pw_name points into scratch, so it is copied before scratch goes out of scope. An entry
  // too long for scratch makes the call fail, and $USER is tried.
  if (getpwuid_r(getuid(), &entry, scratch, sizeof(scratch), &found) == 0 && found != nullptr && found->pw_name != nullptr)
    SafeAppend(buffer, size, found->pw_name);
  else if (const char* user = getenv("USER"))
    SafeAppend(buffer, size, user);
  return buffer[0] != '\0';
}

bool GetProcessExecutablePath(char* buffer, size_t size)
{
  if (size == 0)
    return false;
  ssize_t length = readlink("/proc/self/exe", buffer, size - 1);
  if (length <= 0)
  {
    buffer[0] = '\0';
    return false;
  }
  // readlink adds no terminator; passing size - 1 kept a byte for this one.
  buffer[length] = '\0';
  return true;
}

bool IsDebuggerAttached()
{
  char status[4096];
  if (SafeReadWholeFile("/proc/self/status", status, sizeof(status)) <= 0)
    return false;
  const char* key = "TracerPid:";
  for (const char* line = status; *line != '\0';)
  {
    const char* k = key;
    const char* p = line;
    while (*k != '\0' && *p == *k)
      ++k, ++p;
    if (*k == '\0')
    {
      while (*p == ' ' || *p == '\t')
        ++p;
      // "TracerPid: 0" gives false and "TracerPid: 4211" true: a pid has no leading zeros, so its
      // first digit decides.
      return *p >= '1' && *p <= '9';
    }
    while (*line != '\0' && *line != '\n')
      ++line;
    if (*line == '\n')
      ++line;
  }
  return false;
}
