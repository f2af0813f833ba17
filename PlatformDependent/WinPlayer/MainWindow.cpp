#include "PlatformDependent/WinPlayer/MainWindow.h"
#include "Platform/WinAPI/PlatformCloseSignals.h"
#include "Platform/WinAPI/PlatformThread.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowBackend.h"
#include "PlatformDependent/WinPlayer/BatchModeWindow.h"
#include "PlatformDependent/WinPlayer/FatalError.h"
#include "PlatformDependent/WinPlayer/PlayerIcon.h"
#include "PlatformDependent/WinPlayer/ScreenManagerWin.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "PlatformDependent/WinPlayer/SingleInstance.h"
#include "PlatformDependent/WinPlayer/MainWindowInput.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "PlatformDependent/Win/Input/InputWindowEvents.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Application/PlayerLoop.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<PlatformWindow> s_MainWindow;
WindowBackend* s_Backend = nullptr;
// The first frame's picture, read before it was presented: the window maps with it as
// its content, so it is never seen blank (an unmapped window keeps nothing presented).
std::vector<uint8_t> s_FirstFramePicture;
int s_FirstFrameWidth = 0;
int s_FirstFrameHeight = 0;

void KeepFirstFramePicture()
{
  s_FirstFramePicture.clear();
  GfxDevice* device = GetGfxDevicePointer();
  if (device == nullptr || gMainWindow == nullptr || gMainWindow->IsVisible())
    return;
  int width = 0, height = 0;
  gMainWindow->GetClientSize(width, height);
  if (width <= 0 || height <= 0)
    return;
  s_FirstFramePicture.resize(size_t(width) * size_t(height) * 4);
  if (!device->CaptureScreenshot(0, 0, width, height, s_FirstFramePicture.data()))
  {
    s_FirstFramePicture.clear();
    return;
  }
  s_FirstFrameWidth = width;
  s_FirstFrameHeight = height;
}

// Shown once the first frame went out, with its picture where one was read.
void ShowMainWindowWithFirstFrame()
{
  if (gMainWindow == nullptr)
    return;
  if (!s_FirstFramePicture.empty())
    gMainWindow->ShowWithPicture(s_FirstFramePicture.data(), s_FirstFrameWidth, s_FirstFrameHeight);
  else
    gMainWindow->Show();
  gMainWindow->Raise();
  std::vector<uint8_t>().swap(s_FirstFramePicture);
}

bool IsMainWindowVisible()
{
  return gMainWindow != nullptr && gMainWindow->IsVisible();
}

bool IsCursorInsideMainWindow()
{
  if (gMainWindow == nullptr)
    return false;
  int x = 0, y = 0, width = 0, height = 0;
  if (!gMainWindow->GetCursorPosition(x, y))
    return false;
  gMainWindow->GetClientSize(width, height);
  return x >= 0 && y >= 0 && x < width && y < height;
}

int GetRendererId()
{
  GfxDevice* device = GetGfxDevicePointer();
  return device != nullptr ? int(device->GetRenderer()) : -1;
}

// The window is gone: no more frames, and the loop ends with the quit message.
void OnMainWindowDestroyed()
{
  gQuitPending = true;
  gPlayerRunning = false;
  PostBatchModeQuitMessage();
}

void DestroyWindowFromProc(PlatformWindow& window)
{
  if (ScreenManagerWin* screen = GetScreenManagerWinPtr())
    if (screen->GetDisplayModes().GetWindow() == &window)
      screen->SetWindow(nullptr);
  OnMainWindowDestroyed();
  if (&window == gMainWindow)
  {
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.isWindowVisible = nullptr;
    hooks.isCursorInsideWindow = nullptr;
    gMainWindow = nullptr;
    s_MainWindow.reset();
  }
}

// No more frames; the loop ends, and the player's main shuts the engine down, then
// takes the window and the device down, as it does after every quit.
void AcceptQuit()
{
  gQuitPending = true;
  gQuitAccepted = true;
  gPlayerRunning = false;
  PostBatchModeQuitMessage();
}

void HandleClose()
{
  // A quit under way already ends the loop.
  if (gGraphicsShutDown || gQuitPending)
    return;
  gPlayerRunning = false;
  if (!RequestQuit(false))
  {
    // A script called Application.CancelQuit: the window stays and the game goes on.
    gPlayerRunning = true;
    return;
  }
  AcceptQuit();
}

