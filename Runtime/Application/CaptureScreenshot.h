#pragma once
// Application.CaptureScreenshot: the request is recorded, the screen is read back
// after the frame's rendering (optionally super-sampled from n x n renders with
// sub-pixel camera offsets), and a writer thread encodes the PNG file. At most one
// request is pending and one write runs at a time.

#include <memory>
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/EngineString.h"

// Reads the current device's back buffer just rendered as RGBA32, bottom row first;
// false without a device or on the null device (it draws no pixel).
bool CaptureDeviceScreen(int x, int y, int width, int height, std::uint8_t* rgba);

// What the capture needs of the cameras, installed by the render manager's class
// (Runtime/Camera). Null entries: the screen manager's size and nothing to offset.
struct ScreenshotHooks
{
  // The window's pixel rectangle; false when there is none. Null: the screen manager's size.
  bool (*windowRect)(int& x, int& y, int& width, int& height) = nullptr;
  // The read-back: the device's (tests replace it).
  bool (*captureScreen)(int x, int y, int width, int height, std::uint8_t* rgba) = &CaptureDeviceScreen;
  // Around the n x n tile renders: the screen cameras' projections saved, then restored.
  void (*beginSuperSampling)(int n) = nullptr;
  // Before tile (row, column): each saved camera's projection shifted by a sub-pixel.
  void (*offsetCameraProjections)(int row, int column, int n) = nullptr;
  void (*endSuperSampling)() = nullptr;
};
ScreenshotHooks& GetScreenshotHooks();

// Largest capture in bytes of RGBA pixels; a larger super size is reduced to fit.
constexpr long long kMaxScreenshotBytes = 512ll * 1024 * 1024;
// The largest super size up to n whose image of a width x height window fits the cap (at least 1).
int FitScreenshotSuperSize(int n, int width, int height);

// Relative paths land in the engine's current directory (the data folder);
// superSize is clamped to 0..16; a new request replaces a pending one.
void RequestScreenshot(const EngineString& path, int superSize);
bool IsScreenshotPending();
// The frame's step: captures and starts the write of a pending request.
void UpdateScreenshot();
std::unique_ptr<ImageBuffer> CaptureScreenImage(int superSize);
// Blocks until the writer thread has finished its file.
void WaitForScreenshotWriter();
