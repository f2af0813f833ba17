/*
 * Builds the sorted list of usable screen modes, picks the one closest to a requested size and
 * puts the window into it, or centres it on the desktop. SetResolutionGDI switches the mode
 * through the window, while SetResolutionOnDevice leaves the switch to a callback; both step down
 * the list when a mode is refused, then fall back to a window, and end in SetWindowStyle. Two
 * flags record whether the player is in full screen and whether the window made the switch, which
 * decides whether RestoreDesktopMode has anything to undo.
 */
#include "PlatformDependent/WinPlayer/DisplayModes.h"
#include "Platform/Window/WindowBackend.h"
#include "PlatformDependent/WinPlayer/FatalError.h"
#include "PlatformDependent/WinPlayer/ShellState.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>

namespace
{
const int kMinimumModeWidth = 512;
const int kMinimumModeHeight = 384;
// 1048576, far above ordinary differences in size, so a mode that does not fit inside the desktop
// is chosen for a window only when none fits.
const long long kWindowedModePenalty = 0x100000;

bool IsPortrait(const DisplayMode& mode)
{
  return mode.height > mode.width;
}

// The system's "no rate" comes as 0 or 1.
int RefreshOrZero(int hz)
{
  return hz == 1 ? 0 : hz;
}

// 95% of the screen, truncated, for a window as wide or as high as the screen.
int ClampToScreen(int size, int screenSize)
{
  return size >= screenSize ? int(screenSize * 0.95) : size;
}
}

// Landscape and square modes come first, then portrait ones, each group from small to large. The
// order matters beyond display: the switching loops count the index down to reach a lower mode.
void SortDisplayModes(std::vector<DisplayMode>& modes)
{
  std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
    if (IsPortrait(a) != IsPortrait(b))
      return !IsPortrait(a);
    if (a.width != b.width)
      return a.width < b.width;
    return a.height < b.height;
  });
}

// The lower, the better. Full screen at 1280x720 against a 1280x1024 mode costs 304, or 304 * 8 =
// 2432 when the desktop is only 1280x800. In full screen an exact match stays at 0 whatever the
// factors.
long long DisplayModeCost(const DisplayMode& mode, int desktopWidth, int desktopHeight, int width, int height,
                          bool fullscreen)
{
  long long cost = std::llabs((long long)width - mode.width) + std::llabs((long long)height - mode.height);
  if (!fullscreen)
  {
    if (!(mode.width < desktopWidth && mode.height < desktopHeight))
      cost += kWindowedModePenalty;
  }
  else if (mode.width > desktopWidth || mode.height > desktopHeight)
    cost *= 8;
  if (IsPortrait(mode))
    cost *= 16;
  return cost;
}

// Gives -1 only for an empty list. On equal cost the earlier entry is kept, which in the sorted
// list is the smaller one.
int ChooseClosestDisplayMode(const std::vector<DisplayMode>& modes, int desktopWidth, int desktopHeight, int width,
                             int height, bool fullscreen)
{
  int best = -1;
  long long bestCost = 0;
  for (size_t i = 0; i < modes.size(); ++i)
  {
    long long cost = DisplayModeCost(modes[i], desktopWidth, desktopHeight, width, height, fullscreen);
    if (best == -1 || cost < bestCost)
    {
      best = int(i);
      bestCost = cost;
    }
  }
  return best;
}

// A preferred rate counts only if the mode offers exactly that. Otherwise the highest rate not
// above the desktop's is taken: from 50, 60 and 144 with a desktop at 75, the result is 60. 0
// means no particular rate, which is also the answer for a mode with more pixels than the desktop.
int ChooseDisplayRefreshRate(const std::vector<DisplayMode>& modes, int index, int preferredHz, int desktopWidth,
                             int desktopHeight, int desktopHz)
{
  if (index < 0 || size_t(index) >= modes.size())
    return 0;
  const DisplayMode& mode = modes[index];
  if (preferredHz != 0)
    for (const DisplayRefreshRate& rate : mode.refreshRates)
      if (rate.hz == preferredHz)
        return preferredHz;
  if ((long long)mode.width * mode.height > (long long)desktopWidth * desktopHeight)
    return 0;
  int best = 0;
  for (const DisplayRefreshRate& rate : mode.refreshRates)
    if (rate.hz != 0 && rate.hz <= desktopHz && rate.hz > best)
      best = rate.hz;
  return best;
}

