#include "PlatformDependent/WinPlayer/BatchModeWindow.h"
#include "Platform/WinAPI/PlatformCloseSignals.h"
#include "PlatformDependent/WinPlayer/FatalError.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int s_ClassUseCount = 0;
bool s_QuitMessagePosted = false;
BatchModeQuitRequest s_QuitRequest = nullptr;
}

void SetBatchModeQuitRequest(BatchModeQuitRequest request)
{
  s_QuitRequest = request;
}

bool RegisterBatchModeWindowClass()
{
  if (s_ClassUseCount > 0)
  {
    ++s_ClassUseCount;
    return true;
  }
  if (!InstallCloseSignalHandlers())
  {
    LogErrorDetailFormatted("Failed to register batch mode window class: %s", "the close signals could not be caught");
    RestoreCloseSignalHandlers();
    return false;
  }
  s_ClassUseCount = 1;
  return true;
}

void ReleaseBatchModeWindowClass()
{
  if (s_ClassUseCount <= 0)
    return;
  if (--s_ClassUseCount == 0)
    RestoreCloseSignalHandlers();
}

int GetBatchModeWindowClassUseCount()
{
  return s_ClassUseCount;
}

BatchModeWindowHolder* CreateBatchModeWindow(const char* title)
{
  if (!RegisterBatchModeWindowClass())
  {
    LogErrorDetailFormatted("Failed to create batch mode window.");
    return nullptr;
  }
  BatchModeWindowHolder* holder = new BatchModeWindowHolder();
  holder->title = title != nullptr ? title : "";
  holder->hasWindow = true;
  return holder;
}

void DestroyBatchModeWindow(BatchModeWindowHolder* holder)
{
  if (holder == nullptr)
    return;
  if (holder->hasWindow)
    holder->hasWindow = false;
  delete holder;
  ReleaseBatchModeWindowClass();
}

int BatchModeWindowProc(BatchModeWindowHolder* holder, BatchModeWindowMessage message)
{
  if (holder == nullptr)
    return 0;
  switch (message)
  {
    case kBatchModeWindowClose:
    {
      bool accepted = s_QuitRequest != nullptr ? s_QuitRequest(false) : true;
      // An accepted quit stops all further frames, whoever posts the quit message.
      if (accepted)
      {
        gQuitPending = true;
        gQuitAccepted = true;
        if (holder->hasWindow)
          BatchModeWindowProc(holder, kBatchModeWindowDestroy);
      }
      return 0;
    }
    case kBatchModeWindowDestroy:
      PostBatchModeQuitMessage();
      holder->hasWindow = false;
      return 0;
  }
  return 0;
}

void PostBatchModeQuitMessage()
{
  s_QuitMessagePosted = true;
}

bool IsBatchModeQuitMessagePosted()
{
  return s_QuitMessagePosted;
}

void ClearBatchModeQuitMessage()
{
  s_QuitMessagePosted = false;
}

bool PumpBatchModeWindowMessages(BatchModeWindowHolder* holder)
{
  while (!s_QuitMessagePosted && TakeCloseSignal())
    BatchModeWindowProc(holder, kBatchModeWindowClose);
  return s_QuitMessagePosted;
}
