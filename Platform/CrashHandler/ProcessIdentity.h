#pragma once
// Who and what this process is, for the crash report.
#include <cstddef>

// The user's login name (the password database, else $USER); false when unknown.
// Not for signal handlers: read it at start-up.
bool GetProcessUserName(char* buffer, size_t size);
// The executable's path (/proc/self/exe); signal-safe. False when unknown.
bool GetProcessExecutablePath(char* buffer, size_t size);
// True while a tracer (debugger) is attached; signal-safe.
bool IsDebuggerAttached();
