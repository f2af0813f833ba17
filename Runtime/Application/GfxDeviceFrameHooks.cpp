#include "Runtime/Application/GfxDeviceFrameHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Application/CaptureScreenshot.h"
#include "Runtime/Application/NativePlugins.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"

namespace
{
template<void (GfxDevice::*Operation)()>
void OnDevice()
{
  if (HasGfxDevice())
    (GetGfxDevice().*Operation)();
}

void RecoverDevice()
{
  if (HasGfxDevice())
    GetGfxDevice().HandleInvalidState();
}

bool DeviceValid()
{
  return !HasGfxDevice() || GetGfxDevice().IsValidState();
}

// The null device reports success without writing a pixel: a screenshot of it
// would be a file of whatever the buffer held, so it counts as a failed capture.
bool CaptureScreen(int x, int y, int width, int height, std::uint8_t* rgba)
{
  if (!HasGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    return false;
  return GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba);
}

bool PluginDeviceExists() { return HasGfxDevice(); }
void* PluginNativeDevice() { return GetRealGfxDevice().GetNativeDevicePointer(); }
int PluginRendererType() { return GetRealGfxDevice().GetRenderer(); }
void PluginInvalidateRealDevice() { GetRealGfxDevice().InvalidateState(); }

void WireNewDevice()
{
  InstallGfxDevicePluginHooks();
  InstallGfxDeviceFrameHooks();
}

constexpr GfxDeviceListeners kDeviceListeners = {&WireNewDevice, &SendRenderEventToPlugins};
}

void InstallGfxDeviceFrameHooks()
{
  PlayerLoopHooks& loop = GetPlayerLoopHooks();
  loop.steps[kStepDeviceBeginFrame] = &OnDevice<&GfxDevice::BeginFrame>;
  loop.steps[kStepDeviceEndFrame] = &OnDevice<&GfxDevice::EndFrame>;
  loop.steps[kStepDevicePresentFrame] = &OnDevice<&GfxDevice::PresentFrame>;
  loop.steps[kStepDeviceResetFrameStats] = &OnDevice<&GfxDevice::ResetFrameStats>;
  loop.steps[kStepDeviceHandleInvalidState] = &RecoverDevice;
  loop.isDeviceValid = &DeviceValid;
  GetScreenshotHooks().captureScreen = &CaptureScreen;
  GetLevelLoadHooks().invalidateDeviceState = &OnDevice<&GfxDevice::InvalidateState>;
}

void InstallGfxDevicePluginHooks()
{
  static constexpr PluginDeviceHooks kHooks = {&PluginDeviceExists, &PluginNativeDevice, &PluginRendererType, &PluginInvalidateRealDevice};
  SetPluginDeviceHooks(&kHooks);
}

void InstallGfxDeviceListeners()
{
  SetGfxDeviceListeners(&kDeviceListeners);
}

void UninstallGfxDeviceListeners()
{
  SetGfxDeviceListeners(nullptr);
}
