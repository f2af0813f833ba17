#include "Runtime/Utilities/LogAssert.h"
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <type_traits>
#include <cstring>
#include <mutex>
#include <vector>
#include "Platform/WinAPI/ConsoleStreams.h"
#include "Platform/WinAPI/ThreadLocalSlot.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Utilities/MainThreadID.h"
#include "Runtime/Utilities/ServiceSlot.h"

// All module state is constant-initialised: entries may be logged during static
// initialisation, before this file's own initialisers have run.
namespace
{
typedef std::vector<LogEntryHandler, STLAllocator<LogEntryHandler> > ListenerList;

std::mutex s_StreamLock;   // deciding, redirecting and closing the console stream
std::atomic<bool> s_ConsoleDecided{false};
FILE* s_ConsoleStream = nullptr;
StandardStreamRedirection s_Redirection;
EngineString* s_LogFilePath = nullptr;
// The shell's log file of this run is emptied by the run's first write to it, not
// before: a run that never writes (or "-nolog") leaves an old file as it was.
bool s_TruncateLogOnFirstWrite = false;
// Console output from before the player's settings say where the log goes: held, then
// written where it was decided (the log file, so the start-up lines are in it), or to
// standard output at exit when it never was. Guarded by s_StreamLock.
std::string* s_HeldOutput = nullptr;
// Set with the first decision: after a close, output is never held again.
std::atomic<bool> s_EverDecided{false};
// Only the player holds its start-up lines (HoldConsoleOutputUntilDecided).
std::atomic<bool> s_HoldUntilDecided{false};
constinit ServiceSlot<int()> s_UsePlayerLogQuery;

constinit ServiceSlot<std::remove_pointer_t<LogCallback>> s_LogCallback;
std::atomic<bool> s_LogCallbackAnyThread{false};
ListenerList* s_Listeners = nullptr;
std::mutex s_CleanedLogLock;   // writing to and closing the cleaned log file
FILE* s_CleanedLogFile = nullptr;
// Set by the exit-time release: the console stays on standard output from then on.
std::atomic<bool> s_LogShutDown{false};

// The re-entry flag lives in a slot taken at start-up; until then, when no slot
// could be had, or after its release at exit, a thread_local flag stands in.
std::atomic<ThreadLocalSlot> s_ReentrySlot{kInvalidThreadLocalSlot};
thread_local bool t_InLogFallback = false;

bool EnterLog()
{
  if (t_InLogFallback)
    return false;
  ThreadLocalSlot slot = s_ReentrySlot.load(std::memory_order_acquire);
  if (slot != kInvalidThreadLocalSlot)
  {
    if (GetThreadLocalValue(slot) != nullptr)
      return false;
    if (SetThreadLocalValue(slot, reinterpret_cast<void*>(1)))
      return true;
  }
  t_InLogFallback = true;
  return true;
}

void LeaveLog()
{
  if (t_InLogFallback)
  {
    t_InLogFallback = false;
    return;
  }
  ThreadLocalSlot slot = s_ReentrySlot.load(std::memory_order_acquire);
  if (slot != kInvalidThreadLocalSlot)
    SetThreadLocalValue(slot, nullptr);
}

bool InitializeLogReentrySlot()
{
  ThreadLocalSlot slot = AllocateThreadLocalSlot();
  s_ReentrySlot.store(slot, std::memory_order_release);
  return slot != kInvalidThreadLocalSlot;
}

void ReleaseLogAtExit();
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(LogReentrySlot, kRuntimeInitializeLog, InitializeLogReentrySlot, ReleaseLogAtExit);

void CallListeners(LogType type, const char* format, ...)
{
  if (s_Listeners == nullptr)
    return;
  for (LogEntryHandler listener : *s_Listeners)
  {
    va_list args;
    va_start(args, format);
    listener(type, format, args);
    va_end(args);
  }
}

void WriteToCleanedLogFile(LogType, const char* format, va_list args)
{
  std::lock_guard<std::mutex> lock(s_CleanedLogLock);
  if (s_CleanedLogFile == nullptr)
    return;
  std::vfprintf(s_CleanedLogFile, format, args);
  std::fflush(s_CleanedLogFile);
}

typedef void (*ConsolePrinter)(const char* format, ...);

ConsolePrinter PrinterForMode(int modeFlags)
{
  static const ConsolePrinter kPrinters[4] = {ConsolePrintError, ConsolePrintAssert, ConsolePrintWarning, ConsolePrintLog};
  return kPrinters[ConsolePrintLevelForMode(modeFlags)];
}

void PrintEntry(int modeFlags, const char* text, int errorNumber, const char* file, int line)
{
  ConsolePrinter print = PrinterForMode(modeFlags);
  bool multiLine = std::strchr(text, '\n') != nullptr;
  if (file == nullptr)
    file = "";
  // A script's own line: its binding's source and line tell the reader nothing, and a
  // blank line after each would make the log half empty.
  if ((modeFlags & kLogModeMayIgnoreLineNumber) != 0 && errorNumber == 0)
  {
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == '\n')
      --length;   // the empty trace's line break
    print("%.*s\n", int(length), text);
    return;
  }
  if (errorNumber != 0)
  {
    if (multiLine)
      print("%s \n(Error: %li Filename: %s Line: %li)\n\n", text, (long)errorNumber, file, (long)line);
    else
      print("%s (Error: %li Filename: %s Line: %li)\n", text, (long)errorNumber, file, (long)line);
  }
  else
  {
    if (multiLine)
      print("%s \n(Filename: %s Line: %li)\n\n", text, file, (long)line);
    else
      print("%s (Filename: %s Line: %li)\n", text, file, (long)line);
  }
}

