// The sample game's first level as the player runs it in a window, but headless: the
// OpenGL device on EGL (llvmpipe) drawing into a headless window's pbuffer, the sound
// on SDL's dummy driver, the frame the windowed player runs (RunPlayerFrame). The
// engine side times 300 frames on the main thread (Google Benchmark's CPU time is the
// calling thread's: scripts, culling, the render loops, GUI, the audio update and the
// device calls, not llvmpipe's rasteriser threads). The peer is the GL calls of 300
// frames of the same level recorded through the back end's entry-point table and
// replayed by a plain loop with direct calls. The game clock advances 1/300 s a frame,
// so the level stays the courtyard for every frame measured and recorded (it moves on
// at 2.5 s); the recorded frames are the 300 after the measured ones. The device client is
// made without its thread (multithreaded rendering off), so that the GL calls are on the
// main thread as the replay's are;
// "--threaded-device" keeps the windowed player's threaded client (the replay then
// takes the context over from the device's thread). "--unpaced" turns the quality
// level's vertical-sync limiter off, so the engine's frames run back to back as the
// replay's do (the game's own cadence sleeps most of each frame, leaving the caches
// cold for the next). PFB_PIXELS=<file> writes the last
// recorded frame's 800x600 RGBA pixels, to compare two builds' pictures.
// The binary starts the engine once (the scripting runtime cannot start twice), so it
// is a binary of its own; its data folder is the sample game's (a link beside it).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Platform/EGL/EGLContextSystem.h"
#include "Platform/GLContext/GLContextSystem.h"
#include "Platform/SDL2/SDLAudioBackend.h"
#include "Platform/Window/HeadlessWindowBackend.h"
#include "PlatformDependent/Win/ApplicationFolders.h"
#include "PlatformDependent/Win/SystemInfo.h"
#include "PlatformDependent/WinPlayer/MainWindow.h"
#include "PlatformDependent/WinPlayer/MainWindowInput.h"
#include "PlatformDependent/WinPlayer/PlayerPrefsFileStore.h"
#include "PlatformDependent/WinPlayer/ScreenManagerWin.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "PlatformDependent/WinPlayer/VideoMemory.h"
#include "Runtime/Allocator/EngineAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Application/DataFolder.h"
#include "Runtime/Application/EngineInitialization.h"
#include "Runtime/Application/EngineLifecycleHooks.h"
#include "Runtime/Application/PlayerLoop.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Platform/AudioKit/AudioOutput.h"
#include "bench/playerframe/GLTrace.h"

