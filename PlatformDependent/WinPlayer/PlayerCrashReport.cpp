#include "PlatformDependent/WinPlayer/PlayerCrashReport.h"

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

void CopyLogIntoReport(const char* reportFolderUtf8)
{
  if (s_LogFilePath[0] == '\0')
    return;
  char target[1040];
  SafeFormat(target, sizeof(target), "%soutput_log.txt", reportFolderUtf8);
  SafeCopyFile(s_LogFilePath, target);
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
  handler->SetCrashCallback(CopyLogIntoReport, silent);
  std::string state = PlatformGetUserStateFolder();
  if (!state.empty())
    handler->SetFallbackFolder((state + "/Zentu/Crashes/").c_str());
  handler->Install();
  if (!logFilePath.empty())
    handler->AddFile(logFilePath.c_str(), "Output log file");
}