void RepaintWhilePaused()
{
  if (!gPlayerRunning || GetPlayerPauseState() != kPlayerPaused)
    return;
  BeginDeviceFrame();
  if (IsGfxDeviceValidForFrame())
  {
    RunPlayerLoopStep(kStepRenderTextureCameras);
    RunPlayerLoopStep(kStepRenderScreenCameras);
    RunPlayerLoopStep(kStepGUIRepaint);
  }
  EndDeviceFrame();
  PresentDeviceFrame();
}

// What every event not taken above goes through once the player runs: input, which
// hands it on to the GUI and the input method.
int CommonTail(PlatformWindow& window, const WindowEvent& event)
{
  return gPlayerRunning && IsMainWindowInputStarted() && InputHandleWindowEvent(&window, event) ? 1 : 0;
}

void DispatchEvent(const WindowEvent& event)
{
  if (gMainWindow == nullptr)
    return;
  // Events of other windows (none yet) are not the player's; those of no window
  // (session quit, display change) are.
  if (event.windowId != 0 && event.windowId != gMainWindow->GetId())
    return;
  MainWindowProc(*gMainWindow, event);
}

// A later instance handed over to this one: it wants this window in front.
void AnswerLaterInstances()
{
  if (gSingleInstance == nullptr)
    return;
  EngineString text;
  while (gSingleInstance->TakeHandedOverText(text))
  {
    LogString("Another instance of the game was started and handed over to this one");
    if (gMainWindow != nullptr)
      gMainWindow->Raise();
  }
}

void TakeCloseSignals()
{
  while (!IsBatchModeQuitMessagePosted() && TakeCloseSignal())
  {
    WindowEvent close;
    close.type = WindowEventType::kClose;
    if (gMainWindow != nullptr)
      MainWindowProc(*gMainWindow, close);
    else
      OnMainWindowDestroyed();
  }
}

}

void CreateMainWindow(WindowBackend& backend, const char* titleUtf8)
{
  WindowCreateParams params;
  params.width = 320;
  params.height = 240;
  params.hidden = true;
  // The OpenGL device's window contexts need a window made for OpenGL; so does the
  // Direct3D 9 layer here, whose executor presents through GL.
  params.openGL = HasGfxDevice() && (GetGfxDevice().GetRenderer() == kGfxRendererOpenGL || GetGfxDevice().GetRenderer() == kGfxRendererD3D9);
  std::unique_ptr<PlatformWindow> window = backend.CreateWindow(params);
  if (window == nullptr)
  {
    LogErrorDetailText(backend.GetLastError().c_str());
    ShowFatalErrorAndExit("Failed to create window");
    return;
  }
  s_Backend = &backend;
  s_MainWindow = std::move(window);
  gMainWindow = s_MainWindow.get();
  if (ScreenManagerWin* screen = GetScreenManagerWinPtr())
    screen->SetWindow(gMainWindow);
  // No screen saver and no display power-down while the player window runs.
  backend.SetScreenSaverAllowed(false);
  PlayerLoopHooks& hooks = GetPlayerLoopHooks();
  hooks.isWindowVisible = IsMainWindowVisible;
  hooks.isCursorInsideWindow = IsCursorInsideMainWindow;
  hooks.firstFrameDrawn = KeepFirstFramePicture;
  gMainWindow->SetTitle(titleUtf8 != nullptr ? titleUtf8 : "");
  const std::vector<uint8_t> icon = MakePlayerIcon(kPlayerIconSize);
  gMainWindow->SetIcon(icon.data(), kPlayerIconSize, kPlayerIconSize);
}

void DestroyMainWindow()
{
  if (gMainWindow == nullptr)
    return;
  // The OpenGL device's window context goes before its window; the master stays.
  if (GetRendererId() == kGfxRendererOpenGL && !gGraphicsShutDown)
    ResetMainGraphicsContextToMaster();
  if (ScreenManagerWin* screen = GetScreenManagerWinPtr())
    if (screen->GetDisplayModes().GetWindow() == gMainWindow)
      screen->SetWindow(nullptr);
  PlayerLoopHooks& hooks = GetPlayerLoopHooks();
  hooks.isWindowVisible = nullptr;
  hooks.isCursorInsideWindow = nullptr;
  hooks.firstFrameDrawn = nullptr;
  std::vector<uint8_t>().swap(s_FirstFramePicture);
  if (s_Backend != nullptr)
    s_Backend->SetScreenSaverAllowed(true);
  gMainWindow = nullptr;
  s_MainWindow.reset();
  s_Backend = nullptr;
}

