#pragma once
// A minidump in the standard "MDMP" layout, written from a signal handler: system
// information, the crashed thread with its context and stack memory, the exception,
// the module list and the memory list. No heap, no locks.
#include "Platform/CrashHandler/CrashContext.h"
#include "Platform/CrashHandler/ProcessModules.h"

// Writes into an open, empty file; false when any write failed.
bool WriteMiniDump(int file, const CrashContext& context, const ProcessModule* modules, int moduleCount);