void CallScriptLogCallback(const char* message, const char* stackTrace, LogType type)
{
  LogCallback callback = s_LogCallback.Get();
  if (callback == nullptr)
    return;
  if (!s_LogCallbackAnyThread.load(std::memory_order_relaxed) && !CurrentThreadIsMainThread())
    return;
  try
  {
    callback(EngineString(message), EngineString(stackTrace), type);
  }
  catch (const std::bad_alloc&)
  {
    // No memory for the texts: the console line below still goes out.
  }
}
}

LogType LogTypeFromMode(int mode)
{
  if (mode & kLogModeScriptingException) return kLogTypeException;
  if (mode & 0x2951) return kLogTypeError;
  if (mode & kLogModeAssert) return kLogTypeAssert;
  if (mode & 0x1280) return kLogTypeWarning;
  return kLogTypeLog;
}

int ConsolePrintLevelForMode(int modeFlags)
{
  if (modeFlags & 0x404)
    return 3;
  if (modeFlags & 0x280)
    return 2;
  if (modeFlags & kLogModeAssert)
    return 1;
  return 0;
}

int FormatLogEntry(const char* message, const char* stackTrace, const char* consoleTrace, int errorNumber,
  const char* file, int line, int modeFlags, int, int)
{
  LogType type = LogTypeFromMode(modeFlags);
  if (!EnterLog())
    return 0;   // logged from inside the log on this thread: dropped
  if (message == nullptr)
    message = "";

  CallScriptLogCallback(message, stackTrace ? stackTrace : "", type);

  if (errorNumber != 0)
    CallListeners(type, "%s (Error: %d)\n\n", message, errorNumber);
  else
    CallListeners(type, "%s\n\n", message);

  if (consoleTrace == nullptr)
    PrintEntry(modeFlags, message, errorNumber, file, line);
  else
  {
    try
    {
      // Short-lived: the calling thread's stack allocator serves it when it has one.
      EngineString text{STLAllocator<char>(kMemSTLTemp)};
      text.reserve(std::strlen(message) + 1 + std::strlen(consoleTrace));
      text += message;
      text += '\n';
      text += consoleTrace;
      PrintEntry(modeFlags, text.c_str(), errorNumber, file, line);
    }
    catch (const std::bad_alloc&)
    {
      PrintEntry(modeFlags, message, errorNumber, file, line);
    }
  }

  LeaveLog();
  return 0;
}

int WriteLogEntry(const char* message, int errorNumber, const char* file, int line, int modeFlags, int instanceID, int identifier)
{
  return FormatLogEntry(message, "", "", errorNumber, file, line, modeFlags, instanceID, identifier);
}