namespace
{
constexpr int kWarmUpFrames = 10;
constexpr int kFrames = 300;
constexpr double kFrameSeconds = 1.0 / 300.0;

// The windowed player's device runs behind the threaded client (the player settings'
// multithreaded rendering); by default the benchmark turns that setting off, so the
// client calls the device on the main thread and the GL calls are in its time. "--threaded-device" keeps the client.
bool s_ThreadedDevice = false;
bool ThreadedDevice() { return s_ThreadedDevice; }
bool s_Unpaced = false;

double ThreadSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The split of the engine's frame: each installed step of the loop timed on the main
// thread; the rest (scripts' Update and LateUpdate, the loop itself, the present) is
// the frame less the steps. The split's own clock reads are in the frame's time too;
// split_clock_reads_ms says how much.
PlayerLoopStepFunction s_Steps[kPlayerLoopStepCount];
double s_StepSeconds[kPlayerLoopStepCount];
long s_TimedSteps = 0;
template<int Step>
void TimedStep()
{
  const double before = ThreadSeconds();
  s_Steps[Step]();
  s_StepSeconds[Step] += ThreadSeconds() - before;
  ++s_TimedSteps;
}

// What the split's own clock reads add to the frame's time: the thread's CPU clock is
// a system call, two a step.
double StepClockSeconds()
{
  constexpr int kReads = 20000;
  double sink = 0.0;
  const double before = ThreadSeconds();
  for (int i = 0; i < kReads; ++i)
    sink += ThreadSeconds();
  benchmark::DoNotOptimize(sink);
  return 2.0 * (ThreadSeconds() - before) / kReads;
}
template<int... Steps>
void TimeSteps(std::integer_sequence<int, Steps...>)
{
  PlayerLoopHooks& hooks = GetPlayerLoopHooks();
  ((s_Steps[Steps] = hooks.steps[Steps], hooks.steps[Steps] = hooks.steps[Steps] != nullptr ? &TimedStep<Steps> : nullptr), ...);
}
void UntimeSteps()
{
  PlayerLoopHooks& hooks = GetPlayerLoopHooks();
  for (int i = 0; i < kPlayerLoopStepCount; ++i)
    if (s_Steps[i] != nullptr)
      hooks.steps[i] = s_Steps[i];
}

double s_GameClock = 0.0;
double GameClock() { return s_GameClock; }

bool Identity(EngineString& company, EngineString& product)
{
  PlayerSettings* settings = GetPlayerSettings();
  if (settings == nullptr)
    return false;
  company = settings->GetCompanyName();
  product = settings->GetProductName();
  return true;
}
PlayerPrefsFileStore s_Preferences(Identity);
constexpr ApplicationFolderSources kFolders = {&GetDataFolderPath, &Identity, &GetLocalAppDataLowFolder, &GetTempFolder};
int VideoMemory(const char** method) { return DetectVideoMemoryMB(nullptr, method); }
const GLCapsSources kCapsSources = {VideoMemory, nullptr, nullptr, nullptr};

struct Game
{
  std::unique_ptr<SDLAudioBackend> audio;
  std::unique_ptr<GLContextSystem> gl;
  HeadlessWindowBackend windows;
  std::string error;
  bool ready = false;
  gltrace::Trace trace;
  int framesRun = 0;
  std::vector<uint8_t> recordedPixels;
  std::vector<uint8_t> replayedPixels;
  bool pixelsChecked = false;
  unsigned replayErrors = 0;
  std::map<std::string, double> memory;
};
Game* s_Game = nullptr;

void Frame()
{
  s_GameClock += kFrameSeconds;
  RunPlayerFrame();
  ++s_Game->framesRun;
}

// The windowed player's start-up (PlayerMain) with the headless window and EGL.
bool StartGame(Game& game)
{
  const EngineString data = GetDataFolderPath();
  if (data.empty())
  {
    game.error = "no data folder beside the benchmark (build the SampleGame target)";
    return false;
  }
  // The game counts its runs in the preferences: keep them out of the user's.
  const std::string config = "/tmp/player_frame_bench_" + std::to_string(::getpid());
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  PlayerPrefs::SetStore(&s_Preferences);
  SetApplicationFolderSources(&kFolders);
  GetEngineLifecycleHooks().initScreenManager = InitScreenManagerWin;
  MonoPathList paths;
  paths.push_back(JoinPath(data, "Managed"));
  paths.push_back(JoinPath(data, "Mono"));
  if (!LoadScriptingRuntime(paths, JoinPath(data, "Mono/etc"), JoinPath(data, "Mono/mono.dll")))
  {
    game.error = "the scripting runtime did not start";
    return false;
  }
  SetWindowBackend(&game.windows);
  game.audio = SDLAudioBackend::Create();
  AudioKit::SetDefaultAudioBackend(game.audio.get());
  SetTimeManagerClock(GameClock);
  GfxDeviceSelectionHooks selection = GetGfxDeviceSelectionHooks();
  selection.multithreadedRendering = ThreadedDevice;
  SetGfxDeviceSelectionHooks(selection);
  if (!PlayerInitEngineNoGraphics(data, data))
  {
    game.error = "PlayerInitEngineNoGraphics failed";
    return false;
  }
  game.gl = CreateEGLContextSystem(game.error);
  if (game.gl == nullptr)
    return false;
  SetGLContextSystem(game.gl.get());
  SetGLCapsSources(&kCapsSources);
  SetGfxBackendCreator(kGfxRendererOpenGL, CreateGfxDeviceGLBackend);
  // The game's default screen, as the configuration dialog stores it when it is not
  // shown: 800x600 in a window.
  if (PlayerSettings* settings = GetPlayerSettings())
  {
    PlayerPrefs::SetInt(EngineString("Screenmanager Resolution Width"), settings->GetDefaultScreenWidth());
    PlayerPrefs::SetInt(EngineString("Screenmanager Resolution Height"), settings->GetDefaultScreenHeight());
    PlayerPrefs::SetInt(EngineString("Screenmanager Is Fullscreen mode"), settings->GetDefaultIsFullScreen() ? 1 : 0);
  }
  CreateMainWindow(game.windows, "SampleGame");
  StartMainWindowInput(gMainWindow);
  if (!InitializeGraphicsDevice() || GetGfxDevice().GetRenderer() != kGfxRendererOpenGL)
  {
    game.error = "no OpenGL device on EGL";
    return false;
  }
  ScreenManagerWin* screen = GetScreenManagerWinPtr();
  if (screen != nullptr)
    screen->GetDisplayModes().HoldHidden(true);
  if (!ApplyScreenPrefs() || !PlayerInitEngineGraphics())
  {
    game.error = "the engine's graphics did not start";
    return false;
  }
  LoadFirstLevel();
  SendStartupPauseAndFocus();
  gPlayerRunning = true;
  if (screen != nullptr)
    screen->GetDisplayModes().HoldHidden(false);
  gMainWindow->Show();
  if (s_Unpaced)
    if (QualitySettings* quality = GetQualitySettings())
      quality->SetVSyncCount(0);
  for (int i = 0; i < kWarmUpFrames; ++i)
    Frame();
  return true;
}


std::vector<uint8_t> ReadBackBuffer()
{
  GLint viewport[4] = {};
  gGL.glGetIntegerv(GL_VIEWPORT, viewport);
  gGL.glFinish();
  std::vector<uint8_t> pixels(size_t(800) * 600 * 4);
  gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gGL.glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (viewport[2] != 800 || viewport[3] != 600 || std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 0; }))
    pixels.clear();   // no picture to compare: the check fails
  return pixels;
}

