#include "PlatformDependent/WinPlayer/CallStackWalker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/CrashHandler/ProcessIdentity.h"
#include "Platform/CrashHandler/SignalSafe.h"
#include "Platform/StackWalk/StackUnwinder.h"
#include "Platform/StackWalk/SymbolLookup.h"
#include "Platform/WinAPI/PlatformSystemInfo.h"
#include "PlatformDependent/Win/File.h"

namespace
{
const char* const kSymbolTypeTexts[] = {"-nosymbols-", "COFF", "CV", "PDB", "-exported-", "-deferred-", "SYM", "DIA", "Virtual"};
// The options the symbol library runs with: line numbers, no critical-error dialogs.
const uint32_t kSymbolOptions = 0x210;

std::string s_SymbolServer;

int SymbolTypeOf(SymbolKind kind)
{
  switch (kind)
  {
  case kSymbolsDebugInfo: return 3;
  case kSymbolsTable: return 6;
  case kSymbolsExported: return 4;
  default: return 0;
  }
}

void CopyText(char* to, const std::string& from)
{
  size_t length = from.size() < StackFrameInfo::kTextSize - 1 ? from.size() : StackFrameInfo::kTextSize - 1;
  memcpy(to, from.data(), length);
  to[length] = '\0';
}

std::string Environment(const char* name)
{
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

unsigned long long Address(uint64_t address)
{
  return (unsigned long long)address;
}
}

const char* GetSymbolTypeText(int symbolType)
{
  if (symbolType < 0 || symbolType >= (int)(sizeof(kSymbolTypeTexts) / sizeof(kSymbolTypeTexts[0])))
    return "-unknown-";
  return kSymbolTypeTexts[symbolType];
}

struct CallStackWalker::Walk
{
  CallStackWalker* walker = nullptr;
  int frameLimit = 0;
  int frameCount = 0;
  int repeats = 0;
  bool ended = false;
  StackFrameInfo frame;
};

CallStackWalker::CallStackWalker(int options, const char* symbolPath, int processID)
    : m_ProcessID(processID), m_Options(options)
{
  if (symbolPath != nullptr)
  {
    m_SymbolPath = symbolPath;
    m_HasSymbolPath = true;
    m_Options |= kStackWalkSearchPath;
  }
}

CallStackWalker::~CallStackWalker()
{
  delete m_Symbols;
}

void CallStackWalker::SetSymbolServer(const char* address)
{
  s_SymbolServer = address != nullptr ? address : "";
}

std::string CallStackWalker::BuildSearchPath() const
{
  std::string path;
  auto add = [&path](const std::string& part) { path += part + ";"; };
  if (m_HasSymbolPath)
    add(m_SymbolPath);
  add(".");
  add(GetEngineCurrentDirectory().c_str());
  char executable[4096];
  if (GetProcessExecutablePath(executable, sizeof(executable)))
  {
    std::string folder = executable;
    size_t slash = folder.find_last_of("\\/:");
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    if (!folder.empty())
      add(folder);
  }
  for (const char* name : {"_NT_SYMBOL_PATH", "_NT_ALTERNATE_SYMBOL_PATH"})
    if (getenv(name) != nullptr)
      add(Environment(name));
  if (getenv("SYSTEMROOT") != nullptr)
  {
    add(Environment("SYSTEMROOT"));
    add(Environment("SYSTEMROOT") + "/system32");
  }
  if ((m_Options & kStackWalkSymbolServer) != 0 && !s_SymbolServer.empty())
  {
    std::string cache = getenv("SYSTEMDRIVE") != nullptr ? Environment("SYSTEMDRIVE") + "/websymbols" : PlatformGetUserCacheFolder() + "/websymbols";
    add("SRV*" + cache + "*" + s_SymbolServer);
  }
  if (path.size() > 4096)
    path.resize(4096);
  return path;
}

bool CallStackWalker::LoadSymbolModules()
{
  if (m_ModulesLoaded)
    return true;
  if (m_ProcessID != 0 && (uint32_t)m_ProcessID != SafeProcessID())
  {
    OnLibraryError("Error while initializing dbghelp.dll", 0, 0);
    return false;
  }
  m_SearchPath = (m_Options & kStackWalkSearchPath) != 0 ? BuildSearchPath() : std::string();
  if (m_Symbols == nullptr)
  {
    // The library looks for separate debug files in the folders of the path (the
    // symbol-server entry is for a downloader, not for it).
    std::string folders;
    size_t start = 0;
    while (start < m_SearchPath.size())
    {
      size_t end = m_SearchPath.find(';', start);
      if (end == std::string::npos)
        end = m_SearchPath.size();
      std::string part = m_SearchPath.substr(start, end - start);
      if (!part.empty() && part.compare(0, 4, "SRV*") != 0)
        folders += (folders.empty() ? "" : ":") + part;
      start = end + 1;
    }
    int error = 0;
    m_Symbols = SymbolLookup::Open(folders, error);
    if (m_Symbols == nullptr)
    {
      OnLibraryError("SymInitialize", (uint32_t)error, 0);
      OnLibraryError("Error while initializing dbghelp.dll", 0, 0);
      return false;
    }
    char user[1024];
    if (!GetProcessUserName(user, sizeof(user)))
      user[0] = '\0';
    OnSymbolsReady(m_SearchPath.c_str(), kSymbolOptions, user);
  }
  int registered = 0;
  for (const SymbolModule& module : m_Symbols->Modules())
  {
    // Shared objects carry no version resource: the file version is always 0.
    const char* loaded = module.debugFile.empty() ? module.imagePath.c_str() : module.debugFile.c_str();
    uint32_t size = module.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)module.size;
    OnModuleLoaded(module.imagePath.c_str(), module.name.c_str(), module.base, size, 0, GetSymbolTypeText(SymbolTypeOf(module.kind)),
                   loaded, 0);
    ++registered;
  }
  m_ModulesLoaded = registered > 0;
  return m_ModulesLoaded;
}

