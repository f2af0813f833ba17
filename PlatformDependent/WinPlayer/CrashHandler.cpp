/*
 * Turns a fatal signal into a report folder on disk. Create gathers the names and Install hooks
 * the signals; at a crash OnCrashSignal finds the installed handler and passes the registers
 * through ProcessCrash to WriteReport, which names the faulting module, makes the folder and fills
 * it. report.ini stays open until the end, because each file is entered in it only once that file
 * is known to exist. The module table, the log buffer and the report flags are static and shared
 * by the whole process, so the state belongs to one report at a time.
 */
#include "PlatformDependent/WinPlayer/CrashHandler.h"

#include <cstdarg>
#include <cstring>

#include "Platform/CrashHandler/MinidumpWriter.h"
#include "Platform/CrashHandler/ProcessIdentity.h"
#include "Platform/CrashHandler/SignalCrashHandler.h"
#include "Platform/CrashHandler/SignalSafe.h"

namespace
{
// The handler that signals are sent to: set by Install, cleared by the destructor of that same
// handler, null in between.
CrashHandler* s_Installed = nullptr;
volatile bool s_ReportAttempted = false;
volatile bool s_ReportInProgress = false;
CrashHandler::MiniDumpWriter s_DumpWriter = nullptr;

const size_t kPathSize = 1040;
const int kMaxModules = 1024;
// Static, not on the (alternate) stack: the module table and the maps text are large.
ProcessModule s_Modules[kMaxModules];
char s_MapsText[512 * 1024];

// error.log's text writer: pieces of at most 1024 bytes into an 8192-byte buffer,
// written out when more than 7168 bytes are pending.
char s_LogText[8192];
size_t s_LogFill = 0;
int s_LogFile = -1;

// Empties the buffer even when no file is open, so text pending without a file is dropped. The log
// must therefore be flushed before its descriptor is closed.
void FlushLog()
{
  if (s_LogFill > 0 && s_LogFile >= 0)
    SafeWriteAll(s_LogFile, s_LogText, s_LogFill);
  s_LogFill = 0;
}

// The limits fit together exactly: after the check at most 7168 bytes are pending, and a piece
// adds at most 1024, which gives 8192, the size of the buffer. Raising one of the three numbers
// alone would let the memcpy run past the end.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintf(const char* format, ...)
{
  if (s_LogFill > 7168)
    FlushLog();
  char piece[1025];
  va_list arguments;
  va_start(arguments, format);
  int length = SafeFormatV(piece, sizeof(piece), format, arguments);
  va_end(arguments);
  memcpy(s_LogText + s_LogFill, piece, (size_t)length);
  s_LogFill += (size_t)length;
}

struct ExceptionName
{
  uint32_t code;
  const char* text;
};
// The texts carry their own article because they are placed straight after "caused" in the log, as
// in "game caused an Access Violation".
const ExceptionName kExceptionNames[] = {
  {0x40010005, "a Control-C"},
  {0x40010008, "a Control-Break"},
  {0x80000002, "a Datatype Misalignment"},
  {0x80000003, "a Breakpoint"},
  {0xC0000005, "an Access Violation"},
  {0xC0000006, "an In Page Error"},
  {0xC0000017, "a No Memory"},
  {0xC000001D, "an Illegal Instruction"},
  {0xC0000025, "a Noncontinuable Exception"},
  {0xC0000026, "an Invalid Disposition"},
  {0xC000008C, "a Array Bounds Exceeded"},
  {0xC000008D, "a Float Denormal Operand"},
  {0xC000008E, "a Float Divide by Zero"},
  {0xC000008F, "a Float Inexact Result"},
  {0xC0000090, "a Float Invalid Operation"},
  {0xC0000091, "a Float Overflow"},
  {0xC0000092, "a Float Stack Check"},
  {0xC0000093, "a Float Underflow"},
  {0xC0000094, "an Integer Divide by Zero"},
  {0xC0000095, "an Integer Overflow"},
  {0xC0000096, "a Privileged Instruction"},
  {0xC00000FD, "a Stack Overflow"},
  {0xC0000142, "a DLL Initialization Failed"},
  {0xE06D7363, "a Microsoft C++ Exception"},
};

const char* const kIgnoredModules[] = {
  "iexplore.exe", "firefox.exe", "Flash9.ocx", "ntdll.dll", "Explorer.EXE", "QuickTimeH264.qtx",
  "wmnetmgr.dll", "RPCRT4.dll", "mshtml.dll", "ieframe.dll", "dirapi.dll", "mswsock.dll", "ole32.dll",
  "Download.dll", "WebHelper.dll", "AcroIEHelper.dll", "Shockwave 3d Asset.x32", "Flash9b.ocx",
  "Flash9c.ocx", "Flash9d.ocx", "Flash9e.ocx", "Flash9f.ocx", "Flash9g.ocx",
};

// Returns a pointer into path, not a copy: "/usr/lib/libc.so" gives "libc.so", and a path without
// a slash comes back whole.
const char* LeafName(const char* path)
{
  const char* leaf = path;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '/')
      leaf = p + 1;
  return leaf;
}