void TakeMemorySnapshot();

double WallSeconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_playerframe_Courtyard_Engine(benchmark::State& state)
{
  if (!s_Game->ready)
  {
    state.SkipWithError(s_Game->error.c_str());
    return;
  }
  double threadSeconds = 0.0;
  s_TimedSteps = 0;
  TimeSteps(std::make_integer_sequence<int, kPlayerLoopStepCount>{});
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    const double before = ThreadSeconds();
    Frame();
    threadSeconds += ThreadSeconds() - before;
  }
  GetGfxDevice().FinishRendering();
  UntimeSteps();
  TakeMemorySnapshot();
  double steps = 0.0;
  for (int i = 0; i < kPlayerLoopStepCount; ++i)
    if (s_StepSeconds[i] * 1e3 / double(state.iterations()) >= 0.01)
    {
      state.counters[std::string("step_") + kPlayerLoopStepInfo[i].name + "_ms"] = s_StepSeconds[i] * 1e3 / double(state.iterations());
      steps += s_StepSeconds[i];
    }
  state.counters["rest_ms"] = (threadSeconds - steps) * 1e3 / double(state.iterations());
  state.counters["split_clock_reads_ms"] = StepClockSeconds() * double(s_TimedSteps) * 1e3 / double(state.iterations());
  state.counters["frames_per_second"] = double(state.iterations()) / WallSeconds(start);
  state.counters["main_thread_ms"] = 1e3 * threadSeconds / double(state.iterations());
}

// Records the next 300 frames once, then times their replay.
void BM_playerframe_Courtyard_ReplayedGLCalls(benchmark::State& state)
{
  if (!s_Game->ready)
  {
    state.SkipWithError(s_Game->error.c_str());
    return;
  }
  gltrace::Trace& trace = s_Game->trace;
  if (trace.frameEnds.empty())
  {
    // With the threaded client the calls are made on the device's thread, up to a frame
    // behind the main thread: the recording starts, each frame ends and the recording
    // stops while this thread owns the device, which waits until the device's thread
    // has run every queued command and let go of the context (without the thread the
    // ownership is a no-op). The recorder reads the client-array state it starts from
    // with the context current here.
    std::unique_ptr<gltrace::GLTraceRecorder> recorder;
    {
      ScopedGfxThreadOwnership ownership;
      recorder = std::make_unique<gltrace::GLTraceRecorder>(trace);
    }
    for (int i = 0; i < kFrames; ++i)
    {
      Frame();
      ScopedGfxThreadOwnership ownership;
      recorder->EndFrame();
    }
    ScopedGfxThreadOwnership ownership;
    recorder.reset();
    s_Game->recordedPixels = ReadBackBuffer();
    if (const char* out = std::getenv("PFB_PIXELS"))
    {
      if (FILE* f = std::fopen(out, "wb"))
      {
        std::fwrite(s_Game->recordedPixels.data(), 1, s_Game->recordedPixels.size(), f);
        std::fclose(f);
      }
    }
  }
  if (!trace.unsupported.empty())
  {
    std::string names = "calls the trace cannot replay:";
    for (const auto& [name, count] : trace.unsupported)
      names += " " + name + " x" + std::to_string(count);
    state.SkipWithError(names.c_str());
    return;
  }
  ScopedGfxThreadOwnership ownership;
  // Once: the whole trace in order, the last frame left unpresented, must leave the
  // picture the engine left.
  if (!s_Game->pixelsChecked)
  {
    s_Game->pixelsChecked = true;
    gGL.glGetError();
    for (size_t i = 0; i + 1 < trace.frameEnds.size(); ++i)
    {
      gltrace::ReplayFrames(trace, i, i + 1);
      GetGfxDevice().PresentFrame();
    }
    gltrace::ReplayFrames(trace, trace.frameEnds.size() - 1, trace.frameEnds.size());
    s_Game->replayErrors = gGL.glGetError();
    s_Game->replayedPixels = ReadBackBuffer();
    GetGfxDevice().PresentFrame();
  }
  if (s_Game->recordedPixels.empty() || s_Game->replayedPixels != s_Game->recordedPixels)
  {
    state.SkipWithError("the replayed frame's pixels differ from the engine's");
    return;
  }
  double threadSeconds = 0.0;
  size_t frame = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    const double before = ThreadSeconds();
    gltrace::ReplayFrames(trace, frame, frame + 1);
    // The frame's end as the device presents it.
    GetGfxDevice().PresentFrame();
    threadSeconds += ThreadSeconds() - before;
    frame = (frame + 1) % trace.frameEnds.size();
  }
  GetGfxDevice().FinishRendering();
  state.counters["frames_per_second"] = double(state.iterations()) / WallSeconds(start);
  state.counters["main_thread_ms"] = 1e3 * threadSeconds / double(state.iterations());
  state.counters["gl_error_after_replay"] = double(s_Game->replayErrors);
  state.counters["gl_calls_per_frame"] = double(trace.calls.size()) / double(trace.frameEnds.size());
  state.counters["client_array_copies_per_frame"] = double(trace.clientArraySnapshots) / double(trace.frameEnds.size());
  state.counters["payload_kb_per_frame"] = double(trace.payload.size()) / 1024.0 / double(trace.frameEnds.size());
}

