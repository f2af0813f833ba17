#pragma once
// The process's command-line arguments, kept once at start-up.
#include <vector>
#include "Runtime/Utilities/EngineString.h"

typedef std::vector<EngineString, STLAllocator<EngineString> > CommandLineValues;

// Keeps the array itself (not a copy): it must outlive every lookup.
void StoreCommandLine(int count, const char* const* arguments);
// True when an argument equals "-" + name, ASCII case ignored.
bool HasCommandLineOption(const char* name);
// The arguments after the first "-" + name, up to the next argument starting with
// '-' ("-adapter -1" has no value).
CommandLineValues GetCommandLineOptionValues(const char* name);
EngineString GetCommandLineOptionValue(const char* name);
bool IsBatchMode();
bool IsInteractiveRun();
