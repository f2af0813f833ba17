#include "PlatformDependent/WinPlayer/ScreenManagerWin.h"
#include "Platform/Window/WindowBackend.h"
#include "PlatformDependent/WinPlayer/FatalError.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "PlatformDependent/WinPlayer/MainWindowInput.h"
#include "PlatformDependent/Win/Input/InputFront.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/d3d/D3D11Context.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerPrefs.h"

#include <cstdio>

namespace
{
ScreenManagerWin* s_Current = nullptr;
}

ScreenManagerWin* GetScreenManagerWinPtr()
{
  return s_Current;
}

void InitScreenManagerWin()
{
  InitScreenManager(new ScreenManagerWin(GetWindowBackend()));
  // The window may exist already (made before the engine's graphics start).
  if (gMainWindow != nullptr)
    s_Current->SetWindow(gMainWindow);
}

ScreenManagerWin::ScreenManagerWin(WindowBackend* backend) : m_Backend(backend), m_DisplayModes(backend)
{
  s_Current = this;
}

ScreenManagerWin::~ScreenManagerWin()
{
  m_DisplayModes.RestoreDesktopMode();
  if (s_Current == this)
    s_Current = nullptr;
}

bool ScreenManagerWin::SetWindow(PlatformWindow* window)
{
  if (window == nullptr)
    m_DisplayModes.RestoreDesktopMode();
  m_DisplayModes.AttachWindow(window);
  return true;
}

bool ScreenManagerWin::SetupGLContextForWindow(int width, int height, bool fullScreen, int refreshRate)
{
  // A driver that crashes on a second window context keeps its first one.
  if (gGraphicsCaps.gl.noFullscreenToggle && m_HasGLWindowContext)
    return true;
  PlatformWindow* window = m_DisplayModes.GetWindow();
  ResetMainGraphicsContextToMaster();
  ActivateMasterGraphicsContext();
  QualitySettings* quality = GetQualitySettings();
  const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
  int clientWidth = width, clientHeight = height;
  window->GetClientSize(clientWidth, clientHeight);
  int samples = 0;
  if (CreateGraphicsContextForWindow(window, clientWidth, clientHeight, antiAliasing, samples) == nullptr)
  {
    LogErrorDetailFormatted("Screen: could not setup GL for resolution (%ix%i fs=%i hz=%i window=%i)", width, height,
                            fullScreen ? 1 : 0, refreshRate, int(window->GetId()));
    // A window another client destroyed (at start-up it may be gone before its event is
    // read) ends the run through its event; the device keeps the master meanwhile.
    // Asking the display cannot always tell yet, so the failure is an error, not a
    // fatal end.
    if (!window->IsDestroyed())
      ErrorString("Couldn't setup OpenGL for the requested monitor resolution");
    return true;
  }
  m_HasGLWindowContext = true;
  return true;
}

bool ScreenManagerWin::SwitchOnDevice(int width, int height, bool fullScreen, int refreshRate)
{
  GfxDevice* device = GetGfxDevicePointer();
  // Without a window (batch mode) there is nothing to switch; the sizes stay.
  if (m_DisplayModes.GetWindow() == nullptr)
    return true;
  int renderer = device != nullptr ? int(device->GetRenderer()) : int(kGfxRendererNull);
  switch (renderer)
  {
  case kGfxRendererOpenGL:
  case kGfxRendererNull:
  {
    // The null device draws nothing, but a player window still takes the size and
    // mode asked for; the display is switched through the window system as for OpenGL.
    if (device != nullptr)
      device->AcquireThreadOwnership();
    bool switched = m_DisplayModes.SetResolutionGDI(width, height, fullScreen, refreshRate, false);
    if (device != nullptr)
      device->ReleaseThreadOwnership();
    if (switched && renderer == kGfxRendererOpenGL && !SetupGLContextForWindow(width, height, fullScreen, refreshRate))
      return false;
    if (switched && renderer == kGfxRendererOpenGL)
      RecreateGfxResources(kRecreateReleaseRenderTextures | kRecreateReuploadTextures | kRecreateReloadShaders);
    return switched;
  }
  case kGfxRendererOpenGLES:
  case kGfxRendererOpenGLES20:
  case kGfxRendererReservedGLES:
  {
    device->AcquireThreadOwnership();
    m_DisplayModes.ResizeWindowOnly(width, height);
    device->ReleaseThreadOwnership();
    return true;
  }
  case kGfxRendererD3D9:
    return SwitchOnD3D9(*device, width, height, fullScreen, refreshRate);
  case kGfxRendererD3D11:
    return SwitchOnD3D11(*device, width, height, fullScreen, refreshRate);
  default:
    ErrorString("Unknown graphics device?");
    return true;
  }
}

