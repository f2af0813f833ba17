#pragma once
// Ending the process (ExitProcess/TerminateProcess); the process's id.

// Ends the process at once with the exit code: no exit-time release, no static
// destructor, no stream flush runs, and locks other threads hold are left alone.
[[noreturn]] void PlatformTerminateProcess(int exitCode);

// The calling process's id.
int PlatformCurrentProcessId();
