/*
 * Drives the screenshot code through fake hooks for the window size, the read-back and the camera
 * render, so sizes, tile order, requests and the stored PNG can be checked without a real window.
 * The fakes share the globals below, which SetUp resets for each test. A request goes through
 * RequestScreenshot, then UpdateScreenshot, which captures it, and then a writer that stores the
 * PNG. A test must therefore call WaitForScreenshotWriter before it looks at the file or at the
 * writer's messages.
 */
#include "../PlatformDependent/Win/FileTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Application/CaptureScreenshot.h"
#include "Runtime/Application/PlayerLoopHooks.h"

namespace
{
// Window size that WindowRect reports; a test changes it before it captures.
int g_Width = 3;
int g_Height = 2;
// Counts successful read-backs, and its value before the increment is stamped into the red byte,
// so the first capture is number 0.
int g_Captures = 0;
int g_Renders = 0;
bool g_CaptureFails = false;
// Super-sampling hook calls in the order they came, offsets as "row,column".
std::vector<std::string> g_Events;

bool WindowRect(int& x, int& y, int& width, int& height)
{
  x = y = 0;
  width = g_Width;
  height = g_Height;
  return true;
}
// Each read-back fills every pixel with (capture number, u, v, 255).
bool Capture(int, int, int width, int height, std::uint8_t* rgba)
{
  // A failed read-back leaves the buffer untouched and is not counted.
  if (g_CaptureFails)
    return false;
  for (int v = 0; v < height; ++v)
    for (int u = 0; u < width; ++u)
    {
      // The index is widened before the multiplication so that large images do not overflow int.
      // With width 3, pixel (1, 1) starts at byte (1 * 3 + 1) * 4 = 16.
      std::uint8_t* p = rgba + (std::size_t(v) * width + u) * 4;
      p[0] = std::uint8_t(g_Captures);
      p[1] = std::uint8_t(u);
      p[2] = std::uint8_t(v);
      p[3] = 255;
    }
  ++g_Captures;
  return true;
}

class CaptureScreenshotTest : public TempFolderTest
{
protected:
  void SetUp() override
  {
    TempFolderTest::SetUp();
    m_SavedHooks = GetScreenshotHooks();
    m_SavedLoopHooks = GetPlayerLoopHooks();
    ScreenshotHooks& hooks = GetScreenshotHooks();
    // Starts from default hooks, so nothing installed earlier stays active beside the fakes.
    hooks = ScreenshotHooks();
    hooks.windowRect = &WindowRect;
    hooks.captureScreen = &Capture;
    hooks.beginSuperSampling = [](int n) { g_Events.push_back("begin " + std::to_string(n)); };
    hooks.offsetCameraProjections = [](int row, int column, int n) { g_Events.push_back(std::to_string(row) + "," + std::to_string(column)); };
    hooks.endSuperSampling = [] { g_Events.push_back("end"); };
    GetPlayerLoopHooks().steps[kStepRenderScreenCameras] = [] { ++g_Renders; };
    g_Width = 3;
    g_Height = 2;
    g_Captures = g_Renders = 0;
    g_CaptureFails = false;
    g_Events.clear();
    // The requests use relative names, and the tests look for the files in this folder.
    SetEngineCurrentDirectory(ES(m_Root));
  }
  void TearDown() override
  {
    // The writer may still be busy, so it has to finish before the hooks are put back and the base
    // class tears down.
    WaitForScreenshotWriter();
    GetScreenshotHooks() = m_SavedHooks;
    GetPlayerLoopHooks() = m_SavedLoopHooks;
    TempFolderTest::TearDown();
  }

  // Width, height and colour type from the PNG header.
  struct PNGHeader { bool valid; unsigned width; unsigned height; int colorType; };
  PNGHeader ReadHeader(const std::string& name) const
  {
    std::string bytes = ReadText(name);
    PNGHeader header = {false, 0, 0, -1};
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk: 4 for the length, 4 for the type,
    // 13 of data and 4 for the CRC.
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
      return header;
    // PNG integers are big-endian. Each char goes through uint8_t first, since a signed char of
    // 0x80 or more would smear its sign over the higher bytes. Bytes 0, 0, 4, 0 give 1024.
    auto be32 = [&bytes](size_t at) {
      return (unsigned(std::uint8_t(bytes[at])) << 24) | (unsigned(std::uint8_t(bytes[at + 1])) << 16) |
             (unsigned(std::uint8_t(bytes[at + 2])) << 8) | unsigned(std::uint8_t(bytes[at + 3]));
    };
    header = {true, be32(16), be32(20), std::uint8_t(bytes[25])};
    return header;
  }

private:
  ScreenshotHooks m_SavedHooks;
  PlayerLoopHooks m_SavedLoopHooks;
};
}

TEST_F(CaptureScreenshotTest, SmallSuperSizesGiveOnePlainCapture)
{
  // Sizes below 1 count as 1: one read-back, no extra render and no super-sampling hook.
  for (int n : {-5, 0, 1})
  {
    g_Captures = g_Renders = 0;
    std::unique_ptr<ImageBuffer> image = CaptureScreenImage(n);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(g_Captures, 1);
    EXPECT_EQ(g_Renders, 0);
  }
  EXPECT_TRUE(g_Events.empty());
}

