/*
 * Hands out OpenGL contexts and pbuffer drawables through EGL, behind the GLContextSystem
 * interface. CreateEGLContextSystem opens a display and gives it to an EGLContextSystem, which
 * owns it from then on. A drawable starts as a mere size; SetPixelFormat, or CreateContext on its
 * behalf, gives it a surface, and MakeCurrent then binds that surface with a context. The current
 * drawable is tracked per thread beside EGL's own binding. Failures that pass through Fail leave
 * their text for GetLastError.
 */
#include "Platform/EGL/EGLContextSystem.h"
#include "Platform/Window/WindowBackend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define EGL_KEEP_DRIVER_LOADED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The call sits in an #if of its own because a preprocessor without __has_feature could not parse
// it in the same condition as the defined test.
#define EGL_KEEP_DRIVER_LOADED 1
#endif
#endif
#ifndef EGL_KEEP_DRIVER_LOADED
#define EGL_KEEP_DRIVER_LOADED 0
#endif

namespace
{
// surface, config and samples are filled together by SetPixelFormat, so config and samples mean
// something only once surface is set. The window is not owned.
class EGLDrawable : public GLDrawable
{
public:
  EGLDrawable(int width, int height, PlatformWindow* window) : m_Width(width), m_Height(height), m_Window(window) {}
  void GetSize(int& width, int& height) const override
  {
    width = m_Width;
    height = m_Height;
  }
  PlatformWindow* GetWindow() const override { return m_Window; }

  int m_Width, m_Height;
  PlatformWindow* m_Window;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLConfig config = nullptr;
  int samples = 0;
};

// EGL knows the current surface but not the drawable it came from, so MakeCurrent records it here,
// per thread as EGL's binding is. Release a drawable on the thread where it is current:
// ReleaseDrawable clears only the calling thread's pointer.
thread_local EGLDrawable* t_CurrentDrawable = nullptr;

const char* EGLErrorName(EGLint error)
{
  switch (error)
  {
  case EGL_SUCCESS: return "EGL_SUCCESS";
  case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
  case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
  case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
  case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
  case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
  case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
  case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
  case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
  case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
  case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
  case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
  default: return "EGL error";
  }
}

class EGLContextSystem : public GLContextSystem
{
public:
  explicit EGLContextSystem(EGLDisplay display) : m_Display(display) {}
  ~EGLContextSystem() override
  {
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    t_CurrentDrawable = nullptr;
    // Under AddressSanitizer the driver stays loaded: terminating unloads it, and the
    // leak checker then reports a block of the unloaded driver it cannot attribute.
#if !EGL_KEEP_DRIVER_LOADED
    eglTerminate(m_Display);
#endif
  }

  const char* GetName() const override { return "EGL"; }

  // Puts what the EGL configs can do into WGL extension names: multisampling if a usable format
  // has samples, swap control if one allows an interval above 0. The names are separated by single
  // spaces.
  std::string GetExtensionsString() override
  {
    std::string words;
    bool multisample = false, interval = false;
    for (const GLPixelFormat& format : ChoosePixelFormats(m_Probe, false))
    {
      multisample |= format.samples > 0;
      EGLint maxInterval = 0;
      eglGetConfigAttrib(m_Display, ConfigOf(format.id), EGL_MAX_SWAP_INTERVAL, &maxInterval);
      interval |= maxInterval > 0;
    }
    if (multisample)
      words += "WGL_ARB_pixel_format WGL_ARB_multisample ";
    if (interval)
      words += "WGL_EXT_swap_control ";
    if (!words.empty())
      words.pop_back();
    return words;
  }

  GLDrawable* CreateHiddenDrawable(int width, int height) override { return new EGLDrawable(width, height, nullptr); }

  GLDrawable* CreateWindowDrawable(PlatformWindow& window) override
  {
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    // The size is read once, here. An empty client area of 0 x 600 becomes 1 x 600, so the pbuffer
    // has pixels.
    return new EGLDrawable(width > 0 ? width : 1, height > 0 ? height : 1, &window);
  }