bool ScreenManagerWin::SwitchOnD3D11(GfxDevice& device, int width, int height, bool fullScreen, int refreshRate)
{
  device.AcquireThreadOwnership();
  QualitySettings* quality = GetQualitySettings();
  const int vSyncCount = quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
  const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
  PlatformWindow* window = m_DisplayModes.GetWindow();
  auto tryMode = [&](int w, int h, int hz, bool fs) {
    return CreateD3D11SwapChain(window, w, h, hz, fs, vSyncCount, antiAliasing, m_BackBuffer[0], m_BackBuffer[1], m_BackBuffer[2], m_BackBuffer[3]);
  };
  const bool switched = m_DisplayModes.SetResolutionOnDevice(width, height, fullScreen, refreshRate, tryMode, false,
                                                             "Switching D3D11 to resolution %dx%d failed, trying lower one");
  device.ReleaseThreadOwnership();
  if (!switched)
  {
    LogErrorDetailFormatted("Screen: DX11 could not switch resolution (%ix%i fs=%i hz=%i)", width, height, fullScreen ? 1 : 0, refreshRate);
    ShowFatalErrorAndExit("Couldn't switch to requested monitor resolution");
  }
  return true;
}

bool ScreenManagerWin::SwitchOnD3D9(GfxDevice& device, int width, int height, bool fullScreen, int refreshRate)
{
  // Render textures live in the default pool, which a reset needs empty.
  RecreateGfxResources(kRecreateReleaseRenderTextures);
  device.AcquireThreadOwnership();
  device.ResetDynamicResources();
  GfxDeviceD3D9* d3d = GetRealGfxDeviceD3D9();
  QualitySettings* quality = GetQualitySettings();
  const int vSyncCount = quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
  const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
  PlatformWindow* window = m_DisplayModes.GetWindow();
  auto tryMode = [&](int w, int h, int hz, bool fs) {
    return d3d != nullptr && d3d->InitializeOrResetD3DDevice(window, w, h, hz, fs, vSyncCount, antiAliasing, m_BackBuffer[0], m_BackBuffer[1], m_BackBuffer[2],
                                                             m_BackBuffer[3]);
  };
  const bool switched = m_DisplayModes.SetResolutionOnDevice(width, height, fullScreen, refreshRate, tryMode, true,
                                                             "Switching to resolution %dx%d failed, trying lower one");
  device.ReleaseThreadOwnership();
  if (!switched)
  {
    // Without a device of any size nothing can be drawn.
    LogErrorDetailFormatted("Screen: could not switch resolution (%ix%i fs=%i hz=%i)", width, height, fullScreen ? 1 : 0, refreshRate);
    ShowFatalErrorAndExit("Couldn't switch to requested monitor resolution");
  }
  return true;
}

