#pragma once
// The options the shell reads before anything else is loaded.

// Stores the command line and reads the early options into the shell state. False
// only when "-single-instance" found a running first instance and handed over to it;
// the caller then ends the process with code 0 without touching anything else.
bool ParseEarlyCommandLine(int argumentCount, const char* const* arguments);
