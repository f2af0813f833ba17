#pragma once
// The one log routine of the engine and the macros the engine logs through.

#include <cstdarg>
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
  kLogModeAllocatorFailure = kLogModeError | kLogModeFatal | kLogModeReportBug,  // 0x8011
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

int WriteLogEntry(const char* message, int errorNumber, const char* file, int line, int modeFlags, int instanceID = 0, int identifier = 0);
int WriteLogEntryString(const EngineString& message, int errorNumber, const char* file, int line, int modeFlags, int instanceID = 0, int identifier = 0);

inline const char* LogMessageText(const char* text) { return text; }
inline const char* LogMessageText(const EngineString& text) { return text.c_str(); }
inline const char* LogMessageText(const std::string& text) { return text.c_str(); }

#define ENGINE_LOG_ENTRY(msg, mode, id) WriteLogEntry(LogMessageText(msg), 0, __FILE__, __LINE__, (mode), (id))

#define ErrorString(msg) ENGINE_LOG_ENTRY(msg, kLogModeError, 0)
#define WarningString(msg) ENGINE_LOG_ENTRY(msg, kLogModeWarning, 0)
#define LogString(msg) ENGINE_LOG_ENTRY(msg, kLogModeLog, 0)
#define AssertString(msg) ENGINE_LOG_ENTRY(msg, kLogModeAssert, 0)
#define ErrorStringWithInstanceID(msg, id) ENGINE_LOG_ENTRY(msg, kLogModeError, (id))
#define WarningStringWithInstanceID(msg, id) ENGINE_LOG_ENTRY(msg, kLogModeWarning, (id))
#define LogStringWithInstanceID(msg, id) ENGINE_LOG_ENTRY(msg, kLogModeLog, (id))
// For an object with GetInstanceID(); null is allowed.
#define ErrorStringObject(msg, obj) ErrorStringWithInstanceID(msg, (obj) ? (obj)->GetInstanceID() : 0)
#define WarningStringObject(msg, obj) WarningStringWithInstanceID(msg, (obj) ? (obj)->GetInstanceID() : 0)
#define LogStringObject(msg, obj) LogStringWithInstanceID(msg, (obj) ? (obj)->GetInstanceID() : 0)

// Plain console output (standard output, or the log file once redirected).
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleVPrintf(int level, const char* format, va_list args);