  void ReleaseDrawable(GLDrawable* drawable) override
  {
    EGLDrawable* egl = static_cast<EGLDrawable*>(drawable);
    if (egl == nullptr)
      return;
    if (t_CurrentDrawable == egl)
    {
      // Asks EGL to keep the context current without a surface, since destroying a surface that is
      // still current only defers its end. The pointer is cleared before the delete, so
      // GetCurrentSamples cannot read a freed drawable.
      eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglGetCurrentContext());
      t_CurrentDrawable = nullptr;
    }
    if (egl->surface != EGL_NO_SURFACE)
      eglDestroySurface(m_Display, egl->surface);
    delete egl;
  }

  std::vector<GLPixelFormat> ChoosePixelFormats(GLDrawable&, bool) override
  {
    // Pbuffers have one buffer; the double-buffered flag changes nothing here.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                 EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig configs[256];
    EGLint count = 0;
    std::vector<GLPixelFormat> formats;
    if (!eglChooseConfig(m_Display, attributes, configs, 256, &count))
      return formats;
    for (EGLint i = 0; i < count; ++i)
    {
      // EGL treats the requested sizes as minimums, so a config with 10-bit red can come back too.
      // The format keeps the config's EGL id, not its place in this array; ConfigOf turns the id
      // back into a config.
      EGLint id = 0, samples = 0, red = 0, depth = 0;
      eglGetConfigAttrib(m_Display, configs[i], EGL_CONFIG_ID, &id);
      eglGetConfigAttrib(m_Display, configs[i], EGL_SAMPLES, &samples);
      eglGetConfigAttrib(m_Display, configs[i], EGL_RED_SIZE, &red);
      eglGetConfigAttrib(m_Display, configs[i], EGL_DEPTH_SIZE, &depth);
      // The choice orders deeper formats later; only the exact framebuffer counts.
      if (red != 8 || depth != 24)
        continue;
      formats.push_back(GLPixelFormat{id, samples});
    }
    return formats;
  }

  GLPixelFormat ChooseDefaultPixelFormat(GLDrawable& drawable, bool doubleBuffered) override
  {
    for (const GLPixelFormat& format : ChoosePixelFormats(drawable, doubleBuffered))
      if (format.samples == 0)
        return format;
    return GLPixelFormat{};
  }

  bool SetPixelFormat(GLDrawable& drawable, const GLPixelFormat& format) override
  {
    EGLDrawable& egl = static_cast<EGLDrawable&>(drawable);
    // A drawable takes one format for life: with a surface in place, the call succeeds only if it
    // names the same config again.
    if (egl.surface != EGL_NO_SURFACE)
      return egl.config == ConfigOf(format.id);
    EGLConfig config = ConfigOf(format.id);
    if (config == nullptr)
    {
      m_LastError = "no EGL config " + std::to_string(format.id);
      return false;
    }
    const EGLint attributes[] = {EGL_WIDTH, egl.m_Width, EGL_HEIGHT, egl.m_Height, EGL_NONE};
    egl.surface = eglCreatePbufferSurface(m_Display, config, attributes);
    if (egl.surface == EGL_NO_SURFACE)
      return Fail("eglCreatePbufferSurface");
    // Stored only after the surface exists, so a failed attempt leaves the drawable without a
    // format and open to another try.
    egl.config = config;
    egl.samples = format.samples;
    return true;
  }

  GLNativeContext CreateContext(GLDrawable& drawable, GLNativeContext shareWith) override
  {
    EGLDrawable& egl = static_cast<EGLDrawable&>(drawable);
    if (egl.surface == EGL_NO_SURFACE && !SetPixelFormat(egl, ChooseDefaultPixelFormat(egl, false)))
      return nullptr;
    // The bound API is the calling thread's: contexts may be made on any thread.
    eglBindAPI(EGL_OPENGL_API);
    EGLContext context = eglCreateContext(m_Display, egl.config, shareWith != nullptr ? EGLContext(shareWith) : EGL_NO_CONTEXT,
                                          nullptr);
    if (context == EGL_NO_CONTEXT)
    {
      Fail("eglCreateContext");
      return nullptr;
    }
    return context;
  }

  void DeleteContext(GLNativeContext context) override
  {
    if (context != nullptr)
      eglDestroyContext(m_Display, EGLContext(context));
  }

