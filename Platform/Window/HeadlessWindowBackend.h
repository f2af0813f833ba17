#pragma once
// A window system without a display, for tests: windows are records of what was
// asked of them, the desktop and the mode list are whatever the test sets, and
// events are injected (PostEvent) and handed out in order. Faults can be set up:
// modes the display refuses, full-screen switches that fail, failed waits, a failed
// window creation. Nothing here blocks: WaitEvent returns at once.

#include "Platform/Window/WindowBackend.h"

#include <vector>
#include <deque>
#include <mutex>
#include <set>
#include <utility>

class HeadlessWindowBackend;

class HeadlessWindow : public PlatformWindow
{
public:
  HeadlessWindow(HeadlessWindowBackend& backend, uint32_t id, const WindowCreateParams& params);
  ~HeadlessWindow() override;

  uint32_t GetId() const override { return m_Id; }
  void SetTitle(const std::string& utf8) override { m_Title = utf8; }
  void SetIcon(const uint8_t* rgba, int width, int height) override
  {
    m_Icon.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    m_IconWidth = width;
  }
  void Show() override { m_Visible = true; }
  void Hide() override { m_Visible = false; }
  bool IsVisible() const override { return m_Visible; }
  void SetClientSize(int width, int height) override;
  void GetClientSize(int& width, int& height) const override;
  void SetPosition(int x, int y) override;
  void GetPosition(int& x, int& y) const override;
  void GetFrameSize(int clientWidth, int clientHeight, int& outerWidth, int& outerHeight) const override;
  void SetPopupStyle(bool popup) override { m_Popup = popup; }
  bool IsPopupStyle() const override { return m_Popup; }
  void SetTopmost(bool topmost) override { m_Topmost = topmost; }
  bool EnterFullscreen(const WindowDisplayMode& mode) override;
  void LeaveFullscreen() override;
  bool IsFullscreen() const override { return m_Fullscreen; }
  void Raise() override;
  void TakeFocus() override;
  bool HasFocus() const override;
  void ConfineCursor(bool confine) override { m_Confined = confine; }
  void WarpCursor(int x, int y) override;
  bool GetCursorPosition(int& x, int& y) const override;
  void SetRelativeMouse(bool relative) override { m_RelativeMouse = relative; }
  void SetTextInput(bool enabled) override { m_TextInput = enabled; }
  void SetTextInputRect(int x, int y, int width, int height) override;
  uintptr_t GetNativeHandle() const override { return 0; }

  // What tests look at.
  const std::string& GetTitle() const { return m_Title; }
  const std::vector<uint8_t>& GetIcon() const { return m_Icon; }
  int GetIconWidth() const { return m_IconWidth; }
  bool IsTopmost() const { return m_Topmost; }
  bool IsCursorConfined() const { return m_Confined; }
  bool IsRelativeMouse() const { return m_RelativeMouse; }
  bool IsTextInputEnabled() const { return m_TextInput; }
  const WindowDisplayMode& GetFullscreenMode() const { return m_FullscreenMode; }
  int GetRaiseCount() const { return m_RaiseCount; }
  int GetWarpCount() const { return m_WarpCount; }
  // The pointer as a test places it (client pixels).
  void SetCursorPositionForTest(int x, int y) { m_CursorX = x; m_CursorY = y; }

private:
  HeadlessWindowBackend& m_Backend;
  uint32_t m_Id;
  std::string m_Title;
  std::vector<uint8_t> m_Icon;
  int m_IconWidth = 0;
  bool m_Visible;
  bool m_Popup;
  bool m_Topmost = false;
  bool m_Fullscreen = false;
  bool m_Confined = false;
  bool m_RelativeMouse = false;
  bool m_TextInput = false;
  int m_Width;
  int m_Height;
  int m_X = 0;
  int m_Y = 0;
  int m_CursorX = 0;
  int m_CursorY = 0;
  int m_RaiseCount = 0;
  int m_WarpCount = 0;
  WindowDisplayMode m_FullscreenMode;
  int m_TextRect[4] = {0, 0, 0, 0};
};

