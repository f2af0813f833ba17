#pragma once
// The player's screen and window: resolution, full screen, cursor, activity and
// the resolution requests of scripts, applied once per frame after rendering.
// The base answers as a screen without a window; the platform shell's subclass
// overrides what its window can do. Main thread only.

#include <vector>

struct Resolution
{
  int width = 0;
  int height = 0;
  int refreshRate = 0;
};

class ScreenManager
{
public:
  ScreenManager() = default;
  virtual ~ScreenManager() = default;
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;

  virtual void UpdateScreenManager();
  virtual bool SetResolution(int width, int height, bool fullScreen, int refreshRate) { return false; }
  virtual std::vector<Resolution> GetResolutions() { return {}; }
  virtual Resolution GetCurrentResolution() { return Resolution{GetWidth(), GetHeight(), 0}; }
  virtual bool GetShowCursor() const { return true; }
  virtual void SetShowCursor(bool show) {}
  virtual bool GetLockCursor() const { return false; }
  virtual void SetLockCursor(bool lock) {}
  virtual int GetSleepTimeout() const { return -1; }
  virtual void SetSleepTimeout(int timeout) {}
  virtual bool HasFocus() const { return true; }
  virtual bool IsCursorInsideWindow() const { return m_CursorInsideWindow; }
  virtual void SetCursorInsideWindow(bool inside);
  virtual int GetWidth() const { return m_Width; }
  virtual int GetHeight() const { return m_Height; }
  virtual float GetDPI() const { return 0.0f; }
  virtual bool IsFullScreen() const { return m_IsFullScreen; }
  virtual int GetScreenOrientation() const { return m_Orientation; }
  virtual void SetScreenOrientation(int orientation) { m_Orientation = orientation; }
  virtual void SetWidthAndHeight(int width, int height)
  {
    m_Width = width;
    m_Height = height;
  }

  // Screen.SetResolution: recorded; a later request replaces it.
  void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
  // Screen.fullScreen set: recorded.
  void RequestFullScreen(bool fullScreen) { m_RequestedFullScreen = fullScreen ? 1 : 0; }
  void SetFullScreen(bool fullScreen);
  // Deactivating also unlocks the cursor.
  void SetActive(bool active);
  bool IsActive() const { return m_IsActive; }
  void SetStateFlags(int mask, bool on);
  bool GetStateFlag(int mask) const { return (m_AutorotationFlags & mask) == mask; }
  int GetRequestedOrientation() const { return m_RequestedOrientation; }
  void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }

  // The index with the smallest |dw| + |dh|, the first on ties; -1 for an empty list.
  static int FindClosestResolution(const std::vector<Resolution>& list, int width, int height);

protected:
  int m_RequestedWidth = -1;
  int m_RequestedHeight = -1;
  int m_RequestedFullScreen = -1;
  int m_RequestedRefreshRate = -1;
  bool m_RequestedResolutionFullScreen = false;
  bool m_IsActive = true;
  bool m_CursorInsideWindow = false;
  bool m_IsFullScreen = false;
  int m_Width = 0;
  int m_Height = 0;
  int m_AutorotationFlags = 0;
  int m_Orientation = 1;
  int m_RequestedOrientation = 0;
};

// Called by a screen right after it switched its size, so the render manager's
// window rectangle follows at once rather than in the next frame's camera step.
// Installed by the render manager's class initialisation; null: nobody is told.
void SetScreenSizeListener(void (*listener)(int width, int height));
void NotifyScreenSizeChanged(int width, int height);

// Takes ownership; the engine's initialisation installs the shell's screen
// (null: the base). Releasing deletes it.
void InitScreenManager(ScreenManager* screen = nullptr);
void ReleaseScreenManager();
// Null outside InitScreenManager..ReleaseScreenManager. Inline: input asks on every move.
extern ScreenManager* g_ScreenManager;
inline ScreenManager* GetScreenManagerPtr() { return g_ScreenManager; }
ScreenManager& GetScreenManager();