int MainWindowProc(PlatformWindow& window, const WindowEvent& event)
{
  ScreenManager* screen = GetScreenManagerPtr();
  switch (event.type)
  {
  case WindowEventType::kActivate:
    if (!gAppActive)
    {
      SetPauseState(kPlayerRunning);
      if (screen != nullptr)
        screen->SetActive(true);
    }
    window.TakeFocus();
    gAppActive = true;
    break;
  case WindowEventType::kDeactivate:
    if (gAppActive && !gQuitPending)
    {
      // An OpenGL full screen cannot stay behind another window.
      if (GetRendererId() == kGfxRendererOpenGL && screen != nullptr)
        screen->SetFullScreen(false);
      if (screen != nullptr)
        screen->SetActive(false);
      if (!GetRunInBackground())
        SetPauseState(kPlayerPauseRequested);
    }
    gAppActive = false;
    break;
  case WindowEventType::kFocusGained:
    if (IsMainWindowInputStarted())
      InputSetActive(true);
    SendApplicationFocus(true);
    break;
  case WindowEventType::kFocusLost:
    SendApplicationFocus(false);
    if (IsMainWindowInputStarted())
      InputSetActive(false);
    break;
  case WindowEventType::kPaint:
    RepaintWhilePaused();
    return 0;
  case WindowEventType::kClose:
  case WindowEventType::kQuit:
    HandleClose();
    return 0;
  case WindowEventType::kKeyDown:
    // Alt+Enter toggles full screen once per press; its repeats do nothing.
    if (event.virtualKey == kVK_Return && (event.modifiers & kWindowModAlt) != 0 && !event.repeat)
    {
      if (screen != nullptr)
        screen->SetFullScreen(!screen->IsFullScreen());
      return 0;
    }
    break;
  case WindowEventType::kWake:
    return 0;
  case WindowEventType::kResize:
    // The picture follows the window's real size, whoever changed it: the cameras
    // render at the screen's size, which is the window's.
    if (ScreenManagerWin* win = GetScreenManagerWinPtr())
      if (win->GetDisplayModes().GetWindow() == &window)
        win->GetDisplayModes().FollowClientSize(event.width, event.height);
    break;
  case WindowEventType::kDestroyed:
    // Destroyed by another client: the run ends as a destroyed window ends it, with no
    // quit messages to the scripts (there is no window left to ask from).
    DestroyWindowFromProc(window);
    return 0;
  default:
    break;
  }
  return CommonTail(window, event);
}

int RunMessageLoop(WindowBackend& backend)
{
  // A hidden main window maps with the first frame, not before it: the frame runs
  // first whatever the focus (a window not yet shown has none).
  bool shown = gMainWindow == nullptr || gMainWindow->IsVisible();
  while (!IsBatchModeQuitMessagePosted())
  {
    TakeCloseSignals();
    if (IsBatchModeQuitMessagePosted())
      break;
    if (!shown)
    {
      RunPlayerFrame();
      ShowMainWindowWithFirstFrame();
      shown = true;
      continue;
    }
    AnswerLaterInstances();
    bool framesWanted = gAppActive || (!gQuitPending && GetRunInBackground()) ||
                        GetPlayerPauseState() == kPlayerPauseRequested;
    WindowEvent event;
    if (framesWanted)
    {
      if (backend.PollEvent(event))
        DispatchEvent(event);
      else
        RunPlayerFrame();
    }
    else if (backend.WaitEvent(event, kInactiveLoopWaitMs))
      DispatchEvent(event);
    // A wait that failed or ran out hands out nothing: there is nothing to dispatch.
  }
  return 0;
}

void RunPlayerFrame()
{
  if (gQuitPending || gMainWindowClosing)
    return;
  GfxDevice* device = GetGfxDevicePointer();
  if (device != nullptr && device->GetRenderer() == kGfxRendererD3D9 && !device->IsValidState())
    PlatformSleepMilliseconds(100);   // a lost device is tried again ten times a second
  if (GetShouldQuit())
  {
    if (gGraphicsShutDown || gQuitPending)
      return;
    gPlayerRunning = false;
    if (RequestQuit(false))
    {
      AcceptQuit();
      return;
    }
    gPlayerRunning = true;
  }
  int pause = GetPlayerPauseState();
  if (pause == kPlayerPaused)
    return;
  if (pause == kPlayerPauseRequested)
    SetPauseState(kPlayerPaused);   // this last frame still runs
  if (IsMainWindowInputStarted())
    InputPoll();
  PlayerLoop(gBatchMode);
}
