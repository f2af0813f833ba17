/*
 * Creates, presents and tears down one EGL context whose handles live in s_Handles, and prints a
 * stack trace when the process crashes. Creation goes from display to config, surface and context,
 * recording each handle as soon as it exists, so that after a failed step DestroyContextGLES20 can
 * release what was made. The function table gGLES20 must be loaded first, and the window sources
 * must be installed before InitContextGLES20ForScreen can find a window.
 */
#include "Runtime/GfxDevice/gles20/ContextGLES20.h"
#include "Platform/CrashHandler/CrashContext.h"
#include "Platform/CrashHandler/SignalCrashHandler.h"
#include "Platform/StackWalk/StackUnwinder.h"
#include "Platform/StackWalk/SymbolLookup.h"
#include "Platform/Window/WindowBackend.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <unistd.h>

namespace
{
// constinit has the slot ready before any dynamic initialiser runs, so a static constructor in
// another file can already install sources.
constinit ServiceSlot<const GLES20WindowSources> s_Sources;
EGLContextGLES20 s_Handles;

bool Fail(const char* message)
{
  ConsolePrintf("%s\n", message);
  return false;
}

// Puts the shell's window-closing flag back however creation ends.
class ClosingFlagScope
{
public:
  // Acts only when both flag functions are present. The earlier value is saved, so a flag that was
  // already true is still true afterwards. The sources must outlive this object, since the
  // destructor calls through them.
  explicit ClosingFlagScope(const GLES20WindowSources* sources) : m_Sources(sources)
  {
    if (m_Sources != nullptr && m_Sources->getWindowClosing != nullptr && m_Sources->setWindowClosing != nullptr)
    {
      m_Saved = m_Sources->getWindowClosing();
      m_Sources->setWindowClosing(true);
      m_Active = true;
    }
  }
  ~ClosingFlagScope()
  {
    if (m_Active)
      m_Sources->setWindowClosing(m_Saved);
  }

private:
  const GLES20WindowSources* m_Sources;
  bool m_Saved = false;
  bool m_Active = false;
};

// eglGetPlatformDisplay is not in the gGLES20 table, so it is searched among the globally visible
// symbols. If it is absent, the result is the same EGL_NO_DISPLAY as for a refused display.
EGLDisplay PlatformDisplay(EGLenum platform, void* native)
{
  typedef EGLDisplay (*GetPlatformDisplay)(EGLenum, void*, const EGLAttrib*);
  GetPlatformDisplay get = reinterpret_cast<GetPlatformDisplay>(dlsym(RTLD_DEFAULT, "eglGetPlatformDisplay"));
  return get != nullptr ? get(platform, native, nullptr) : EGL_NO_DISPLAY;
}

struct CrashWalk
{
  SymbolLookup* symbols;
  int frame;
};

// Called once per unwinding step; returning false ends the walk. Each frame gets one line, with as
// much of module, symbol and source position as could be found.
bool PrintFrame(StackStepResult result, const StackFrameAddresses& frame, void* user)
{
  CrashWalk& walk = *static_cast<CrashWalk*>(user);
  if (result != kStackFrame)
    return false;
  // A return address points just past the call and may already belong to the next line or
  // function. Looking up 0x401004 for a return to 0x401005 lands inside the call; the printed
  // address stays 0x401005.
  const uint64_t address = frame.programCounterIsReturn && frame.programCounter > 0 ? frame.programCounter - 1 : frame.programCounter;
  std::string name, file, module = "?";
  uint64_t offset = 0;
  int line = 0, error = 0;
  if (walk.symbols != nullptr)
  {
    if (walk.symbols->FindSymbol(address, name, offset, error))
    {
      std::string demangled = SymbolLookup::Demangle(name);
      if (!demangled.empty())
        name = demangled;
    }
    walk.symbols->FindLine(address, file, line, error);
    if (const SymbolModule* found = walk.symbols->FindModule(address))
      module = found->name;
  }
  if (name.empty())
    ConsolePrintf("%2d: 0x%016llx (%s)\n", walk.frame, static_cast<unsigned long long>(frame.programCounter), module.c_str());
  else if (file.empty())
    ConsolePrintf("%2d: 0x%016llx (%s) %s + 0x%llx\n", walk.frame, static_cast<unsigned long long>(frame.programCounter),
                  module.c_str(), name.c_str(), static_cast<unsigned long long>(offset));
  else
    ConsolePrintf("%2d: 0x%016llx (%s) %s + 0x%llx [%s:%d]\n", walk.frame, static_cast<unsigned long long>(frame.programCounter),
                  module.c_str(), name.c_str(), static_cast<unsigned long long>(offset), file.c_str(), line);
  ++walk.frame;
  // Stops after frame 255, which bounds the output for runaway recursion or a damaged stack that
  // loops.
  return walk.frame < 256;
}
} // namespace

const GLES20WindowSources* SetGLES20WindowSources(const GLES20WindowSources* sources)
{
  return s_Sources.Install(sources);
}