int WriteLogEntryString(const EngineString& message, int errorNumber, const char* file, int line, int modeFlags, int instanceID, int identifier)
{
  return WriteLogEntry(message.c_str(), errorNumber, file, line, modeFlags, instanceID, identifier);
}

void SetLogCallback(LogCallback callback, bool anyThread)
{
  s_LogCallbackAnyThread.store(anyThread, std::memory_order_relaxed);
  s_LogCallback.Install(callback);
}

void AddLogListener(LogEntryHandler listener)
{
  if (listener == nullptr)
    return;
  if (s_Listeners == nullptr)
    s_Listeners = ENGINE_NEW(ListenerList, kMemUtility, STLAllocator<LogEntryHandler>(kMemUtility));
  if (s_Listeners != nullptr)
    s_Listeners->push_back(listener);
}

void RemoveLogListener(LogEntryHandler listener)
{
  if (s_Listeners == nullptr)
    return;
  for (auto it = s_Listeners->begin(); it != s_Listeners->end(); ++it)
    if (*it == listener)
    {
      s_Listeners->erase(it);
      return;
    }
}

int GetLogListenerCount()
{
  return s_Listeners == nullptr ? 0 : int(s_Listeners->size());
}

void ClearLogListeners()
{
  ENGINE_DELETE(s_Listeners, kMemUtility);
  s_Listeners = nullptr;
}

void SetCleanedLogFile(FILE* stream)
{
  {
    std::lock_guard<std::mutex> lock(s_CleanedLogLock);
    s_CleanedLogFile = stream;
  }
  // One listener serves whichever stream is current.
  if (s_Listeners != nullptr)
    for (LogEntryHandler listener : *s_Listeners)
      if (listener == WriteToCleanedLogFile)
        return;
  AddLogListener(WriteToCleanedLogFile);
}

void CloseCleanedLogFile()
{
  std::lock_guard<std::mutex> lock(s_CleanedLogLock);
  if (s_CleanedLogFile != nullptr)
    std::fclose(s_CleanedLogFile);
  s_CleanedLogFile = nullptr;
}

void FlushLogStreams()
{
  // Never waits: on the fatal path the holder may be a thread that does not go on,
  // and a writer that does go on flushes its entry itself.
  std::unique_lock<std::mutex> lock(s_CleanedLogLock, std::try_to_lock);
  if (lock.owns_lock() && s_CleanedLogFile != nullptr)
    std::fflush(s_CleanedLogFile);
  lock = std::unique_lock<std::mutex>();
  // Start-up lines still held (a fatal error before the settings): onto the terminal.
  std::unique_lock<std::mutex> streams(s_StreamLock, std::try_to_lock);
  if (streams.owns_lock() && s_HeldOutput != nullptr)
  {
    std::fwrite(s_HeldOutput->data(), 1, s_HeldOutput->size(), stdout);
    s_HeldOutput->clear();
  }
  streams = std::unique_lock<std::mutex>();
  std::fflush(stdout);
  std::fflush(stderr);
}

bool OpenCleanedLogFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return false;
  FILE* stream = std::fopen(path, "w");
  if (stream == nullptr)
    return false;
  SetCleanedLogFile(stream);
  return true;
}

EngineString SetLogFilePath(const EngineString& path)
{
  std::lock_guard<std::mutex> lock(s_StreamLock);
  if (s_LogFilePath == nullptr)
    s_LogFilePath = ENGINE_NEW(EngineString, kMemUtility);
  if (s_LogFilePath == nullptr)
    return EngineString();
  *s_LogFilePath = path;
  const char* fromEnvironment = GetEnvironmentValue("ZENTU_LOG_FILE");
  if (!path.empty() && fromEnvironment != nullptr && *fromEnvironment != '\0')
    *s_LogFilePath = fromEnvironment;
  return *s_LogFilePath;
}

EngineString GetLogFilePath()
{
  std::lock_guard<std::mutex> lock(s_StreamLock);
  return s_LogFilePath != nullptr ? *s_LogFilePath : EngineString();
}

