#pragma once
// Stand-in for CreateProcess/ShellExecute: starting another program with an argument
// list (never through a shell), waiting for it and signalling it.
#include <string>
#include <vector>

struct ChildProcessOptions
{
  std::vector<std::string> arguments;            // arguments[0] is the program
  std::vector<std::string> environment;          // "NAME=value" added or replaced; "NAME=" removes
  std::string standardOutputPath;                // empty: inherited
  std::string standardErrorPath;                 // empty: inherited
  bool searchPath = false;                       // look the program up in PATH
};

// The process id, or -1 when it could not be started.
int StartChildProcess(const ChildProcessOptions& options);
// Waits up to the given seconds; the exit code, 128 + signal when it was killed,
// or -1 when it is still running (then it is left alone).
int WaitForChildProcess(int processID, double seconds);
// Sends SIGTERM (0), SIGINT (1), SIGHUP (2) or SIGKILL (3).
bool SignalChildProcess(int processID, int which);
// Starts a program and forgets it (reaped by a short-lived intermediate child).
bool StartDetachedProcess(const std::vector<std::string>& arguments);
