#include "Runtime/Utilities/FatalExit.h"
#include <cstdio>
#include "Platform/WinAPI/PlatformProcess.h"
#include "Runtime/Utilities/LogAssert.h"

void FatalExit(int exitCode)
{
  FlushLogStreams();
  std::fflush(nullptr);
  PlatformTerminateProcess(exitCode);
}
