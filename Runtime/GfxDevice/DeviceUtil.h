#pragma once
// The device in pixel terms: rounding rectangles, flipping them into window
// coordinates, viewports, pixel-exact and unit orthographic projections with the
// half-texel offset, and saving the device matrices around nested drawing. What
// needs the window's height is given it by the caller.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class GfxDevice;

struct PixelRect
{
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// x and y round half up, negative values down; sizes round half up.
PixelRect RoundRectToPixels(const Rectf& rect);
// Bottom-left rectangles into the window coordinates of a device whose origin is
// the top-left (nothing on devices that keep the window origin, or while a render
// texture is bound). The back buffer's height is asked only when it flips.
void FlipRectForDevice(GfxDevice& device, PixelRect& rect, int (*backBufferHeight)());
void SetDeviceViewport(const Rectf& rect, int (*backBufferHeight)());
Matrix4x4f MakePixelOrthoMatrix(const Rectf& rect);
void ApplyHalfTexelOffset(bool flipped, Matrix4x4f& matrix);
void LoadPixelMatrix(const Rectf& rect, bool setIdentityView, bool flipped);
// The unit square 0..1 in x and y.
void LoadOrtho(float zNear, float zFar, bool noHalfTexelOffset = false);

struct DeviceMatrixState
{
  Matrix4x4f world, view, projection;
  void Save();
  void Restore() const;
};

struct DeviceViewProjectionState
{
  Matrix4x4f view, projection;
};
void SaveViewProjection(DeviceViewProjectionState& state);
void RestoreViewProjection(const DeviceViewProjectionState& state);
