#pragma once
// The ES 2.0 device's rendering context: one EGL display, config, surface and context
// on the player's main window, current on the creating thread; presenting, tearing
// down, and the crash stack printer that replaces the player's crash report while a
// context was ever made. Every EGL call goes through gGLES20 (LoadGLES20Libraries).

class PlatformWindow;
struct CrashContext;

// What the context takes from the player shell: its main window and the flag that
// keeps the shell from running frames while the window's surface is being made.
struct GLES20WindowSources
{
  PlatformWindow* (*mainWindow)() = nullptr;
  bool (*getWindowClosing)() = nullptr;
  void (*setWindowClosing)(bool closing) = nullptr;
};
// Returns the previous one; null removes them.
const GLES20WindowSources* SetGLES20WindowSources(const GLES20WindowSources* sources);

// The four process-wide handles; all null without a context.
struct EGLContextGLES20
{
  void* display = nullptr;
  void* config = nullptr;
  void* context = nullptr;
  void* surface = nullptr;
};
const EGLContextGLES20& GetEGLContextGLES20();

// The main window's context. No window: logs "gles20: Can't initialize because HWND not
// set up" and gives false; otherwise the result of CreateContextGLES20.
bool InitContextGLES20ForScreen();
// Replaces any earlier context. On an X11 window: a window surface on the X11 display;
// on a window without one (headless): the surfaceless display and a pbuffer of the
// window's client size. A failing step prints its message ("eglGetDisplay failed" ...
// "eglMakeCurrent failed") and gives false; the window-closing flag is back to its
// earlier value on every return.
bool CreateContextGLES20(PlatformWindow* window);
// Releases the context and surface; the display is left initialised (it is shared).
void DestroyContextGLES20();
void ReleaseContextGLES20();
void PresentContextGLES20();

// The crash printer: "Crash!!!", the crashed thread's frames between the two banner
// lines, then the process ends with _exit(128 + signal). Installed by CreateContextGLES20.
void PrintCrashStackGLES20(const CrashContext& context);
