/*
 * Fills in the screen height that the device pixel helpers need, sets up a pixel matrix over the
 * whole window, and converts one gamma value to linear.
 */
#include "Runtime/Camera/CameraUtil.h"
#include <cmath>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
  int BackBufferHeight()
  {
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
  }
}

void FlipRectForDevice(GfxDevice& device, PixelRect& rect)
{
  FlipRectForDevice(device, rect, &BackBufferHeight);
}

void SetGLViewport(const Rectf& rect)
{
  SetDeviceViewport(rect, &BackBufferHeight);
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
  // Both power forms give 1 at 1, so the curve has no step there; 0.5 becomes about 0.214.
  if (value < 1.0f)
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
  return std::pow(value, 2.4f);
}
