#pragma once
// The hidden window of batch mode. No display is opened: the window is a holder with
// a message queue, and the session's close requests (SIGTERM, SIGINT, SIGHUP) reach it
// as close messages. A close asks the player to quit; an accepted quit destroys the
// window, which ends the message loop.
#include "Runtime/Utilities/EngineString.h"

enum BatchModeWindowMessage
{
  kBatchModeWindowClose,
  kBatchModeWindowDestroy,
};

struct BatchModeWindowHolder
{
  bool hasWindow = false;
  EngineString title;
};

// Asks to quit (force); true when the quit was accepted. The shell installs the
// player's quit request; the player's main shuts the engine down once the loop ends.
typedef bool (*BatchModeQuitRequest)(bool force);
void SetBatchModeQuitRequest(BatchModeQuitRequest request);

bool RegisterBatchModeWindowClass();
void ReleaseBatchModeWindowClass();
int GetBatchModeWindowClassUseCount();

// Null (with the reason in the error details) on failure.
BatchModeWindowHolder* CreateBatchModeWindow(const char* title);
void DestroyBatchModeWindow(BatchModeWindowHolder* holder);
// Handles one message; close asks to quit and destroys the window when it is accepted.
int BatchModeWindowProc(BatchModeWindowHolder* holder, BatchModeWindowMessage message);

// The message loop's quit message (PostQuitMessage).
void PostBatchModeQuitMessage();
bool IsBatchModeQuitMessagePosted();
void ClearBatchModeQuitMessage();
// Turns waiting close signals into close messages; true when the loop should end.
bool PumpBatchModeWindowMessages(BatchModeWindowHolder* holder);
