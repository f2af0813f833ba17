#pragma once
// Native libraries in the data folder's "Plugins" folder that scripts call into.
// The player loads each one it resolves for the scripting runtime, once, and tells
// those exporting "ZentuSetGraphicsDevice" about the graphics device and those
// exporting "ZentuRenderEvent" about scripts' plug-in events.
//
// Registration is serialized by a lock; the table has a fixed capacity and each
// entry is published with release order, so the graphics thread reads it without
// a lock while the main thread appends.

#include "Platform/WinAPI/PlatformLibrary.h"
#include "Runtime/Utilities/EngineString.h"

enum GfxDeviceEventType
{
  kGfxDeviceEventInitialize = 0,
  kGfxDeviceEventShutdown = 1,
  kGfxDeviceEventBeforeReset = 2,
  kGfxDeviceEventAfterReset = 3
};

enum { kMaxNativePlugins = 128 };

typedef void (*PluginSetGraphicsDeviceFunction)(void* device, int deviceType, int eventType);
typedef void (*PluginRenderEventFunction)(int eventID);

// The graphics device as plug-ins see it; installed whole by the device's wiring
// (Runtime/Application/GfxDeviceFrameHooks). Null entries or an empty slot: no
// device exists.
struct PluginDeviceHooks
{
  bool (*deviceExists)() = nullptr;
  void* (*nativeDevicePointer)() = nullptr;
  int (*rendererType)() = nullptr;
  // The real back end's cached state is discarded (not the threaded client's).
  void (*invalidateRealDeviceState)() = nullptr;
};
// The installer keeps the table alive; returns the one installed before.
const PluginDeviceHooks* SetPluginDeviceHooks(const PluginDeviceHooks* hooks);
// The installed table, or one of null entries. Any thread.
const PluginDeviceHooks& GetPluginDeviceHooks();

// "<dataFolder>/Plugins/<name>.dll" when that file exists, else name itself.
EngineString GetPluginPathIn(const EngineString& dataFolder, const char* name);
EngineString GetPluginPath(const char* name);

// The runtime's lookup callback: loads and registers a library found in "Plugins"
// and returns its path; a name not found there comes back unchanged. Null for null.
// The returned text lives until the next call on the same thread.
const char* FindNativePlugin(const char* name);
const char* FindNativePluginIn(const EngineString& dataFolder, const char* name);

PlatformLibraryHandle LoadPluginLibrary(const char* utf8Path);
// Once per library; a plug-in registered while a device exists hears event 0 at once.
// False when the library is invalid or the table is full.
bool RegisterNativePlugin(PlatformLibraryHandle handle);
int GetNativePluginCount();
// Forgets every entry (the libraries stay loaded); for tests, with no reader running.
void ResetNativePluginsForTests();

void SendGraphicsDeviceEventToPlugins(void* nativeDevice, int deviceType, int eventType);
// On the thread that owns the real device.
void SendRenderEventToPlugins(int eventID);
