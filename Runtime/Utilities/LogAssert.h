#pragma once
// The one log routine of the engine and the macros the engine logs through.

#include <cstdarg>
#include <cstdio>
#include <string>
#include "Runtime/Utilities/EngineString.h"

enum LogMode
{
  kLogModeError = 1 << 0,        // engine error
  kLogModeAssert = 1 << 1,
  kLogModeLog = 1 << 2,          // engine message
  kLogModeFatal = 1 << 4,
  kLogModeAssetImportError = 1 << 6,
  kLogModeAssetImportWarning = 1 << 7,
  kLogModeScriptingError = 1 << 8,
  kLogModeScriptingWarning = 1 << 9,
  kLogModeScriptingLog = 1 << 10,
  kLogModeScriptCompileError = 1 << 11,
  kLogModeScriptCompileWarning = 1 << 12,
  kLogModeStickyError = 1 << 13,
  kLogModeMayIgnoreLineNumber = 1 << 14,   // entry came from a script
  kLogModeReportBug = 1 << 15,
  kLogModeDisplayPreviousErrorInStatusBar = 1 << 16,
  kLogModeScriptingException = 1 << 17,

  kLogModeWarning = kLogModeScriptingWarning,                      // 0x200
  // An error that reports a bug: shown as an error, flagged fatal and bug-worthy (0x8011).
  kLogModeErrorReportBug = kLogModeError | kLogModeFatal | kLogModeReportBug,
  kLogModeAllocatorFailure = kLogModeErrorReportBug,   // the allocators' failures
  kLogModeCorruptData = kLogModeErrorReportBug,        // stored bytes that cannot be what was written
};

enum LogType
{
  kLogTypeError = 0,
  kLogTypeAssert = 1,
  kLogTypeWarning = 2,
  kLogTypeLog = 3,
  kLogTypeException = 4
};

LogType LogTypeFromMode(int modeFlags);
// The console printer level an entry with these flags is written with: 3 log
// (any of 0x404), 2 warning (0x280), 1 assert (0x2), else 0 error.
int ConsolePrintLevelForMode(int modeFlags);

// The writer behind WriteLogEntry. consoleTrace may be null (none); an empty one
// still adds a line feed to the console text. Returns 0.
int FormatLogEntry(const char* message, const char* stackTrace, const char* consoleTrace, int errorNumber,
  const char* file, int line, int modeFlags, int instanceID = 0, int identifier = 0);
int WriteLogEntry(const char* message, int errorNumber, const char* file, int line, int modeFlags, int instanceID = 0, int identifier = 0);
int WriteLogEntryString(const EngineString& message, int errorNumber, const char* file, int line, int modeFlags, int instanceID = 0, int identifier = 0);

inline const char* LogMessageText(const char* text) { return text; }
inline const char* LogMessageText(const EngineString& text) { return text.c_str(); }
inline const char* LogMessageText(const std::string& text) { return text.c_str(); }

// Where a message is reported from: the source as the log names it and the line.
// A message whose reported place is fixed gets one named site at the top of its
// .cpp, beside the others of that file:
//   constexpr LogSite kCyclicHierarchySite = {"Runtime/Graphics/Transform", 1245};
//   ENGINE_LOG_AT(kCyclicHierarchySite, "text", kLogModeError, GetInstanceID());
// Every other message reports its own place (ENGINE_LOG_ENTRY); the build maps the
// source folder out of __FILE__, so the log shows repository-relative paths.
struct LogSite
{
  const char* file;
  int line;
};

#define ENGINE_LOG_AT(site, msg, mode, id) WriteLogEntry(LogMessageText(msg), 0, (site).file, (site).line, (mode), (id))
#define ENGINE_LOG_ENTRY(msg, mode, id) ENGINE_LOG_AT((LogSite{__FILE__, __LINE__}), msg, mode, id)

