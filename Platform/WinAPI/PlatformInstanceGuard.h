#pragma once
// Stand-in for the named mutex and window messages of the single-instance guard: a
// lock file held with flock, and a local socket beside it on which the first
// instance takes texts from later ones. Both live in XDG_RUNTIME_DIR (else a private
// folder under the temporary folder).
#include <string>

struct PlatformInstanceGuard
{
  int lockDescriptor = -1;     // held for the life of the process by the first instance
  int listenDescriptor = -1;   // the first instance's socket, non-blocking
  int peerDescriptor = -1;     // a later instance's connection to the first
  std::string lockPath;
  std::string socketPath;
};

// The folder the lock and the socket go in; "" when none can be made.
std::string PlatformInstanceGuardFolder();
// Takes the lock named after the name (only ASCII letters, digits and '-').
// True when another process holds it; false when this process now does (or when
// no lock could be made at all: then nothing is guarded).
bool PlatformInstanceGuardAcquire(PlatformInstanceGuard& guard, const std::string& name);
// The first instance opens its socket once it can answer (its loop runs).
bool PlatformInstanceGuardListen(PlatformInstanceGuard& guard);
// A later instance connects to the first one's socket; false when none answers.
bool PlatformInstanceGuardConnect(PlatformInstanceGuard& guard);
// Sends the text (with its terminator) and waits up to timeoutMs for the answer.
bool PlatformInstanceGuardSend(PlatformInstanceGuard& guard, const std::string& text, int timeoutMs);
// The first instance takes one waiting text, answering it; false when none waits.
bool PlatformInstanceGuardReceive(PlatformInstanceGuard& guard, std::string& text);
// Closes everything (the lock and socket files stay for the next first instance).
void PlatformInstanceGuardClose(PlatformInstanceGuard& guard);
