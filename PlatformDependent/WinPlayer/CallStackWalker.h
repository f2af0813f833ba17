#pragma once
// Turns a thread's stack into readable text: every module of the process is registered
// with the symbol library, then each frame is reported with its address, function,
// source file and line, and module. All text goes through the hooks below, which a
// user replaces to decide where it goes (the defaults write to standard error).
#include <cstdarg>
#include <cstdint>
#include <string>

#include "Platform/CrashHandler/CrashContext.h"
#include "Platform/StackWalk/StackFrameSource.h"

class SymbolLookup;

enum StackWalkOptions
{
  kStackWalkFileVersions = 0x08,   // read each module's file version
  kStackWalkSearchPath = 0x10,     // build the symbol search path
  kStackWalkSymbolServer = 0x20,   // and add a symbol-server entry to it
  kStackWalkAllOptions = 0x3F,
};

enum StackFrameKind
{
  kFirstFrame = 0,
  kNextFrame = 1,
  kLastFrame = 2,   // end of the walk
};

struct StackFrameInfo
{
  static const int kTextSize = 2048;
  uint64_t address;
  char name[kTextSize];        // the symbol's (mangled) name
  char shortName[kTextSize];   // only the name
  char fullName[kTextSize];    // demangled in full
  uint64_t offsetFromSymbol;
  uint32_t offsetFromLine;
  uint32_t lineNumber;
  char fileName[kTextSize];
  const char* symbolType;      // one of the fixed texts, or null
  char moduleName[kTextSize];
  uint64_t moduleBase;
  char loadedImageName[kTextSize];
};

class CallStackWalker
{
public:
  // symbolPath (or null) is searched first and implies kStackWalkSearchPath.
  // processID: 0 for this process, the only one that can be walked.
  CallStackWalker(int options = kStackWalkAllOptions, const char* symbolPath = nullptr, int processID = 0);
  virtual ~CallStackWalker();
  CallStackWalker(const CallStackWalker&) = delete;
  CallStackWalker& operator=(const CallStackWalker&) = delete;

  // Starts the symbol library and registers the modules; true at once once done.
  bool LoadSymbolModules();
  // threadID 0 (or the caller's own): the calling thread, from the caller of WalkStack;
  // another thread's ID: that thread, stopped for the length of the walk. `context`,
  // when given, holds the registers of a stopped or crashed thread (its stack must still
  // be in place) and takes the place of both. False when the library is not ready or
  // the thread could not be stopped. frameLimit <= 0 walks nothing.
  bool WalkStack(uint32_t threadID, const CrashContext* context, int frameLimit);
  // Walks a stack known in advance (recorded elsewhere, or made up).
  bool WalkFrames(StackFrameSource& source, int frameLimit);

  // The search path handed to the library (after LoadSymbolModules).
  const std::string& GetSearchPath() const { return m_SearchPath; }
  // The address of the symbol server of kStackWalkSymbolServer ("" leaves the entry out:
  // none is configured by default).
  static void SetSymbolServer(const char* address);
  // How many frames in a row may return to their own address before the walk gives up.
  void SetMaxRepeatCount(int count) { m_MaxRepeatCount = count; }

protected:
  virtual void OnSymbolsReady(const char* searchPath, uint32_t symbolOptions, const char* userName);
  virtual void OnModuleLoaded(const char* imagePath, const char* moduleName, uint64_t base, uint32_t size, uint32_t result,
                              const char* symbolType, const char* loadedImageName, uint64_t fileVersion);
  virtual void OnFrame(StackFrameKind kind, const StackFrameInfo& frame);
  virtual void OnLibraryError(const char* functionName, uint32_t errorCode, uint64_t address);
  virtual void OnText(const char* text);

private:
  struct Walk;
  static bool VisitStep(StackStepResult result, const StackFrameAddresses& frame, void* walk);
  bool Step(Walk& walk, StackStepResult result, const StackFrameAddresses& frame);
  void FinishWalk(Walk& walk);
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::string BuildSearchPath() const;

  SymbolLookup* m_Symbols = nullptr;
  int m_ProcessID = 0;
  bool m_ModulesLoaded = false;
  std::string m_SymbolPath;
  bool m_HasSymbolPath = false;
  int m_Options = 0;
  int m_MaxRepeatCount = 1000;
  std::string m_SearchPath;
};

// The fixed symbol type texts ("-nosymbols-", "COFF", ... "Virtual") by type number,
// "-unknown-" outside the table.
const char* GetSymbolTypeText(int symbolType);