// Rounds up, so a single byte counts as 1 MB, 1048576 bytes are still 1 MB and 1048577 bytes are 2
// MB.
uint64_t RoundUpMB(uint64_t bytes)
{
  return (bytes + 0xFFFFF) >> 20;
}

// The report.ini being written: UTF-16LE with its byte-order mark, one section.
struct IniWriter
{
  // Stays -1 when the file could not be created; Text then does nothing, so the report goes on
  // without its ini and callers need no check.
  int file = -1;
  void Open(const char* path)
  {
    file = SafeCreateFile(path, false);
    if (file < 0)
      return;
    static const unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
    SafeWriteAll(file, kByteOrderMark, 2);
    Text("[ZentuCrashHandler]\r\n");
  }
  void Text(const char* utf8)
  {
    if (file < 0)
      return;
    uint16_t units[4096];
    size_t count = SafeUtf8ToUtf16(utf8, units, 4096);
    SafeWriteAll(file, units, count * 2);
  }
  void Key(const char* key, const char* value)
  {
    if (key == nullptr || value == nullptr)
      return;
    Text(key);
    Text("=");
    Text(value);
    Text("\r\n");
  }
  // Numbers below 10 get a leading zero: 1 becomes "File01" and 12 becomes "File12". The value is
  // the path, a bar and the description, the same form AddFile prepares.
  void FileKey(int number, const char* path, const char* description)
  {
    char key[100];
    SafeFormat(key, sizeof(key), "File%02d", number);
    char value[kPathSize + 64];
    SafeFormat(value, sizeof(value), "%s|%s", path, description);
    Key(key, value);
  }
  void Close()
  {
    SafeClose(file);
    file = -1;
  }
};

// Makes a report folder no other run has: the start-time name, else the name with
// "_2", "_3", ... (a run started within the same two seconds took the plain one).
bool MakeUniqueFolder(const char* base, const char* name, char* folder, size_t size)
{
  for (int attempt = 1; attempt < 1000; ++attempt)
  {
    if (attempt == 1)
      SafeFormat(folder, size, "%s%s", base, name);
    else
      SafeFormat(folder, size, "%s%s_%d", base, name, attempt);
    SafeMakeFolderResult made = SafeMakeFolder(folder);
    if (made == kSafeFolderMade)
    {
      SafeAppend(folder, size, "/");
      return true;
    }
    if (made == kSafeFolderFailed)
      return false;
  }
  return false;
}

// Makes every missing folder of path (which ends in '/').
bool MakeFolders(const char* path)
{
  char partial[kPathSize];
  size_t length = SafeLength(path);
  if (length == 0 || length >= sizeof(partial))
    return false;
  for (size_t i = 1; i < length; ++i)
  {
    if (path[i] != '/')
      continue;
    memcpy(partial, path, i);
    partial[i] = '\0';
    if (SafeMakeFolder(partial) == kSafeFolderFailed)
      return false;
  }
  return true;
}

