#include "Player/PlayerStartup.h"
#include "Platform/EGL/EGLContextSystem.h"
#include "Platform/Direct3D9/D3D9Reference.h"
#include "Platform/WinAPI/PlatformFile.h"
#include "Platform/WinAPI/PlatformLibrary.h"
#include "Platform/GLContext/GLContextSystem.h"
#include <filesystem>
#include <system_error>
#include "Platform/GTK/GtkDialogToolkit.h"
#include "Platform/SDL2/SDL2GLContextSystem.h"
#include "Platform/SDL2/SDL2WindowBackend.h"
#include "Platform/SDL2/SDLAudioBackend.h"
#include "Platform/V4L2/V4L2WebcamKit.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/FormatToString.h"
#include <cstdlib>
#include "Platform/Window/WindowBackend.h"
#include "Platform/WinAPI/PlatformCloseSignals.h"
#include "PlatformDependent/Win/ApplicationFolders.h"
#include "PlatformDependent/Win/File.h"
#include "Platform/SDL2/SDLJoysticks.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "PlatformDependent/WinPlayer/BatchModeWindow.h"
#include "PlatformDependent/WinPlayer/EarlyCommandLine.h"
#include "PlatformDependent/WinPlayer/FatalError.h"
#include "PlatformDependent/WinPlayer/MainWindow.h"
#include "PlatformDependent/WinPlayer/PlayerCrashReport.h"
#include "PlatformDependent/WinPlayer/PlayerPrefsFileStore.h"
#include "PlatformDependent/WinPlayer/ScreenManagerWin.h"
#include "PlatformDependent/WinPlayer/ScreenSelector.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "PlatformDependent/WinPlayer/SingleInstance.h"
#include "PlatformDependent/Win/SystemInfo.h"
#include "PlatformDependent/WinPlayer/VideoMemory.h"
#include "PlatformDependent/WinPlayer/MainWindowInput.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D11.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Runtime/GfxDevice/opengl/GLCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/gles20/ContextGLES20.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/GfxDevice/gles20/GfxDeviceGLES20.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Application/DataFolder.h"
#include "Runtime/Application/EngineInitialization.h"
#include "Runtime/Application/EngineLifecycleHooks.h"
#include "Runtime/Application/PlayerLoop.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"
#include "Platform/WinAPI/ConsoleStreams.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const int kNullGfxDevice = 4;

bool PlayerSettingsIdentity(EngineString& company, EngineString& product)
{
  PlayerSettings* settings = GetPlayerSettings();
  if (settings == nullptr)
    return false;
  company = settings->GetCompanyName();
  product = settings->GetProductName();
  return true;
}

PlayerPrefsFileStore s_PreferenceStore(PlayerSettingsIdentity);

// Where Application's folder properties (data, streaming assets, persistent data,
// temporary cache) come from in the player.
constexpr ApplicationFolderSources kFolderSources = {
  &GetDataFolderPath, &PlayerSettingsIdentity, &GetLocalAppDataLowFolder, &GetTempFolder};

void StopWindowInput();

// The joysticks and game controllers the player's input reads while it has a window.
SDLJoysticks s_Joysticks;

// What a quit that went through tears down, once the loop has returned and before
// the window, the device and the shell's services go.
void ShutdownAfterQuit()
{
  DestroyPreloadManager();
  ShutdownEngine();
  CleanupScriptingRuntime(0);
  StopWindowInput();
  // The persistent manager goes last, with the files it still holds open.
  DeletePlayerPersistentManager();
}

// The player window's events go to input from here on, with SDL's joysticks.
void StartWindowInput(PlatformWindow* window)
{
  SetInputJoystickDevices(&s_Joysticks);
  StartMainWindowInput(window);
}

// Joysticks for the configuration dialog's rebinding, before there is a window.
void StartSelectorInput()
{
  SetInputJoystickDevices(&s_Joysticks);
  InputInit(nullptr);
}

// The configuration dialog, as the player settings ask. False: the user quit it.
bool RunPlayerScreenSelector(const EngineString& dataFolder)
{
  std::unique_ptr<DialogToolkit> dialogs;
  if (ShouldShowScreenSelector(nullptr))
  {
    std::string error;
    dialogs = CreateGtkDialogToolkit(error);
    if (dialogs == nullptr)
      ConsolePrintf("No dialog toolkit (%s)\n", error.c_str());
  }
  ScreenSelectorSetup setup;
  setup.toolkit = dialogs.get();
  setup.dataFolder = dataFolder;
  setup.startInput = StartSelectorInput;
  setup.pollInput = InputPoll;
  setup.closeRequested = TakeCloseSignal;
  return RunScreenSelector(setup);
}

