/*
 * Follows the Direct3D 9 context through its life: failed starts, the choice of formats, the first
 * switch and later resets, a lost device, shutdown, and a reference rasterizer that cannot be
 * made. The tests steer the reference library through control and read the results from the global
 * getters, the console and the count of live objects. Order matters throughout: the profile is
 * selected before the start, and a capture or listener is in place before the call it observes.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"

namespace
{
class D3D9Context : public D3D9BackEndTest {};

TEST_F(D3D9Context, StartFailuresPrintTheirLineAndKeepNothing)
{
  struct Case { const char* profile; const char* message; };
  const Case cases[] = {
    {"no-9.0c", "d3d: no 9.0c available\n"},
    {"no-modes", "d3d: no video modes available\n"},
  };
  for (const Case& c : cases)
  {
    // The profile is selected by hand because InitializeD3D9 is called directly here; MakeBackEnd
    // would otherwise do it.
    ASSERT_TRUE(control->SelectProfile(c.profile));
    ConsoleCapture log;
    EXPECT_FALSE(InitializeD3D9(D3DDEVTYPE_HAL)) << c.profile;
    EXPECT_NE(log.Text().find(c.message), std::string::npos) << log.Text();
    // The Direct3D object and the format list are gone with the failure.
    EXPECT_EQ(GetD3DObject(), nullptr);
    EXPECT_EQ(GetD3D9Formats(), nullptr);
    // Compared inside the loop, so an object left behind is reported under the profile that left
    // it.
    EXPECT_EQ(control->GetLiveObjectCount(), liveAtStart) << c.profile;
  }
}

TEST_F(D3D9Context, MissingLibraryAndMissingExport)
{
  // The folder setting outlives this test's scope; the fixture's TearDown sets it back to null.
  SetD3D9LibraryFolder("/nonexistent-folder");
  {
    ConsoleCapture log;
    EXPECT_EQ(CreateGfxDeviceD3D9(false), nullptr);
    EXPECT_NE(log.Text().find("d3d: no D3D9 installed\n"), std::string::npos) << log.Text();
  }
  // A library of that name without the export.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("d3d9-noexport-" + std::to_string(getpid()));
  // The process id in the folder's name keeps test processes running side by side out of each
  // other's way.
  std::filesystem::create_directories(folder);
  std::filesystem::path fake = folder / "libd3d9.so";
  std::error_code error;
  // The link gives the expected file name to the math library, which loads but has no
  // Direct3DCreate9. The start therefore gets past loading and fails at the export, the other
  // branch from the missing folder above. With the error_code overload a failure does not throw
  // but is reported by the assertion.
  std::filesystem::create_symlink("/lib/x86_64-linux-gnu/libm.so.6", fake, error);
  ASSERT_FALSE(error) << error.message();
  SetD3D9LibraryFolder(folder.c_str());
  {
    ConsoleCapture log;
    EXPECT_FALSE(InitializeD3D9(D3DDEVTYPE_HAL));
    EXPECT_NE(log.Text().find("d3d: Direct3DCreate9 not found\n"), std::string::npos) << log.Text();
  }
  // Removes the link itself; remove_all does not follow symbolic links, so the system library
  // stays.
  std::filesystem::remove_all(folder);
}

TEST_F(D3D9Context, FormatChoice)
{
  ASSERT_NE(MakeBackEnd("sm3"), nullptr);
  // Memory and multisampling are set by hand, so the sample counts in the table follow from the
  // requests and not from the profile.
  gGraphicsCaps.videoMemoryMB = 256.0f;
  gGraphicsCaps.hasMultiSample = true;
  struct Case
  {
    D3DFORMAT desktop;
    bool windowed;
    // A vSync of 1 asks for INTERVAL_ONE, 0 for IMMEDIATE and -1 for DEFAULT. The row without a
    // format entry ignores both requests: vSync 1 still gives DEFAULT, and 4 samples give 0.
    int vSync, antiAliasing;
    D3DFORMAT backBuffer, depth;
    uint32_t interval, samples;
  };
  const Case cases[] = {
    // The alpha form of the desktop format with the first depth format.
    {D3DFMT_X8R8G8B8, true, 1, 0, D3DFMT_A8R8G8B8, D3DFMT_D24S8, D3DPRESENT_INTERVAL_ONE, 0},
    {D3DFMT_X8R8G8B8, true, 0, 0, D3DFMT_A8R8G8B8, D3DFMT_D24S8, D3DPRESENT_INTERVAL_IMMEDIATE, 0},
    {D3DFMT_X8R8G8B8, true, -1, 0, D3DFMT_A8R8G8B8, D3DFMT_D24S8, D3DPRESENT_INTERVAL_DEFAULT, 0},
    // Multisample types {0, 2, 4}: 8 asked gives the largest not above it.
    {D3DFMT_X8R8G8B8, true, 1, 8, D3DFMT_A8R8G8B8, D3DFMT_D24S8, D3DPRESENT_INTERVAL_ONE, 4},
    {D3DFMT_X8R8G8B8, true, 1, 2, D3DFMT_A8R8G8B8, D3DFMT_D24S8, D3DPRESENT_INTERVAL_ONE, 2},
    {D3DFMT_X8R8G8B8, true, 1, 1, D3DFMT_A8R8G8B8, D3DFMT_D24S8, D3DPRESENT_INTERVAL_ONE, 0},
    // No entry for the desktop format: the desktop format with D16.
    {D3DFMT_A2R10G10B10, true, 1, 4, D3DFMT_A2R10G10B10, D3DFMT_D16, D3DPRESENT_INTERVAL_DEFAULT, 0},
  };
  for (const Case& c : cases)
  {
    D3DPRESENT_PARAMETERS params;
    ChooseD3D9Formats(640, 480, c.desktop, c.windowed, c.vSync, c.antiAliasing, params);
    EXPECT_EQ(params.BackBufferFormat, c.backBuffer) << c.desktop << " aa " << c.antiAliasing;
    EXPECT_EQ(params.AutoDepthStencilFormat, c.depth) << c.desktop;
    EXPECT_EQ(params.PresentationInterval, c.interval) << "vsync " << c.vSync;
    EXPECT_EQ(params.MultiSampleType, c.samples) << "aa " << c.antiAliasing;
    EXPECT_EQ(params.MultiSampleQuality, 0u);
  }
}

TEST_F(D3D9Context, SwitchSendsSizesBelowOneAsOneAndBindsTheBackBuffer)
{
  ASSERT_NE(MakeBackEnd("sm3"), nullptr);
  // The start values differ from the expected ones (0 against 4 bytes, -1 against 0 samples), so a
  // result the switch failed to write would show.
  int colorBytes = 0, desktopBytes = 0, depthBytes = 0, samples = -1;
  ASSERT_TRUE(device->InitializeOrResetD3DDevice(reinterpret_cast<void*>(1), 0, -5, 60, false, 1, 0, colorBytes, desktopBytes, depthBytes, samples));
  EXPECT_EQ(GetD3D9PresentParams().BackBufferWidth, 1u);
  EXPECT_EQ(GetD3D9PresentParams().BackBufferHeight, 1u);
  EXPECT_EQ(colorBytes, 4);
  EXPECT_EQ(desktopBytes, 4);
  EXPECT_EQ(depthBytes, 4);
  EXPECT_EQ(samples, 0);
  ASSERT_NE(GetD3DDevice(), nullptr);
  EXPECT_NE(GetD3D9BackBufferColorSurface().surface, nullptr);
  EXPECT_NE(GetD3D9BackBufferDepthSurface().surface, nullptr);
  EXPECT_TRUE(IsD3D9CurrentTargetWithDepth());
  EXPECT_EQ(GetD3D9CurrentDepthFormat(), D3DFMT_D24S8);
  // A second switch resets the device to the new size, telling the plug-ins.
  static std::vector<int> events;
  // The vector is static because the listener is a plain function pointer, made from a lambda that
  // cannot capture. Being static, it keeps its contents if the test is repeated in one process,
  // hence the clear.
  events.clear();
  static const GfxDeviceListeners listeners = {nullptr, nullptr, [](void*, int type, int event) {
    if (type == 1)
      events.push_back(event);
  }};
  SetGfxDeviceListeners(&listeners);
  EXPECT_TRUE(device->InitializeOrResetD3DDevice(reinterpret_cast<void*>(1), 320, 200, 60, false, 1, 0, colorBytes, desktopBytes, depthBytes, samples));
  // Unhooked before the device is destroyed, so that nothing sent during teardown reaches this
  // listener.
  SetGfxDeviceListeners(nullptr);
  EXPECT_EQ(events, (std::vector<int>{2, 3}));
  EXPECT_EQ(GetD3D9BackBufferColorSurface().height, 200);
  EXPECT_EQ(device->GetCurrentTargetHeight(), 200);
}

TEST_F(D3D9Context, ErrorTextsAndFormatBits)
{
  EXPECT_STREQ(D3D9ErrorString(D3DERR_DEVICELOST), "device lost");
  EXPECT_STREQ(D3D9ErrorString(D3D_OK), "S_OK");
  EXPECT_STREQ(D3D9ErrorString(HRESULT(0x0876086F)), "no mipmap autogen");
  const char* first = D3D9ErrorString(HRESULT(0x12345ABCu));
  EXPECT_STREQ(first, "unknown error, code 0x12345ABC");
  // The earlier pointer now shows the new code, so a caller that wants to keep an unknown error's
  // text must copy it before asking for another.
  D3D9ErrorString(HRESULT(0xDEADBEEFu));
  EXPECT_STREQ(first, "unknown error, code 0xDEADBEEF");   // one buffer, overwritten

  // The 24-bit format counts as 32 bits, so sizes worked out from this are not three bytes a
  // pixel.
  EXPECT_EQ(GetD3D9FormatBits(D3DFMT_R8G8B8), 32);
  EXPECT_EQ(GetD3D9FormatBits(D3DFMT_DXT1), 4);
  EXPECT_EQ(GetD3D9FormatBits(D3DFMT_NULL), 0);
  EXPECT_EQ(GetD3D9FormatBits(D3DFMT_A32B32G32R32F), 128);
  {
    LogCapture log;
    // An unknown format is counted as 32 bits and reported in hexadecimal: 999 is 3e7. This
    // message goes to the log, so LogCapture is used instead of ConsoleCapture.
    EXPECT_EQ(GetD3D9FormatBits(D3DFORMAT(999)), 32);
    EXPECT_NE(log.Text().find("Unknown D3D format 3e7"), std::string::npos);
  }
  EXPECT_EQ(GetD3D9StencilBits(D3DFMT_D24S8), 8);
  EXPECT_EQ(GetD3D9StencilBits(D3DFMT_D16), 0);
  EXPECT_EQ(GetD3D9AlphaBits(D3DFMT_A2R10G10B10), 2);
  EXPECT_EQ(GetD3D9AlphaBits(D3DFMT_X8R8G8B8), 0);
}

TEST_F(D3D9Context, LostPresentSkipsFramesUntilTheResetWorks)
{
  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  static std::vector<int> events;
  events.clear();
  static const GfxDeviceListeners listeners = {nullptr, nullptr, [](void*, int type, int event) {
    if (type == 1)
      events.push_back(event);
  }};
  SetGfxDeviceListeners(&listeners);
  // A dynamic buffer the back end would keep would block the reset: the loss
  // handling releases what lives in the default pool first.
  control->LoseDeviceAtPresent(3, 1);
  int drawn = 0;
  ConsoleCapture log;
  for (int frame = 1; frame <= 6; ++frame)
  {
    if (!device->IsValidState())
    {
      device->HandleInvalidState();
      // Asked a second time because the handling may just have reset the device. If so, the same
      // pass goes on to draw, as in frame 5; frame 4 is skipped, which leaves 6 - 1 = 5 drawn.
      if (!device->IsValidState())
        continue;
    }
    device->BeginFrame();
    device->EndFrame();
    device->PresentFrame();
    ++drawn;
  }
  SetGfxDeviceListeners(nullptr);
  // Frames 1-3 presented (3 answered lost), 4 still lost, 5 reset and drawn, 6 drawn.
  EXPECT_EQ(drawn, 5);
  EXPECT_TRUE(device->IsValidState());
  EXPECT_NE(log.Text().find("  HandleD3DDeviceLost: still lost\n"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("  HandleD3DDeviceLost: needs reset, doing it\n"), std::string::npos);
  EXPECT_NE(log.Text().find("D3Dwindow device not lost anymore\n"), std::string::npos);
  // The pair arrives once although the loss was handled twice: the attempt that found the device
  // still lost sends no event.
  EXPECT_EQ(events, (std::vector<int>{2, 3}));
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

TEST_F(D3D9Context, ShutdownLeavesNoObjectAlive)
{
  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  float color[4] = {1, 0, 0, 1};
  device->BeginFrame();
  device->Clear(7, color, 1.0f, 0);
  device->EndFrame();
  device->PresentFrame();
  // Without this check the comparison after the shutdown would also pass if the back end had never
  // made an object.
  EXPECT_GT(control->GetLiveObjectCount(), liveAtStart);
  // Called here so the count can be read before TearDown, whose own call then finds a null device
  // and returns.
  DestroyDevice();
  EXPECT_EQ(control->GetLiveObjectCount(), liveAtStart);
  EXPECT_EQ(GetD3DDevice(), nullptr);
  EXPECT_EQ(GetD3DObject(), nullptr);
}
}

// A requested reference rasterizer that cannot be made ends the process: there is no
// other device to fall back to that the user asked for. The shell's error box says so.
namespace
{
// Ends the process as the error box path must, with exit code 1. The "error box: " prefix lets the
// death test tell this path from the console message.
void ShowErrorBoxForTest(const char* message)
{
  std::fprintf(stderr, "error box: %s\n", message);
  std::exit(1);
}
const D3D9ShellSources kErrorBoxShell = {nullptr, ShowErrorBoxForTest};
}

TEST_F(D3D9Context, AMissingReferenceRasterizerEndsTheProcess)
{
  // This style runs the test program again for each death test instead of continuing in a bare
  // fork, which suits a process that may have threads.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // MakeBackEnd must not return here: if it did, exit(0) would fail the expected exit code of 1.
  // The text is matched against stderr, which is why stdout is redirected there.
  EXPECT_EXIT(
    {
      dup2(2, 1);   // the console's lines, where the death test reads them
      MakeBackEnd("ref-missing", 64, 32, true);
      std::exit(0);
    },
    testing::ExitedWithCode(1), "REFRAST not available");
  // The shell sources are set inside the child process only, so the parent goes on without them.
  EXPECT_EXIT(
    {
      SetD3D9ShellSources(&kErrorBoxShell);
      MakeBackEnd("ref-missing", 64, 32, true);
      std::exit(0);
    },
    testing::ExitedWithCode(1), "error box: REFRAST not available");
  // The hardware type of the same machine is made as usual.
  ConsoleCapture console;
  ASSERT_NE(MakeBackEnd("ref-missing", 64, 32, false), nullptr);
  EXPECT_NE(GetD3DDevice(), nullptr);
}
