/*
 * Connects the player window to input and disconnects it again, with one flag that tells callers
 * whether events and polling may go to input.
 */
#include "PlatformDependent/WinPlayer/MainWindowInput.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "Platform/Window/WindowBackend.h"

namespace
{
bool s_Started = false;

// The windowing system captures the pointer for every window of the player at once.
void CaptureMouse(InputWindowHandle, bool capture)
{
  if (WindowBackend* backend = GetWindowBackend())
    backend->SetMouseCapture(capture);
}
}

void StartMainWindowInput(PlatformWindow* window)
{
  SetInputCaptureHook(&CaptureMouse);
  if (InputIsInitialized())
    InputSetWindow(window);
  else
    InputInit(window);
  // Raised only after input has its window, so a caller that sees true finds it set up.
  s_Started = true;
}

void StopMainWindowInput()
{
  s_Started = false;
  if (InputIsInitialized())
    InputShutdown();
  SetInputCaptureHook(nullptr);
}

bool IsMainWindowInputStarted()
{
  return s_Started;
}