bool CallStackWalker::VisitStep(StackStepResult result, const StackFrameAddresses& frame, void* walk)
{
  Walk& w = *static_cast<Walk*>(walk);
  return w.walker->Step(w, result, frame);
}

bool CallStackWalker::Step(Walk& walk, StackStepResult result, const StackFrameAddresses& addresses)
{
  if (walk.frameCount >= walk.frameLimit)
    return false;
  if (result == kStackStepFailed)
  {
    OnLibraryError("StackWalk64", 0, addresses.programCounter);
    return false;
  }
  if (result == kStackEnd)
    return false;

  StackFrameInfo& frame = walk.frame;
  memset(&frame, 0, sizeof(frame));
  const uint64_t pc = addresses.programCounter;
  frame.address = pc;
  if (pc == addresses.returnAddress)
  {
    if (m_MaxRepeatCount > 0 && walk.repeats > m_MaxRepeatCount)
    {
      OnLibraryError("StackWalk64-Endless-Callstack!", 0, pc);
      return false;
    }
    ++walk.repeats;
  }
  else
    walk.repeats = 0;

  if (pc != 0)
  {
    // After a call the counter points past it, possibly into the next line.
    const uint64_t at = addresses.programCounterIsReturn ? pc - 1 : pc;
    std::string name;
    uint64_t offset = 0;
    int error = 0;
    if (m_Symbols->FindSymbol(at, name, offset, error))
    {
      CopyText(frame.name, name);
      std::string shortName = SymbolLookup::DemangleNameOnly(name);
      std::string fullName = SymbolLookup::Demangle(name);
      CopyText(frame.shortName, shortName.empty() ? name : shortName);
      CopyText(frame.fullName, fullName.empty() ? name : fullName);
      frame.offsetFromSymbol = offset + (pc - at);
    }
    else
      OnLibraryError("SymGetSymFromAddr64", (uint32_t)error, pc);
    std::string file;
    int line = 0;
    if (m_Symbols->FindLine(at, file, line, error))
    {
      CopyText(frame.fileName, file);
      frame.lineNumber = (uint32_t)line;
    }
    else
      OnLibraryError("SymGetLineFromAddr64", (uint32_t)error, pc);
    if (const SymbolModule* module = m_Symbols->FindModule(at))
    {
      frame.symbolType = GetSymbolTypeText(SymbolTypeOf(module->kind));
      CopyText(frame.moduleName, module->name);
      frame.moduleBase = module->base;
      CopyText(frame.loadedImageName, module->debugFile.empty() ? module->imagePath : module->debugFile);
    }
    else
      OnLibraryError("SymGetModuleInfo64", 0, pc);
  }
  OnFrame(walk.frameCount == 0 ? kFirstFrame : kNextFrame, frame);
  ++walk.frameCount;
  if (addresses.returnAddress == 0)
  {
    OnFrame(kLastFrame, frame);
    walk.ended = true;
    return false;
  }
  return true;
}

