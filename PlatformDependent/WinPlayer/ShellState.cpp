/*
 * Defines the player shell's shared flags and pointers with their start-up values, plus a reset
 * that assigns those same values again.
 */
#include "PlatformDependent/WinPlayer/ShellState.h"

bool gBatchMode = false;
int gAdapterIndex = 0;
bool gPopupWindow = false;
SingleInstance* gSingleInstance = nullptr;
bool gAppActive = true;
bool gQuitPending = false;
bool gQuitAccepted = false;
bool gPlayerRunning = false;
bool gGraphicsShutDown = false;
bool gMainWindowClosing = false;
PlatformWindow* gMainWindow = nullptr;

void ResetShellStateForTesting()
{
  gBatchMode = false;
  gAdapterIndex = 0;
  gPopupWindow = false;
  // Only the pointer is cleared; the object it named is not deleted here.
  gSingleInstance = nullptr;
  gAppActive = true;
  gQuitPending = false;
  gQuitAccepted = false;
  gPlayerRunning = false;
  gGraphicsShutDown = false;
  gMainWindowClosing = false;
  gMainWindow = nullptr;
}