void StopWindowInput()
{
  StopMainWindowInput();
  SetInputJoystickDevices(nullptr);
}

void LoadPlayerScriptingRuntime(const EngineString& dataFolder)
{
  MonoPathList searchPaths;
  searchPaths.push_back(JoinPath(dataFolder, "Managed"));
  searchPaths.push_back(JoinPath(dataFolder, "Mono"));
  if (!LoadScriptingRuntime(searchPaths, JoinPath(dataFolder, "Mono/etc"), JoinPath(dataFolder, "Mono/mono.dll")))
    ShowFatalErrorAndExit("Failed to load mono");
}

// A close of the batch-mode window asks the game as Application.Quit does.
bool RequestQuitFromWindow(bool force)
{
  if (gGraphicsShutDown || gQuitPending)
    return true;
  gPlayerRunning = false;
  bool accepted = RequestQuit(force);
  gPlayerRunning = !accepted;
  return accepted;
}

void ChooseLogFile(const EngineString& dataFolder)
{
  bool noLog = HasCommandLineOption("nolog");
  EngineString given;
  bool hasGiven = false;
  if (!noLog && HasCommandLineOption("logfile"))
  {
    given = GetCommandLineOptionValue("logfile");
    hasGiven = !given.empty();   // "-logfile" without a value: the default file
  }
  EngineString path = InitializeLogFilePath(noLog, hasGiven ? given.c_str() : nullptr, dataFolder);
  // An earlier run's log goes now, so a crash before the first line reports none of
  // it. Only a plain file: never a device or a link the option named. A copy of the game
  // still running from this folder keeps its log; this one writes beside it.
  if (path.empty())
    return;
  std::filesystem::path file(path.c_str());
  const std::filesystem::path first = file;
  for (int copy = 2; copy <= 9 && IsLogFileInUse(file.string().c_str()); ++copy)
    file = first.parent_path() / (first.stem().string() + "-" + std::to_string(copy) + first.extension().string());
  if (file != first)
    SetLogFilePath(MakeEngineString(file.string()));
  std::error_code ignored;
  if (std::filesystem::symlink_status(file, ignored).type() == std::filesystem::file_type::regular)
    std::filesystem::remove(file, ignored);
}

void RunBatchModeLoop(BatchModeWindowHolder* window)
{
  while (!IsBatchModeQuitMessagePosted())
  {
    if (PumpBatchModeWindowMessages(window))
      break;
    RunPlayerFrame();
  }
}

int PrimaryVideoMemoryMB(const char** method)
{
  return DetectVideoMemoryMB(nullptr, method);
}

// Frames wait while an ES device's surface is being made on the main window.
bool GetMainWindowClosing() { return gMainWindowClosing; }
void SetMainWindowClosing(bool closing) { gMainWindowClosing = closing; }

// The main window for the OpenGL ES 1.x device: its X11 handles when it has them, and
// always its client size (the pbuffer's when there is no X11 window).
bool MainWindowForGLES(GLESNativeWindow& out)
{
  ScreenManagerWin* screen = GetScreenManagerWinPtr();
  PlatformWindow* window = screen != nullptr ? screen->GetDisplayModes().GetWindow() : nullptr;
  if (window == nullptr)
    return false;
  window->GetClientSize(out.width, out.height);
  if (window->GetNativeHandle() != 0 && GetWindowBackend() != nullptr)
    GetX11HandlesOfSDL2Window(window->GetNativeHandle(), &out.x11Display, &out.x11Window);
  return true;
}

// The Direct3D 9 layer of our own, when its library lies beside the player: its
// device draws through the GL executor on the player's context system and Present
// shows the back buffer on the player's windows (the handles the screen manager gives
// are those windows). The library stays loaded while the back ends are registered.
PlatformLibraryHandle s_Direct3D9Layer;
D3D9ReferenceControl* s_Direct3D9LayerControl = nullptr;