bool ScreenManagerWin::SetResolution(int width, int height, bool fullScreen, int refreshRate)
{
  bool wasFullscreen = IsFullScreen();
  GfxDevice* device = GetGfxDevicePointer();
  if (device != nullptr)
    device->SetBackBufferHeight(height);

  if (!SwitchOnDevice(width, height, fullScreen, refreshRate))
  {
    // Kept as it was: a game asking for a mode the machine cannot give goes on in the
    // mode it had.
    LogErrorDetailFormatted("Screen: could not switch resolution (%ix%i fs=%i hz=%i)", width, height, fullScreen ? 1 : 0,
                            refreshRate);
    char text[160];
    snprintf(text, sizeof(text), "Screen: could not switch resolution (%ix%i fs=%i hz=%i); keeping %ix%i", width, height,
             fullScreen ? 1 : 0, refreshRate, GetWidth(), GetHeight());
    ErrorString(text);
    if (device != nullptr)
      device->SetBackBufferHeight(GetHeight());
    return false;
  }

  PlatformWindow* window = m_DisplayModes.GetWindow();
  if (IsFullScreen() != wasFullscreen)
  {
    if (IsMainWindowInputStarted())
      InputSetFullscreen(IsFullScreen(), window);
    if (window != nullptr && window->HasFocus())
    {
      if (IsMainWindowInputStarted())
        InputSetActive(true);
    }
    else if (window != nullptr)
      window->TakeFocus();
  }

  if (device != nullptr)
    device->InvalidateState();
  // Scripts in the next frame see the camera rectangles of the new size.
  NotifyScreenSizeChanged(GetWidth(), GetHeight());
  if (device != nullptr)
  {
    // The frame statistics show the screen as it now is: the back buffer Direct3D made,
    // else the window system's (4-byte colour, depth and stencil, no multisampling).
    const bool direct3D = device->GetRenderer() == kGfxRendererD3D9 || device->GetRenderer() == kGfxRendererD3D11;
    device->GetFrameStats().SetScreenParams(GetWidth(), GetHeight(), direct3D ? m_BackBuffer[0] : 4, direct3D ? m_BackBuffer[1] : 4,
                                            direct3D ? m_BackBuffer[2] : 4, direct3D ? m_BackBuffer[3] : 0);
    device->SetInvertProjectionMatrix(false);
    device->SetBackBufferHeight(GetHeight());
  }
  SetShowCursor(m_CursorVisibleRequested);

  // A screen without a window has no size worth keeping: a stored 0x0 would give the
  // next windowed run an empty window.
  if (GetWidth() > 0 && GetHeight() > 0)
  {
    PlayerPrefs::SetInt(MakeEngineString("Screenmanager Resolution Width"), GetWidth());
    PlayerPrefs::SetInt(MakeEngineString("Screenmanager Resolution Height"), GetHeight());
    PlayerPrefs::SetInt(MakeEngineString("Screenmanager Is Fullscreen mode"), IsFullScreen() ? 1 : 0);
  }
  return true;
}

std::vector<Resolution> ScreenManagerWin::GetResolutions()
{
  m_DisplayModes.BuildModeList();
  std::vector<Resolution> list;
  const std::vector<DisplayMode>& modes = m_DisplayModes.GetModes();
  for (size_t i = 0; i < modes.size(); ++i)
    list.push_back(Resolution{modes[i].width, modes[i].height, m_DisplayModes.PickRefreshRate(int(i), 0)});
  return list;
}

Resolution ScreenManagerWin::GetCurrentResolution()
{
  if (IsFullScreen())
    return Resolution{GetWidth(), GetHeight(), m_DisplayModes.GetDesktopRefresh()};
  return Resolution{m_DisplayModes.GetDesktopWidth(), m_DisplayModes.GetDesktopHeight(), m_DisplayModes.GetDesktopRefresh()};
}

void ScreenManagerWin::SetShowCursor(bool show)
{
  m_CursorVisibleRequested = show;
  bool visible = show;
  if (!IsFullScreen() && !show && !m_CursorInsideWindow)
    visible = true;
  if (visible == m_CursorShown)
    return;
  m_CursorShown = visible;
  // A locked cursor stays hidden whatever is asked; the lock gives it back.
  if (m_Backend != nullptr && !m_CursorLocked)
    m_Backend->SetCursorVisible(visible);
}

void ScreenManagerWin::SetLockCursor(bool lock)
{
  bool effective = lock && m_IsActive;
  if (effective == m_CursorLocked)
    return;
  m_CursorLocked = effective;
  PlatformWindow* window = m_DisplayModes.GetWindow();
  if (effective)
  {
    if (window != nullptr)
    {
      int width = 0, height = 0;
      window->GetClientSize(width, height);
      window->WarpCursor(width / 2, height / 2);
      window->ConfineCursor(true);
      window->SetRelativeMouse(true);
    }
    if (m_Backend != nullptr)
      m_Backend->SetCursorVisible(false);
    return;
  }
  if (window != nullptr)
  {
    window->SetRelativeMouse(false);
    window->ConfineCursor(false);
  }
  if (m_Backend != nullptr)
    m_Backend->SetCursorVisible(m_CursorShown);
}

bool ScreenManagerWin::HasFocus() const
{
  PlatformWindow* window = m_DisplayModes.GetWindow();
  return window != nullptr && window->HasFocus();
}
