/*
 * Ends the process without cleanup, and reports its ID.
 */
#include "Platform/WinAPI/PlatformProcess.h"
#include <unistd.h>

void PlatformTerminateProcess(int exitCode)
{
  _exit(exitCode);
}

int PlatformCurrentProcessId()
{
  return int(getpid());
}
