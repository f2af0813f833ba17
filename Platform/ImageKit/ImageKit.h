#pragma once
// Format-converting copies of pixel surfaces, with optional nearest or bilinear
// scaling, positioned copies, vertical flips and fills. A surface's layout is
// described by its bits per pixel and four channel masks over the pixel read as
// a little-endian integer (8, 16, 24 or 32 bits), or as four 32-bit floats.
// Channels are matched by role and rescaled between widths; a source without
// alpha gives full alpha, an alpha-only source gives colour 0. Conversions run
// through 8 bits per channel. Surfaces are not owned; every call checks sizes
// and pointers and does nothing with an empty or undescribed surface.

#include <cstdint>

enum PixelKind
{
  kPixelKindNone = 0,     // undescribed: cannot be blitted
  kPixelKindDirect = 1,   // colour channels by masks, alpha optional
  kPixelKindAlpha = 2,    // alpha only
  kPixelKindFloat4 = 3    // four floats red, green, blue, alpha
};

struct PixelFormatDesc
{
  int bits = 0;
  int kind = kPixelKindNone;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

struct PixelSurface
{
  int width = 0;
  int height = 0;
  int pitch = 0;           // bytes from one row to the next
  PixelFormatDesc format;
  uint8_t* data = nullptr;
};

enum SurfaceFilter
{
  kSurfaceNoScale = 0,     // copy the common top-left rectangle
  kSurfaceNearest = 1,
  kSurfaceBilinear = 2
};

bool IsBlittableSurface(const PixelSurface& surface);
// The source into the whole destination; scaled when the sizes differ and a filter is given.
bool BlitSurface(PixelSurface& destination, const PixelSurface& source, SurfaceFilter filter);
// The whole source with its pixel (0, 0) at (x, y) of the destination, clipped.
bool BlitSurfaceAt(PixelSurface& destination, int x, int y, const PixelSurface& source);
void FlipSurfaceVertically(PixelSurface& surface);
// One colour (red, green, blue, alpha bytes) into the selected channels of every pixel.
void FillSurface(PixelSurface& surface, const uint8_t rgba[4], bool writeColor, bool writeAlpha);