DisplayModes::DisplayModes(WindowBackend* backend) : m_Backend(backend)
{
  ReadDesktop();
}

// May call the attached window, so that window must still exist here or have been detached with
// AttachWindow(nullptr).
DisplayModes::~DisplayModes()
{
  RestoreDesktopMode();
}

void DisplayModes::ReadDesktop()
{
  if (m_Backend == nullptr)
    return;
  WindowDesktopInfo desktop = m_Backend->GetDesktop();
  m_DesktopWidth = desktop.mode.width;
  m_DesktopHeight = desktop.mode.height;
  m_DesktopRefresh = RefreshOrZero(desktop.mode.refreshRate);
  m_DesktopBits = desktop.mode.bitsPerPixel;
  m_VirtualX = desktop.virtualX;
  m_VirtualY = desktop.virtualY;
  m_VirtualWidth = desktop.virtualWidth;
  m_VirtualHeight = desktop.virtualHeight;
}

void DisplayModes::BuildModeList()
{
  if (m_Built)
    return;
  if (m_Backend != nullptr)
  {
    for (const WindowDisplayMode& mode : m_Backend->GetDisplayModes())
    {
      if (mode.width < kMinimumModeWidth || mode.height < kMinimumModeHeight || mode.bitsPerPixel <= 14)
        continue;
      if (!m_Backend->TestDisplayMode(mode))
        continue;
      // The same size is reported once per rate and depth; these are gathered into one entry with
      // several rates.
      int index = FindOrAddMode(mode.width, mode.height);
      if (index < 0)
        continue;
      m_Modes[index].refreshRates.push_back({RefreshOrZero(mode.refreshRate), mode.bitsPerPixel});
    }
    // The desktop read now is the one given back when the player leaves full screen.
    ReadDesktop();
  }
  // Guarantees at least one entry, the desktop itself without a rate, so the searches after this
  // find an index.
  if (m_Modes.empty())
  {
    DisplayMode desktop;
    desktop.width = m_DesktopWidth;
    desktop.height = m_DesktopHeight;
    desktop.refreshRates.push_back({0, m_DesktopBits});
    m_Modes.push_back(desktop);
  }
  // Only after all additions, because sorting changes the indexes FindOrAddMode gave out. From
  // here on they stay valid, as the list is not built again.
  SortDisplayModes(m_Modes);
  ConsolePrintf("desktop: %ix%i %iHz; virtual: %ix%i at %i,%i\n", m_DesktopWidth, m_DesktopHeight, m_DesktopRefresh,
                m_VirtualWidth, m_VirtualHeight, m_VirtualX, m_VirtualY);
  m_Built = true;
}

// Returns -1 for a new size whose aspect ratio the player settings reject; without settings every
// size is accepted.
int DisplayModes::FindOrAddMode(int width, int height)
{
  for (size_t i = 0; i < m_Modes.size(); ++i)
    if (m_Modes[i].width == width && m_Modes[i].height == height)
      return int(i);
  if (PlayerSettings* settings = GetPlayerSettings())
    if (!settings->IsAspectRatioSupported(width, height))
      return -1;
  DisplayMode mode;
  mode.width = width;
  mode.height = height;
  m_Modes.push_back(mode);
  return int(m_Modes.size()) - 1;
}