class HeadlessWindowBackend : public WindowBackend
{
public:
  HeadlessWindowBackend();
  ~HeadlessWindowBackend() override;

  const char* GetName() const override { return "headless"; }
  WindowDesktopInfo GetDesktop() override { return m_Desktop; }
  std::vector<WindowDisplayMode> GetDisplayModes() override { return m_Modes; }
  bool TestDisplayMode(const WindowDisplayMode& mode) override;
  std::unique_ptr<PlatformWindow> CreateWindow(const WindowCreateParams& params) override;
  std::string GetLastError() const override { return m_LastError; }
  bool PollEvent(WindowEvent& event) override;
  bool WaitEvent(WindowEvent& event, int timeoutMs) override;
  void PostEvent(const WindowEvent& event) override;
  void SetCursorVisible(bool visible) override;
  bool IsCursorVisible() const override { return m_CursorVisible; }
  void SetMouseCapture(bool capture) override { m_MouseCaptured = capture; }
  bool IsMouseCaptured() const { return m_MouseCaptured; }
  void SetScreenSaverAllowed(bool allowed) override { m_ScreenSaverAllowed = allowed; }

  // Set-up. The desktop defaults to 1920x1080 at 60 Hz, 32 bits, virtual screen the same.
  void SetDesktop(const WindowDesktopInfo& desktop) { m_Desktop = desktop; }
  void SetDisplayModes(std::vector<WindowDisplayMode> modes) { m_Modes = std::move(modes); }
  // TestDisplayMode refuses modes of this size.
  void RefuseModeSize(int width, int height) { m_RefusedSizes.insert({width, height}); }
  // EnterFullscreen fails for modes of this size.
  void FailFullscreenSize(int width, int height) { m_FailingFullscreenSizes.insert({width, height}); }
  void FailAllFullscreen(bool fail) { m_FailAllFullscreen = fail; }
  // The next count waits fail as a broken connection to the display would.
  void FailNextWaits(int count) { m_FailingWaits = count; }
  void FailNextWindowCreation() { m_FailNextCreation = true; }
  // Window decoration added to a captioned client area.
  void SetFrameMargins(int left, int top, int right, int bottom);

  // What tests look at.
  bool IsScreenSaverAllowed() const { return m_ScreenSaverAllowed; }
  int GetCursorVisibilityChanges() const { return m_CursorVisibilityChanges; }
  size_t GetQueuedEventCount() const;
  int GetWaitCount() const { return m_WaitCount; }
  int GetFullscreenAttempts() const { return m_FullscreenAttempts; }
  uint32_t GetFocusedWindowId() const { return m_FocusedWindow; }
  // The window with this id while it exists, else null.
  HeadlessWindow* FindWindow(uint32_t id) const;

private:
  friend class HeadlessWindow;

  WindowDesktopInfo m_Desktop;
  std::vector<WindowDisplayMode> m_Modes;
  std::set<std::pair<int, int>> m_RefusedSizes;
  std::set<std::pair<int, int>> m_FailingFullscreenSizes;
  bool m_FailAllFullscreen = false;
  int m_FailingWaits = 0;
  bool m_FailNextCreation = false;
  int m_FrameMargins[4] = {8, 31, 8, 8};
  std::string m_LastError;
  mutable std::mutex m_QueueMutex;   // a leaf: PostEvent may come from any thread
  std::deque<WindowEvent> m_Queue;
  bool m_CursorVisible = true;
  bool m_MouseCaptured = false;
  int m_CursorVisibilityChanges = 0;
  bool m_ScreenSaverAllowed = true;
  int m_WaitCount = 0;
  int m_FullscreenAttempts = 0;
  uint32_t m_NextId = 1;
  uint32_t m_FocusedWindow = 0;
  std::vector<HeadlessWindow*> m_Windows;
};
