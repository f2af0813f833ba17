/*
 * Creates, switches and destroys the GL contexts through the process's context system, keeping the
 * master and the main context in file-level pointers. A window context shares with the master
 * unless the caps rule it out, so the master is made first and goes last. Activation runs through
 * ActivateGraphicsContextGL and MakeGraphicsContextCurrent, which unbind the device's objects and
 * drop its state cache around the switch. A creation that fails midway undoes its earlier steps,
 * and tear-down removes the window's key from the set of formatted windows.
 */
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Platform/Window/WindowBackend.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/ErrorDetails.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// Owning pointers. Both may hold the same context, as after CreateGfxDeviceGL, so the destroy
// functions compare them before freeing.
GraphicsContextGL* s_Master = nullptr;
GraphicsContextGL* s_Main = nullptr;
std::string s_WindowClassName;
// Keys are the window, or the hidden drawable for the master. A key has to be erased when its
// window goes: another window at the same address would otherwise skip the format setup.
std::set<const void*> s_PixelFormatSet;
std::set<GraphicsContextGL, GraphicsContextGLLess> s_Contexts;

void DetailFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DetailFormatted(const char* format, ...)
{
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  LogErrorDetail(text);
}

GLContextSystem* System() { return GetGLContextSystem(); }

std::string LastError()
{
  GLContextSystem* system = System();
  return system != nullptr ? system->GetLastError() : std::string("no GL context system");
}

int CurrentVSyncCount()
{
  QualitySettings* quality = GetQualitySettings();
  return quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
}
}

GraphicsContextGL GraphicsContextGL::FromCurrent()
{
  GraphicsContextGL context;
  if (GLContextSystem* system = System())
  {
    context.dc = system->GetCurrentDrawable();
    context.rc = system->GetCurrentContext();
  }
  return context;
}

std::set<GraphicsContextGL, GraphicsContextGLLess>& GetGLContexts()
{
  return s_Contexts;
}

void SetGLWindowClassName(const std::string& name) { s_WindowClassName = name; }
const std::string& GetGLWindowClassName() { return s_WindowClassName; }

// A key seen before returns true at once and leaves outSamples as it was, which is why the callers
// here zero their count first. The key is recorded after success alone, so a failed window can be
// tried again.
bool SetupPixelFormat(int width, int height, const void* windowKey, GLDrawable& dc, bool doubleBuffered, bool simpleOnly,
                      int antiAliasing, int& outSamples)
{
  if (s_PixelFormatSet.count(windowKey) != 0)
    return true;
  GLContextSystem* system = System();
  if (system == nullptr)
    return false;
  outSamples = 0;
  GLPixelFormat chosen;
  std::vector<GLPixelFormat> formats;
  if (!simpleOnly && gGraphicsCaps.gl.hasWglPixelFormat)
    formats = system->ChoosePixelFormats(dc, doubleBuffered);
  if (formats.size() > 256)
    formats.resize(256);
  if (!formats.empty())
  {
    // With a target of 4 and formats of 0, 2 and 8 samples the distances are 4, 2 and 4, so the
    // 2-sample format wins. The strict comparison keeps the earlier format on a tie.
    const int target = ChooseAntiAliasingSamples(width, height, 4, 4, 4, antiAliasing);
    int best = 65535;
    for (const GLPixelFormat& format : formats)
    {
      const int distance = std::abs(format.samples - target);
      if (distance < best)
      {
        best = distance;
        chosen = format;
      }
    }
    outSamples = chosen.samples;
  }
  else
    chosen = system->ChooseDefaultPixelFormat(dc, doubleBuffered);
  if (chosen.id == 0)
  {
    DetailFormatted("GL: failed to choose pixel format for dc %x", unsigned(reinterpret_cast<uintptr_t>(&dc)));
    return false;
  }
  if (!system->SetPixelFormat(dc, chosen))
  {
    DetailFormatted("GL: failed to set pixel format %i for dc %x", chosen.id, unsigned(reinterpret_cast<uintptr_t>(&dc)));
    return false;
  }
  s_PixelFormatSet.insert(windowKey);
  return true;
}

void ForgetPixelFormatOf(const void* windowKey) { s_PixelFormatSet.erase(windowKey); }

