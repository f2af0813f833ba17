// Placeholder log routine until the full writer lands: same line format.
#include "Runtime/Utilities/LogAssert.h"
#include <cstdio>
#include <cstring>

LogType LogTypeFromMode(int mode)
{
  if (mode & kLogModeScriptingException) return kLogTypeException;
  if (mode & 0x2951) return kLogTypeError;
  if (mode & kLogModeAssert) return kLogTypeAssert;
  if (mode & 0x1280) return kLogTypeWarning;
  return kLogTypeLog;
}

int WriteLogEntry(const char* message, int errorNumber, const char* file, int line, int modeFlags, int, int)
{
  (void)modeFlags;
  if (errorNumber != 0)
    ConsolePrintf("%s \n(Error: %li Filename: %s Line: %li)\n\n", message, (long)errorNumber, file, (long)line);
  else
    ConsolePrintf("%s \n(Filename: %s Line: %li)\n\n", message, file, (long)line);
  return 0;
}

int WriteLogEntryString(const EngineString& message, int errorNumber, const char* file, int line, int modeFlags, int instanceID, int identifier)
{
  return WriteLogEntry(message.c_str(), errorNumber, file, line, modeFlags, instanceID, identifier);
}

void ConsoleVPrintf(int, const char* format, va_list args)
{
  std::vfprintf(stdout, format, args);
  std::fflush(stdout);
}

void ConsolePrintf(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  ConsoleVPrintf(5, format, args);
  va_end(args);
}
