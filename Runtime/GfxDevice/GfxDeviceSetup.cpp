/*
 * Chooses and creates the graphics device and holds the process-wide pointers to the current and
 * the real device. ReadGraphicsOptions turns command-line options into file-level settings, so it
 * has to run before InitializeGraphicsDevice, which combines them with the processor count and
 * player settings into creation flags. CreateGfxDevice then goes either through the client creator
 * or straight to a back end's creator, looked up by kind. The real device and its thread ID are
 * recorded separately and decide whether a calling thread must acquire ownership first.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Utilities/ErrorDetails.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include <type_traits>

namespace
{
// -1 means no forced kind; 0 cannot serve, as it is kGfxRendererOpenGL.
int s_ForcedKind = -1;
int s_ThreadingMode = kGfxThreadingModeAuto;
bool s_ReferenceRasterizer = false;

GfxDevice* s_Device = nullptr;
GfxDevice* s_RealDevice = nullptr;
ThreadID s_RenderThreadID = 0;

enum { kMaxBackendKind = 16 };
// Indexed by renderer kind. constinit rules out dynamic initialisation, so a creator installed
// from another file's static initialiser is not overwritten later.
constinit ServiceSlot<std::remove_pointer_t<GfxBackendCreator>> s_Creators[kMaxBackendKind];
constinit ServiceSlot<std::remove_pointer_t<GfxDeviceClientCreator>> s_ClientCreator{&CreateGfxDeviceClient};
GfxDeviceSelectionHooks s_Hooks = {};

GfxDevice* CreateNullBackend(bool)
{
  return CreateNullGfxDevice();
}

GfxBackendCreator CreatorFor(int kind)
{
  // The null kind never lacks a creator: an installed one takes precedence, otherwise the built-in
  // one is used.
  if (kind == kGfxRendererNull)
  {
    GfxBackendCreator installed = s_Creators[kind].Get();
    return installed != nullptr ? installed : CreateNullBackend;
  }
  // Kinds 6 and 10 are reserved: never a back end.
  if (kind < 0 || kind >= kMaxBackendKind || kind == kGfxRendererReservedThreadable || kind == kGfxRendererReservedGLES)
    return nullptr;
  return s_Creators[kind].Get();
}

void LogDetail(const char* detail)
{
  if (s_Hooks.logErrorDetail != nullptr)
    s_Hooks.logErrorDetail(detail);
  else
    LogErrorDetail(detail);
}

bool MultithreadedRenderingSetting()
{
  if (s_Hooks.multithreadedRendering != nullptr)
    return s_Hooks.multithreadedRendering();
  PlayerSettings* settings = GetPlayerSettings();
  // Missing player settings count as multithreaded rendering switched off.
  return settings != nullptr && settings->GetMTRendering();
}

constinit ServiceSlot<const GfxDeviceListeners> s_Listeners;
}

void SetGfxDeviceListeners(const GfxDeviceListeners* listeners)
{
  s_Listeners.Install(listeners);
}

const GfxDeviceListeners& GetGfxDeviceListeners()
{
  // Static, so the returned reference stays valid. Callers always get a table and need to test
  // only its individual entries.
  static constexpr GfxDeviceListeners kNone = {};
  const GfxDeviceListeners* listeners = s_Listeners.Get();
  return listeners != nullptr ? *listeners : kNone;
}

void ReadGraphicsOptions()
{
  // The first match in this chain wins, whatever the order on the command line: direct, then st,
  // then mt.
  if (HasCommandLineOption("force-gfx-direct"))
    s_ThreadingMode = kGfxThreadingModeDirect;
  else if (HasCommandLineOption("force-gfx-st"))
    s_ThreadingMode = kGfxThreadingModeNonThreaded;
  else if (HasCommandLineOption("force-gfx-mt"))
    s_ThreadingMode = kGfxThreadingModeThreaded;

  const struct { const char* option; int kind; } kForced[] = {
    {"force-opengl", kGfxRendererOpenGL}, {"force-d3d11", kGfxRendererD3D11},
    {"force-gles11", kGfxRendererOpenGLES}, {"force-gles20", kGfxRendererOpenGLES20}};
  // There is no break, so table order decides: with force-opengl and force-gles20 both given, the
  // kind ends as 8.
  for (const auto& f : kForced)
    if (HasCommandLineOption(f.option))
      s_ForcedKind = f.kind;

  if (HasCommandLineOption("force-d3d9-ref"))
    s_ReferenceRasterizer = true;
}

int GetForcedGfxDeviceKind() { return s_ForcedKind; }
void SetForcedGfxDeviceKind(int kind) { s_ForcedKind = kind; }
int GetGfxThreadingMode() { return s_ThreadingMode; }
bool IsGfxReferenceRasterizerForced() { return s_ReferenceRasterizer; }

void ResetGraphicsOptions()
{
  s_ForcedKind = -1;
  s_ThreadingMode = kGfxThreadingModeAuto;
  s_ReferenceRasterizer = false;
}

GfxBackendCreator SetGfxBackendCreator(int kind, GfxBackendCreator creator)
{
  // The range check guards the array index. Kinds 6 and 10 pass it, but CreatorFor ignores
  // whatever is stored there.
  if (kind < 0 || kind >= kMaxBackendKind)
    return nullptr;
  return s_Creators[kind].Install(creator);
}

GfxDeviceClientCreator SetGfxDeviceClientCreator(GfxDeviceClientCreator creator)
{
  return s_ClientCreator.Install(creator);
}

void SetGfxDeviceSelectionHooks(const GfxDeviceSelectionHooks& hooks) { s_Hooks = hooks; }
GfxDeviceSelectionHooks GetGfxDeviceSelectionHooks() { return s_Hooks; }

GfxDevice* CreateGfxBackend(int kind, bool reference)
{
  GfxBackendCreator creator = CreatorFor(kind);
  return creator != nullptr ? creator(reference) : nullptr;
}

GfxDevice* CreateGfxDevice(int kind, uint32_t flags)
{
  // Without a client creator (tests) every device is made directly.
  GfxDeviceClientCreator clientCreator = s_ClientCreator.Get();
  // The direct path reduces the flags to the reference bool; the client creator receives all of
  // them.
  if ((flags & kGfxCreateDirect) || clientCreator == nullptr)
    return CreateGfxBackend(kind, (flags & kGfxCreateReferenceRasterizer) != 0);
  return clientCreator(kind, flags);
}

bool InitializeGraphicsDevice()
{
  const int processors = s_Hooks.processorCount != nullptr ? s_Hooks.processorCount() : PlatformGetProcessorCount();
  // Used only when no option settles threading. The settings are asked last, and only if the first
  // two conditions hold.
  const bool threadedAllowed = processors > 1 && IsInteractiveRun() && MultithreadedRenderingSetting();

  uint32_t flags = 0;
  // An explicit threaded mode skips the threadedAllowed test, so it applies even on one processor.
  // Direct mode may also pick up the threaded bit below, without effect, because CreateGfxDevice
  // tests the direct bit first.
  if (s_ThreadingMode == kGfxThreadingModeThreaded)
    flags |= kGfxCreateThreaded;
  else if (s_ThreadingMode != kGfxThreadingModeNonThreaded && threadedAllowed)
    flags |= kGfxCreateThreaded;
  if (s_ThreadingMode == kGfxThreadingModeDirect)
    flags |= kGfxCreateDirect;
  if (s_ReferenceRasterizer)
    flags |= kGfxCreateReferenceRasterizer;

  GfxDevice* device = nullptr;
  if (s_ForcedKind != -1)
  {
    ConsolePrintf("Forcing GfxDevice: %d\n", s_ForcedKind);
    // Only Direct3D 9 and the reserved threadable kind run behind the client; a failed
    // forced attempt keeps the direct flag for the fall-backs.
    if (s_ForcedKind != kGfxRendererD3D9 && s_ForcedKind != kGfxRendererReservedThreadable)
      flags |= kGfxCreateDirect;
    device = CreateGfxDevice(s_ForcedKind, flags);
  }
  // Reached with no forced kind or after a forced one failed. For example, a failed forced kind 2
  // leaves the direct bit (4) set, so Direct3D 9 is tried with it, then OpenGL with 4 | 8 = 12.
  if (device == nullptr)
  {
    device = CreateGfxDevice(kGfxRendererD3D9, flags);
    // A reference rasterizer run ends here without trying OpenGL, and returns before SetGfxDevice,
    // leaving the current pointer as it was.
    if (device == nullptr && s_ReferenceRasterizer)
    {
      LogDetail("Failed to initialize Direct3D 9 REF device.\r\nMake sure you have DX9 SDK installed.");
      return false;
    }
    if (device == nullptr)
    {
      ConsolePrintf("D3D9 initialization failed, trying OpenGL\n");
      device = CreateGfxDevice(kGfxRendererOpenGL, flags | kGfxCreateRetry);
      if (device == nullptr)
        LogDetail("Failed to initialize Direct3D 9.\r\nMake sure you have DirectX 9.0c installed, have drivers for your\r\n"
                  "graphics card and have not disabled 3D acceleration\r\nin display settings.");
    }
  }
  // Stored before the listener and colour space calls, so that they can already reach the new
  // device. A null result is stored too.
  SetGfxDevice(device);
  if (device != nullptr)
  {
    if (void (*created)() = GetGfxDeviceListeners().deviceCreated)
      created();
    // The stored colour space needs sRGB reads and writes of the capability record.
    if (s_Hooks.applyActiveColorSpace != nullptr)
      s_Hooks.applyActiveColorSpace();
    else
      SetDeviceSupportsColorSpaceSetting(gGraphicsCaps.hasSRGBReadWrite);
    // The settings' colour space, as far as the device just made allows it.
    PlayerSettings* settings = GetPlayerSettings();
    SetActiveColorSpace(settings != nullptr ? settings->GetActiveColorSpace() : 0);
  }
  return device != nullptr;
}

// ---------------------------------------------------------------- current device

GfxDevice& GetGfxDevice() { return *s_Device; }
GfxDevice* GetGfxDevicePointer() { return s_Device; }
bool HasGfxDevice() { return s_Device != nullptr; }
// Replaces the pointer without deleting the previous device.
void SetGfxDevice(GfxDevice* device) { s_Device = device; }

void DestroyGfxDevice()
{
  if (s_Device == nullptr)
    return;
  GfxDevice* device = s_Device;
  // Cleared before the delete, so code run by the destructor sees HasGfxDevice() return false.
  s_Device = nullptr;
  delete device;
}

// Without a separate real device the current one stands in, so at least one of the two must be
// set.
GfxDevice& GetRealGfxDevice() { return s_RealDevice != nullptr ? *s_RealDevice : *s_Device; }
GfxDevice* GetRealGfxDevicePointer() { return s_RealDevice; }

void SetRealGfxDevice(GfxDevice* device)
{
  s_RealDevice = device;
  // The ID comes from the caller, so this must run on the thread that will own the device.
  s_RenderThreadID = Thread::GetCurrentThreadID();
}

void DestroyRealGfxDevice()
{
  GfxDevice* device = s_RealDevice;
  s_RealDevice = nullptr;
  delete device;
}

void RecordRenderThreadId()
{
  // Moves the recorded ownership to the calling thread while the device pointer stays unchanged.
  s_RenderThreadID = Thread::GetCurrentThreadID();
}

bool IsRealGfxDeviceThread()
{
  // With no real device set, every thread counts as the right one, so a stale thread ID does no
  // harm after DestroyRealGfxDevice.
  return s_RealDevice == nullptr || Thread::IsCallingThread(s_RenderThreadID);
}

ScopedGfxThreadOwnership::ScopedGfxThreadOwnership() : m_Acquired(false)
{
  // Does nothing on the owning thread or without a current device; m_Acquired remembers which case
  // applied.
  if (!IsRealGfxDeviceThread() && HasGfxDevice())
  {
    GetGfxDevice().AcquireThreadOwnership();
    m_Acquired = true;
  }
}

ScopedGfxThreadOwnership::~ScopedGfxThreadOwnership()
{
  // Relies on the flag rather than testing the thread again, so release matches acquire. The
  // current device must not be replaced or destroyed during the scope.
  if (m_Acquired)
    GetGfxDevice().ReleaseThreadOwnership();
}
