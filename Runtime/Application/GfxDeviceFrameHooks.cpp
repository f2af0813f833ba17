/*
 * Connects the graphics device to the native plug-ins through two tables of function pointers. One
 * lets plug-in code query and invalidate the real device; the other gives the device layer its
 * callbacks, the first of which installs the plug-in table.
 */
#include "Runtime/Application/GfxDeviceFrameHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Application/NativePlugins.h"

namespace
{
bool PluginDeviceExists() { return HasGfxDevice(); }
void* PluginNativeDevice() { return GetRealGfxDevice().GetNativeDevicePointer(); }
int PluginRendererType() { return GetRealGfxDevice().GetRenderer(); }
void PluginInvalidateRealDevice() { GetRealGfxDevice().InvalidateState(); }

constexpr GfxDeviceListeners kDeviceListeners = {&InstallGfxDevicePluginHooks, &SendRenderEventToPlugins, &SendGraphicsDeviceEventToPlugins};
}

void InstallGfxDevicePluginHooks()
{
  // Static storage, because the slot receives the table's address and the installer must keep it
  // alive.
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
