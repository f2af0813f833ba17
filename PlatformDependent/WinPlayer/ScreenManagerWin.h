#pragma once
// The player's screen over its window: resolution and full-screen switches carried
// out on the window back end (through DisplayModes), the cursor's visibility and lock
// applied to the system pointer, and the resulting size and mode kept in the player
// preferences. Made at engine start in place of the base screen; in batch mode it
// has no back end and no window, changes nothing and stores no size. Main thread only.

#include "PlatformDependent/WinPlayer/DisplayModes.h"
#include "Runtime/Graphics/ScreenManager.h"

class GfxDevice;
class PlatformWindow;
class WindowBackend;

class ScreenManagerWin : public ScreenManager
{
public:
  // backend may be null (batch mode); it must outlive this object.
  explicit ScreenManagerWin(WindowBackend* backend);
  ~ScreenManagerWin() override;

  // With a window: takes it and its client size. Null: gives the desktop mode back
  // and lets the window go. Always true.
  bool SetWindow(PlatformWindow* window);

  // True when the switch was made. A switch that cannot be made is logged and leaves
  // the screen as it was (false); the process goes on, except on Direct3D, whose
  // device or swap chain no size could make: that ends the process.
  bool SetResolution(int width, int height, bool fullScreen, int refreshRate) override;
  std::vector<Resolution> GetResolutions() override;
  // Full screen: the window's size; windowed: the desktop's. The desktop's rate.
  Resolution GetCurrentResolution() override;
  bool GetShowCursor() const override { return m_CursorVisibleRequested; }
  // A hidden cursor in a window is hidden only while it is over the window.
  void SetShowCursor(bool show) override;
  bool GetLockCursor() const override { return m_CursorLocked; }
  // Refused (stays unlocked) while the window is inactive.
  void SetLockCursor(bool lock) override;
  bool HasFocus() const override;
  int GetWidth() const override { return m_DisplayModes.GetWindowWidth(); }
  int GetHeight() const override { return m_DisplayModes.GetWindowHeight(); }
  bool IsFullScreen() const override { return m_DisplayModes.IsFullscreen(); }

  DisplayModes& GetDisplayModes() { return m_DisplayModes; }
  bool IsCursorShown() const { return m_CursorShown; }

private:
  bool SwitchOnDevice(int width, int height, bool fullScreen, int refreshRate);
  // Direct3D 9 makes its device at the first switch and resets it at later ones; a
  // switch no size can take ends the process.
  bool SwitchOnD3D9(GfxDevice& device, int width, int height, bool fullScreen, int refreshRate);
  // Direct3D 11 makes a swap chain for the window at each switch, the same way.
  bool SwitchOnD3D11(GfxDevice& device, int width, int height, bool fullScreen, int refreshRate);
  // The OpenGL device draws into a context of the window made after each switch.
  bool SetupGLContextForWindow(int width, int height, bool fullScreen, int refreshRate);

  WindowBackend* m_Backend;
  DisplayModes m_DisplayModes;
  bool m_CursorVisibleRequested = true;
  bool m_CursorShown = true;
  bool m_CursorLocked = false;
  bool m_HasGLWindowContext = false;
  // The back buffer Direct3D made: colour, desktop and depth bytes, samples.
  int m_BackBuffer[4] = {4, 4, 4, 0};
};

// The one made last while it exists (the engine's screen in a player), else null.
ScreenManagerWin* GetScreenManagerWinPtr();
// The engine start-up step that makes it over GetWindowBackend() (installed by the
// shell as the screen manager's make step).
void InitScreenManagerWin();