// Resident kilobytes by mapping, from /proc/self/smaps: the file's name, or the kind
// of anonymous memory.
std::map<std::string, double> ResidentByMapping()
{
  std::map<std::string, double> kb;
  std::ifstream smaps("/proc/self/smaps");
  std::string line, current = "[anon]";
  while (std::getline(smaps, line))
  {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16 && line.find(':') > 16)
    {
      std::istringstream fields(line);
      std::string range, perms, offset, dev, inode, path;
      fields >> range >> perms >> offset >> dev >> inode >> path;
      current = path.empty() ? "[anon]" : path.substr(path.rfind('/') + 1);
    }
    else if (line.rfind("Rss:", 0) == 0)
      kb[current] += std::stod(line.substr(4));
  }
  return kb;
}

double StatusKilobytes(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::stod(line.substr(std::strlen(field)));
  return 0.0;
}

// What the process and the engine's allocators hold at the end of the measured frames
// (before the recording, whose trace would be counted in the heap), reported by the
// third benchmark.
void TakeMemorySnapshot()
{
  std::map<std::string, double>& m = s_Game->memory;
  m.clear();
  const double mb = 1.0 / (1024.0 * 1024.0);
  MemoryManager& manager = GetMemoryManager();
  for (int i = 0; i < manager.GetAllocatorCount(); ++i)
  {
    EngineAllocator* allocator = manager.GetAllocatorAt(i);
    const std::string name = allocator->GetName();
    m[name + "_used_MB"] = double(allocator->GetUsedBytes()) * mb;
    m[name + "_peak_MB"] = double(allocator->GetPeakUsedBytes()) * mb;
    m[name + "_reserved_MB"] = double(allocator->GetReservedBytes()) * mb;
    m[name + "_blocks"] = double(allocator->GetLiveBlockCount());
  }
  m["VmRSS_MB"] = StatusKilobytes("VmRSS:") / 1024.0;
  m["VmHWM_MB"] = StatusKilobytes("VmHWM:") / 1024.0;
  std::vector<std::pair<double, std::string>> largest;
  for (const auto& [name, kb] : ResidentByMapping())
    largest.emplace_back(kb, name);
  std::sort(largest.rbegin(), largest.rend());
  for (size_t i = 0; i < largest.size() && i < 8; ++i)
    m["rss_" + largest[i].second + "_MB"] = largest[i].first / 1024.0;
}

void BM_playerframe_Courtyard_Memory(benchmark::State& state)
{
  if (!s_Game->ready)
  {
    state.SkipWithError(s_Game->error.c_str());
    return;
  }
  if (s_Game->memory.empty())
    TakeMemorySnapshot();
  for (auto _ : state)
    benchmark::DoNotOptimize(s_Game->framesRun);
  for (const auto& [name, value] : s_Game->memory)
    state.counters[name] = value;
}

BENCHMARK(BM_playerframe_Courtyard_Engine)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_playerframe_Courtyard_ReplayedGLCalls)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_playerframe_Courtyard_Memory)->Iterations(1);
}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i)
  {
    if (std::string(argv[i]) == "--threaded-device")
      s_ThreadedDevice = true;
    else if (std::string(argv[i]) == "--unpaced")
      s_Unpaced = true;
  }
  static Game game;
  s_Game = &game;
  game.ready = StartGame(game);
  if (!game.ready)
    std::fprintf(stderr, "player_frame_bench: %s\n", game.error.c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all("/tmp/player_frame_bench_" + std::to_string(::getpid()), ignored);
  // The engine is left running: the process ends here, as a crash-free exit of the
  // player does after its own shutdown; what the engine holds goes with the process.
  std::fflush(stdout);
  std::_Exit(0);
}
