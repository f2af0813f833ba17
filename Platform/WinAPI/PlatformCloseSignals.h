#pragma once
// Stand-in for the WM_CLOSE a Windows session sends to a hidden window: SIGTERM,
// SIGINT and SIGHUP are caught and counted, and the message loop takes them one by one.

// Installs the handlers once; later calls do nothing. False when one could not be set.
bool InstallCloseSignalHandlers();
// Gives the handlers back to the defaults (tests, and after the loop has ended).
void RestoreCloseSignalHandlers();
// True once per signal received since the last call.
bool TakeCloseSignal();
// Waits up to the given seconds for a close signal without taking it.
bool WaitForCloseSignal(double seconds);
// Raises the signal at this process (tests).
void RaiseCloseSignalForTesting(int which);   // 0 SIGTERM, 1 SIGINT, 2 SIGHUP
