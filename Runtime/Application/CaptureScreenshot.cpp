/*
 * Turns a screenshot request into a PNG file in two stages. The request is only recorded;
 * UpdateScreenshot later captures the pixels on the calling thread and hands them to a writer
 * thread that converts and encodes them. A super-sampled capture renders the frame again n x n
 * times with shifted cameras and interleaves the tiles into one image. The single writer thread
 * object is reused, so it must be joined before it is started again.
 */
#include "Runtime/Application/CaptureScreenshot.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include "PlatformDependent/Win/File.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr const char kLogFile[] = "Runtime/Misc/CaptureScreenshot";
constexpr LogSite kStoreFailedSite = {kLogFile, 313};
constexpr LogSite kCaptureFailedSite = {kLogFile, 552};

struct PendingScreenshot
{
  bool pending = false;
  EngineString path;
  int superSize = 0;
};

// The job owns both path and pixels, so the writer shares nothing with the pending request, which
// can be cleared or replaced while the file is being written.
struct ScreenshotJob
{
  EngineString path;
  std::unique_ptr<ImageBuffer> image;
};

PendingScreenshot& Pending()
{
  static PendingScreenshot* pending = new PendingScreenshot();   // lives to the end of the process
  return *pending;
}

Thread& Writer()
{
  static Thread* writer = new Thread();   // lives to the end of the process
  return *writer;
}

void* WriteScreenshotJob(void* userData)
{
  // Takes ownership of the raw pointer, so the job is freed here whether this runs on the writer
  // thread or is called directly.
  std::unique_ptr<ScreenshotJob> job(static_cast<ScreenshotJob*>(userData));
  ImageBuffer& image = *job->image;
  image.ReformatAndConvert(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
  // Cleared so that an error left by an earlier call is not reported as the cause of this one.
  errno = 0;
  bool ok = WriteImagePNGFile(image, job->path);
  if (!ok)
  {
    // Where and why: a read-only or missing folder is the usual cause.
    const int error = errno;
    EngineString text = FormatToString("Failed to store screen shot '%s' (%s)", job->path.c_str(), error != 0 ? std::strerror(error) : "the image could not be written");
    ENGINE_LOG_AT(kStoreFailedSite, text.c_str(), kLogModeError, 0);
  }
  return nullptr;
}

bool CaptureInto(ImageBuffer& image, int x, int y)
{
  const ScreenshotHooks& hooks = GetScreenshotHooks();
  return hooks.captureScreen != nullptr && hooks.captureScreen(x, y, image.GetWidth(), image.GetHeight(), image.GetImageData());
}
}

// The null device reports success without writing a pixel: a screenshot of it
// would be a file of whatever the buffer held, so it counts as a failed capture.
bool CaptureDeviceScreen(int x, int y, int width, int height, std::uint8_t* rgba)
{
  if (!HasGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    return false;
  return GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba);
}

// For 1920 x 1080 one render takes 8,294,400 bytes. A request for 16 steps down to 8, which needs
// 530,841,600 bytes; 9 would need 671,846,400, over the cap of 536,870,912.
int FitScreenshotSuperSize(int n, int width, int height)
{
  // In 64 bits: 16 x 16 renders of a large window overflow 32.
  while (n > 1 && (long long)n * width * n * height * 4 > kMaxScreenshotBytes)
    --n;
  return n < 1 ? 1 : n;
}

ScreenshotHooks& GetScreenshotHooks()
{
  static ScreenshotHooks hooks;
  return hooks;
}

void RequestScreenshot(const EngineString& path, int superSize)
{
  PendingScreenshot& pending = Pending();
  // Made absolute at the time of the request, so a later change of the current directory does not
  // move the file.
  pending.path = MakeAbsolutePath(path);
  pending.superSize = std::clamp(superSize, 0, 16);
  pending.pending = true;
}

bool IsScreenshotPending()
{
  return Pending().pending;
}