bool CreateMasterGraphicsContext()
{
  GLContextSystem* system = System();
  if (system == nullptr)
  {
    DetailFormatted("GLContext: failed to register master context class: %s", "no GL context system");
    return false;
  }
  system->MakeCurrent(nullptr, nullptr);
  GraphicsContextGL* context = new GraphicsContextGL();
  context->dc = system->CreateHiddenDrawable(32, 32);
  if (context->dc == nullptr)
  {
    DetailFormatted("GLContext: failed to create offscreen window: %s", LastError().c_str());
    delete context;
    return false;
  }
  int samples = 0;
  // A failure here is logged but not final: whether the context can be created decides. simpleOnly
  // is set, as the caps that announce the richer choice are read after this context exists.
  if (!SetupPixelFormat(32, 32, context->dc, *context->dc, false, true, 0, samples))
    DetailFormatted("GLContext warn: failed to setup offscreen pixel format: %s", LastError().c_str());
  context->rc = system->CreateContext(*context->dc, nullptr);
  if (context->rc == nullptr)
  {
    DetailFormatted("GLContext: failed to create offsceen context: %s", LastError().c_str());
    ForgetPixelFormatOf(context->dc);
    system->ReleaseDrawable(context->dc);
    delete context;
    return false;
  }
  s_Master = context;
  GetGLContexts().insert(*context);
  return true;
}

GraphicsContextGL* CreateGraphicsContextForWindow(PlatformWindow* window, int width, int height, int antiAliasing,
                                                  int& outSamples)
{
  outSamples = 0;
  GLContextSystem* system = System();
  GLDrawable* dc = system != nullptr && window != nullptr ? system->CreateWindowDrawable(*window) : nullptr;
  if (dc == nullptr)
  {
    DetailFormatted("GLContext: failed to get DC for %x: %s", unsigned(reinterpret_cast<uintptr_t>(window)), LastError().c_str());
    return nullptr;
  }
  int samples = 0;
  GLNativeContext rc = nullptr;
  // Each step runs only if the one before it succeeded. rc is still null after a failure, so the
  // block below gives back the format key and the drawable in one place.
  if (!SetupPixelFormat(width, height, window, *dc, true, false, antiAliasing, samples))
    DetailFormatted("GLContext: failed to setup pixel format for window %x: %s", unsigned(reinterpret_cast<uintptr_t>(window)),
                    LastError().c_str());
  // Sharing is decided when the context is made: the systems share only at creation.
  else if ((rc = system->CreateContext(*dc, gGraphicsCaps.gl.noFullscreenToggle || s_Master == nullptr ? nullptr : s_Master->rc)) ==
           nullptr)
    DetailFormatted("GLContext: failed to create context for %x: %s", unsigned(reinterpret_cast<uintptr_t>(window)),
                    LastError().c_str());
  else if (!system->MakeCurrent(dc, rc))
  {
    DetailFormatted("GLContext: failed to activate context %x: %s", unsigned(reinterpret_cast<uintptr_t>(rc)), LastError().c_str());
    system->DeleteContext(rc);
    rc = nullptr;
  }
  if (rc == nullptr)
  {
    ForgetPixelFormatOf(window);
    system->ReleaseDrawable(dc);
    return nullptr;
  }
  if (gGraphicsCaps.gl.hasWglSwapControl)
    system->SetSwapInterval(CurrentVSyncCount());

  GraphicsContextGL* context = new GraphicsContextGL();
  context->dc = dc;
  context->rc = rc;
  context->window = window;
  // The context is already current; this second switch clears the device's cached state, which
  // described the previous context, and tells the device about the new one.
  ActivateGraphicsContextGL(context, false);
  s_Main = context;
  if (samples != 0)
  {
    gGL.glEnable(GL_MULTISAMPLE);
    // The driver is asked for the count it really gives, and that is reported instead of the
    // chosen format's.
    GLint glSamples = 0;
    gGL.glGetIntegerv(GL_SAMPLES, &glSamples);
    outSamples = glSamples;
  }
  if (GetGLContexts().count(*context) != 0)
    AssertString("GetGLContexts().count(*ctx)");
  GetGLContexts().insert(*context);
  return context;
}

GraphicsContextGL* GetMasterGraphicsContext() { return s_Master; }
void SetMasterGraphicsContext(GraphicsContextGL* context) { s_Master = context; }
GraphicsContextGL* GetMainGraphicsContext() { return s_Main; }
void SetMainGraphicsContext(GraphicsContextGL* context) { s_Main = context; }

// Unbinds in the context being left and again in the one entered, since UnbindObjectsFromContextGL
// acts on whichever is current. The cached state is then dropped because each context has GL state
// of its own. This also happens after a failed switch. A null context releases the current one.
bool MakeGraphicsContextCurrent(GraphicsContextGL* context, int flags)
{
  const bool bookkeeping = (flags & kGLContextNoDeviceBookkeeping) == 0 && HasGfxDevice();
  if (bookkeeping)
    UnbindObjectsFromContextGL();
  bool result = true;
  GLContextSystem* system = System();
  if (system == nullptr || !system->MakeCurrent(context != nullptr ? context->dc : nullptr, context != nullptr ? context->rc : nullptr))
  {
    ConsolePrintf("GLContext: failed to activate %x: %s\n", unsigned(reinterpret_cast<uintptr_t>(context != nullptr ? context->rc : nullptr)),
                  LastError().c_str());
    result = false;
  }
  if (bookkeeping)
  {
    UnbindObjectsFromContextGL();
    GetRealGfxDevice().InvalidateState();
  }
  return result;
}