void PrepareDirect3D9Layer(GLContextSystem* system)
{
  // The file the back end's selection loads, so both hold the one library.
  const std::string file = GetD3D9LibraryPath();
  const std::u16string path(file.begin(), file.end());
  if (system == nullptr || !PlatformPathFileExists(path.c_str()))
    return;
  s_Direct3D9Layer = PlatformLoadLibrary(path.c_str());
  auto getControl = s_Direct3D9Layer.IsValid()
                      ? reinterpret_cast<PFN_D3D9ReferenceGetControl>(PlatformGetProcAddress(s_Direct3D9Layer, "D3D9ReferenceGetControl"))
                      : nullptr;
  s_Direct3D9LayerControl = getControl != nullptr ? getControl() : nullptr;
  if (s_Direct3D9LayerControl == nullptr)
    return;
  s_Direct3D9LayerControl->UseGLExecutor(true, system);
  s_Direct3D9LayerControl->PresentOnWindows(true);
}

void ReleaseDirect3D9Layer()
{
  if (s_Direct3D9LayerControl != nullptr)
  {
    s_Direct3D9LayerControl->PresentOnWindows(false);
    s_Direct3D9LayerControl->UseGLExecutor(false, nullptr);
  }
  s_Direct3D9LayerControl = nullptr;
  PlatformFreeLibrary(s_Direct3D9Layer);
}

// The OpenGL back end over the context system that goes with the window back end:
// SDL's own GL support for SDL windows (their contexts cannot share with EGL's), EGL
// without a window system otherwise. Null when neither can start.
std::unique_ptr<GLContextSystem> StartOpenGLBackend(WindowBackend* windows)
{
  std::string error;
  std::unique_ptr<GLContextSystem> system =
    windows != nullptr ? CreateSDL2GLContextSystem(error) : CreateEGLContextSystem(error);
  if (system == nullptr)
  {
    ConsolePrintf("GL: no OpenGL context system (%s)\n", error.c_str());
    return nullptr;
  }
  SetGLContextSystem(system.get());
  static const GLCapsSources kSources = {PrimaryVideoMemoryMB, nullptr, nullptr, nullptr};
  SetGLCapsSources(&kSources);
  static const D3D9ShellSources kD3D9Sources = {PrimaryVideoMemoryMB, ShowFatalErrorAndExit};
  SetD3D9ShellSources(&kD3D9Sources);
  SetGfxBackendCreator(kGfxRendererOpenGL, CreateGfxDeviceGLBackend);
  SetGfxBackendCreator(kGfxRendererD3D9, CreateGfxDeviceD3D9);
  // Made only when "-force-d3d11" asks for it and its library is beside the player.
  SetGfxBackendCreator(kGfxRendererD3D11, CreateGfxDeviceD3D11);
  // Made only when "-force-gles11" asks for it; its library is loaded then. It draws
  // on the main window's X11 window, else into a pbuffer of the window's size.
  SetGfxBackendCreator(kGfxRendererOpenGLES, CreateGfxDeviceGLESBackend);
  SetGLESNativeWindowQuery(MainWindowForGLES);
  static const GLESWindowClosingFlag kClosingFlag = {GetMainWindowClosing, SetMainWindowClosing};
  SetGLESWindowClosingFlag(&kClosingFlag);
  PrepareDirect3D9Layer(system.get());
  return system;
}

// "-force-gles20": the ES 2.0 device draws on the main window through EGL; the window
// is made before the device, and frames wait while its surface is being made.
PlatformWindow* GLES20MainWindow() { return gMainWindow; }
const GLES20WindowSources kGLES20WindowSources = {GLES20MainWindow, GetMainWindowClosing, SetMainWindowClosing};

void StartGLES20Backend()
{
  SetGLES20WindowSources(&kGLES20WindowSources);
  SetGfxBackendCreator(kGfxRendererOpenGLES20, CreateGfxDeviceGLES20Backend);
}

void StopOpenGLBackend()
{
  ReleaseDirect3D9Layer();
  SetGfxBackendCreator(kGfxRendererOpenGLES20, nullptr);
  SetGLES20WindowSources(nullptr);
  SetGLESWindowClosingFlag(nullptr);
  SetGfxBackendCreator(kGfxRendererOpenGL, nullptr);
  SetGfxBackendCreator(kGfxRendererD3D9, nullptr);
  SetGfxBackendCreator(kGfxRendererD3D11, nullptr);
  SetGLCapsSources(nullptr);
  SetD3D9ShellSources(nullptr);
  SetGLContextSystem(nullptr);
}

