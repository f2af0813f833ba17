#pragma once
// The OpenGL device's contexts: one hidden master context for the device's life,
// owning the shared objects, and one context per game window (the main context)
// sharing with it. Pixel formats, activation, presentation and tear-down, over the
// process's GL context system. Used only by the thread that has the main context
// current, or under the device's thread ownership; unguarded.

#include <set>
#include <string>
#include "Platform/GLContext/GLContextSystem.h"

class PlatformWindow;

struct GraphicsContextGL
{
  GLDrawable* dc = nullptr;            // the surface it draws to
  GLNativeContext rc = nullptr;        // the GL context
  PlatformWindow* window = nullptr;    // the window; null for the master

  bool IsValid() const { return rc != nullptr; }
  // The calling thread's current drawable and context, no window.
  static GraphicsContextGL FromCurrent();
};

struct GraphicsContextGLLess
{
  bool operator()(const GraphicsContextGL& a, const GraphicsContextGL& b) const { return a.rc < b.rc; }
};
// Every live context by value, ordered by the GL context.
std::set<GraphicsContextGL, GraphicsContextGLLess>& GetGLContexts();

void SetGLWindowClassName(const std::string& name);
const std::string& GetGLWindowClassName();

// Chooses and sets the drawable's format once per window key (the nearest sample
// count to what the anti-aliasing setting allows, the first of equals; the plain
// choice when simpleOnly or without the format choice). outSamples gets the chosen
// format's samples, 0 when the plain choice was taken.
bool SetupPixelFormat(int width, int height, const void* windowKey, GLDrawable& dc, bool doubleBuffered, bool simpleOnly,
                      int antiAliasing, int& outSamples);
// Forgets the window keys given a format (tests; keys of destroyed windows).
void ForgetPixelFormatOf(const void* windowKey);

bool CreateMasterGraphicsContext();
// Null on failure; the context is current and is the main context on success.
GraphicsContextGL* CreateGraphicsContextForWindow(PlatformWindow* window, int width, int height, int antiAliasing,
                                                  int& outSamples);

GraphicsContextGL* GetMasterGraphicsContext();
void SetMasterGraphicsContext(GraphicsContextGL* context);
GraphicsContextGL* GetMainGraphicsContext();
void SetMainGraphicsContext(GraphicsContextGL* context);

enum { kGLContextNoDeviceBookkeeping = 1 };
bool MakeGraphicsContextCurrent(GraphicsContextGL* context, int flags);
bool ActivateGraphicsContextGL(GraphicsContextGL* context, bool noForward);
bool ActivateMasterGraphicsContext();
bool ActivateMainGraphicsContext();
void PresentGraphicsContext(GraphicsContextGL* context);
// Destroys a window context (never the master) and nulls the pointer.
void DestroyGraphicsContext(GraphicsContextGL*& context);
void ResetMainGraphicsContextToMaster();
void DestroyMasterGraphicsContext();
// Leaves no texture, program or buffer bound in the current context.
void UnbindObjectsFromContextGL();