// Takes the device's ownership around the switch on the main thread, because a GL context can be
// current on one thread at a time. Unless noForward is set, the device then hears of the switch
// too; GfxDeviceGL answers by making the context current again without bookkeeping.
bool ActivateGraphicsContextGL(GraphicsContextGL* context, bool noForward)
{
  const bool mainThreadWithDevice = CurrentThreadIsMainThread() && HasGfxDevice();
  if (mainThreadWithDevice)
    GetGfxDevice().AcquireThreadOwnership();
  const bool result = MakeGraphicsContextCurrent(context, 0);
  if (mainThreadWithDevice)
    GetGfxDevice().ReleaseThreadOwnership();
  if (!noForward && mainThreadWithDevice)
    GetGfxDevice().ActivateGraphicsContext(reinterpret_cast<GraphicsContextHandle*>(context));
  return result;
}

bool ActivateMasterGraphicsContext()
{
  if (s_Master == nullptr || !s_Master->IsValid())
  {
    AssertString("!ctx.IsValid()");
    return false;
  }
  return ActivateGraphicsContextGL(s_Master, false);
}

bool ActivateMainGraphicsContext()
{
  if (s_Main == nullptr)
    return false;
  return ActivateGraphicsContextGL(s_Main, false);
}

void PresentGraphicsContext(GraphicsContextGL* context)
{
  ScopedGfxThreadOwnership ownership;
  if (context != nullptr && context->dc != nullptr && System() != nullptr)
    System()->SwapBuffers(*context->dc);   // a failed swap is not worth a frame
}

// The order matters: the set finds its entry by rc, so erasing comes before the context is
// deleted, and the device's objects are unbound while the dying context is current. If it was the
// current one the master takes over, otherwise the earlier context comes back. A destroyed main
// context leaves the master as main.
void DestroyGraphicsContext(GraphicsContextGL*& context)
{
  ScopedGfxThreadOwnership ownership;
  if (context != nullptr && context == s_Master)
  {
    AssertString("GetMasterGraphicsContext () == contextHandle");
    return;
  }
  if (context == nullptr)
    return;
  GLContextSystem* system = System();
  if (context == s_Main)
    s_Main = s_Master;
  GetGLContexts().erase(*context);
  if (HasGfxDevice() && system != nullptr)
  {
    GLDrawable* previousDrawable = system->GetCurrentDrawable();
    GLNativeContext previousContext = system->GetCurrentContext();
    system->MakeCurrent(context->dc, context->rc);
    UnbindObjectsFromContextGL();
    if (previousContext == context->rc)
      system->MakeCurrent(s_Master != nullptr ? s_Master->dc : nullptr, s_Master != nullptr ? s_Master->rc : nullptr);
    else
      system->MakeCurrent(previousDrawable, previousContext);
  }
  if (system != nullptr)
  {
    system->DeleteContext(context->rc);
    ForgetPixelFormatOf(context->window);
    system->ReleaseDrawable(context->dc);
  }
  delete context;
  context = nullptr;
}

void ResetMainGraphicsContextToMaster()
{
  ScopedGfxThreadOwnership ownership;
  if (s_Main != s_Master && s_Main != nullptr)
  {
    gGL.glFinish();
    ActivateGraphicsContextGL(s_Master, false);
    // A copy is passed because DestroyGraphicsContext takes a reference and sets s_Main to the
    // master on the way: given s_Main itself, it would go on to delete the master.
    GraphicsContextGL* old = s_Main;
    DestroyGraphicsContext(old);
  }
  s_Main = s_Master;
}

void DestroyMasterGraphicsContext()
{
  ScopedGfxThreadOwnership ownership;
  if (s_Master == nullptr)
    return;
  GetGLContexts().erase(*s_Master);
  if (GLContextSystem* system = System())
  {
    // The master is released before it is deleted, so nothing is current afterwards.
    system->MakeCurrent(nullptr, nullptr);
    system->DeleteContext(s_Master->rc);
    ForgetPixelFormatOf(s_Master->dc);
    system->ReleaseDrawable(s_Master->dc);
  }
  if (s_Main == s_Master)
    s_Main = nullptr;
  delete s_Master;
  s_Master = nullptr;
}

void UnbindObjectsFromContextGL()
{
  GfxDevice* device = GetRealGfxDevicePointer();
  if (device == nullptr && HasGfxDevice())
    device = &GetRealGfxDevice();
  // The cast below holds just for the OpenGL device, so a device with another renderer returns
  // early.
  if (device == nullptr || device->GetRenderer() != kGfxRendererOpenGL)
    return;
  static_cast<GfxDeviceGL*>(device)->UnbindObjects();
}
