#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include "PlatformDependent/Win/File.h"
#include "Platform/WinAPI/ConsoleStreams.h"
#include "Platform/WinAPI/PlatformProcess.h"
#include "Runtime/Mono/Binding/MonoAdapters.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/RuntimeLibrary.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Utilities/ErrorDetails.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
  const char* const kRootDomainName = "Zentu Root Domain";
  const char* const kRuntimeVersion = "v2.0.50727";
  const char* const kAbortText = "Received abort signal from the operating system\n";
  const char* const kSuspendVariable = "MONO_THREADS_SUSPEND";

  void PrintRuntimeText(const char* text, mono_bool)
  {
    if (text != nullptr)
      ConsolePrintf("%s", text);
  }
  // The runtime's debug format whose line tables the stack traces read.
  const int kMonoDebugFormatMono = 1;
  // Same limit as the Windows conversion buffer: 998 bytes and the terminator.
  const std::size_t kArgumentBufferBytes = 999;

  MonoPathList& PlatformAssemblyDirectories()
  {
    static MonoPathList* list = new MonoPathList();
    return *list;
  }

  void ConsolePrompt(const char* text, const char* caption)
  {
    ConsolePrintf("%s: %s\n", caption, text);
    if (IsStandardInputInteractive())
    {
      char line[16];
      std::fgets(line, sizeof(line), stdin);
    }
  }
  DebuggerAttachPrompt g_Prompt = &ConsolePrompt;

  // Cuts an argument to the conversion buffer without splitting a UTF-8 sequence.
  char* DuplicateArgument(const EngineString& argument)
  {
    std::size_t length = argument.size();
    if (length > kArgumentBufferBytes - 1)
    {
      length = kArgumentBufferBytes - 1;
      while (length > 0 && (static_cast<unsigned char>(argument[length]) & 0xC0) == 0x80)
        --length;
    }
    char* copy = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, argument.data(), length);
    copy[length] = '\0';
    return copy;
  }

  void ReleaseLibrary()
  {
    CloseRuntimeLibrary(gMono.module);
    gMono = MonoFunctionTable();
    ResetMonoAdapters();
  }

  // The stock runtime ends the process when it finds no core library, so the
  // start checks for it first.
  bool HasCoreLibrary(const MonoPathList& searchPaths)
  {
    for (const EngineString& path : searchPaths)
      if (FileExists(JoinPath(path, EngineString("mscorlib.dll"))))
        return true;
    return false;
  }

  // Profiling only: with "--jitmap" in MONO_ENV_OPTIONS (the runtime's own option, which
  // only its command-line driver reads) every method the runtime compiles, and its
  // trampolines, are written to /tmp/perf-<pid>.map for perf, through the runtime's
  // profiler callbacks. Entries are never removed: the map is for one profiled run.
  struct JitMapProfiler;
  std::FILE* g_JitMap = nullptr;
  using JitDoneCallback = void (*)(JitMapProfiler*, MonoMethod*, void*);
  using CodeBufferCallback = void (*)(JitMapProfiler*, const unsigned char*, std::uint64_t, int, const void*);

  void WriteJitMapMethod(JitMapProfiler*, MonoMethod* method, void* jitInfo)
  {
    using CodeStart = void* (*)(void*);
    using CodeSize = int (*)(void*);
    using FullName = char* (*)(MonoMethod*, mono_bool);
    static const auto start = reinterpret_cast<CodeStart>(FindRuntimeLibrarySymbol(gMono.module, "mono_jit_info_get_code_start"));
    static const auto size = reinterpret_cast<CodeSize>(FindRuntimeLibrarySymbol(gMono.module, "mono_jit_info_get_code_size"));
    static const auto fullName = reinterpret_cast<FullName>(FindRuntimeLibrarySymbol(gMono.module, "mono_method_full_name"));
    if (start == nullptr || size == nullptr || fullName == nullptr)
      return;
    char* name = fullName(method, true);
    std::fprintf(g_JitMap, "%llx %x %s\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(start(jitInfo))), unsigned(size(jitInfo)), name != nullptr ? name : "?");
    std::fflush(g_JitMap);
    gMono.g_free(name);
  }

  void WriteJitMapCodeBuffer(JitMapProfiler*, const unsigned char* buffer, std::uint64_t size, int type, const void* data)
  {
    // A method's own buffer comes through the compiled-method callback with its name.
    if (type == 0)
      return;
    static const char* const kTypes[] = {"method", "method trampoline", "unbox trampoline", "imt trampoline", "generics trampoline", "specific trampoline", "helper", "monitor", "delegate invoke", "exception handling"};
    const char* kind = type >= 0 && type < int(sizeof(kTypes) / sizeof(kTypes[0])) ? kTypes[type] : "code";
    // A specific trampoline's data is its name.
    const char* name = type == 5 && data != nullptr ? static_cast<const char*>(data) : "";
    std::fprintf(g_JitMap, "%llx %llx [runtime %s] %s\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(buffer)), static_cast<unsigned long long>(size), kind, name);
    std::fflush(g_JitMap);
  }

  void StartJitMapWhenAsked()
  {
    const char* options = GetEnvironmentValue("MONO_ENV_OPTIONS");
    if (options == nullptr || std::strstr(options, "--jitmap") == nullptr || g_JitMap != nullptr)
      return;
    using Create = void* (*)(JitMapProfiler*);
    using SetJitDone = void (*)(void*, JitDoneCallback);
    using SetCodeBuffer = void (*)(void*, CodeBufferCallback);
    const auto create = reinterpret_cast<Create>(FindRuntimeLibrarySymbol(gMono.module, "mono_profiler_create"));
    const auto setJitDone = reinterpret_cast<SetJitDone>(FindRuntimeLibrarySymbol(gMono.module, "mono_profiler_set_jit_done_callback"));
    const auto setCodeBuffer = reinterpret_cast<SetCodeBuffer>(FindRuntimeLibrarySymbol(gMono.module, "mono_profiler_set_jit_code_buffer_callback"));
    if (create == nullptr || setJitDone == nullptr || setCodeBuffer == nullptr)
      return;
    char path[64];
    std::snprintf(path, sizeof(path), "/tmp/perf-%d.map", PlatformCurrentProcessId());
    g_JitMap = std::fopen(path, "w");
    if (g_JitMap == nullptr)
      return;
    void* handle = create(nullptr);
    setJitDone(handle, &WriteJitMapMethod);
    setCodeBuffer(handle, &WriteJitMapCodeBuffer);
  }
}

const MonoPathList& GetPlatformAssemblyDirectories()
{
  return PlatformAssemblyDirectories();
}

void SetDebuggerAttachPrompt(DebuggerAttachPrompt prompt)
{
  g_Prompt = prompt != nullptr ? prompt : &ConsolePrompt;
}

bool LoadScriptingRuntime(const MonoPathList& searchPaths, const EngineString& configDirectory, const EngineString& libraryPath)
{
  void* module = OpenRuntimeLibrary(libraryPath.c_str());
  if (module == nullptr)
  {
    LogErrorDetail(FormatToString("Unable to load mono library from %s", libraryPath.c_str()).c_str());
    return false;
  }

  // A library that fails to bind leaves a runtime loaded earlier untouched.
  MonoAdapterState* previous = SaveMonoAdapters();
  PrepareMonoAdapters(module);
  MonoFunctionTable table = {};
  void** slots = reinterpret_cast<void**>(&table);
  const char* const* names = GetMonoFunctionNames();
  bool allFound = true;
  for (int i = 0; i < kMonoFunctionCount; ++i)
  {
    void* function = FindRuntimeLibrarySymbol(module, names[i]);
    if (function == nullptr)
      function = FindMonoAdapter(names[i]);
    if (function == nullptr)
    {
      EngineString line("mono: function ");
      line += names[i];
      line += " not found";
      LogErrorDetail(line.c_str());
      allFound = false;
    }
    slots[i] = function;
  }
  if (!allFound)
  {
    CloseRuntimeLibrary(module);
    RestoreMonoAdapters(previous);
    return false;
  }
  DiscardSavedMonoAdapters(previous);
  table.module = module;
  table.addRawInternalCall = reinterpret_cast<void (*)(const char*, const void*)>(
      FindRuntimeLibrarySymbol(module, "mono_dangerous_add_raw_internal_call"));
  table.threadInfoDetach = reinterpret_cast<void (*)()>(FindRuntimeLibrarySymbol(module, "mono_thread_info_detach"));
  gMono = table;

  std::vector<EngineString, STLAllocator<EngineString> > arguments = ReadProcessArguments();
  std::vector<char*> argv;
  for (const EngineString& argument : arguments)
    argv.push_back(DuplicateArgument(argument));
  argv.push_back(nullptr);

  bool started = StartScriptingRuntime(searchPaths, configDirectory, int(arguments.size()), const_cast<const char**>(argv.data()));
  for (char* argument : argv)
    std::free(argument);
  if (started)
    return true;

  LogErrorDetail("mono: initialization failed");
  ReleaseLibrary();
  return false;
}

bool StartScriptingRuntime(const MonoPathList& searchPaths, EngineString configDirectory, int argc, const char** argv)
{
  if (std::getenv("ZENTU_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr)
    g_Prompt("You can attach a debugger now if you want", "Debug");

  // The runtime's default hybrid suspend aborts ("Cannot transition thread ... from
  // STATE_BLOCKING with DO_BLOCKING") when a thread parked in a blocking region takes a
  // contended runtime lock, now and then at start-up; preemptive suspend stops threads by
  // signal whatever they are doing and has no such states. The runtime reads the choice
  // once, as it starts; a choice the user made stays.
  struct SuspendChoice
  {
    const bool chosen = GetEnvironmentValue(kSuspendVariable) == nullptr;
    SuspendChoice()
    {
      if (chosen)
        SetEnvironmentValue(kSuspendVariable, "preemptive");
    }
    ~SuspendChoice()
    {
      if (chosen)
        SetEnvironmentValue(kSuspendVariable, nullptr);
    }
  } suspendChoice;
  SetupMonoPaths(searchPaths, configDirectory);
  InstallAbortSignalHandler(&HandleAbortSignal);

  const InheritedIgnoredSignals ignored = RecordInheritedIgnoredSignals();
  // The runtime's own notes (a missing runtime version, say) go into the log like ours
  // instead of onto the terminal before the log opens.
  gMono.mono_trace_set_print_handler(&PrintRuntimeText);
  gMono.mono_trace_set_printerr_handler(&PrintRuntimeText);
  gMono.mono_set_signal_chaining(true);
  gMono.mono_set_defaults(0, gMono.mono_parse_default_optimizations(nullptr));
  gMono.mono_set_commandline_arguments(argc, argv, nullptr);

  // The stock runtime reads its library maps only when asked, gives stack traces
  // line numbers only with its debug tables, and exits on a missing core library.
  ParseRuntimeConfiguration();
  for (const EngineString& path : searchPaths)
  {
    EngineString helper = JoinPath(path, EngineString("libmono-native.so"));
    if (FileExists(helper))
    {
      MapRuntimeNativeHelper(GetFullPathOf(helper).c_str());
      break;
    }
  }
  gMono.mono_debug_init(kMonoDebugFormatMono);
  StartJitMapWhenAsked();
  if (!HasCoreLibrary(searchPaths))
    return false;

  if (gMono.mono_jit_init_version(kRootDomainName, kRuntimeVersion) == nullptr)
    return false;
  RestoreInheritedIgnoredSignals(ignored);
  gMono.mono_thread_set_main(gMono.mono_thread_current());
  gMono.mono_zentu_set_embeddinghostname("Zentu");
  gMono.mono_runtime_unhandled_exception_policy_set(0);
  RegisterAllInternalCalls();
  return true;
}

EngineString JoinMonoPaths(const MonoPathList& paths)
{
  EngineString joined;
  for (std::size_t i = 0; i < paths.size(); ++i)
  {
    if (i != 0)
      joined += ':';
    joined += paths[i];
  }
  return joined;
}

void SetupMonoPaths(const MonoPathList& searchPaths, const EngineString& configDirectory)
{
  for (std::size_t i = 0; i < searchPaths.size(); ++i)
    ConsolePrintf("Mono path[%d] = '%s'\n", int(i), searchPaths[i].c_str());

  gMono.mono_set_dirs(searchPaths.empty() ? "" : searchPaths[0].c_str(), configDirectory.c_str());
  gMono.mono_set_assemblies_path(JoinMonoPaths(searchPaths).c_str());

  MonoPathList& absolute = PlatformAssemblyDirectories();
  for (const EngineString& path : searchPaths)
  {
    EngineString full = GetFullPathOf(path);
    ConvertBackslashesToSlashes(full);
    absolute.push_back(full);
  }
}

void CleanupScriptingRuntime(int exitCode)
{
  if (!IsScriptingRuntimeBound())
    return;
  // A script's foreground thread that never ends would keep the runtime's cleanup
  // waiting for ever: give it a bounded time, then end the process.
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> guard(lock);
    if (!finished.wait_for(guard, std::chrono::seconds(kRuntimeCleanupWaitSeconds), [&] { return done; }))
    {
      ConsolePrintf("Scripting runtime shutdown did not finish; a script thread is still running\n");
      FlushLogStreams();
      PlatformTerminateProcess(exitCode);
    }
  });

  gMono.mono_runtime_set_shutting_down();
  gMono.mono_threads_set_shutting_down();
  gMono.mono_thread_pool_cleanup();
  gMono.mono_thread_suspend_all_other_threads();
  gMono.mono_jit_cleanup(gMono.mono_get_root_domain());

  {
    std::lock_guard<std::mutex> guard(lock);
    done = true;
  }
  finished.notify_one();
  watchdog.join();
}

void UnloadScriptingRuntime()
{
  void* module = gMono.module;
  gMono = MonoFunctionTable();
  ResetMonoAdapters();
  if (module != nullptr)
    CloseRuntimeLibrary(module);
}

void HandleAbortSignal(int)
{
  WriteAbortSignalMessage(kAbortText);
}
