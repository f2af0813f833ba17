#pragma once
// Loading, starting, shutting down and releasing the scripting runtime.

#include <vector>
#include "Runtime/Utilities/EngineString.h"

typedef std::vector<EngineString, STLAllocator<EngineString> > MonoPathList;

// search paths: <data>/Managed then <data>/Mono; config: <data>/Mono/etc;
// library: <data>/Mono/mono.dll. False (with the reasons in the error details)
// when the library did not load, an entry point is missing or the start failed.
bool LoadScriptingRuntime(const MonoPathList& searchPaths, const EngineString& configDirectory, const EngineString& libraryPath);
bool StartScriptingRuntime(const MonoPathList& searchPaths, EngineString configDirectory, int argc, const char** argv);
void SetupMonoPaths(const MonoPathList& searchPaths, const EngineString& configDirectory);
// The search paths joined by the runtime's path-list separator (':').
EngineString JoinMonoPaths(const MonoPathList& paths);
// Absolute forms of the search paths, filled by the start.
const MonoPathList& GetPlatformAssemblyDirectories();

// At quit, after the engine cleanup. Ends even when a script's foreground thread
// never does: after kRuntimeCleanupWaitSeconds the process exits with exitCode.
void CleanupScriptingRuntime(int exitCode = 0);
enum { kRuntimeCleanupWaitSeconds = 3 };
void UnloadScriptingRuntime();

void HandleAbortSignal(int signal);

// The prompt shown when ZENTU_GIVE_CHANCE_TO_ATTACH_DEBUGGER is set; returns when
// dismissed. Null restores the console prompt.
typedef void (*DebuggerAttachPrompt)(const char* text, const char* caption);
void SetDebuggerAttachPrompt(DebuggerAttachPrompt prompt);