// Sound through SDL's devices; a batch-mode run (no one listening, maybe no sound
// server) uses SDL's "dummy" driver unless SDL_AUDIODRIVER names one. Without a
// backend the audio manager runs on its no-sound output and says so.
std::unique_ptr<SDLAudioBackend> s_AudioBackend;

void StartAudioOutput()
{
  if (gBatchMode)
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  s_AudioBackend = SDLAudioBackend::Create();
  AudioKit::SetDefaultAudioBackend(s_AudioBackend.get());
}

// Cameras for webcam textures: the machine's video capture devices.
WebcamKit::V4L2WebcamKit s_Webcams;

// All of the shell's services to the engine, in one place: installed before the
// scripting runtime loads, removed once the last of the engine is gone. The engine's
// subsystems install their own entries; input follows the window (StartWindowInput,
// StopWindowInput).
void InstallPlayerShellHooks()
{
  PlayerPrefs::SetStore(&s_PreferenceStore);
  WebcamKit::SetWebcamKit(&s_Webcams);
  SetApplicationFolderSources(&kFolderSources);
  GetApplicationHooks().openURL = OpenURL;
  GetEngineLifecycleHooks().initScreenManager = InitScreenManagerWin;
  // Used only while a batch-mode window exists.
  SetBatchModeQuitRequest(RequestQuitFromWindow);
}

void UninstallPlayerShellHooks()
{
  SetBatchModeQuitRequest(nullptr);
  GetEngineLifecycleHooks().initScreenManager = nullptr;
  GetApplicationHooks().openURL = nullptr;
  SetApplicationFolderSources(nullptr);
  WebcamKit::SetWebcamKit(nullptr);
  PlayerPrefs::SetStore(nullptr);
  AudioKit::SetDefaultAudioBackend(nullptr);
  SetFatalErrorDialogToolkitMaker(nullptr);
}

void ShutdownPlayerGraphics()
{
  if (gGraphicsShutDown)
    return;
  DestroyGfxDevice();
  gGraphicsShutDown = true;
  gPlayerRunning = false;
}
}

