#pragma once
// The operating system side of the runtime binding: the runtime library itself,
// native plug-ins, the process's arguments and the abort signal. The only code
// that includes dlfcn and signal headers for the scripting host.

#include <vector>
#include "Runtime/Utilities/EngineString.h"

// RTLD_NOW | RTLD_GLOBAL: the runtime's own native helper resolves its symbols
// from the global scope. Null on failure.
void* OpenRuntimeLibrary(const char* path);
void* FindRuntimeLibrarySymbol(void* module, const char* name);
void CloseRuntimeLibrary(void* module);

// A native plug-in for the runtime's platform-invoke lookup; null on failure.
void* OpenPluginLibrary(const char* path);
void* FindPluginSymbol(void* handle, const char* name);
void ClosePluginLibrary(void* handle);

// The process's command line, executable path first.
std::vector<EngineString, STLAllocator<EngineString> > ReadProcessArguments();

// Installs the handler of SIGABRT.
void InstallAbortSignalHandler(void (*handler)(int));
// The scripting runtime takes SIGQUIT (and, when asked, SIGINT) for itself and chains
// to what was there before: an ignored disposition inherited from the parent (a
// background job's) would be called as if it were a function. Recorded before the
// runtime starts; those that were ignored are ignored again once it has started.
struct InheritedIgnoredSignals
{
  unsigned mask = 0;   // bit i: kRuntimeChainedSignals[i] was ignored
};
InheritedIgnoredSignals RecordInheritedIgnoredSignals();
void RestoreInheritedIgnoredSignals(const InheritedIgnoredSignals& ignored);
// Writes text to standard output with write(2) only: async-signal-safe.
void WriteAbortSignalMessage(const char* text);

bool IsStandardInputInteractive();
// The absolute form of path against the process's working folder, with "." and
// ".." steps and repeated separators removed; empty when it cannot be made.
EngineString GetFullPathOf(const EngineString& path);