// Does not build the list itself, so BuildModeList must have run.
int DisplayModes::FindClosestMode(int width, int height, bool fullscreen) const
{
  return ChooseClosestDisplayMode(m_Modes, m_DesktopWidth, m_DesktopHeight, width, height, fullscreen);
}

int DisplayModes::PickRefreshRate(int index, int preferredHz) const
{
  return ChooseDisplayRefreshRate(m_Modes, index, preferredHz, m_DesktopWidth, m_DesktopHeight, m_DesktopRefresh);
}

std::vector<std::pair<int, int>> DisplayModes::GetModeSizes()
{
  BuildModeList();
  std::vector<std::pair<int, int>> sizes;
  for (const DisplayMode& mode : m_Modes)
    sizes.emplace_back(mode.width, mode.height);
  return sizes;
}

bool DisplayModes::SwitchToMode(int index, int bitsPerPixel, int preferredHz)
{
  if (m_Window == nullptr || index < 0 || size_t(index) >= m_Modes.size())
    return false;
  WindowDisplayMode mode;
  mode.width = m_Modes[index].width;
  mode.height = m_Modes[index].height;
  mode.bitsPerPixel = bitsPerPixel;
  mode.refreshRate = PickRefreshRate(index, preferredHz);
  if (!m_Window->EnterFullscreen(mode))
    return false;
  // Set only after the window accepted the mode, so a refused one leaves the state as it was.
  m_IsFullscreen = true;
  m_DisplayModeChanged = true;
  return true;
}

void DisplayModes::RestoreDesktopMode()
{
  if (!m_IsFullscreen || !m_DisplayModeChanged)
    return;
  if (m_Window != nullptr)
    m_Window->LeaveFullscreen();
  m_IsFullscreen = false;
  m_DisplayModeChanged = false;
}

void DisplayModes::SetWindowStyle(bool fullscreen, int width, int height, bool clampToScreen)
{
  if (!fullscreen && clampToScreen)
  {
    width = ClampToScreen(width, m_VirtualWidth);
    height = ClampToScreen(height, m_VirtualHeight);
  }
  if (m_Window != nullptr)
  {
    m_Window->SetPopupStyle(fullscreen || gPopupWindow);
    if (!fullscreen)
    {
      int outerWidth = width, outerHeight = height;
      m_Window->GetFrameSize(width, height, outerWidth, outerHeight);
      int x, y;
      // A window too big for the desktop is centred on the whole virtual screen, whose origin need
      // not be 0: from -1920 with a width of 3840, an outer width of 2000 gives x = -1000.
      if (outerWidth > m_DesktopWidth || outerHeight > m_DesktopHeight)
      {
        x = m_VirtualX + (m_VirtualWidth - outerWidth) / 2;
        y = m_VirtualY + (m_VirtualHeight - outerHeight) / 2;
      }
      else
      {
        x = (m_DesktopWidth - outerWidth) / 2;
        y = (m_DesktopHeight - outerHeight) / 2;
      }
      // The back end places the client area: the frame's sides are taken as equal and
      // the rest of its height as the caption.
      int side = (outerWidth - width) / 2;
      m_Window->SetClientSize(width, height);
      // For a client of 800x600 in an 816x639 frame on a 1920x1080 desktop, the frame goes to
      // 552,220. The side is 8 and the caption 39 - 8 = 31, so the client goes to 560,251.
      m_Window->SetPosition(x + side, y + (outerHeight - height) - side);
    }
    m_Window->SetTopmost(fullscreen);
    if (!m_HoldHidden)
      m_Window->Show();
  }
  m_WindowWidth = width;
  m_WindowHeight = height;
  if (m_Window != nullptr && !m_HoldHidden)
    m_Window->Raise();
}

