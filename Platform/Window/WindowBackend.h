#pragma once
// The engine-shaped window interface: a windowing system that makes windows, lists
// the display modes, and queues the events of its windows. The player shell's
// window procedure and screen manager work only through it. Implementations:
// HeadlessWindowBackend beside this file (tests: every answer configurable, events
// injected) and Platform/SDL2 (a real display). Batch mode uses none.
//
// Sizes are client-area pixels; positions are on the virtual screen (all monitors).
// Full screen is exclusive: entering it switches the display to the given mode on
// the window's monitor and leaving it gives the desktop mode back. Everything runs on
// the main thread, except PostEvent, which any thread may call.

#include "Platform/Window/WindowEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WindowDisplayMode
{
  int width = 0;
  int height = 0;
  int refreshRate = 0;    // Hz; 0 when the system gives none
  int bitsPerPixel = 0;
};

struct WindowDesktopInfo
{
  WindowDisplayMode mode;   // the primary display's current mode
  int virtualX = 0;
  int virtualY = 0;
  int virtualWidth = 0;
  int virtualHeight = 0;
};

struct WindowCreateParams
{
  std::string title;        // UTF-8
  int width = 320;          // client size
  int height = 240;
  bool hidden = true;
  bool popup = false;       // no caption or border
  // A window drawn with OpenGL has its framebuffer fixed when it is made, as a pixel
  // format: RGBA8, depth 24, stencil 8, double-buffered, samples (0: none).
  bool openGL = false;
  int samples = 0;
};

class PlatformWindow
{
public:
  virtual ~PlatformWindow() = default;

  // The id its events carry; never 0.
  virtual uint32_t GetId() const = 0;
  virtual void SetTitle(const std::string& utf8) = 0;
  // The window's icon (the task bar's, the title bar's): width x height pixels, 4 bytes
  // each (red, green, blue, alpha), rows from the top. Windows that show none ignore it.
  virtual void SetIcon(const uint8_t* rgba, int width, int height) { (void)rgba; (void)width; (void)height; }
  virtual void Show() = 0;
  // Shown with this picture (rows bottom-up, RGBA) as its content from the moment it is
  // visible, until something is drawn into it; a back end that cannot just shows it.
  virtual void ShowWithPicture(const uint8_t* rgba, int width, int height)
  {
    (void)rgba;
    (void)width;
    (void)height;
    Show();
  }
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void GetClientSize(int& width, int& height) const = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void GetPosition(int& x, int& y) const = 0;
  // The outer size of a client area of the given size in the current style.
  virtual void GetFrameSize(int clientWidth, int clientHeight, int& outerWidth, int& outerHeight) const = 0;
  // Popup: no caption, no border, no system menu.
  virtual void SetPopupStyle(bool popup) = 0;
  virtual bool IsPopupStyle() const = 0;
  virtual void SetTopmost(bool topmost) = 0;

  // Switches the display to mode and makes the window cover it; false (nothing
  // changed) when the display refuses.
  virtual bool EnterFullscreen(const WindowDisplayMode& mode) = 0;
  // Back to a window and the desktop mode; nothing when not full screen.
  virtual void LeaveFullscreen() = 0;
  virtual bool IsFullscreen() const = 0;

  // Brings the window to the front and activates it.
  virtual void Raise() = 0;
  // Gives the window the keyboard focus.
  virtual void TakeFocus() = 0;
  virtual bool HasFocus() const = 0;

  // Keeps the pointer inside the client area (true) or frees it.
  virtual void ConfineCursor(bool confine) = 0;
  // Moves the pointer to a client-area position.
  virtual void WarpCursor(int x, int y) = 0;
  // Pointer position in client pixels; false when unknown.
  virtual bool GetCursorPosition(int& x, int& y) const = 0;
  // Reports device motion only (deltaX/deltaY) while the pointer stays put.
  virtual void SetRelativeMouse(bool relative) = 0;

  // Typed text and input-method composition are reported while enabled; the rectangle
  // (client pixels) is where the composition window goes.
  virtual void SetTextInput(bool enabled) = 0;
  virtual void SetTextInputRect(int x, int y, int width, int height) = 0;

  // The system's handle (X11 window id, ...) for graphics contexts; 0 headless.
  virtual uintptr_t GetNativeHandle() const = 0;
  // The X11 display connection and window id of a window on X11, for an EGL surface on
  // it; false elsewhere (headless, Wayland).
  virtual bool GetX11Handles(void*& display, unsigned long& window) const { return false; }
  // Destroyed by someone else (another client of the display); asks the system.
  virtual bool IsDestroyed() const { return false; }
};

class WindowBackend
{
public:
  virtual ~WindowBackend() = default;

  virtual const char* GetName() const = 0;
  virtual WindowDesktopInfo GetDesktop() = 0;
  // Every full-screen mode of the primary display in the system's order, duplicates kept.
  virtual std::vector<WindowDisplayMode> GetDisplayModes() = 0;
  // Whether the display accepts the mode, without switching.
  virtual bool TestDisplayMode(const WindowDisplayMode& mode) = 0;

  // Null on failure, with the reason in GetLastError.
  virtual std::unique_ptr<PlatformWindow> CreateWindow(const WindowCreateParams& params) = 0;
  virtual std::string GetLastError() const = 0;

  // Takes the next queued event; false when none is waiting.
  virtual bool PollEvent(WindowEvent& event) = 0;
  // Waits at most timeoutMs (negative: no limit) for an event. False when none came
  // or the wait failed; event is then left as kNone and must not be handled.
  virtual bool WaitEvent(WindowEvent& event, int timeoutMs) = 0;
  // Queues an event from any thread (wakes a waiting WaitEvent).
  virtual void PostEvent(const WindowEvent& event) = 0;

  // The system pointer over the player's windows.
  virtual void SetCursorVisible(bool visible) = 0;
  virtual bool IsCursorVisible() const = 0;
  // Keeps the pointer's events coming to the player's window while a button is held
  // outside it (a drag that leaves the window).
  virtual void SetMouseCapture(bool capture) = 0;
  // The screen saver and display power-down while the player runs.
  virtual void SetScreenSaverAllowed(bool allowed) = 0;
};

// The windowing system the player runs on; null in batch mode and before start-up
// chose one. Not owned. Returns the previous one.
WindowBackend* SetWindowBackend(WindowBackend* backend);
WindowBackend* GetWindowBackend();