TEST_F(CaptureScreenshotTest, SuperSizeInterleavesOneRenderPerSubPixelOffset)
{
  std::unique_ptr<ImageBuffer> image = CaptureScreenImage(3);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 9);
  EXPECT_EQ(image->GetHeight(), 6);
  EXPECT_EQ(g_Renders, 9);
  EXPECT_EQ(g_Events, (std::vector<std::string>{"begin 3", "0,0", "0,1", "0,2", "1,0", "1,1", "1,2", "2,0", "2,1", "2,2", "end"}));
  // Tile (row i, column j) is capture 3i + j; its pixel (u, v) lands at (3u + j, 3v + i).
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x)
    {
      const std::uint8_t* p = image->GetRowPtr(y) + x * 4;
      // For example, x = 7, y = 4 gives i = 1, j = 1, so the pixel comes from capture 4 at u = 2,
      // v = 1.
      int i = y % 3, j = x % 3;
      EXPECT_EQ(p[0], 3 * i + j) << x << "," << y;
      EXPECT_EQ(p[1], x / 3);
      EXPECT_EQ(p[2], y / 3);
    }
}

TEST_F(CaptureScreenshotTest, SizesAreComputedInSixtyFourBitsAndCapped)
{
  struct Case { int n; int width; int height; int expected; };
  // For 1000 x 1000, 11 gives 121 million pixels and is kept, while 12 would give 144 million. The
  // result does not drop below 1 even when 65535 x 65535 alone exceeds a signed 32-bit integer,
  // and an empty window keeps the size asked for.
  for (Case c : {Case{16, 100, 100, 16}, Case{16, 1000, 1000, 11}, Case{16, 65535, 65535, 1}, Case{3, 0, 0, 3}})
    EXPECT_EQ(FitScreenshotSuperSize(c.n, c.width, c.height), c.expected) << c.n << " " << c.width;

  // A window too large for even a plain capture is refused before anything is allocated.
  g_Width = g_Height = 40000;
  LogCapture log;
  EXPECT_EQ(CaptureScreenImage(1), nullptr);
  EXPECT_EQ(g_Captures, 0);
  EXPECT_EQ(log.Count("Screen shot of 40000 x 40000 pixels is too large"), 1u);
}

TEST_F(CaptureScreenshotTest, ARequestIsWrittenAsRGBPNGInTheDataFolderByTheWriter)
{
  RequestScreenshot(MakeEngineString("first.png"), 0);
  // Replaces the request above, which no update has picked up yet, so first.png must not appear.
  RequestScreenshot(MakeEngineString("shot.png"), 2);
  EXPECT_TRUE(IsScreenshotPending());
  UpdateScreenshot();
  EXPECT_FALSE(IsScreenshotPending());
  WaitForScreenshotWriter();
  EXPECT_FALSE(Exists("first.png"));
  PNGHeader header = ReadHeader("shot.png");
  EXPECT_TRUE(header.valid);
  EXPECT_EQ(header.width, 6u);
  EXPECT_EQ(header.height, 4u);
  EXPECT_EQ(header.colorType, 2);   // RGB, no alpha

  // Nothing pending: the step does nothing.
  g_Captures = 0;
  UpdateScreenshot();
  EXPECT_EQ(g_Captures, 0);
}

TEST_F(CaptureScreenshotTest, AFailedReadBackIsReportedAndTheRequestDropped)
{
  g_CaptureFails = true;
  LogCapture log;
  RequestScreenshot(MakeEngineString("never.png"), 0);
  UpdateScreenshot();
  EXPECT_EQ(log.Count("Failed to capture screen shot"), 1u);
  EXPECT_FALSE(IsScreenshotPending());
  WaitForScreenshotWriter();
  EXPECT_FALSE(Exists("never.png"));
}

TEST_F(CaptureScreenshotTest, AnUnwritablePathIsReportedByTheWriter)
{
  LogCapture log;
  RequestScreenshot(MakeEngineString("missing/folder/shot.png"), 0);
  UpdateScreenshot();
  // The message is logged by the writer, so counting before this wait could miss it.
  WaitForScreenshotWriter();
  EXPECT_EQ(log.Count("Failed to store screen shot"), 1u);
  // The message says where and why.
  EXPECT_EQ(log.Count("missing/folder/shot.png' (No such file or directory)"), 1u) << log.Text();
}

TEST_F(CaptureScreenshotTest, ASecondWriteWaitsForTheFirst)
{
  g_Width = 256;
  g_Height = 256;
  RequestScreenshot(MakeEngineString("one.png"), 4);
  UpdateScreenshot();
  // The 1024 x 1024 image may still be on its way to disk here; both files must come out whole.
  RequestScreenshot(MakeEngineString("two.png"), 0);
  UpdateScreenshot();
  WaitForScreenshotWriter();
  EXPECT_EQ(ReadHeader("one.png").width, 1024u);
  EXPECT_EQ(ReadHeader("two.png").width, 256u);
}

TEST_F(CaptureScreenshotTest, RequestedSuperSizesAreClampedToSixteen)
{
  g_Width = g_Height = 1;
  struct Case { int asked; int renders; unsigned width; };
  // 40 is cut to 16, which takes 16 * 16 = 256 renders; -5 becomes a plain capture without any.
  for (Case c : {Case{40, 256, 16}, Case{-5, 0, 1}})
  {
    g_Renders = 0;
    RequestScreenshot(MakeEngineString("clamped.png"), c.asked);
    UpdateScreenshot();
    // Both rounds use the same file name, so the header is read only once this round's file is
    // written.
    WaitForScreenshotWriter();
    EXPECT_EQ(g_Renders, c.renders) << c.asked;
    EXPECT_EQ(ReadHeader("clamped.png").width, c.width) << c.asked;
  }
}
