#pragma once
// The crash reporter: a fatal signal writes a report folder "Crash_<start time>" beside
// the game (report.ini, error.log, crash.dmp and the files added that exist), or in the
// fallback folder when the game's folder cannot be written to, tells the user where it is, and the process then ends by the signal (never with exit code 0).
//
// Every name is prepared by Create and AddFile at start-up; the report itself runs in
// the signal handler and uses only stack buffers, static buffers and raw system calls.
#include <vector>
#include "Platform/CrashHandler/CrashContext.h"
#include "Platform/CrashHandler/ProcessModules.h"
#include "Runtime/Utilities/EngineString.h"

struct CrashReportFile
{
  EngineString path;
  EngineString description;
  EngineString iniValue;   // path, "|", description
};

class CrashHandler
{
public:
  typedef void (*CrashCallback)(const char* reportFolderUtf8);
  typedef bool (*MiniDumpWriter)(int file, const CrashContext& context, const ProcessModule* modules, int moduleCount);

  // baseFolder: where the report folder is made (UTF-8, either slash).
  static CrashHandler* Create(const char* appName, const char* infoText, const char* baseFolder);
  ~CrashHandler();

  void SetCrashCallback(CrashCallback callback, bool silent);
  // Catches the fatal signals and makes this the process-wide handler.
  bool Install();
  bool IsInstalled() const { return m_Installed; }
  void AddFile(const char* path, const char* description);
  // Where the report goes when the base folder cannot take it (UTF-8; made at the
  // crash, parents included). Empty: nowhere else.
  void SetFallbackFolder(const char* folder);

  // False when a debugger is attached; else WriteReport's result.
  bool ProcessCrash(const CrashContext& context);
  // True when the report was written and the user told.
  bool WriteReport(const CrashContext& context);

  const EngineString& GetFolderName() const { return m_FolderName; }
  const EngineString& GetBaseFolder() const { return m_BaseFolder; }
  static CrashHandler* GetInstalled();

  // Tests: the dump writer (null: the real one) and the once-per-process flags.
  static void SetMiniDumpWriterForTesting(MiniDumpWriter writer);
  static void ResetReportStateForTesting();

private:
  CrashHandler() = default;

  EngineString m_AppName;
  EngineString m_InfoText;
  std::vector<CrashReportFile> m_Files;
  EngineString m_BaseFolder;        // ends in '/'
  EngineString m_FallbackFolder;    // ends in '/', or empty
  EngineString m_FolderName;        // "Crash_" and the start time
  EngineString m_ExecutablePath;
  EngineString m_UserName;
  bool m_Installed = false;
  CrashCallback m_Callback = nullptr;
  bool m_Silent = false;
};

// Exception text of "%s caused %s" for a code ("an Unknown exception type" for others).
const char* GetCrashExceptionName(uint32_t code);
// True for the module file names whose crashes are not reported (any case).
bool IsIgnoredCrashModule(const char* moduleFileName);