std::unique_ptr<ImageBuffer> CaptureScreenImage(int n)
{
  const ScreenshotHooks& hooks = GetScreenshotHooks();
  int x = 0, y = 0, width = 0, height = 0;
  if (hooks.windowRect != nullptr)
  {
    if (!hooks.windowRect(x, y, width, height))
      return nullptr;
  }
  else if (ScreenManager* screen = GetScreenManagerPtr())
  {
    // Without a render manager the window is the screen.
    width = screen->GetWidth();
    height = screen->GetHeight();
  }
  if (width <= 0 || height <= 0)
    return nullptr;
  // Checked before any buffer is allocated; past this point at least a single render fits the cap.
  if ((long long)width * height * 4 > kMaxScreenshotBytes)
  {
    ErrorString(FormatToString("Screen shot of %d x %d pixels is too large", width, height));
    return nullptr;
  }
  if (n >= 2)
  {
    int fitted = FitScreenshotSuperSize(n, width, height);
    if (fitted != n)
      WarningString(FormatToString("Screen shot super size %d is too large for %d x %d pixels; using %d", n, width, height, fitted));
    n = fitted;
  }
  // Reached for 0 and 1, and also when fitting reduced the super size to 1. The frame already
  // rendered is read back without rendering again.
  if (n < 2)
  {
    std::unique_ptr<ImageBuffer> image(new ImageBuffer(width, height, kTexFormatRGBA32));
    if (!CaptureInto(*image, x, y))
      return nullptr;
    return image;
  }

  std::unique_ptr<ImageBuffer> result(new ImageBuffer(width * n, height * n, kTexFormatRGBA32));
  ImageBuffer tile(width, height, kTexFormatRGBA32);
  if (hooks.beginSuperSampling != nullptr)
    hooks.beginSuperSampling(n);
  // A failed tile ends the loops through this flag instead of returning, so that endSuperSampling
  // still runs and the camera projections are restored.
  bool ok = true;
  for (int i = 0; i < n && ok; ++i)
  {
    for (int j = 0; j < n && ok; ++j)
    {
      if (hooks.offsetCameraProjections != nullptr)
        hooks.offsetCameraProjections(i, j, n);
      RunPlayerLoopStep(kStepRenderScreenCameras);
      RunPlayerLoopStep(kStepGUIRepaint);
      ok = CaptureInto(tile, x, y);
      // Tile pixel (u, v) becomes result pixel (u * n + j, v * n + i).
      for (int v = 0; v < height && ok; ++v)
      {
        const std::uint8_t* in = tile.GetRowPtr(v);
        // With n = 2, i = 1 and j = 0, tile pixel (3, 5) lands at column 3 * 2 + 0 = 6 and row 5 *
        // 2 + 1 = 11.
        std::uint8_t* out = result->GetRowPtr(v * n + i);
        for (int u = 0; u < width; ++u)
          std::memcpy(out + std::size_t(u * n + j) * 4, in + std::size_t(u) * 4, 4);
      }
    }
  }
  if (hooks.endSuperSampling != nullptr)
    hooks.endSuperSampling();
  if (!ok)
    return nullptr;
  return result;
}

void WaitForScreenshotWriter()
{
  Thread& writer = Writer();
  if (writer.HasHandle())
    writer.JoinAndClose(true);
}

void UpdateScreenshot()
{
  PendingScreenshot& pending = Pending();
  if (!pending.pending)
    return;
  std::unique_ptr<ImageBuffer> image = CaptureScreenImage(pending.superSize);
  if (image != nullptr)
  {
    ScreenshotJob* job = new ScreenshotJob{pending.path, std::move(image)};
    // Blocks until the previous file is finished, so two screenshots in quick succession can stall
    // the frame.
    WaitForScreenshotWriter();
    Thread& writer = Writer();
    if (!writer.Start(&WriteScreenshotJob, job))
    {
      // No thread: write on this one rather than lose the picture.
      WriteScreenshotJob(job);
    }
  }
  else
    ENGINE_LOG_AT(kCaptureFailedSite, "Failed to capture screen shot", kLogModeError, 0);
  // Cleared after a failed capture too, so a failure is logged once rather than retried every
  // frame.
  pending.pending = false;
  pending.path.clear();
}
