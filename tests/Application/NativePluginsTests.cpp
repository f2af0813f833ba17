/*
 * Finds, loads and registers real plug-in libraries and checks which graphics events reach them.
 * The fixture copies two libraries into a temporary Data/Plugins folder and shows the plug-in
 * layer a made-up device through a table of hooks. The trace library exports counters, which the
 * tests read through pointers looked up by name, so they see what the plug-in itself received.
 * Registered plug-ins are global state and are cleared before and after each test.
 */
#include "../PlatformDependent/Win/FileTestSupport.h"
#include <atomic>
#include <thread>
#include "Runtime/Application/NativePlugins.h"

namespace
{
int g_Invalidations = 0;
bool g_DeviceExists = false;
int g_Device = 0;

// Addresses of the variables the trace library exports. They point into the loaded library, and an
// export that is not found gives null, which is why tests check deviceEvents first.
struct TracePluginState
{
  int* deviceEvents;
  int* lastDeviceEvent;
  int* lastDeviceType;
  void** lastDevice;
  int* renderEvents;
  int* lastRenderEvent;
};

// The device as the plug-in tests show it to plug-ins.
PluginDeviceHooks TestDevice(bool invalidates)
{
  PluginDeviceHooks hooks;
  hooks.deviceExists = [] { return g_DeviceExists; };
  hooks.nativeDevicePointer = []() -> void* { return &g_Device; };
  hooks.rendererType = [] { return 17; };
  // Left out on request, which makes a device whose hook table has no invalidation function.
  if (invalidates)
    hooks.invalidateRealDeviceState = [] { ++g_Invalidations; };
  return hooks;
}
const PluginDeviceHooks kTestDevice = TestDevice(true);
const PluginDeviceHooks kTestDeviceWithoutInvalidation = TestDevice(false);

class NativePluginsTest : public TempFolderTest
{
protected:
  void SetUp() override
  {
    TempFolderTest::SetUp();
    // The hooks are passed by pointer, so the tables live at namespace scope and outlast each
    // test. The previous pointer comes back for TearDown to restore.
    m_SavedHooks = SetPluginDeviceHooks(&kTestDevice);
    g_DeviceExists = false;
    g_Invalidations = 0;
    ResetNativePluginsForTests();
    std::filesystem::create_directories(Path("Data/Plugins"));
    // Fresh copies per test: each is a library of its own for the dynamic linker.
    for (const char* name : {"TracePlugin.dll", "BarePlugin.dll"})
      std::filesystem::copy_file(std::string(ENGINE_TEST_PLUGIN_DIR) + "/" + name, Path(std::string("Data/Plugins/") + name));
  }
  void TearDown() override
  {
    ResetNativePluginsForTests();
    SetPluginDeviceHooks(m_SavedHooks);
    TempFolderTest::TearDown();
  }

  EngineString DataFolder() const { return EPath("Data"); }
  TracePluginState StateOf(const std::string& path) const
  {
    // The dynamic linker gives back the library already loaded from this path, so the pointers
    // reach the same counters that the registered plug-in changes.
    PlatformLibraryHandle handle = LoadPluginLibrary(path.c_str());
    EXPECT_TRUE(handle.IsValid()) << path;
    auto symbol = [handle](const char* name) { return PlatformGetProcAddress(handle, name); };
    return {static_cast<int*>(symbol("tracePluginDeviceEvents")), static_cast<int*>(symbol("tracePluginLastDeviceEvent")),
            static_cast<int*>(symbol("tracePluginLastDeviceType")), static_cast<void**>(symbol("tracePluginLastDevice")),
            static_cast<int*>(symbol("tracePluginRenderEvents")), static_cast<int*>(symbol("tracePluginLastRenderEvent"))};
  }

private:
  const PluginDeviceHooks* m_SavedHooks = nullptr;
};
}

