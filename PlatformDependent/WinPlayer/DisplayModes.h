#pragma once
// What the player's screen knows of the monitor: the desktop mode, the virtual
// screen, the full-screen resolutions with their refresh rates, and the player
// window. Chooses the mode closest to a request, switches the display (exclusive
// full screen through the window back end), falls back to lower modes and then to a
// window when switches fail, restyles and places the window, and gives the desktop
// mode back on leaving full screen. Owned by ScreenManagerWin; main thread only.
//
// The choice of mode and refresh rate are pure functions below, so they can be
// checked without a display that switches modes.

#include <functional>
#include <utility>
#include <vector>

class PlatformWindow;
class WindowBackend;

struct DisplayRefreshRate
{
  int hz = 0;             // 0 when the system gives none
  int bitsPerPixel = 0;
};

struct DisplayMode
{
  int width = 0;
  int height = 0;
  std::vector<DisplayRefreshRate> refreshRates;   // enumeration order, duplicates kept
};

// Landscape (width >= height) before portrait; each group by width, then height.
void SortDisplayModes(std::vector<DisplayMode>& modes);

// Cost |w - mode w| + |h - mode h|; a windowed request adds 0x100000 unless the mode
// is smaller than the desktop both ways; a full-screen request multiplies by 8 a mode
// larger than the desktop either way; portrait modes multiply by 16. The cheapest
// wins, the earlier on ties; -1 for no modes.
int ChooseClosestDisplayMode(const std::vector<DisplayMode>& modes, int desktopWidth, int desktopHeight, int width,
                             int height, bool fullscreen);
long long DisplayModeCost(const DisplayMode& mode, int desktopWidth, int desktopHeight, int width, int height,
                          bool fullscreen);

// The preferred rate when the mode has it; 0 (the system's choice) for an index out
// of range or a mode larger in area than the desktop; else the highest rate not above
// the desktop's (the first of equals), 0 when none.
int ChooseDisplayRefreshRate(const std::vector<DisplayMode>& modes, int index, int preferredHz, int desktopWidth,
                             int desktopHeight, int desktopHz);

class DisplayModes
{
public:
  // Reads the desktop and the virtual screen (nothing without a back end).
  explicit DisplayModes(WindowBackend* backend);
  ~DisplayModes();
  DisplayModes(const DisplayModes&) = delete;
  DisplayModes& operator=(const DisplayModes&) = delete;

  // Once; later calls do nothing.
  void BuildModeList();
  // Index of the mode of that size, added when new; -1 when the aspect ratio is refused.
  int FindOrAddMode(int width, int height);
  int FindClosestMode(int width, int height, bool fullscreen) const;
  int PickRefreshRate(int index, int preferredHz) const;
  std::vector<std::pair<int, int>> GetModeSizes();
  const std::vector<DisplayMode>& GetModes() const { return m_Modes; }

  bool SwitchToMode(int index, int bitsPerPixel, int preferredHz);
  void RestoreDesktopMode();
  void SetWindowStyle(bool fullscreen, int width, int height, bool clampToScreen);
  // The display-switching path. Full-screen switches that fail are logged and the
  // next lower mode is tried; when none works the window stays a window of the
  // requested size (clamped to the screen). Always true.
  bool SetResolutionGDI(int width, int height, bool fullscreen, int preferredHz, bool skipModeSwitch);
  bool ResizeWindowOnly(int width, int height);
  // The path of a device that owns the display (Direct3D): each size is tried on the
  // device, full-screen ones from the closest mode down, then the request as a window
  // clamped to the virtual screen (to it exactly with a pop-up window, else to 0.95 of
  // it). Each failure is logged; false when the window failed too.
  typedef std::function<bool(int width, int height, int refreshHz, bool fullscreen)> DeviceModeSwitch;
  bool SetResolutionOnDevice(int width, int height, bool fullscreen, int preferredHz, const DeviceModeSwitch& tryMode, bool exactPopupClamp,
                             const char* failedFormat);
  // The client size the window reports after a change made from outside (a window
  // manager's tiling, a resize by the user or a tool); zero sizes are ignored.
  void FollowClientSize(int width, int height);
  // Takes the window and its client size; null detaches.
  void AttachWindow(PlatformWindow* window);
  PlatformWindow* GetWindow() const { return m_Window; }
  // While held, a style change sizes and places the window but does not show it: start-up
  // maps the window once it has a frame to draw, not while the first level loads.
  void HoldHidden(bool hold) { m_HoldHidden = hold; }

  int GetDesktopWidth() const { return m_DesktopWidth; }
  int GetDesktopHeight() const { return m_DesktopHeight; }
  int GetDesktopRefresh() const { return m_DesktopRefresh; }
  int GetWindowWidth() const { return m_WindowWidth; }
  int GetWindowHeight() const { return m_WindowHeight; }
  bool IsFullscreen() const { return m_IsFullscreen; }
  bool IsDisplayModeChanged() const { return m_DisplayModeChanged; }

private:
  void ReadDesktop();

  WindowBackend* m_Backend;
  PlatformWindow* m_Window = nullptr;
  std::vector<DisplayMode> m_Modes;
  bool m_Built = false;
  int m_DesktopWidth = 0;
  int m_DesktopHeight = 0;
  int m_DesktopRefresh = 0;
  int m_DesktopBits = 0;
  int m_VirtualX = 0;
  int m_VirtualY = 0;
  int m_VirtualWidth = 0;
  int m_VirtualHeight = 0;
  int m_WindowWidth = 0;
  int m_WindowHeight = 0;
  bool m_IsFullscreen = false;
  bool m_DisplayModeChanged = false;
  bool m_HoldHidden = false;
};
