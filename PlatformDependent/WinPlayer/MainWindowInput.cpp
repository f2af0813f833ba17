#include "PlatformDependent/WinPlayer/MainWindowInput.h"
#include "PlatformDependent/Win/Input/InputFront.h"

namespace
{
bool s_Started = false;
}

void StartMainWindowInput(PlatformWindow* window)
{
  if (InputIsInitialized())
    InputSetWindow(window);
  else
    InputInit(window);
  s_Started = true;
}

void StopMainWindowInput()
{
  s_Started = false;
  if (InputIsInitialized())
    InputShutdown();
}

bool IsMainWindowInputStarted()
{
  return s_Started;
}
