#pragma once
// Stand-in for the process's unhandled-exception filter: fatal signals (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT) are caught on an alternate stack and handed to one
// callback with the crash context; afterwards the signal's default action ends the
// process, so a crash never exits with code 0.
#include "Platform/CrashHandler/CrashContext.h"

typedef void (*CrashSignalCallback)(const CrashContext& context);

// Installs the handlers (the alternate stack of the calling thread included); later
// calls only replace the callback. False when a handler could not be set.
bool InstallCrashSignalHandlers(CrashSignalCallback callback);
// Gives the signals back to what they were before (tests).
void RemoveCrashSignalHandlers();
// Every thread that may crash needs an alternate stack for stack overflows; the
// installing thread gets one, others may call this.
bool EnsureCrashSignalStack();
