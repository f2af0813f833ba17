#pragma once
// The fatal-error exit: other threads may still hold engine locks, so nothing is
// released; the log streams are flushed and the process ends with the exit code.

[[noreturn]] void FatalExit(int exitCode = 1);