void CallStackWalker::FinishWalk(Walk& walk)
{
  if (!walk.ended && walk.frameCount > 0)
    OnFrame(kLastFrame, walk.frame);
}

bool CallStackWalker::WalkStack(uint32_t threadID, const CrashContext* context, int frameLimit)
{
  if (!m_ModulesLoaded)
    LoadSymbolModules();
  if (m_Symbols == nullptr)
    return false;
  const bool otherThread = context == nullptr && threadID != 0 && threadID != SafeThreadID();
  Walk* walk = new Walk();
  walk->walker = this;
  walk->frameLimit = frameLimit;
  bool started = true;
  if (frameLimit > 0 || otherThread)
    started = context != nullptr ? UnwindFromRegisters(context->registers, VisitStep, walk)
              : otherThread      ? UnwindOtherThread(threadID, VisitStep, walk)
                                 : UnwindCurrentThread(VisitStep, walk);
  if (started)
    FinishWalk(*walk);
  delete walk;
  return started;
}

bool CallStackWalker::WalkFrames(StackFrameSource& source, int frameLimit)
{
  if (!m_ModulesLoaded)
    LoadSymbolModules();
  if (m_Symbols == nullptr)
    return false;
  Walk* walk = new Walk();
  walk->walker = this;
  walk->frameLimit = frameLimit;
  for (;;)
  {
    StackFrameAddresses frame;
    StackStepResult result = walk->frameCount < frameLimit ? source.Next(frame) : kStackEnd;
    if (!Step(*walk, result, frame))
      break;
  }
  FinishWalk(*walk);
  delete walk;
  return true;
}

void CallStackWalker::Print(const char* format, ...)
{
  char text[2048];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  OnText(text);
}

void CallStackWalker::OnSymbolsReady(const char* searchPath, uint32_t symbolOptions, const char* userName)
{
  Print("SymInit: Symbol-SearchPath: '%s', symOptions: %u, UserName: '%s'\n", searchPath, symbolOptions, userName);
  std::string system, release, machine;
  if (PlatformGetKernelVersion(system, release, machine))
  {
    int major = 0, minor = 0, build = 0;
    sscanf(release.c_str(), "%d.%d.%d", &major, &minor, &build);
    Print("OS-Version: %d.%d.%d (%s) 0x%x-0x%x\n", major, minor, build, release.c_str(), 0u, 0u);
  }
}

void CallStackWalker::OnModuleLoaded(const char* imagePath, const char* moduleName, uint64_t base, uint32_t size, uint32_t result,
                                     const char* symbolType, const char* loadedImageName, uint64_t fileVersion)
{
  if (fileVersion != 0)
    Print("%s:%s (%016llX), size: %u (result: %u), SymType: '%s', PDB: '%s', fileVersion: %u.%u.%u.%u\n", imagePath, moduleName,
          Address(base), size, result, symbolType, loadedImageName, (unsigned)(fileVersion >> 48) & 0xFFFF,
          (unsigned)(fileVersion >> 32) & 0xFFFF, (unsigned)(fileVersion >> 16) & 0xFFFF, (unsigned)fileVersion & 0xFFFF);
  else
    Print("%s:%s (%016llX), size: %u (result: %u), SymType: '%s', PDB: '%s'\n", imagePath, moduleName, Address(base), size, result,
          symbolType, loadedImageName);
}

void CallStackWalker::OnFrame(StackFrameKind kind, const StackFrameInfo& frame)
{
  if (kind == kLastFrame || frame.address == 0)
    return;
  const char* name = frame.fullName[0] != '\0'    ? frame.fullName
                     : frame.shortName[0] != '\0' ? frame.shortName
                     : frame.name[0] != '\0'      ? frame.name
                                                  : "(function-name not available)";
  if (frame.fileName[0] != '\0')
    Print("(0x%016llX) %s (%u): %s\n", Address(frame.address), frame.fileName, frame.lineNumber, name);
  else
    Print("(0x%016llX) (%s): %s: %s\n", Address(frame.address), frame.moduleName[0] != '\0' ? frame.moduleName : "(module-name not available)",
          "(filename not available)", name);
}

void CallStackWalker::OnLibraryError(const char* functionName, uint32_t errorCode, uint64_t address)
{
  Print("ERROR: %s, GetLastError: %u (Address: %016llX)\n", functionName, errorCode, Address(address));
}

void CallStackWalker::OnText(const char* text)
{
  // Debug output: standard error, where a debugger or the log sees it.
  fputs(text, stderr);
}