bool FileExists(const char* path)
{
  uint64_t size = 0;
  int64_t modified = 0;
  return SafeFileInfo(path, size, modified);
}

// A module whose file cannot be examined is still listed, with size 0 and an empty time; the size
// is reset because the failed call may have touched it.
void WriteModuleBlock(int number, const ProcessModule& module)
{
  uint64_t fileSize = 0;
  int64_t modified = 0;
  char fileTime[64] = "";
  if (SafeFileInfo(module.path, fileSize, modified))
    SafeFormatTimeStamp(modified, fileTime, sizeof(fileTime));
  else
    fileSize = 0;
  LogPrintf("Module %d\r\n", number);
  LogPrintf("%s\r\n", module.path);
  LogPrintf("Image Base: 0x%016llx  Image Size: 0x%016llx\r\n", (unsigned long long)module.base,
            (unsigned long long)(module.end - module.base));
  LogPrintf("File Size:  %-10llu  File Time:  %s\r\n", (unsigned long long)fileSize, fileTime);
  // Shared objects carry no version resource.
  LogPrintf("Version:\r\n");
  LogPrintf("   Company:    \r\n");
  LogPrintf("   Product:    \r\n");
  LogPrintf("   FileDesc:   \r\n");
  LogPrintf("   FileVer:    0.0.0.0\r\n");
  LogPrintf("   ProdVer:    0.0.0.0\r\n");
  LogPrintf("\r\n");
}
}

const char* GetCrashExceptionName(uint32_t code)
{
  for (const ExceptionName& name : kExceptionNames)
    if (name.code == code)
      return name.text;
  return "an Unknown exception type";
}

// Takes a file name, not a path: the caller strips the folders with LeafName first. "Unknown",
// used when no module holds the crash address, is not in the list, so such crashes are reported.
bool IsIgnoredCrashModule(const char* moduleFileName)
{
  for (const char* ignored : kIgnoredModules)
    if (SafeEqualNoCase(ignored, moduleFileName))
      return true;
  return false;
}

// Everything that needs allocation or a lookup is done here and kept in members, so that the
// report only has to read them. The base folder gets forward slashes and a closing one: "C:\Game"
// becomes "C:/Game/". The object is allocated with new and handed to the caller.
CrashHandler* CrashHandler::Create(const char* appName, const char* infoText, const char* baseFolder)
{
  CrashHandler* handler = new CrashHandler();
  handler->m_AppName = appName != nullptr ? appName : "";
  handler->m_InfoText = infoText != nullptr ? infoText : "";
  EngineString base = baseFolder != nullptr ? baseFolder : ".";
  for (char& c : base)
    if (c == '\\')
      c = '/';
  if (base.empty() || base.back() != '/')
    base += '/';
  handler->m_BaseFolder = base;
  // The time the player started, not the time of a crash.
  PrepareSafeLocalTime();
  char stamp[64];
  SafeFormatTimeStamp(SafeNowSeconds(), stamp, sizeof(stamp));
  handler->m_FolderName = EngineString("Crash_") + stamp;
  char text[kPathSize];
  // The same buffer serves both lookups, as each result is stored in its member before the next
  // call. A failed lookup leaves "Unknown" in the report.
  handler->m_ExecutablePath = GetProcessExecutablePath(text, sizeof(text)) ? text : "Unknown";
  handler->m_UserName = GetProcessUserName(text, sizeof(text)) ? text : "Unknown";
  return handler;
}

CrashHandler::~CrashHandler()
{
  // Only the handler in force unhooks the signals. If another one was installed later, destroying
  // this one leaves that one working.
  if (s_Installed == this)
  {
    RemoveCrashSignalHandlers();
    s_Installed = nullptr;
  }
}

void CrashHandler::SetFallbackFolder(const char* folder)
{
  m_FallbackFolder = folder != nullptr ? folder : "";
  if (!m_FallbackFolder.empty() && m_FallbackFolder.back() != '/')
    m_FallbackFolder += '/';
}

