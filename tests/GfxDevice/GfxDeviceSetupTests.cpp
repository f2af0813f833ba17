/*
 * Checks how command line options, hooks and failures decide which graphics device is made. The
 * fixture replaces the real back-end creators with fakes that log each request and succeed for one
 * chosen kind, so a test reads the order of attempts from the logs. A test usually installs a
 * client creator or hooks, picks the succeeding kind, stores its arguments and then calls
 * InitializeGraphicsDevice. Creators, hooks, options and capabilities are global, so SetUp saves
 * or clears them and TearDown puts them back.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Runtime/Application/NativePlugins.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
struct Attempt
{
  int kind;
  bool reference;
};
std::vector<Attempt> g_Attempts;
std::vector<std::string> g_Details;
// No creator has kind -1, so by default all the fakes fail.
int g_SucceedingKind = -1;

GfxDevice* MakeIfChosen(int kind, bool reference)
{
  // Logged before the outcome is decided, so failed attempts appear too. A device that is made
  // belongs to the caller.
  g_Attempts.push_back({kind, reference});
  return kind == g_SucceedingKind ? new NullGfxDevice() : nullptr;
}
// A creator is told only the reference flag, so each kind needs its own function to reveal which
// one was called.
GfxDevice* FakeOpenGL(bool reference) { return MakeIfChosen(kGfxRendererOpenGL, reference); }
GfxDevice* FakeD3D9(bool reference) { return MakeIfChosen(kGfxRendererD3D9, reference); }
GfxDevice* FakeD3D11(bool reference) { return MakeIfChosen(kGfxRendererD3D11, reference); }
GfxDevice* FakeGLES20(bool reference) { return MakeIfChosen(kGfxRendererOpenGLES20, reference); }

// Kept apart from g_Attempts so that a test can tell a device requested through the client from
// one made directly by a back end.
std::vector<std::pair<int, uint32_t> > g_ClientRequests;
GfxDevice* FakeClient(int kind, uint32_t flags)
{
  g_ClientRequests.push_back({kind, flags});
  return kind == g_SucceedingKind ? new NullGfxDevice() : nullptr;
}

void RecordDetail(const char* detail) { g_Details.push_back(detail); }
int OneProcessor() { return 1; }
bool MultithreadedSetting() { return true; }

// Gives each test a process with no device, no client and default options, whatever ran before it.
class GfxDeviceSelection : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_PreviousHooks = GetGfxDeviceSelectionHooks();
    m_PreviousDevice = GetGfxDevicePointer();
    // Clears the current device without destroying it. Selection then starts from nothing, and the
    // DestroyGfxDevice in TearDown cannot reach a device the fixture does not own.
    SetGfxDevice(nullptr);
    m_Previous[0] = SetGfxBackendCreator(kGfxRendererOpenGL, FakeOpenGL);
    m_Previous[1] = SetGfxBackendCreator(kGfxRendererD3D9, FakeD3D9);
    m_Previous[2] = SetGfxBackendCreator(kGfxRendererD3D11, FakeD3D11);
    m_Previous[3] = SetGfxBackendCreator(kGfxRendererOpenGLES20, FakeGLES20);
    // With no client creator, devices are made directly. Tests about threading install FakeClient
    // themselves.
    m_PreviousClient = SetGfxDeviceClientCreator(nullptr);
    // The empty braces set the hooks to null, so a hook that a test does not set has no influence
    // on the result.
    GfxDeviceSelectionHooks hooks = {};
    hooks.logErrorDetail = RecordDetail;
    SetGfxDeviceSelectionHooks(hooks);
    m_PreviousCaps = gGraphicsCaps;
    m_PreviousPluginHooks = SetPluginDeviceHooks(nullptr);
    m_PreviousColorSpaceSupport = GetDeviceSupportsColorSpaceSetting();
    ResetGraphicsOptions();
    g_Attempts.clear();
    g_Details.clear();
    g_ClientRequests.clear();
    g_SucceedingKind = -1;
  }
  void TearDown() override
  {
    // The test's device has to go before the previous pointer is put back; in the other order the
    // previous device would be the one destroyed.
    DestroyGfxDevice();
    SetGfxDevice(m_PreviousDevice);
    SetGfxBackendCreator(kGfxRendererOpenGL, m_Previous[0]);
    SetGfxBackendCreator(kGfxRendererD3D9, m_Previous[1]);
    SetGfxBackendCreator(kGfxRendererD3D11, m_Previous[2]);
    SetGfxBackendCreator(kGfxRendererOpenGLES20, m_Previous[3]);
    SetGfxDeviceClientCreator(m_PreviousClient);
    SetGfxDeviceSelectionHooks(m_PreviousHooks);
    ResetGraphicsOptions();
    StoreCommandLine(0, nullptr);
    gGraphicsCaps = m_PreviousCaps;
    SetPluginDeviceHooks(m_PreviousPluginHooks);
    SetDeviceSupportsColorSpaceSetting(m_PreviousColorSpaceSupport);
  }
  void UseArguments(std::vector<const char*> args)
  {
    // The list is a member so that the pointer array outlives this call, whether or not
    // StoreCommandLine copies it.
    m_Arguments = args;
    // The first argument is the program name, so the options under test must start at index 1.
    m_Arguments.insert(m_Arguments.begin(), "player");
    StoreCommandLine(int(m_Arguments.size()), m_Arguments.data());
    ReadGraphicsOptions();
  }

  std::vector<const char*> m_Arguments;
  GfxBackendCreator m_Previous[4];
  GfxDeviceClientCreator m_PreviousClient;
  GfxDeviceSelectionHooks m_PreviousHooks;
  GfxDevice* m_PreviousDevice;
  GraphicsCaps m_PreviousCaps;
  const PluginDeviceHooks* m_PreviousPluginHooks = nullptr;
  bool m_PreviousColorSpaceSupport;
};
}

// When several options compete, a fixed ranking decides and not their position: gles20 wins over a
// later opengl, gles11 wins from last place, and direct wins between st and mt. Matching ignores
// case but needs the leading dash. The reference option sets its own flag and leaves the forced
// kind at -1.
TEST_F(GfxDeviceSelection, OptionsGiveForcedKindThreadingAndReference)
{
  struct Row
  {
    std::vector<const char*> args;
    int kind;
    int threading;
    bool reference;
  };
  const Row rows[] = {
    {{}, -1, kGfxThreadingModeAuto, false},
    {{"-force-opengl"}, 0, kGfxThreadingModeAuto, false},
    {{"-FORCE-D3D11"}, 2, kGfxThreadingModeAuto, false},
    {{"-force-gles11"}, 7, kGfxThreadingModeAuto, false},
    {{"-force-gles20", "-force-opengl"}, 8, kGfxThreadingModeAuto, false},
    {{"-force-opengl", "-force-d3d11", "-force-gles11"}, 7, kGfxThreadingModeAuto, false},
    {{"-force-gfx-mt"}, -1, kGfxThreadingModeThreaded, false},
    {{"-force-gfx-mt", "-force-gfx-st"}, -1, kGfxThreadingModeNonThreaded, false},
    {{"-force-gfx-st", "-force-gfx-direct", "-force-gfx-mt"}, -1, kGfxThreadingModeDirect, false},
    {{"-force-d3d9-ref"}, -1, kGfxThreadingModeAuto, true},
    {{"force-opengl"}, -1, kGfxThreadingModeAuto, false},
  };
  for (const Row& row : rows)
  {
    // Options from the previous row would otherwise remain set, as a row names just the options it
    // turns on.
    ResetGraphicsOptions();
    UseArguments(row.args);
    std::string label = row.args.empty() ? "(none)" : row.args[0];
    EXPECT_EQ(GetForcedGfxDeviceKind(), row.kind) << label;
    EXPECT_EQ(GetGfxThreadingMode(), row.threading) << label;
    EXPECT_EQ(IsGfxReferenceRasterizerForced(), row.reference) << label;
  }
}

// Threading is requested as well, and the client is available, but Direct3D 11 must still be made
// directly.
TEST_F(GfxDeviceSelection, ForcedKindIsAnnouncedAndMadeWithoutTheClient)
{
  SetGfxDeviceClientCreator(FakeClient);
  g_SucceedingKind = kGfxRendererD3D11;
  UseArguments({"-force-d3d11", "-force-gfx-mt"});
  testing::internal::CaptureStdout();
  EXPECT_TRUE(InitializeGraphicsDevice());
  // Moves text still buffered by stdio into the capture before it is read.
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Forcing GfxDevice: 2\n"), std::string::npos) << out;
  EXPECT_TRUE(g_ClientRequests.empty()) << "Direct3D 11 never runs behind the client";
  ASSERT_EQ(g_Attempts.size(), 1u);
  EXPECT_TRUE(HasGfxDevice());
  // With no client in between, the real device and the current one are the same object.
  EXPECT_EQ(&GetRealGfxDevice(), &GetGfxDevice());
}

// An explicit request for threading overrides the processor count, which would matter for the
// automatic choice.
TEST_F(GfxDeviceSelection, ThreadedRequestOnOneProcessorStillAsksForTheClient)
{
  SetGfxDeviceClientCreator(FakeClient);
  // Changes a copy of the current hooks, so the error recorder installed by SetUp stays in place.
  GfxDeviceSelectionHooks hooks = GetGfxDeviceSelectionHooks();
  hooks.processorCount = OneProcessor;
  SetGfxDeviceSelectionHooks(hooks);
  g_SucceedingKind = kGfxRendererD3D9;
  UseArguments({"-force-gfx-mt"});
  EXPECT_TRUE(InitializeGraphicsDevice());
  ASSERT_EQ(g_ClientRequests.size(), 1u);
  EXPECT_EQ(g_ClientRequests[0].first, kGfxRendererD3D9);
  EXPECT_EQ(g_ClientRequests[0].second, uint32_t(kGfxCreateThreaded));
}

// The client's creation line is printed for the first attempt only: the OpenGL one after
// Direct3D 9 failed is marked a retry.
TEST_F(GfxDeviceSelection, TheFallBackToOpenGLIsARetry)
{
  SetGfxDeviceClientCreator(FakeClient);
  // The Direct3D 9 request fails because only OpenGL may succeed, which forces the second request.
  g_SucceedingKind = kGfxRendererOpenGL;
  UseArguments({"-batchmode"});
  EXPECT_TRUE(InitializeGraphicsDevice());
  ASSERT_EQ(g_ClientRequests.size(), 2u);
  EXPECT_EQ(g_ClientRequests[0].first, kGfxRendererD3D9);
  // Masked, because the other flag bits are not what this test is about.
  EXPECT_EQ(g_ClientRequests[0].second & kGfxCreateRetry, 0u);
  EXPECT_EQ(g_ClientRequests[1].first, kGfxRendererOpenGL);
  EXPECT_EQ(g_ClientRequests[1].second & kGfxCreateRetry, uint32_t(kGfxCreateRetry));
}

// The setting allows threading, but batch mode alone is enough to rule it out. The client is still
// asked, with no flags.
TEST_F(GfxDeviceSelection, AutomaticThreadingNeedsProcessorsInteractivityAndTheSetting)
{
  SetGfxDeviceClientCreator(FakeClient);
  GfxDeviceSelectionHooks hooks = GetGfxDeviceSelectionHooks();
  hooks.multithreadedRendering = MultithreadedSetting;
  SetGfxDeviceSelectionHooks(hooks);
  g_SucceedingKind = kGfxRendererD3D9;
  UseArguments({"-batchmode"});
  EXPECT_TRUE(InitializeGraphicsDevice());
  ASSERT_EQ(g_ClientRequests.size(), 1u);
  EXPECT_EQ(g_ClientRequests[0].second, 0u) << "batch mode is not interactive";
}

// The forced kind fails, then Direct3D 9, then OpenGL succeeds. No error detail is recorded, since
// a device was found in the end.
TEST_F(GfxDeviceSelection, FailedForcedDeviceFallsBackDirectlyToD3D9ThenOpenGL)
{
  SetGfxDeviceClientCreator(FakeClient);
  g_SucceedingKind = kGfxRendererOpenGL;
  UseArguments({"-force-gles20"});
  testing::internal::CaptureStdout();
  EXPECT_TRUE(InitializeGraphicsDevice());
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("D3D9 initialization failed, trying OpenGL\n"), std::string::npos) << out;
  ASSERT_EQ(g_Attempts.size(), 3u);
  EXPECT_EQ(g_Attempts[0].kind, kGfxRendererOpenGLES20);
  EXPECT_EQ(g_Attempts[1].kind, kGfxRendererD3D9);
  EXPECT_EQ(g_Attempts[2].kind, kGfxRendererOpenGL);
  EXPECT_TRUE(g_ClientRequests.empty()) << "the fall-backs keep the forced attempt's direct flag";
  EXPECT_TRUE(g_Details.empty());
}

TEST_F(GfxDeviceSelection, NoDeviceRecordsWhyAndStoresNothing)
{
  // The succeeding kind is still -1 from SetUp, so each back end tried here fails.
  UseArguments({});
  EXPECT_FALSE(InitializeGraphicsDevice());
  EXPECT_FALSE(HasGfxDevice());
  ASSERT_EQ(g_Details.size(), 1u);
  // Calling rfind with position 0 can match only at the start, so this tests the beginning of the
  // message and leaves its ending free.
  EXPECT_EQ(g_Details[0].rfind("Failed to initialize Direct3D 9.\r\nMake sure you have DirectX 9.0c installed", 0), 0u);
}

// OpenGL is set up to succeed, so a fall-back would show as a second attempt and a live device. A
// reference request must stop after Direct3D 9.
TEST_F(GfxDeviceSelection, ReferenceDeviceFailureNeverTriesOpenGL)
{
  g_SucceedingKind = kGfxRendererOpenGL;
  UseArguments({"-force-d3d9-ref"});
  EXPECT_FALSE(InitializeGraphicsDevice());
  ASSERT_EQ(g_Attempts.size(), 1u);
  EXPECT_EQ(g_Attempts[0].kind, kGfxRendererD3D9);
  EXPECT_TRUE(g_Attempts[0].reference);
  EXPECT_FALSE(HasGfxDevice());
  ASSERT_EQ(g_Details.size(), 1u);
  EXPECT_EQ(g_Details[0], "Failed to initialize Direct3D 9 REF device.\r\nMake sure you have DX9 SDK installed.");
}

TEST_F(GfxDeviceSelection, BatchModeRunsOnTheNullDevice)
{
  UseArguments({"-batchmode"});
  // Batch mode does not choose the null device by itself; other tests here pass the same option
  // and get a Direct3D 9 request. The kind is therefore forced.
  SetForcedGfxDeviceKind(kGfxRendererNull);
  ASSERT_TRUE(InitializeGraphicsDevice());
  EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererNull);
  EXPECT_TRUE(g_Attempts.empty());
  EXPECT_EQ(gGraphicsCaps.rendererString, "Null Device");
  DestroyGfxDevice();
  EXPECT_FALSE(HasGfxDevice());
  DestroyGfxDevice();   // a second destroy finds nothing to do
}

TEST_F(GfxDeviceSelection, ReservedKindsHaveNoBackEnd)
{
  // Covers kinds without a creator as well as values outside the range, 99 and -1, which must give
  // null and not index past a table.
  for (int kind : {3, 5, 6, 9, 10, 99, -1})
    EXPECT_EQ(CreateGfxBackend(kind, false), nullptr) << kind;
  // The null device needs no installed creator. The caller owns the result and deletes it.
  GfxDevice* null = CreateGfxBackend(kGfxRendererNull, false);
  ASSERT_NE(null, nullptr);
  delete null;
}

// The device just made decides, through its capability record, whether the settings'
// colour space can be the active one.
TEST_F(GfxDeviceSelection, ANewDeviceSetsTheActiveColorSpaceFromTheSettings)
{
  ScopedManager<PlayerSettings> settings;
  ScopedSlot slot(kPlayerSettingsManager, settings.get());
  settings->m_ActiveColorSpace = 1;
  // The active colour space is global and TearDown does not restore it, so the test keeps the old
  // value itself.
  const int before = GetActiveColorSpace();
  for (bool srgb : {true, false})
  {
    DestroyGfxDevice();
    // Neither pass expects -1, so a value left from the previous pass cannot satisfy the check.
    SetActiveColorSpace(-1);
    g_SucceedingKind = kGfxRendererD3D9;
    GfxDeviceSelectionHooks hooks = GetGfxDeviceSelectionHooks();
    // With no hook to take over, the selection code applies the colour space itself.
    hooks.applyActiveColorSpace = nullptr;
    SetGfxDeviceSelectionHooks(hooks);
    gGraphicsCaps.hasSRGBReadWrite = srgb;
    ASSERT_TRUE(InitializeGraphicsDevice());
    // The settings ask for 1. That is granted when the capability record reports sRGB support, and
    // otherwise the result is 0.
    EXPECT_EQ(GetActiveColorSpace(), srgb ? 1 : 0) << srgb;
  }
  SetActiveColorSpace(before);
}
