#include "Runtime/Application/GfxDeviceFrameHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Application/CaptureScreenshot.h"
#include "Runtime/Application/NativePlugins.h"
#include "Runtime/Application/SaveAndLoadHelper.h"

namespace
{
void InvalidateDeviceState()
{
  if (HasGfxDevice())
    GetGfxDevice().InvalidateState();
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

constexpr GfxDeviceListeners kDeviceListeners = {&WireNewDevice, &SendRenderEventToPlugins, &SendGraphicsDeviceEventToPlugins};
}

void InstallGfxDeviceFrameHooks()
{
  GetScreenshotHooks().captureScreen = &CaptureScreen;
  GetLevelLoadHooks().invalidateDeviceState = &InvalidateDeviceState;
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