void CrashHandler::SetCrashCallback(CrashCallback callback, bool silent)
{
  m_Callback = callback;
  m_Silent = silent;
}

namespace
{
// The pointer is read once and tested, so a signal that arrives while no handler is registered is
// passed over.
void OnCrashSignal(const CrashContext& context)
{
  if (CrashHandler* handler = s_Installed)
    if (handler->IsInstalled())
      handler->ProcessCrash(context);
}
}

bool CrashHandler::Install()
{
  // A later Install by another handler simply takes the place of this one in s_Installed.
  InstallCrashSignalHandlers(OnCrashSignal);
  m_Installed = true;
  s_Installed = this;
  return true;
}

CrashHandler* CrashHandler::GetInstalled()
{
  return s_Installed;
}

// The ini value is joined now so that the crash path need not build a string. Whether the file
// exists is checked only at the crash, so a file that is created later can be added early. Adding
// a path twice lists it twice.
void CrashHandler::AddFile(const char* path, const char* description)
{
  CrashReportFile file;
  file.path = path != nullptr ? path : "";
  file.description = description != nullptr ? description : "";
  file.iniValue = file.path + "|" + file.description;
  m_Files.push_back(file);
}

bool CrashHandler::ProcessCrash(const CrashContext& context)
{
  if (IsDebuggerAttached())
    return false;
  return WriteReport(context);
}

