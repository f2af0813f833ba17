/*
 * Finds plug-in libraries, loads them and passes device and render events to the functions they
 * export. A lookup goes from FindNativePlugin through GetPluginPathIn and LoadPluginLibrary to
 * RegisterNativePlugin, which appends to a fixed table. Registration takes a lock, while the
 * senders read the count once and walk the entries below it without one. The device is reached
 * only through the installed PluginDeviceHooks, whose entries may each be null.
 */
#include "Runtime/Application/NativePlugins.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include <atomic>
#include <cstring>
#include "PlatformDependent/Win/File.h"
#include "PlatformDependent/Win/WidePath.h"
#include "Runtime/Application/DataFolder.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
struct PluginEntry
{
  PlatformLibraryHandle module;
  PluginSetGraphicsDeviceFunction setGraphicsDevice;
  PluginRenderEventFunction renderEvent;
};

// Entries below the published count never change again.
PluginEntry g_Plugins[kMaxNativePlugins];
std::atomic<int> g_PluginCount{0};

Mutex& RegistrationLock()
{
  static Mutex* lock = new Mutex();   // lives to the end of the process
  return *lock;
}

bool EndsWithDll(const char* name)
{
  size_t length = std::strlen(name);
  // Setting bit 0x20 lowercases ASCII letters, so "Foo.DLL" and "foo.dll" both match; the length
  // test keeps the indexing in bounds.
  return length >= 4 && (name[length - 4] == '.') && (name[length - 3] | 0x20) == 'd' && (name[length - 2] | 0x20) == 'l' &&
         (name[length - 1] | 0x20) == 'l';
}
}

namespace
{
constinit ServiceSlot<const PluginDeviceHooks> g_PluginDeviceHooks;
}

const PluginDeviceHooks* SetPluginDeviceHooks(const PluginDeviceHooks* hooks)
{
  return g_PluginDeviceHooks.Install(hooks);
}

const PluginDeviceHooks& GetPluginDeviceHooks()
{
  static constexpr PluginDeviceHooks kNone = {};
  const PluginDeviceHooks* hooks = g_PluginDeviceHooks.Get();
  return hooks != nullptr ? *hooks : kNone;
}

EngineString GetPluginPathIn(const EngineString& dataFolder, const char* name)
{
  EngineString fileName = MakeEngineString(name);
  if (!EndsWithDll(name))
    fileName += ".dll";
  if (!dataFolder.empty())
  {
    EngineString path = JoinPath(JoinPath(dataFolder, MakeEngineString("Plugins")), fileName);
    if (FileExists(path))
      return path;
  }
  // The bare name goes back without the added suffix: "Audio" stays "Audio" when Plugins/Audio.dll
  // is absent, and FindNativePluginIn takes that as not found.
  return MakeEngineString(name);
}

EngineString GetPluginPath(const char* name)
{
  return GetPluginPathIn(GetDataFolderPath(), name);
}

const char* FindNativePluginIn(const EngineString& dataFolder, const char* name)
{
  if (name == nullptr)
    return nullptr;
  // Thread-local, so the returned pointer outlives the call and other threads cannot overwrite it.
  thread_local EngineString result;
  result = GetPluginPathIn(dataFolder, name);
  if (std::strcmp(result.c_str(), name) != 0)
  {
    // A failed load skips registration, yet the path found is still returned.
    PlatformLibraryHandle handle = LoadPluginLibrary(result.c_str());
    if (handle.IsValid())
      RegisterNativePlugin(handle);
  }
  return result.c_str();
}

const char* FindNativePlugin(const char* name)
{
  return FindNativePluginIn(GetDataFolderPath(), name);
}

PlatformLibraryHandle LoadPluginLibrary(const char* utf8Path)
{
  // WidePath converts to at most 1040 UTF-16 units with backslashes; bad text gives the empty path.
  WidePath wide(MakeEngineString(utf8Path != nullptr ? utf8Path : ""));
  return PlatformLoadLibrary(wide.units);
}

bool RegisterNativePlugin(PlatformLibraryHandle handle)
{
  if (!handle.IsValid())
    return false;
  Mutex& lock = RegistrationLock();
  lock.Lock();
  // Relaxed is enough here, because the count is raised only under this lock.
  int count = g_PluginCount.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i)
  {
    if (g_Plugins[i].module == handle)
    {
      lock.Unlock();
      // A library already in the table counts as success and gets no second initialize event.
      return true;
    }
  }
  if (count == kMaxNativePlugins)
  {
    lock.Unlock();
    ErrorString("Too many native plug-ins: the plug-in is loaded but gets no device or render events");
    return false;
  }
  PluginEntry& entry = g_Plugins[count];
  entry.module = handle;
  entry.setGraphicsDevice = reinterpret_cast<PluginSetGraphicsDeviceFunction>(PlatformGetProcAddress(handle, "ZentuSetGraphicsDevice"));
  entry.renderEvent = reinterpret_cast<PluginRenderEventFunction>(PlatformGetProcAddress(handle, "ZentuRenderEvent"));
  // Published last: a reader that sees count 3 through its acquire load also sees entry 2 filled
  // in.
  g_PluginCount.store(count + 1, std::memory_order_release);
  lock.Unlock();

  // The lock is released by now, so the plug-in's own code does not run under it.
  const PluginDeviceHooks& device = GetPluginDeviceHooks();
  if (entry.setGraphicsDevice != nullptr && device.deviceExists != nullptr && device.deviceExists())
  {
    void* native = device.nativeDevicePointer != nullptr ? device.nativeDevicePointer() : nullptr;
    int type = device.rendererType != nullptr ? device.rendererType() : 0;
    entry.setGraphicsDevice(native, type, kGfxDeviceEventInitialize);
  }
  return true;
}

int GetNativePluginCount()
{
  return g_PluginCount.load(std::memory_order_acquire);
}

void ResetNativePluginsForTests()
{
  g_PluginCount.store(0, std::memory_order_release);
}

void SendGraphicsDeviceEventToPlugins(void* nativeDevice, int deviceType, int eventType)
{
  // The count is read once, so an entry appended during the loop is not visited.
  int count = g_PluginCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i)
    if (g_Plugins[i].setGraphicsDevice != nullptr)
      g_Plugins[i].setGraphicsDevice(nativeDevice, deviceType, eventType);
}

void SendRenderEventToPlugins(int eventID)
{
  const PluginDeviceHooks& device = GetPluginDeviceHooks();
  if (device.deviceExists == nullptr || !device.deviceExists())
    return;
  int count = g_PluginCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i)
  {
    if (g_Plugins[i].renderEvent == nullptr)
      continue;
    // The plug-in may change device state itself, so the cached state is dropped before each call
    // and again after it, lest later drawing rely on stale values.
    if (device.invalidateRealDeviceState != nullptr)
      device.invalidateRealDeviceState();
    g_Plugins[i].renderEvent(eventID);
    if (device.invalidateRealDeviceState != nullptr)
      device.invalidateRealDeviceState();
  }
}
