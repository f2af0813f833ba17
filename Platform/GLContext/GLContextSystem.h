#pragma once
// The engine-shaped interface to an OpenGL context system: drawables (a hidden
// surface for the master context, the surface of a game window), pixel formats
// offered for a window, contexts sharing their objects with another, the current
// pair of the calling thread, buffer swaps, the swap interval and function lookup.
// Implementations: Platform/EGL (no display: surfaceless or the device platform,
// pbuffers) and Platform/SDL2 (the windows of the SDL window back end). A context
// system follows the window back end: contexts of two systems cannot share.
// No system header is included here.

#include <cstdint>
#include <string>
#include <vector>

class PlatformWindow;

// What a drawable's framebuffer holds; a window's is fixed when it is made.
struct GLPixelFormat
{
  int id = 0;          // the system's own number; 0 none
  int samples = 0;     // multisample count; 0 without multisampling
};

// A surface contexts draw into: a hidden surface or a window's. Owned by the system
// that made it and released through it.
class GLDrawable
{
public:
  virtual ~GLDrawable() = default;
  virtual void GetSize(int& width, int& height) const = 0;
  // The window it draws on; null for a hidden surface.
  virtual PlatformWindow* GetWindow() const = 0;
};

typedef void* GLNativeContext;   // null: none
typedef void (*GLProc)();

class GLContextSystem
{
public:
  virtual ~GLContextSystem() = default;

  virtual const char* GetName() const = 0;
  // The extension words the system answers in the names of the window-system
  // interface the engine was written against ("WGL_ARB_pixel_format" when
  // multisampled formats are offered, "WGL_ARB_multisample", "WGL_EXT_swap_control"
  // when intervals can be set); empty when none.
  virtual std::string GetExtensionsString() = 0;

  // A hidden surface of the given size (the master context's), titled
  // "ZentuHiddenWindow" where the system shows titles. Null with GetLastError.
  virtual GLDrawable* CreateHiddenDrawable(int width, int height) = 0;
  // The drawable of a game window of the window back end this system serves.
  virtual GLDrawable* CreateWindowDrawable(PlatformWindow& window) = 0;
  virtual void ReleaseDrawable(GLDrawable* drawable) = 0;

  // The formats a drawable may take: RGBA8, depth 24, stencil 8, double-buffered or
  // not, in the system's order (the choice that stands in for the ARB interface).
  virtual std::vector<GLPixelFormat> ChoosePixelFormats(GLDrawable& drawable, bool doubleBuffered) = 0;
  // The system's plain choice for such a framebuffer; id 0 when there is none.
  virtual GLPixelFormat ChooseDefaultPixelFormat(GLDrawable& drawable, bool doubleBuffered) = 0;
  // Gives the drawable its format; a window keeps the format it was made with.
  virtual bool SetPixelFormat(GLDrawable& drawable, const GLPixelFormat& format) = 0;

  // A context for the drawable sharing objects with shareWith (null: none). It is
  // current on the calling thread afterwards when the system needs that to make it.
  virtual GLNativeContext CreateContext(GLDrawable& drawable, GLNativeContext shareWith) = 0;
  virtual void DeleteContext(GLNativeContext context) = 0;
  // Both null releases the calling thread's current context.
  virtual bool MakeCurrent(GLDrawable* drawable, GLNativeContext context) = 0;
  virtual GLDrawable* GetCurrentDrawable() = 0;
  virtual GLNativeContext GetCurrentContext() = 0;
  // The sample count of the current context's framebuffer.
  virtual int GetCurrentSamples() = 0;

  virtual bool SwapBuffers(GLDrawable& drawable) = 0;
  virtual bool SetSwapInterval(int interval) = 0;
  // Any name may give a non-null address; presence comes from the version and
  // extension strings.
  virtual GLProc GetProcAddress(const char* name) = 0;

  virtual std::string GetLastError() const = 0;
};

// The context system the OpenGL device uses; null when none was chosen. Not owned.
// Returns the previous one.
GLContextSystem* SetGLContextSystem(GLContextSystem* system);
GLContextSystem* GetGLContextSystem();