TEST_F(NativePluginsTest, APluginResolvedTwiceIsRegisteredOnceAndHearsEachEventOnce)
{
  const char* first = FindNativePluginIn(DataFolder(), "TracePlugin");
  EXPECT_EQ(std::string(first), Path("Data/Plugins/TracePlugin.dll"));
  // The name with its extension leads to the same file and must not add a second entry, or each
  // event would arrive twice.
  FindNativePluginIn(DataFolder(), "TracePlugin.dll");
  EXPECT_EQ(GetNativePluginCount(), 1);

  TracePluginState state = StateOf(Path("Data/Plugins/TracePlugin.dll"));
  ASSERT_NE(state.deviceEvents, nullptr);
  // Registered before the device exists: told when the back end makes it.
  EXPECT_EQ(*state.deviceEvents, 0);
  SendGraphicsDeviceEventToPlugins(&g_Device, 17, kGfxDeviceEventInitialize);
  EXPECT_EQ(*state.deviceEvents, 1);
  EXPECT_EQ(*state.lastDevice, &g_Device);
  EXPECT_EQ(*state.lastDeviceType, 17);

  g_DeviceExists = true;
  SendRenderEventToPlugins(42);
  EXPECT_EQ(*state.renderEvents, 1);
  EXPECT_EQ(*state.lastRenderEvent, 42);
  // The engine's cached device state is discarded before and after the plug-in runs.
  EXPECT_EQ(g_Invalidations, 2);
}

TEST_F(NativePluginsTest, APluginRegisteredWhileADeviceExistsIsToldAtOnce)
{
  // Set before the lookup: registration itself then has to deliver the initialize event, as no
  // later call in this test sends one.
  g_DeviceExists = true;
  FindNativePluginIn(DataFolder(), "TracePlugin");
  TracePluginState state = StateOf(Path("Data/Plugins/TracePlugin.dll"));
  ASSERT_NE(state.deviceEvents, nullptr);
  EXPECT_EQ(*state.deviceEvents, 1);
  EXPECT_EQ(*state.lastDeviceEvent, kGfxDeviceEventInitialize);
  EXPECT_EQ(*state.lastDevice, &g_Device);
}

TEST_F(NativePluginsTest, APluginWithoutExportsIsRegisteredAndHearsNothing)
{
  FindNativePluginIn(DataFolder(), "BarePlugin");
  EXPECT_EQ(GetNativePluginCount(), 1);
  g_DeviceExists = true;
  SendGraphicsDeviceEventToPlugins(&g_Device, 17, kGfxDeviceEventBeforeReset);
  SendRenderEventToPlugins(1);
  // With no plug-in to call, the device state is not discarded either, although a device exists.
  EXPECT_EQ(g_Invalidations, 0);
}

TEST_F(NativePluginsTest, ALibraryOutsidePluginsIsLeftToTheRuntime)
{
  // What is not found in the Plugins folder comes back under the name it was asked for, null
  // included, and nothing is registered.
  EXPECT_STREQ(FindNativePluginIn(DataFolder(), "libm.so.6"), "libm.so.6");
  EXPECT_STREQ(FindNativePluginIn(EngineString(), "TracePlugin"), "TracePlugin");
  EXPECT_EQ(FindNativePluginIn(DataFolder(), nullptr), nullptr);
  EXPECT_EQ(GetNativePluginCount(), 0);
}

TEST_F(NativePluginsTest, AnEmptyPathLoadsNothingRatherThanTheProcessItself)
{
  EXPECT_FALSE(LoadPluginLibrary("").IsValid());
  // For dlopen a null name means the main program, whose handle would be valid, so such a name
  // must be refused before it gets there.
  EXPECT_FALSE(LoadPluginLibrary(nullptr).IsValid());
  EXPECT_FALSE(RegisterNativePlugin(PlatformLibraryHandle()));
  EXPECT_EQ(GetNativePluginCount(), 0);
}

TEST_F(NativePluginsTest, TheRenderThreadReadsTheTableWhileTheMainThreadRegisters)
{
  // A plain bool that the render thread reads: it is set before that thread starts and stays
  // unchanged until it has ended.
  g_DeviceExists = true;
  SetPluginDeviceHooks(&kTestDeviceWithoutInvalidation);
  std::atomic<bool> registered{false};
  std::thread renderThread([&registered] {
    // How many events numbered 6 arrive depends on timing. The acquire pairs with the release
    // store below, so event 7 is sent with both registrations visible and must reach the trace
    // plug-in.
    while (!registered.load(std::memory_order_acquire))
      SendRenderEventToPlugins(6);
    // Everything registered before the flag is seen.
    SendRenderEventToPlugins(7);
  });
  FindNativePluginIn(DataFolder(), "BarePlugin");
  FindNativePluginIn(DataFolder(), "TracePlugin");
  registered.store(true, std::memory_order_release);
  // The counters are plain ints; joining first makes them readable from this thread.
  renderThread.join();
  TracePluginState state = StateOf(Path("Data/Plugins/TracePlugin.dll"));
  EXPECT_EQ(GetNativePluginCount(), 2);
  EXPECT_GE(*state.renderEvents, 1);
  EXPECT_EQ(*state.lastRenderEvent, 7);
}