int PlayerMain(int argumentCount, char** arguments)
{
  // Caught from the first moment: a close asked for during start-up is kept and taken
  // by the message loop's first pass instead of killing the process half set up.
  InstallCloseSignalHandlers();
  // The fatal error box, drawn with the shell's dialog toolkit, from the first moment
  // too: the data folder check comes before the other hooks.
  SetFatalErrorDialogToolkitMaker(CreateGtkDialogToolkit);
  if (!ParseEarlyCommandLine(argumentCount, arguments))
    return 0;
  // From here the console's lines wait for the settings to say whether the log is a
  // file, and go there: the loaders' and the scripting runtime's lines included.
  HoldConsoleOutputUntilDecided(true);
  SetUsePlayerLogQuery(&QueryUsePlayerLog);
  ReadGraphicsOptions();
  // The ES libraries are loaded once the options say so, before any window or device.
  if (GetForcedGfxDeviceKind() == kGfxRendererOpenGLES20)
    LoadGLES20Libraries();
  else if (GetForcedGfxDeviceKind() == kGfxRendererOpenGLES)
    LoadGLESLibrary();

  EngineString dataFolder = GetDataFolderPath();
  if (dataFolder.empty())
  {
    EngineString name = PathLeafName(StripExtension(GetApplicationPath()));
    EngineString detail = "There should be '" + name + "_Data'\r\nfolder next to the executable";
    LogErrorDetailText(detail.c_str());
    ShowFatalErrorAndExit("Data folder not found");
  }

  ChooseLogFile(dataFolder);
  // Before the scripting runtime: it chains crashes in native code to the handler
  // that was there before it.
  InstallPlayerCrashHandler(GetApplicationFolder(), GetLogFilePath(), IsSilentCrashes());
  InstallPlayerShellHooks();

  LoadPlayerScriptingRuntime(dataFolder);

  // A display is opened unless batch mode was asked for; none to be had means the run
  // goes on as a batch-mode run.
  std::unique_ptr<WindowBackend> windowBackend;
  if (!gBatchMode)
  {
    std::string error;
    windowBackend = CreateSDL2WindowBackend(error);
    if (windowBackend == nullptr)
    {
      ConsolePrintf("No display could be opened (%s): running without a window, as in batch mode\n", error.c_str());
      gBatchMode = true;
    }
    else
      SetWindowBackend(windowBackend.get());
  }
  StartAudioOutput();

  if (!PlayerInitEngineNoGraphics(dataFolder, dataFolder))
    ShowFatalErrorAndExit("Failed to initialize player");

  PlayerSettings* settings = GetPlayerSettings();
  const char* title = settings != nullptr ? settings->GetProductName().c_str() : "";
  std::unique_ptr<GLContextSystem> glSystem;
  // The screen selector, then the main window; false when the player quit in the dialog.
  bool mainWindowMade = false;
  auto openMainWindow = [&]() {
    if (!RunPlayerScreenSelector(dataFolder))
      return false;
    CreateMainWindow(*windowBackend, title);
    StartWindowInput(gMainWindow);
    mainWindowMade = true;
    return true;
  };
  // The one way out once the engine runs. Shutdown comes once, here, after the loop
  // returned: after a quit that went through (a window destroyed by another client
  // ends the run without one), or when the player quit in the dialog.
  BatchModeWindowHolder* batchWindow = nullptr;
  auto finish = [&](bool shutDownEngine) {
    if (shutDownEngine)
      ShutdownAfterQuit();
    DestroyBatchModeWindow(batchWindow);
    StopWindowInput();
    DestroyMainWindow();
    ShutdownPlayerGraphics();
    StopOpenGLBackend();
    glSystem.reset();
    SetWindowBackend(nullptr);
    windowBackend.reset();
    // The runtime library stays mapped to the end of the process: the runtime has been
    // cleaned up, but what it allocated is still held by its own data, and a library
    // unloaded before exit leaves those blocks without an owner for the leak checker.
    UninstallPlayerShellHooks();
    CloseLogFile();
    return 0;
  };
  // An OpenGL ES device draws on the main window's surface, so the window comes first.
  const int forcedKind = GetForcedGfxDeviceKind();
  if (!gBatchMode && (forcedKind == kGfxRendererOpenGLES || forcedKind == kGfxRendererOpenGLES20) && !openMainWindow())
    return finish(true);

  // Batch mode renders nothing: the null device. Otherwise the device is chosen as
  // the options and the machine allow (Direct3D 9 only where its library is beside
  // the player, which it does not ship with: OpenGL follows).
  if (gBatchMode)
    SetForcedGfxDeviceKind(kNullGfxDevice);
  else
  {
    glSystem = StartOpenGLBackend(windowBackend.get());
    StartGLES20Backend();
  }
  if (!InitializeGraphicsDevice())
    ShowFatalErrorAndExit("Failed to initialize graphics");
  if (gBatchMode)
  {
    batchWindow = CreateBatchModeWindow(title);
    if (batchWindow == nullptr)
      ShowFatalErrorAndExit("Failed to create batch mode window.");
  }
  else if (!mainWindowMade && !openMainWindow())
    return finish(true);   // quit in the dialog: the game never starts
  // The window takes its size now and is shown with the first frame, after the level
  // loads: shown here it would stay black while it does.
  ScreenManagerWin* screenManager = GetScreenManagerWinPtr();
  if (screenManager != nullptr)
    screenManager->GetDisplayModes().HoldHidden(true);
  // In batch mode the screen has no window: nothing switches and no size is stored.
  if (!ApplyScreenPrefs())
    ShowFatalErrorAndExit("Failed to switch resolution");

  if (!PlayerInitEngineGraphics())
    ShowFatalErrorAndExit("Failed to initialize player");

  LoadFirstLevel();
  SendStartupPauseAndFocus();

  // Only a main window takes later copies' hand-over: a batch-mode run has none to
  // bring to the front, so a later copy runs its own game.
  if (gSingleInstance != nullptr && gMainWindow != nullptr)
    gSingleInstance->StartAnswering();
  gPlayerRunning = true;
  if (screenManager != nullptr)
    screenManager->GetDisplayModes().HoldHidden(false);
  if (gMainWindow != nullptr)
    RunMessageLoop(*windowBackend);   // it shows the window with the first frame
  else if (batchWindow != nullptr)
    RunBatchModeLoop(batchWindow);
  return finish(gQuitAccepted);
}