EngineString ChooseLogFilePath(bool noLog, const char* logFileOption, const EngineString& dataFolder)
{
  if (noLog)
    return EngineString();
  if (logFileOption != nullptr)
    return EngineString(logFileOption);
  EngineString path = dataFolder;
  if (!path.empty() && path.back() != '/')
    path += '/';
  path += "output_log.txt";
  return path;
}

EngineString InitializeLogFilePath(bool noLog, const char* logFileOption, const EngineString& dataFolder)
{
  EngineString path = SetLogFilePath(ChooseLogFilePath(noLog, logFileOption, dataFolder));
  std::lock_guard<std::mutex> lock(s_StreamLock);
  s_TruncateLogOnFirstWrite = !path.empty();
  return path;
}

void HoldConsoleOutputUntilDecided(bool hold)
{
  s_HoldUntilDecided.store(hold, std::memory_order_release);
}

void SetUsePlayerLogQuery(UsePlayerLogQuery query)
{
  s_UsePlayerLogQuery.Install(query);
  // A new query starts a new start-up: output is held until it decides.
  s_EverDecided.store(false, std::memory_order_release);
}

namespace
{
// Caller holds s_StreamLock.
void WriteHeldOutputLocked(FILE* stream)
{
  s_EverDecided.store(true, std::memory_order_release);
  if (s_HeldOutput == nullptr)
    return;
  if (stream != nullptr)
  {
    std::fwrite(s_HeldOutput->data(), 1, s_HeldOutput->size(), stream);
    std::fflush(stream);
  }
  delete s_HeldOutput;
  s_HeldOutput = nullptr;
}

// Caller holds s_StreamLock.
void RedirectOutputToLogFileLocked()
{
  // The Windows build widens the path and turns '/' into '\' here; POSIX takes
  // the UTF-8 path as it is.
  if (s_LogFilePath != nullptr && !s_LogFilePath->empty())
  {
    // One line on the terminal says where the rest goes, or why it stays there.
    std::FILE* terminal = GetStandardOutputStream();
    if (RedirectStandardStreamsToFile(s_LogFilePath->c_str(), s_Redirection, s_TruncateLogOnFirstWrite))
    {
      s_TruncateLogOnFirstWrite = false;
      if (s_Redirection.savedOutput >= 0)
      {
        std::string line = "The log goes to " + std::string(s_LogFilePath->c_str()) + "\n";
        WriteToDescriptor(s_Redirection.savedOutput, line.data(), line.size());
      }
    }
    else
    {
      std::fprintf(terminal, "The log file %s could not be opened (%s); the log stays here\n", s_LogFilePath->c_str(), std::strerror(errno));
      std::fflush(terminal);
    }
  }
  s_ConsoleStream = GetStandardOutputStream();
  s_ConsoleDecided.store(true, std::memory_order_release);
  WriteHeldOutputLocked(s_ConsoleStream);
}
}

void RedirectOutputToLogFile()
{
  std::lock_guard<std::mutex> lock(s_StreamLock);
  RedirectOutputToLogFileLocked();
}

FILE* GetConsoleStream()
{
  if (s_LogShutDown.load(std::memory_order_acquire))
    return GetStandardOutputStream();
  if (s_ConsoleDecided.load(std::memory_order_acquire))
    return s_ConsoleStream;
  UsePlayerLogQuery query = s_UsePlayerLogQuery.Get();
  int usePlayerLog = query != nullptr ? query() : -1;
  if (usePlayerLog < 0)
    return GetStandardOutputStream();   // settings not there yet: decide later
  std::lock_guard<std::mutex> lock(s_StreamLock);
  if (!s_ConsoleDecided.load(std::memory_order_relaxed))
  {
    if (usePlayerLog > 0)
      RedirectOutputToLogFileLocked();
    else
    {
      s_ConsoleStream = GetStandardOutputStream();
      s_ConsoleDecided.store(true, std::memory_order_release);
      WriteHeldOutputLocked(s_ConsoleStream);
    }
  }
  return s_ConsoleStream;
}

void CloseLogFile()
{
  std::lock_guard<std::mutex> lock(s_StreamLock);
  s_ConsoleDecided.store(false, std::memory_order_release);
  s_ConsoleStream = nullptr;
  RestoreStandardStreams(s_Redirection);
}