#define ErrorString(msg) ENGINE_LOG_ENTRY(msg, kLogModeError, 0)
#define WarningString(msg) ENGINE_LOG_ENTRY(msg, kLogModeWarning, 0)
#define LogString(msg) ENGINE_LOG_ENTRY(msg, kLogModeLog, 0)
#define AssertString(msg) ENGINE_LOG_ENTRY(msg, kLogModeAssert, 0)
#define ErrorStringWithInstanceID(msg, id) ENGINE_LOG_ENTRY(msg, kLogModeError, (id))
#define WarningStringWithInstanceID(msg, id) ENGINE_LOG_ENTRY(msg, kLogModeWarning, (id))
#define LogStringWithInstanceID(msg, id) ENGINE_LOG_ENTRY(msg, kLogModeLog, (id))
// For an object with GetInstanceID(); null is allowed. A function, so that passing
// `this` is no comparison of `this` with null.
template<class T> inline int LogInstanceIDOf(const T* object)
{
  return object != nullptr ? object->GetInstanceID() : 0;
}
#define ErrorStringObject(msg, obj) ErrorStringWithInstanceID(msg, LogInstanceIDOf(obj))
#define WarningStringObject(msg, obj) WarningStringWithInstanceID(msg, LogInstanceIDOf(obj))
#define LogStringObject(msg, obj) LogStringWithInstanceID(msg, LogInstanceIDOf(obj))

// Plain console output (standard output, or the log file once redirected).
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleVPrintf(int level, const char* format, va_list args);
void ConsolePrintLog(const char* format, ...) __attribute__((format(printf, 1, 2)));       // level 3
void ConsolePrintWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));   // level 2
void ConsolePrintAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));    // level 1
void ConsolePrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));     // level 0
// Prints each line of text with "%s\n", leading and repeated line breaks skipped.
void ConsolePrintLines(const char* text);

// The script log callback (message, stack trace, log type). Without anyThread it
// is called only for entries logged on the main thread. Null removes it.
typedef void (*LogCallback)(const EngineString& message, const EngineString& stackTrace, int logType);
void SetLogCallback(LogCallback callback, bool anyThread);

// Log listeners get every entry as a format and its arguments, in order of addition.
typedef void (*LogEntryHandler)(LogType type, const char* format, va_list args);
void AddLogListener(LogEntryHandler listener);
// Removes the first entry of that listener (nothing when it is not listed).
void RemoveLogListener(LogEntryHandler listener);
void ClearLogListeners();
int GetLogListenerCount();
// Keeps the stream and writes every entry to it (flushed each time).
void SetCleanedLogFile(FILE* stream);
// Closes the cleaned log file; later entries are no longer written to it.
void CloseCleanedLogFile();
// Flushes the cleaned log file and the standard streams (the fatal exit does).
void FlushLogStreams();
// Runs the log's exit-time release now: path and listeners freed, cleaned log
// closed, console left on standard output. Logging stays safe afterwards.
void ReleaseLogForTesting();

// Stores the log file path; a non-empty path is replaced by "ZENTU_LOG_FILE" when
// that is set and not empty. Returns the stored path.
EngineString SetLogFilePath(const EngineString& path);
EngineString GetLogFilePath();

// Where console output goes: standard output until the player settings exist, then
// the log file when their usePlayerLog is on (decided once), else standard output.
FILE* GetConsoleStream();
void RedirectOutputToLogFile();
// Undecides the console stream and gives standard output and error back.
void CloseLogFile();

// The player settings' usePlayerLog as the log sees it: -1 while the settings do not
// exist, else 0 or 1. Installed by whoever owns the player settings.
typedef int (*UsePlayerLogQuery)();
// The player's start-up: console output made before the settings decide where the log
// goes is held, then written there (the log file), or onto standard output by a fatal
// exit or at the end when it never was decided.
void HoldConsoleOutputUntilDecided(bool hold);
void SetUsePlayerLogQuery(UsePlayerLogQuery query);

// The shell's choice of log file: none with "nolog", the "logfile" value when
// given (logFileOption non-null), else "output_log.txt" in the data folder.
EngineString ChooseLogFilePath(bool noLog, const char* logFileOption, const EngineString& dataFolder);
// Chooses and passes it to SetLogFilePath; an old file of that name is left alone
// until the run first writes to it, and emptied then.
EngineString InitializeLogFilePath(bool noLog, const char* logFileOption, const EngineString& dataFolder);
// Opens path with mode "w" and makes it the cleaned log file; false when it did not open.
bool OpenCleanedLogFile(const char* path);
