#include "PlatformDependent/WinPlayer/PlayerCrashReport.h"

#include "Platform/CrashHandler/SignalCrashHandler.h"
#include "Platform/CrashHandler/SignalSafe.h"
#include "Platform/WinAPI/PlatformSystemInfo.h"
#include "PlatformDependent/WinPlayer/CrashHandler.h"

#ifndef ENGINE_SOURCE_REVISION
#define ENGINE_SOURCE_REVISION "000000000000"
#endif

namespace
{
// Prepared at start-up: the crash callback may not build strings.
char s_LogFilePath[1040];
// 0 before any crash, 1 while the first is handled, 2 after a crash inside that.
volatile int s_CrashState = 0;

// Straight to the console's descriptor (the log file once it is redirected there).
void WriteConsole(const char* text)
{
  SafeWriteAll(1, text, SafeLength(text));
}

// The player's crash callback: said on the console, then the log copied into the
// report folder. The cursor is left alone: nothing of the window system may be
// called from a signal handler.
void OnPlayerCrash(const char* reportFolderUtf8)
{
  WriteConsole("**** Crash! ****\n");
  if (s_LogFilePath[0] == '\0')
    return;
  char target[1040];
  SafeFormat(target, sizeof(target), "%soutput_log.txt", reportFolderUtf8);
  SafeCopyFile(s_LogFilePath, target);
}

// The player's process-wide filter in front of the reporter: one report per process.
void ProcessInternalCrash(const CrashContext& context)
{
  if (s_CrashState == 0)
  {
    s_CrashState = 1;
    WriteConsole("Crash!!!\n");
    CrashHandler* handler = CrashHandler::GetInstalled();
    if (handler != nullptr && handler->IsInstalled())
      handler->ProcessCrash(context);
    return;
  }
  if (s_CrashState == 1)
  {
    s_CrashState = 2;
    WriteConsole("Crash in winutils::ProcessInternalCrash(PEXCEPTION_POINTERS pExInfo)");
  }
}
}

EngineString GetPlayerCrashInfoText()
{
  return EngineString("Zentu 3.5.1f2_") + ENGINE_SOURCE_REVISION;
}

void InstallPlayerCrashHandler(const EngineString& applicationFolder, const EngineString& logFilePath, bool silent)
{
  if (CrashHandler::GetInstalled() != nullptr)
    return;
  CrashHandler* handler = CrashHandler::Create("Zentu Player", GetPlayerCrashInfoText().c_str(), applicationFolder.c_str());
  s_LogFilePath[0] = '\0';
  SafeAppend(s_LogFilePath, sizeof(s_LogFilePath), logFilePath.c_str());
  handler->SetCrashCallback(OnPlayerCrash, silent);
  std::string state = PlatformGetUserStateFolder();
  if (!state.empty())
    handler->SetFallbackFolder((state + "/Zentu/Crashes/").c_str());
  handler->Install();
  // The player's filter replaces the reporter's own as the process-wide one.
  InstallCrashSignalHandlers(ProcessInternalCrash);
  if (!logFilePath.empty())
    handler->AddFile(logFilePath.c_str(), "Output log file");
}
