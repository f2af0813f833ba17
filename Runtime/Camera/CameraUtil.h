#pragma once
// The device pixel helpers (Runtime/GfxDevice/DeviceUtil) with the screen's height,
// the full-window pixel matrix, and the gamma-to-linear conversion of one colour value.

#include "Runtime/GfxDevice/DeviceUtil.h"

// Flips against the screen manager's height (0 without one).
void FlipRectForDevice(GfxDevice& device, PixelRect& rect);
void SetGLViewport(const Rectf& rect);
void SetupFullWindowPixelMatrix();
float GammaToLinearSpace(float value);