bool DisplayModes::SetResolutionGDI(int width, int height, bool fullscreen, int preferredHz, bool skipModeSwitch)
{
  BuildModeList();
  if (m_IsFullscreen && !fullscreen)
    RestoreDesktopMode();
  // The search follows a possible return to the desktop mode, and runs even when no switch is
  // wanted.
  int index = FindClosestMode(width, height, fullscreen);
  if (fullscreen && !skipModeSwitch)
  {
    bool switched = false;
    for (; index >= 0; --index)
    {
      if (SwitchToMode(index, 32, preferredHz))
      {
        width = m_Modes[index].width;
        height = m_Modes[index].height;
        switched = true;
        break;
      }
      LogErrorDetailFormatted("Switching to resolution %dx%d failed, trying lower one", m_Modes[index].width,
                              m_Modes[index].height);
    }
    if (!switched)
    {
      // No mode took: the player goes on in a window rather than not at all.
      LogErrorDetailText("All resolution switches have failed");
      ConsolePrintf("All resolution switches have failed; running in a window of %dx%d\n", width, height);
      RestoreDesktopMode();
      fullscreen = false;
    }
  }
  // The style follows the state reached, not the request: with skipModeSwitch nothing was
  // switched, so the window keeps the kind it had.
  SetWindowStyle(m_IsFullscreen, width, height, true);
  return true;
}

// Ends after at most first + 2 tries: the modes from the closest down to entry 0, then one window.
// Only a refused window returns false. failedFormat must take two ints, the width and the height.
bool DisplayModes::SetResolutionOnDevice(int width, int height, bool fullscreen, int preferredHz, const DeviceModeSwitch& tryMode, bool exactPopupClamp,
                                         const char* failedFormat)
{
  BuildModeList();
  const int first = FindClosestMode(width, height, fullscreen);
  int index = first;
  if (index < 0)
    fullscreen = false;
  for (;;)
  {
    int refresh = 0;
    if (fullscreen)
    {
      width = m_Modes[size_t(index)].width;
      height = m_Modes[size_t(index)].height;
      refresh = PickRefreshRate(index, preferredHz);
    }
    else
    {
      // A popup window has no frame to leave room for, so with exactPopupClamp it may fill the
      // virtual screen; others get 95% of it.
      const bool exact = exactPopupClamp && gPopupWindow;
      if (m_VirtualWidth > 0 && width >= m_VirtualWidth)
        width = exact ? m_VirtualWidth : int(float(m_VirtualWidth) * 0.95f);
      if (m_VirtualHeight > 0 && height >= m_VirtualHeight)
        height = exact ? m_VirtualHeight : int(float(m_VirtualHeight) * 0.95f);
    }
    if (tryMode(width, height, refresh, fullscreen))
    {
      m_IsFullscreen = fullscreen;
      // The callback made the switch, so RestoreDesktopMode must not try to undo it through the
      // window.
      m_DisplayModeChanged = false;
      // No second clamp: it would cut an exact popup of 1920 to 1824, and the window would no
      // longer match the size the callback accepted.
      SetWindowStyle(fullscreen, width, height, false);
      return true;
    }
    LogErrorDetailFormatted(failedFormat, width, height);
    if (!fullscreen)
    {
      LogErrorDetailText("All resolution switches have failed");
      return false;
    }
    if (--index < 0)
    {
      // No full-screen mode took: the request goes on as a window of the last size tried.
      fullscreen = false;
      index = first;
    }
  }
}

bool DisplayModes::ResizeWindowOnly(int width, int height)
{
  SetWindowStyle(false, width, height, true);
  return true;
}

// Only records a size the window already has. Zero or negative sizes are ignored, which keeps the
// last usable one.
void DisplayModes::FollowClientSize(int width, int height)
{
  if (width <= 0 || height <= 0)
    return;
  m_WindowWidth = width;
  m_WindowHeight = height;
}

// Null detaches the window and keeps the last known size.
void DisplayModes::AttachWindow(PlatformWindow* window)
{
  m_Window = window;
  if (window != nullptr)
    window->GetClientSize(m_WindowWidth, m_WindowHeight);
}
