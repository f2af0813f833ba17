#include "Runtime/Camera/CameraUtil.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
  int RoundPosition(float v)
  {
    float shifted = v + 0.5f;
    // Just under one, so that exact halves of negative values still go down.
    return shifted >= 0.0f ? int(shifted) : int(shifted - 0.99999994f);
  }

  bool IsRenderTextureActive(const GfxDevice& device)
  {
    return device.GetActiveRenderSurface() != nullptr;
  }

  int BackBufferHeight()
  {
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
  }
}

PixelRect RoundRectToPixels(const Rectf& rect)
{
  PixelRect out;
  out.x = RoundPosition(rect.x);
  out.y = RoundPosition(rect.y);
  out.width = int(rect.width + 0.5f);
  out.height = int(rect.height + 0.5f);
  return out;
}

void FlipRectForDevice(GfxDevice& device, PixelRect& rect)
{
  // The OpenGL family keeps the window's bottom-left origin.
  bool keepsWindowOrigin = device.UsesOpenGLConventions();
  if ((keepsWindowOrigin && !device.GetInvertProjectionMatrix()) || IsRenderTextureActive(device))
    return;
  int h = BackBufferHeight();
  int a = h - rect.y;
  int b = h - rect.y - rect.height;
  int lo = std::min(a, b), hi = std::max(a, b);
  rect.y = std::max(lo, 0);
  rect.height = hi - rect.y;
}

void SetGLViewport(const Rectf& rect)
{
  if (!HasGfxDevice())
    return;
  GfxDevice& device = GetGfxDevice();
  PixelRect r = RoundRectToPixels(rect);
  FlipRectForDevice(device, r);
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
    e = viewport[2] != 0 ? 0.5f / float(viewport[2]) : 0.0f;
    float g = viewport[3] != 0 ? 0.5f / float(viewport[3]) : 0.0f;
    f = IsRenderTextureActive(device) ? g : -g;
  }
  Matrix4x4f m;
  m.MakeOrtho(e, e + 1.0f, f, f + 1.0f, zNear, zFar);
  device.SetProjectionMatrix(m, true);
  device.SetViewMatrix(Matrix4x4f::Identity());
}

void SetupFullWindowPixelMatrix()
{
  RenderManager* manager = GetRenderManagerPtr();
  Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf(0, 0, 128, 128);
  SetGLViewport(window);
  LoadPixelMatrix(window, true, false);
}

float GammaToLinearSpace(float value)
{
  if (GetActiveColorSpace() != 1)
    return value;
  if (value <= 0.04045f)
    return value / 12.92f;
  if (value < 1.0f)
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
  return std::pow(value, 2.4f);
}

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