// One attempt per process: the flag is set before any work is done, so a further crash, even one
// caused by writing the report, returns false here instead of starting over. A missing dump does
// not make the result false, but a missing folder or error.log does.
bool CrashHandler::WriteReport(const CrashContext& context)
{
  if (s_ReportAttempted)
    return false;
  s_ReportAttempted = true;
  if (s_ReportInProgress)
    return false;
  s_ReportInProgress = true;

  int moduleCount = ReadProcessModules(s_Modules, kMaxModules, s_MapsText, sizeof(s_MapsText));
  // The module whose address range holds the instruction pointer is blamed. This comes before the
  // folder is made, so an ignored module leaves nothing on disk.
  const ProcessModule* faulting = FindProcessModule(s_Modules, moduleCount, context.registers.rip);
  const char* moduleName = faulting != nullptr ? LeafName(faulting->path) : "Unknown";
  if (IsIgnoredCrashModule(moduleName))
    return false;

  char folder[kPathSize];
  // A game folder that cannot be written to (installed read-only) sends the report
  // to the fallback folder.
  bool besideGame = MakeUniqueFolder(m_BaseFolder.c_str(), m_FolderName.c_str(), folder, sizeof(folder));
  if (!besideGame && (m_FallbackFolder.empty() || !MakeFolders(m_FallbackFolder.c_str()) ||
                      !MakeUniqueFolder(m_FallbackFolder.c_str(), m_FolderName.c_str(), folder, sizeof(folder))))
  {
    SafeWriteStandardError("The crash report folder could not be made\n");
    return false;
  }
  // The folder exists by now but holds none of the report's files yet. The callback gets its path
  // with the closing '/'.
  if (m_Callback != nullptr)
    m_Callback(folder);

  char iniPath[kPathSize], logPath[kPathSize], dumpPath[kPathSize];
  SafeFormat(iniPath, sizeof(iniPath), "%sreport.ini", folder);
  SafeFormat(logPath, sizeof(logPath), "%serror.log", folder);
  SafeFormat(dumpPath, sizeof(dumpPath), "%scrash.dmp", folder);

  IniWriter ini;
  ini.Open(iniPath);
  ini.Key("AppName", m_AppName.c_str());
  ini.Key("Info", m_InfoText.c_str());
  ini.Key("FilesPath", folder);

  s_LogFile = SafeCreateFile(logPath, false);
  // Without error.log the report is given up and undone: the ini is closed and deleted first, so
  // that it does not keep the folder from being removed.
  if (s_LogFile < 0)
  {
    ini.Close();
    SafeDeleteFile(iniPath);
    SafeRemoveFolder(folder);
    SafeWriteStandardError("The crash report could not be written\n");
    return false;
  }
  // Goes up only when an entry is written, so the numbers have no gaps: the first added file is
  // File03 after a good dump, but File02 when the dump failed.
  int fileNumber = 1;
  ini.FileKey(fileNumber++, logPath, "Error log");

  char now[64];
  SafeFormatTimeStamp(SafeNowSeconds(), now, sizeof(now));
  const CrashRegisters& r = context.registers;
  s_LogFill = 0;
  LogPrintf("%s [version: %s]\r\n\r\n", m_AppName.c_str(), m_InfoText.c_str());
  LogPrintf("%s caused %s (0x%08x)\r\n", moduleName, GetCrashExceptionName(context.exceptionCode), context.exceptionCode);
  LogPrintf("  in module %s at %04x:%016llx.\r\n\r\n", moduleName, (unsigned)r.cs, (unsigned long long)r.rip);
  LogPrintf("Error occurred at %s.\r\n", now);
  ini.Key("Time", now);
  LogPrintf("%s, run by %s.\r\n", m_ExecutablePath.c_str(), m_UserName.c_str());
  SafeMemoryStatus memory;
  if (SafeReadMemoryStatus(memory))
  {
    // Whole percent, rounded down: 16000 in total with 4000 available gives 12000 * 100 / 16000 =
    // 75. A total of 0 gives 0 instead of a division by zero.
    uint64_t used = memory.totalPhysical > 0 ? (memory.totalPhysical - memory.availablePhysical) * 100 / memory.totalPhysical : 0;
    LogPrintf("%d%% memory in use.\r\n", (int)used);
    LogPrintf("%llu MB physical memory [%llu MB free].\r\n", (unsigned long long)RoundUpMB(memory.totalPhysical),
              (unsigned long long)RoundUpMB(memory.availablePhysical));
    LogPrintf("%llu MB paging file [%llu MB free].\r\n", (unsigned long long)RoundUpMB(memory.totalSwap),
              (unsigned long long)RoundUpMB(memory.freeSwap));
    LogPrintf("%llu MB user address space [%llu MB free].\r\n", (unsigned long long)RoundUpMB(memory.totalVirtual),
              (unsigned long long)RoundUpMB(memory.availableVirtual));
  }
  // The address line needs both the access violation code and access details from the signal;
  // without the details it is left out rather than printed with a meaningless address.
  if (context.exceptionCode == 0xC0000005 && context.hasAccessInfo)
    LogPrintf("%s location %016llx caused an access violation.\r\n", context.accessIsWrite == 0 ? "Read from" : "Write to",
              (unsigned long long)context.faultAddress);
  LogPrintf("\r\nContext:\r\n");
  LogPrintf("RDI:    0x%016llx  RSI: 0x%016llx  RAX:   0x%016llx\r\n", (unsigned long long)r.rdi, (unsigned long long)r.rsi, (unsigned long long)r.rax);
  LogPrintf("RBX:    0x%016llx  RCX: 0x%016llx  RDX:   0x%016llx\r\n", (unsigned long long)r.rbx, (unsigned long long)r.rcx, (unsigned long long)r.rdx);
  LogPrintf("RIP:    0x%016llx  RBP: 0x%016llx  SegCs: 0x%016llx\r\n", (unsigned long long)r.rip, (unsigned long long)r.rbp, (unsigned long long)r.cs);
  LogPrintf("EFlags: 0x%016llx  RSP: 0x%016llx  SegSs: 0x%016llx\r\n", (unsigned long long)r.eflags, (unsigned long long)r.rsp, (unsigned long long)r.ss);
  LogPrintf("R8:    0x%016llx  R9: 0x%016llx  R10:   0x%016llx\r\n", (unsigned long long)r.r8, (unsigned long long)r.r9, (unsigned long long)r.r10);
  LogPrintf("R11:    0x%016llx  R12: 0x%016llx  R13:   0x%016llx\r\n", (unsigned long long)r.r11, (unsigned long long)r.r12, (unsigned long long)r.r13);
  LogPrintf("R14:    0x%016llx  R15: 0x%016llx\r\n", (unsigned long long)r.r14, (unsigned long long)r.r15);
  LogPrintf("\r\nBytes at CS:EIP:\r\n");
  for (int i = 0; i < 16; ++i)
  {
    unsigned char byte;
    if (SafeReadMemory(r.rip + (uint64_t)i, &byte, 1) == 1)
      LogPrintf("%02x ", byte);
    else
      LogPrintf("?? ");
  }
  // Every module, at any address: the whole 64-bit address space is listed.
  for (int i = 0; i < moduleCount; ++i)
    WriteModuleBlock(i + 1, s_Modules[i]);
  LogPrintf("\r\n== [end of %s] ==\r\n", "error.log");
  // Needed before the close, as up to 8192 bytes are still waiting in the buffer.
  FlushLog();
  SafeClose(s_LogFile);
  s_LogFile = -1;

  // The dump comes after the log is complete and closed, so trouble while writing it cannot cost
  // the text report.
  int dump = SafeCreateFile(dumpPath, false);
  if (dump >= 0)
  {
    MiniDumpWriter writer = s_DumpWriter != nullptr ? s_DumpWriter : WriteMiniDump;
    bool written = writer(dump, context, s_Modules, moduleCount);
    SafeClose(dump);
    // Entered in the ini only after the writer succeeds; a partly written dump is deleted and not
    // listed.
    if (written)
      ini.FileKey(fileNumber++, dumpPath, "Error dump");
    else
    {
      SafeDeleteFile(dumpPath);
      SafeWriteStandardError("The crash dump could not be written: ");
      SafeWriteStandardError(dumpPath);
      SafeWriteStandardError("\n");
    }
  }
  else
  {
    SafeWriteStandardError("The crash dump could not be created: ");
    SafeWriteStandardError(dumpPath);
    SafeWriteStandardError("\n");
  }
  // These files are listed by path, not copied into the folder.
  for (const CrashReportFile& file : m_Files)
  {
    if (!FileExists(file.path.c_str()))
      continue;   // a report names only what it can carry
    char key[100];
    SafeFormat(key, sizeof(key), "File%02d", fileNumber++);
    ini.Key(key, file.iniValue.c_str());
  }
  ini.Close();

  // Silent drops only this message; the report has been written either way.
  if (!m_Silent)
  {
    size_t end = SafeLength(folder);
    if (end > 0)
      folder[end - 1] = '\0';   // the name without its closing '/'

    // No dialog can be shown from a signal handler; the message goes to standard error.
    char message[2048];
    // The folder path starts with the base folder in this case, so skipping that many characters
    // leaves the bare name: base "/games/x/" (9 characters) turns "/games/x/Crash_1" into
    // "Crash_1". In the fallback case the prefix differs, so the full path is shown.
    if (besideGame)
      SafeFormat(message, sizeof(message),
                 "Oops!\nThe game crashed.\nThe crash report folder named \"%s\" next to game executable.\n"
                 "It would be great if you'd send it to the developer of the game!\n",
                 folder + m_BaseFolder.size());
    else
      SafeFormat(message, sizeof(message),
                 "Oops!\nThe game crashed.\nThe folder of the game cannot be written to: the crash report folder is \"%s\".\n"
                 "It would be great if you'd send it to the developer of the game!\n",
                 folder);
    SafeWriteStandardError(message);
  }
  s_ReportInProgress = false;
  return true;
}

void CrashHandler::SetMiniDumpWriterForTesting(MiniDumpWriter writer)
{
  s_DumpWriter = writer;
}

void CrashHandler::ResetReportStateForTesting()
{
  s_ReportAttempted = false;
  s_ReportInProgress = false;
}