  // To release, pass null for both: EGL refuses a surface without a context. A drawable that has
  // no surface yet is bound as if it were null.
  bool MakeCurrent(GLDrawable* drawable, GLNativeContext context) override
  {
    EGLDrawable* egl = static_cast<EGLDrawable*>(drawable);
    EGLSurface surface = egl != nullptr ? egl->surface : EGL_NO_SURFACE;
    // Releasing releases the context of the thread's bound API.
    eglBindAPI(EGL_OPENGL_API);
    if (!eglMakeCurrent(m_Display, surface, surface, context != nullptr ? EGLContext(context) : EGL_NO_CONTEXT))
      return Fail("eglMakeCurrent");
    // Reached only on success. After a failure EGL keeps the earlier binding, and the record still
    // matches it.
    t_CurrentDrawable = context != nullptr ? egl : nullptr;
    return true;
  }

  GLDrawable* GetCurrentDrawable() override { return t_CurrentDrawable; }
  GLNativeContext GetCurrentContext() override
  {
    EGLContext context = eglGetCurrentContext();
    return context != EGL_NO_CONTEXT ? context : nullptr;
  }
  int GetCurrentSamples() override { return t_CurrentDrawable != nullptr ? t_CurrentDrawable->samples : 0; }

  bool SwapBuffers(GLDrawable& drawable) override
  {
    EGLDrawable& egl = static_cast<EGLDrawable&>(drawable);
    // Swapping a pbuffer has no effect and is no error, so nothing reaches a window here. A
    // drawable without a surface fails.
    return eglSwapBuffers(m_Display, egl.surface) == EGL_TRUE || Fail("eglSwapBuffers");
  }

  bool SetSwapInterval(int interval) override { return eglSwapInterval(m_Display, interval) == EGL_TRUE; }

  // A non-null result does not prove that the function exists; EGL may return a pointer for an
  // unknown name.
  GLProc GetProcAddress(const char* name) override { return reinterpret_cast<GLProc>(eglGetProcAddress(name)); }

  std::string GetLastError() const override { return m_LastError; }

private:
  // Null for id 0 and for ids the display does not know. With EGL_CONFIG_ID given, EGL ignores
  // other criteria, so at most one config matches.
  EGLConfig ConfigOf(int id)
  {
    const EGLint attributes[] = {EGL_CONFIG_ID, id, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (id == 0 || !eglChooseConfig(m_Display, attributes, &config, 1, &count) || count != 1)
      return nullptr;
    return config;
  }

  // Call it straight after the failing EGL call: eglGetError reports the thread's latest call and
  // resets the error. It returns false so that callers can return its result directly.
  bool Fail(const char* what)
  {
    m_LastError = std::string(what) + " failed: " + EGLErrorName(eglGetError());
    return false;
  }

  EGLDisplay m_Display;
  // Stands in where ChoosePixelFormats wants a drawable; it gets no surface.
  EGLDrawable m_Probe{1, 1, nullptr};
  std::string m_LastError;
};

// Matches whole words only. EGL_EXT_device is also found inside EGL_EXT_device_base, but there '_'
// follows instead of a space or the end, so the search moves on by one character.
bool HasExtension(const char* list, const char* name)
{
  if (list == nullptr)
    return false;
  const size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
      return true;
  return false;
}

// Takes the first display that initialises: surfaceless, then up to eight devices in EGL's order.
// Without client extensions the query gives null, HasExtension says no twice, and only the error
// remains.
EGLDisplay OpenDisplay(std::string& error)
{
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
  {
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
      return display;
  }
  if (HasExtension(clientExtensions, "EGL_EXT_platform_device"))
  {
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (queryDevices != nullptr && queryDevices(8, devices, &count))
      for (EGLint i = 0; i < count; ++i)
      {
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
          return display;
      }
  }
  error = std::string("no EGL display without a window system (") + EGLErrorName(eglGetError()) + ")";
  return EGL_NO_DISPLAY;
}
}

std::unique_ptr<GLContextSystem> CreateEGLContextSystem(std::string& error)
{
  EGLDisplay display = OpenDisplay(error);
  if (display == EGL_NO_DISPLAY)
    return nullptr;
  if (!eglBindAPI(EGL_OPENGL_API))
  {
    error = "desktop OpenGL is not offered over EGL";
#if !EGL_KEEP_DRIVER_LOADED
    // No EGLContextSystem owns the display yet, so it is closed here.
    eglTerminate(display);
#endif
    return nullptr;
  }
  return std::make_unique<EGLContextSystem>(display);
}