namespace
{
// Exit-time release: the log file path and the listener list are freed, the
// cleaned log file is closed and the console is left on standard output for good,
// so that entries from later releases never reach a closed or freed stream.
void ReleaseLogAtExit()
{
  {
    std::lock_guard<std::mutex> lock(s_StreamLock);
    s_LogShutDown.store(true, std::memory_order_release);
    RestoreStandardStreams(s_Redirection);
    s_ConsoleStream = GetStandardOutputStream();
    s_ConsoleDecided.store(true, std::memory_order_release);
    WriteHeldOutputLocked(s_ConsoleStream);
    ENGINE_DELETE(s_LogFilePath, kMemUtility);
    s_LogFilePath = nullptr;
    s_TruncateLogOnFirstWrite = false;
  }
  ClearLogListeners();
  CloseCleanedLogFile();
  ThreadLocalSlot slot = s_ReentrySlot.exchange(kInvalidThreadLocalSlot, std::memory_order_acq_rel);
  FreeThreadLocalSlot(slot);
}
}

void ReleaseLogForTesting()
{
  ReleaseLogAtExit();
}

void ConsoleVPrintf(int, const char* format, va_list args)
{
  // The player, before its settings exist: held until the log's place is known.
  if (s_HoldUntilDecided.load(std::memory_order_acquire) && !s_ConsoleDecided.load(std::memory_order_acquire) &&
      !s_EverDecided.load(std::memory_order_acquire) && !s_LogShutDown.load(std::memory_order_acquire))
  {
    UsePlayerLogQuery query = s_UsePlayerLogQuery.Get();
    if (query != nullptr && query() < 0)
    {
      va_list copy;
      va_copy(copy, args);
      int length = std::vsnprintf(nullptr, 0, format, copy);
      va_end(copy);
      if (length > 0)
      {
        std::string text(size_t(length), '\0');
        std::vsnprintf(text.data(), size_t(length) + 1, format, args);
        std::lock_guard<std::mutex> lock(s_StreamLock);
        if (!s_ConsoleDecided.load(std::memory_order_relaxed))
        {
          if (s_HeldOutput == nullptr)
            s_HeldOutput = new std::string();
          s_HeldOutput->append(text);
          return;
        }
        std::fputs(text.c_str(), s_ConsoleStream != nullptr ? s_ConsoleStream : GetStandardOutputStream());
        return;
      }
      return;
    }
  }
  FILE* stream = GetConsoleStream();
  if (stream == nullptr)
    return;
  std::vfprintf(stream, format, args);
  std::fflush(stream);
}

#define ENGINE_CONSOLE_PRINTER(name, level) \
  void name(const char* format, ...) \
  { \
    va_list args; \
    va_start(args, format); \
    ConsoleVPrintf(level, format, args); \
    va_end(args); \
  }
ENGINE_CONSOLE_PRINTER(ConsolePrintf, 5)
ENGINE_CONSOLE_PRINTER(ConsolePrintLog, 3)
ENGINE_CONSOLE_PRINTER(ConsolePrintWarning, 2)
ENGINE_CONSOLE_PRINTER(ConsolePrintAssert, 1)
ENGINE_CONSOLE_PRINTER(ConsolePrintError, 0)
#undef ENGINE_CONSOLE_PRINTER

void ConsolePrintLines(const char* text)
{
  if (text == nullptr)
    return;
  const char* p = text;
  while (*p != '\0')
  {
    while (*p == '\r' || *p == '\n')
      ++p;
    if (*p == '\0')
      break;
    const char* end = p;
    while (*end != '\0' && *end != '\r' && *end != '\n')
      ++end;
    // Printed through a bounded copy so the run needs no terminator of its own.
    char buffer[1024];
    while (p < end)
    {
      size_t n = static_cast<size_t>(end - p);
      if (n > sizeof(buffer) - 1)
        n = sizeof(buffer) - 1;
      std::memcpy(buffer, p, n);
      buffer[n] = '\0';
      p += n;
      if (p < end)
        ConsolePrintf("%s", buffer);
      else
        ConsolePrintf("%s\n", buffer);
    }
  }
}