// The reference is to the live record, so its contents change with later creation or teardown.
const EGLContextGLES20& GetEGLContextGLES20()
{
  return s_Handles;
}

bool InitContextGLES20ForScreen()
{
  const GLES20WindowSources* sources = s_Sources.Get();
  PlatformWindow* window = sources != nullptr && sources->mainWindow != nullptr ? sources->mainWindow() : nullptr;
  if (window == nullptr)
  {
    ErrorString("gles20: Can't initialize because HWND not set up");
    return false;
  }
  return CreateContextGLES20(window);
}

// A null window is accepted and treated as headless, unlike in InitContextGLES20ForScreen.
bool CreateContextGLES20(PlatformWindow* window)
{
  DestroyContextGLES20();
  // Installed before the first EGL call, so a crash inside driver initialisation is reported too.
  InstallCrashSignalHandlers(PrintCrashStackGLES20);
  if (gGLES20.eglInitialize == nullptr)
    return Fail("eglGetDisplay failed");

  void* x11Display = nullptr;
  unsigned long x11Window = 0;
  const bool onX11 = window != nullptr && window->GetX11Handles(x11Display, x11Window);
  EGLDisplay display = onX11 ? PlatformDisplay(EGL_PLATFORM_X11_KHR, x11Display)
                             : PlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY)
    return Fail("eglGetDisplay failed");
  s_Handles.display = display;

  // From here on, each return restores the flag through the destructor; the returns above have not
  // touched it.
  ClosingFlagScope closing(s_Sources.Get());
  EGLint major = 0, minor = 0;
  if (!gGLES20.eglInitialize(display, &major, &minor))
    return Fail("eglInitialize failed");
  // The API is per thread: another back end on this thread may have chosen desktop GL.
  gGLES20.eglBindAPI(EGL_OPENGL_ES_API);

  // Colour bits are asked for and the native-renderable entry left out: without them
  // no config of Mesa's matches, and the count decides, not the call's result alone.
  const EGLint configAttributes[] = {EGL_LEVEL, 0,
                                     EGL_SURFACE_TYPE, onX11 ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                     EGL_DEPTH_SIZE, 16,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!gGLES20.eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
    return Fail("eglChooseConfig failed");
  s_Handles.config = config;

  EGLSurface surface = EGL_NO_SURFACE;
  if (onX11)
    surface = gGLES20.eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(x11Window), nullptr);
  else
  {
    // A null window keeps 1x1, and a non-positive dimension is raised to 1, so 0x600 becomes
    // 1x600.
    int width = 1, height = 1;
    if (window != nullptr)
      window->GetClientSize(width, height);
    const EGLint pbufferAttributes[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1, EGL_NONE};
    surface = gGLES20.eglCreatePbufferSurface(display, config, pbufferAttributes);
  }
  if (surface == EGL_NO_SURFACE)
    return Fail("eglCreateWindowSurface failed");
  s_Handles.surface = surface;

  // Without this attribute EGL would create an ES 1.x context.
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = gGLES20.eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT)
    return Fail("eglCreateContext failed");
  s_Handles.context = context;

  if (!gGLES20.eglMakeCurrent(display, surface, surface, context))
    return Fail("eglMakeCurrent failed");
  return true;
}

// Copes with a partly filled record, and a second call finds no display and merely clears the
// handles again.
void DestroyContextGLES20()
{
  if (s_Handles.display != nullptr && gGLES20.eglMakeCurrent != nullptr)
  {
    EGLDisplay display = s_Handles.display;
    // EGL puts off destroying a context or surface that is still current, so both are released
    // from this thread first.
    gGLES20.eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s_Handles.context != nullptr)
      gGLES20.eglDestroyContext(display, s_Handles.context);
    if (s_Handles.surface != nullptr)
      gGLES20.eglDestroySurface(display, s_Handles.surface);
    // The display stays initialised: EGL gives every user of the same native display
    // the same handle, and terminating it would end the other users' contexts too.
  }
  s_Handles = EGLContextGLES20();
}

void ReleaseContextGLES20()
{
  DestroyContextGLES20();
}

void PresentContextGLES20()
{
  if (s_Handles.display != nullptr && s_Handles.surface != nullptr)
    gGLES20.eglSwapBuffers(s_Handles.display, s_Handles.surface);
}

void PrintCrashStackGLES20(const CrashContext& context)
{
  ConsolePrintf("Crash!!!\n");
  int error = 0;
  CrashWalk walk = {SymbolLookup::Open("", error), 0};
  ConsolePrintf("\n========== Outputing stack ==================\n\n");
  // Starts from the registers captured at the crash, so the trace begins at the faulting code and
  // not in this printer.
  UnwindFromRegisters(context.registers, PrintFrame, &walk);
  ConsolePrintf("\n========== End of Outputing stack ===========\n\n");
  // _exit does not flush stdio buffers, so the trace could be lost without these calls. Signal 11
  // then gives exit status 139.
  fflush(stdout);
  fflush(stderr);
  // A crash is no success, and exit-time destructors must not run in a broken process.
  _exit(128 + (context.signal > 0 ? context.signal : 1));
}
