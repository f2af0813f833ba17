#include "Player/PlayerStartup.h"
#include "Platform/WinAPI/PlatformCloseSignals.h"
#include "PlatformDependent/Win/File.h"
#include "PlatformDependent/WinPlayer/BatchModeWindow.h"
#include "Runtime/Misc/DataFolder.h"
#include "PlatformDependent/WinPlayer/EarlyCommandLine.h"
#include "PlatformDependent/WinPlayer/FatalError.h"
#include "PlatformDependent/WinPlayer/PlayerPrefsFileStore.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "PlatformDependent/WinPlayer/SingleInstance.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
bool PlayerSettingsIdentity(EngineString& company, EngineString& product)
{
  PlayerSettings* settings = GetPlayerSettings();
  if (settings == nullptr)
    return false;
  company = settings->GetCompanyName();
  product = settings->GetProductName();
  return true;
}

PlayerPrefsFileStore s_PreferenceStore(PlayerSettingsIdentity);

// Until the engine's own quit request is wired in, a close is always accepted.
bool AcceptQuit(bool, bool)
{
  return true;
}

void ChooseLogFile(const EngineString& dataFolder)
{
  bool noLog = HasCommandLineOption("nolog");
  EngineString given;
  bool hasGiven = false;
  if (!noLog && HasCommandLineOption("logfile"))
  {
    given = GetCommandLineOptionValue("logfile");
    hasGiven = !given.empty();   // "-logfile" without a value: the default file
  }
  InitializeLogFilePath(noLog, hasGiven ? given.c_str() : nullptr, dataFolder);
}

// Texts handed over by later "-single-instance" copies: the copy is told we took it.
void AnswerLaterInstances()
{
  if (gSingleInstance == nullptr)
    return;
  EngineString text;
  while (gSingleInstance->TakeHandedOverText(text))
    LogString("Another instance of the game was started and handed over to this one");
}

void RunBatchModeLoop(BatchModeWindowHolder* window)
{
  const double kIdleFrameSeconds = 1.0 / 60.0;
  while (!gQuitPending)
  {
    if (PumpBatchModeWindowMessages(window))
      break;
    AnswerLaterInstances();
    // No frame work exists yet: wait out the frame, waking at once on a close.
    WaitForCloseSignal(kIdleFrameSeconds);
  }
}
}

int PlayerMain(int argumentCount, char** arguments)
{
  // Caught from the first moment: a close asked for during start-up is kept and taken
  // by the message loop's first pass instead of killing the process half set up.
  InstallCloseSignalHandlers();
  if (!ParseEarlyCommandLine(argumentCount, arguments))
    return 0;

  EngineString dataFolder = GetDataFolderPath();
  if (dataFolder.empty())
  {
    EngineString name = PathLeafName(StripExtension(GetApplicationPath()));
    EngineString detail = "There should be '" + name + "_Data'\r\nfolder next to the executable";
    LogErrorDetailText(detail.c_str());
    ShowFatalErrorAndExit("Data folder not found");
  }

  ChooseLogFile(dataFolder);
  PlayerPrefs::SetStore(&s_PreferenceStore);

  // No window back end exists yet: every run is a batch-mode run.
  if (!gBatchMode)
    ConsolePrintf("No window can be shown yet: running without a window, as in batch mode\n");

  SetBatchModeQuitRequest(AcceptQuit);
  BatchModeWindowHolder* window = CreateBatchModeWindow("");
  if (window == nullptr)
    ShowFatalErrorAndExit("Failed to create batch mode window.");

  if (gSingleInstance != nullptr)
    gSingleInstance->StartAnswering();
  gPlayerRunning = true;
  RunBatchModeLoop(window);
  DestroyBatchModeWindow(window);

  gPlayerRunning = false;
  PlayerPrefs::SetStore(nullptr);
  CloseLogFile();
  return 0;
}
