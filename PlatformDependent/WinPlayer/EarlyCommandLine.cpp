/*
 * Turns the first command-line options into shell globals and decides whether this process goes on
 * starting. The arguments are stored first, because the option lookups take no argument list of
 * their own and work from the stored one. A false return, after handing over to a running
 * instance, tells the caller to stop.
 */
#include "PlatformDependent/WinPlayer/EarlyCommandLine.h"
#include "PlatformDependent/WinPlayer/FatalError.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "PlatformDependent/WinPlayer/SingleInstance.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool ParseEarlyCommandLine(int argumentCount, const char* const* arguments)
{
  StoreCommandLine(argumentCount, arguments);
  if (IsBatchMode())
    gBatchMode = true;
  if (HasCommandLineOption("adapter"))
    gAdapterIndex = ParseDecimalInt(GetCommandLineOptionValue("adapter").c_str());

  if (HasCommandLineOption("silent-crashes") || HasCommandLineOption("no-dialogs"))
    SetSilentCrashes(true);

  bool handedOver = false;
  if (HasCommandLineOption("single-instance") && argumentCount > 0 && arguments != nullptr)
  {
    gSingleInstance = new SingleInstance(MakeSingleInstanceName(arguments[0]));
    // Handing over takes three successes: another instance is running, its window is found and the
    // activation works. If one of them fails, this process starts normally.
    if (gSingleInstance->CheckAlreadyRunning() && gSingleInstance->FindFirstInstanceWindow())
      handedOver = gSingleInstance->ActivateFirstInstance("dummy");
  }

  // A copy that hands over touches nothing of the first one's: its cleaned log file
  // is not opened (opening it for writing would empty the first instance's copy).
  if (!handedOver && HasCommandLineOption("cleanedLogFile"))
  {
    EngineString path = GetCommandLineOptionValue("cleanedLogFile");
    if (!OpenCleanedLogFile(path.c_str()))
      SetCleanedLogFile(nullptr);
  }

  HasCommandLineOption("connectserver");
  if (HasCommandLineOption("popupwindow"))
    gPopupWindow = true;
  return !handedOver;
}
