/*
 * Turns float rectangles into pixel viewports and orthographic projections for the current device,
 * and saves and restores its matrices. A viewport is rounded first and flipped second, because the
 * flip works on whole pixels. Whether a render surface is active decides both the flip and the
 * direction of the vertical half-texel shift. The functions that fetch the global device
 * themselves do nothing when there is none.
 */
#include "Runtime/GfxDevice/DeviceUtil.h"
#include <algorithm>
#include <cstdint>
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
  // Pixels far past any screen, NaN as 0: what a script passes never overflows the casts
  // below or the sums a flip makes of them.
  float Limited(float v)
  {
    constexpr float kLimit = 1073741824.0f;
    // Only NaN differs from itself; std::clamp would let it through to the cast.
    return v == v ? std::clamp(v, -kLimit, kLimit) : 0.0f;
  }

  // The cast truncates towards zero, so a negative sum first loses almost one: -2.6 gives -2.1,
  // then about -3.1, then -3.
  int RoundPosition(float v)
  {
    float shifted = Limited(v) + 0.5f;
    // Just under one, so that exact halves of negative values still go down.
    return shifted >= 0.0f ? int(shifted) : int(shifted - 0.99999994f);
  }

  bool IsRenderTextureActive(const GfxDevice& device)
  {
    return device.GetActiveRenderSurface() != nullptr;
  }
}

PixelRect RoundRectToPixels(const Rectf& rect)
{
  PixelRect out;
  out.x = RoundPosition(rect.x);
  out.y = RoundPosition(rect.y);
  // Size is rounded on its own, not from the far edge: x 10.4 with width 20.4 gives 10 and 20,
  // although the edge at 30.8 is nearer to 31.
  out.width = int(Limited(rect.width) + 0.5f);
  out.height = int(Limited(rect.height) + 0.5f);
  return out;
}

void FlipRectForDevice(GfxDevice& device, PixelRect& rect, int (*backBufferHeight)())
{
  // The OpenGL family keeps the window's bottom-left origin.
  bool keepsWindowOrigin = device.UsesOpenGLConventions();
  if ((keepsWindowOrigin && !device.GetInvertProjectionMatrix()) || IsRenderTextureActive(device))
    return;
  const int64_t h = backBufferHeight();
  // With h 600, y 100 and height 200 the edges are 500 and 300, so the new y is 300. Ordering them
  // turns a negative height into a positive one.
  const int64_t a = h - rect.y;
  const int64_t b = h - rect.y - rect.height;
  const int64_t lo = std::min(a, b), hi = std::max(a, b);
  // An edge below zero is cut off and shortens the height: h 600, y 500, height 200 gives edges
  // 100 and -100, hence y 0 and height 100.
  const int64_t y = std::clamp<int64_t>(lo, 0, INT32_MAX);
  rect.y = int(y);
  rect.height = int(std::clamp<int64_t>(hi - y, INT32_MIN, INT32_MAX));
}

void SetDeviceViewport(const Rectf& rect, int (*backBufferHeight)())
{
  if (!HasGfxDevice())
    return;
  GfxDevice& device = GetGfxDevice();
  PixelRect r = RoundRectToPixels(rect);
  FlipRectForDevice(device, r, backBufferHeight);
  device.SetViewport(r.x, r.y, r.width, r.height);
}

Matrix4x4f MakePixelOrthoMatrix(const Rectf& rect)
{
  Matrix4x4f m;
  m.MakeOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
  return m;
}

void ApplyHalfTexelOffset(bool flipped, Matrix4x4f& matrix)
{
  if (!HasGfxDevice() || !GetGfxDevice().UsesHalfTexelOffset())
    return;
  float o = 0.5f;
  float v = IsRenderTextureActive(GetGfxDevice()) ? 0.5f : -0.5f;
  if (flipped)
    v = -v;
  // Taking half the scale off the translation acts like moving each input coordinate by half a
  // unit, which is half a pixel in a pixel matrix.
  matrix.Get(0, 3) -= o * matrix.Get(0, 0);
  matrix.Get(1, 3) -= v * matrix.Get(1, 1);
}

void LoadPixelMatrix(const Rectf& rect, bool setIdentityView, bool flipped)
{
  if (!HasGfxDevice())
    return;
  Matrix4x4f m = MakePixelOrthoMatrix(rect);
  ApplyHalfTexelOffset(flipped, m);
  GfxDevice& device = GetGfxDevice();
  device.SetProjectionMatrix(m, true);
  if (setIdentityView)
    device.SetViewMatrix(Matrix4x4f::Identity());
}

void LoadOrtho(float zNear, float zFar, bool noHalfTexelOffset)
{
  if (!HasGfxDevice())
    return;
  GfxDevice& device = GetGfxDevice();
  float e = 0.0f, f = 0.0f;
  if (device.UsesHalfTexelOffset() && !noHalfTexelOffset)
  {
    int viewport[4] = {};
    device.GetViewport(viewport);
    // The range is one unit across the viewport, so half a pixel is 0.5 / width: 0.000625 at 800.
    // A zero size gives no shift instead of a division by zero.
    e = viewport[2] != 0 ? 0.5f / float(viewport[2]) : 0.0f;
    float g = viewport[3] != 0 ? 0.5f / float(viewport[3]) : 0.0f;
    f = IsRenderTextureActive(device) ? g : -g;
  }
  Matrix4x4f m;
  m.MakeOrtho(e, e + 1.0f, f, f + 1.0f, zNear, zFar);
  device.SetProjectionMatrix(m, true);
  device.SetViewMatrix(Matrix4x4f::Identity());
}

// Without a device the members keep what they held before.
void DeviceMatrixState::Save()
{
  if (!HasGfxDevice())
    return;
  GfxDevice& device = GetGfxDevice();
  world = device.GetWorldMatrix();
  view = device.GetViewMatrix();
  projection = device.GetProjectionMatrix();
}

void DeviceMatrixState::Restore() const
{
  if (!HasGfxDevice())
    return;
  GfxDevice& device = GetGfxDevice();
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
  device.SetProjectionMatrix(projection, false);
}

// The world matrix is not part of this state, unlike in DeviceMatrixState.
void SaveViewProjection(DeviceViewProjectionState& state)
{
  if (!HasGfxDevice())
    return;
  state.view = GetGfxDevice().GetViewMatrix();
  state.projection = GetGfxDevice().GetProjectionMatrix();
}

void RestoreViewProjection(const DeviceViewProjectionState& state)
{
  if (!HasGfxDevice())
    return;
  GetGfxDevice().SetViewMatrix(state.view);
  GetGfxDevice().SetProjectionMatrix(state.projection, false);
}
