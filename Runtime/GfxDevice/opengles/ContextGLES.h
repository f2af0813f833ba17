#pragma once
// The EGL context of the OpenGL ES 1.x device: one process-wide display, config,
// context and surface, made on the player's window (its X11 display and window) or,
// without a native window (headless windows, tests), on the surfaceless display
// with a pbuffer of the window's client size.

#include <cstdint>

struct GLESNativeWindow
{
  void* x11Display = nullptr;   // null: headless
  unsigned long x11Window = 0;
  int width = 0, height = 0;
};

// The window the device draws into, as the window layer knows it (installed by the
// player's window back end; without it the device draws into a pbuffer).
typedef bool (*GLESNativeWindowQuery)(GLESNativeWindow& out);
GLESNativeWindowQuery SetGLESNativeWindowQuery(GLESNativeWindowQuery query);
GLESNativeWindowQuery GetGLESNativeWindowQuery();

// The player shell's flag that keeps it from running frames while the window's
// surface is being made: raised from eglInitialize on and put back however creation
// ends (after a failure the device selection goes on to its fall-backs, whose frames
// must run). Installed by the player; without it nothing is raised.
struct GLESWindowClosingFlag
{
  bool (*get)() = nullptr;
  void (*set)(bool closing) = nullptr;
};
// Returns the previous one; null removes it.
const GLESWindowClosingFlag* SetGLESWindowClosingFlag(const GLESWindowClosingFlag* flag);

// Each failing step prints its message and returns false; the handles made so far
// are released again.
bool CreateContextGLES(const GLESNativeWindow& window);
void DestroyContextGLES();
void PresentContextGLES();
bool HasContextGLES();

// Test fault: the given step (1 eglGetDisplay .. 6 eglMakeCurrent) fails.
void InjectContextGLESFailure(int step);
