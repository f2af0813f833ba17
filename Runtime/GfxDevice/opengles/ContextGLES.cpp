/*
 * Makes, presents and releases the single EGL context held in s_EGL. CreateContextGLES walks
 * through display, initialisation, config, surface, context and make-current, storing handles as
 * it goes so that Fail can undo a partial attempt through DestroyContextGLES. The entry-point
 * table must be filled before creation. The window-closing flag stays raised from just before
 * eglInitialize until creation returns.
 */
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
// The defaults are EGL's "none" values; DestroyContextGLES tests the handles against them to
// decide what there is to release.
struct EGLContextGLES
{
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};
EGLContextGLES s_EGL;
int s_FailingStep = 0;
constinit ServiceSlot<bool(GLESNativeWindow&)> s_WindowQuery;
constinit ServiceSlot<const GLESWindowClosingFlag> s_ClosingFlag;

// Raises the shell's window-closing flag and puts its earlier value back on leaving.
class ClosingFlagScope
{
public:
  // A flag lacking either function is treated as no flag, so the destructor never has to restore a
  // value it could not read.
  explicit ClosingFlagScope(const GLESWindowClosingFlag* flag) : m_Flag(flag != nullptr && flag->get != nullptr && flag->set != nullptr ? flag : nullptr)
  {
    if (m_Flag == nullptr)
      return;
    // The earlier value is restored, not simply false, so a flag that was already raised stays
    // raised afterwards.
    m_Saved = m_Flag->get();
    m_Flag->set(true);
  }
  ~ClosingFlagScope()
  {
    if (m_Flag != nullptr)
      m_Flag->set(m_Saved);
  }
  ClosingFlagScope(const ClosingFlagScope&) = delete;
  ClosingFlagScope& operator=(const ClosingFlagScope&) = delete;

private:
  const GLESWindowClosingFlag* m_Flag;
  bool m_Saved = false;
};

// Numbering starts at 1, which leaves 0 in s_FailingStep to mean that no step is made to fail.
enum { kStepDisplay = 1, kStepInitialize, kStepConfig, kStepSurface, kStepContext, kStepMakeCurrent };

bool Fail(const char* message)
{
  ConsolePrintf("%s\n", message);
  // Nothing of a failed attempt stays: the fall-back device starts clean.
  DestroyContextGLES();
  return false;
}
}

GLESNativeWindowQuery SetGLESNativeWindowQuery(GLESNativeWindowQuery query) { return s_WindowQuery.Install(query); }
GLESNativeWindowQuery GetGLESNativeWindowQuery() { return s_WindowQuery.Get(); }
const GLESWindowClosingFlag* SetGLESWindowClosingFlag(const GLESWindowClosingFlag* flag) { return s_ClosingFlag.Install(flag); }
void InjectContextGLESFailure(int step) { s_FailingStep = step; }
bool HasContextGLES() { return s_EGL.context != EGL_NO_CONTEXT; }

bool CreateContextGLES(const GLESNativeWindow& window)
{
  // Comes before the entry-point test, so the old context is gone even when creation then returns
  // false.
  DestroyContextGLES();
  if (!HasGLESEntryPoints())
    return false;
  const bool headless = window.x11Display == nullptr;
  // Mesa offers no config for a list that asks for a non-native renderable without
  // colour sizes: ask for 8-bit colour and a 16-bit depth buffer.
  const EGLint configAttributes[] = {EGL_LEVEL, 0, EGL_SURFACE_TYPE, headless ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT,
                                     EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                     EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 16, EGL_NONE};

  EGLDisplay display = EGL_NO_DISPLAY;
  if (s_FailingStep != kStepDisplay)
    display = headless ? gGLES.eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                       : gGLES.eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, window.x11Display, nullptr);
  if (display == EGL_NO_DISPLAY)
    return Fail("eglGetDisplay failed");
  // Stored at once, because DestroyContextGLES does nothing without a display.
  s_EGL.display = display;
  // Lives to the end of the function. On a failing return the flag is put back after Fail has
  // released the handles.
  const ClosingFlagScope closing(s_ClosingFlag.Get());
  EGLint major = 0, minor = 0;
  if (s_FailingStep == kStepInitialize || !gGLES.eglInitialize(display, &major, &minor))
  {
    // Cleared before Fail so that the clean-up makes no EGL calls on a display that was not
    // initialised.
    s_EGL.display = EGL_NO_DISPLAY;
    return Fail("eglInitialize failed");
  }
  LoadGLESExtensionEntryPoints();
  EGLint count = 0;
  // eglChooseConfig succeeds even when nothing matches, so the count is tested as well.
  if (s_FailingStep == kStepConfig || !gGLES.eglBindAPI(EGL_OPENGL_ES_API) ||
      !gGLES.eglChooseConfig(display, configAttributes, &s_EGL.config, 1, &count) || count == 0)
    return Fail("eglChooseConfig failed");
  EGLSurface surface = EGL_NO_SURFACE;
  if (s_FailingStep != kStepSurface)
  {
    if (headless)
    {
      // A zero or negative size becomes 1, so an empty window still gets a usable 1x1 pbuffer.
      const EGLint size[] = {EGL_WIDTH, window.width > 0 ? window.width : 1, EGL_HEIGHT, window.height > 0 ? window.height : 1, EGL_NONE};
      surface = gGLES.eglCreatePbufferSurface(display, s_EGL.config, size);
    }
    else
      surface = gGLES.eglCreateWindowSurface(display, s_EGL.config, EGLNativeWindowType(window.x11Window), nullptr);
  }
  if (surface == EGL_NO_SURFACE)
    return Fail("eglCreateWindowSurface failed");
  s_EGL.surface = surface;
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  EGLContext context = s_FailingStep == kStepContext ? EGL_NO_CONTEXT : gGLES.eglCreateContext(display, s_EGL.config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT)
    return Fail("eglCreateContext failed");
  s_EGL.context = context;
  if (s_FailingStep == kStepMakeCurrent || !gGLES.eglMakeCurrent(display, surface, surface, context))
    return Fail("eglMakeCurrent failed");
  // Fills entries that are still null now that a context is current; pointers found earlier are
  // not replaced.
  LoadGLESExtensionEntryPoints();
  return true;
}

void DestroyContextGLES()
{
  if (s_EGL.display != EGL_NO_DISPLAY && gGLES.eglMakeCurrent != nullptr)
  {
    // Released from the thread first, since EGL defers destroying a context or surface that is
    // still current.
    gGLES.eglMakeCurrent(s_EGL.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s_EGL.context != EGL_NO_CONTEXT)
      gGLES.eglDestroyContext(s_EGL.display, s_EGL.context);
    if (s_EGL.surface != EGL_NO_SURFACE)
      gGLES.eglDestroySurface(s_EGL.display, s_EGL.surface);
    // The display stays initialised: terminating it unloads the driver under the
    // desktop GL context the same process may still hold.
  }
  // Resetting the handles makes a second call harmless and HasContextGLES false.
  s_EGL = EGLContextGLES();
}

void PresentContextGLES()
{
  if (s_EGL.display != EGL_NO_DISPLAY && s_EGL.surface != EGL_NO_SURFACE)
    gGLES.eglSwapBuffers(s_EGL.display, s_EGL.surface);
}
