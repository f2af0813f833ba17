#pragma once
// Images: ImageView (a view of pixel memory, Runtime/GfxDevice/ImageView.h) and
// ImageBuffer (the same owning its memory), the copies, scalings, flips and fills
// every texture path needs, mip generation and padding, pixel reads and writes
// with the engine's colour conversions, and helpers for block-compressed data.
// Rows are stored bottom row first. Conversion and scaling go through the image
// kit (Platform/ImageKit); failures are logged and leave the destination as it
// was from the failing point on.

#include <cstdint>
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/EngineString.h"
#include "Platform/ImageKit/ImageKit.h"

// Owns height x rowBytes + 16 bytes (NewDelete label, 8-aligned); row bytes are
// always width x bytes per pixel. Not cleared.
class ImageBuffer : public ImageView
{
public:
  ImageBuffer() = default;
  ImageBuffer(int width, int height, int textureFormat);
  ImageBuffer(const ImageBuffer& other);
  ImageBuffer& operator=(const ImageBuffer& other);
  ~ImageBuffer();

  // New size and format, pixels not converted; the allocation is kept when its
  // size (height x row bytes + a pixel) equals (exactSize) or covers the new one.
  void Reformat(int width, int height, int textureFormat, bool exactSize = false);
  void ReformatAndConvert(int width, int height, int textureFormat, int blitMode = 0);
  void ReformatAndConvertIfChanged(int width, int height, int textureFormat, int blitMode = 0);
  bool SaveAsPNGFile(const EngineString& path) const;

private:
  void Allocate();
  void Release();
  uint64_t m_AllocatedSize = 0;
};

// The kit's description of a texture format; empty for the formats it cannot blit.
PixelFormatDesc MakePixelFormatForTextureFormat(int textureFormat);

// Builds levels 1.. of an uncompressed image in place, each right after the
// previous, by bilinear halving.
void GenerateMipMaps(uint8_t* data, int width, int height, int depth, int bytesPerPixel, int textureFormat);
// Columns from usedWidth and rows from usedHeight repeat the last used ones.
void PadImageByReplication(ImageView& image, int usedWidth, int usedHeight);
// Block rows of a compressed image into a layout for a larger size; clear zeroes the rest.
void CopyCompressedImageToPadded(int textureFormat, const uint8_t* source, int srcWidth, int srcHeight, uint8_t* destination, int dstWidth,
                                 int dstHeight, bool clear);
// The bytes the block-row copy assumes for an image, and whether that is the
// format's own image size (not so for PVRTC, the sizeless formats and tiled 19):
// only then may a padded copy be made.
uint64_t CompressedPaddedLayoutSize(int textureFormat, int width, int height);
bool CanCopyCompressedImageToPadded(int textureFormat, int width, int height);
void ExpandDXT1ToDXT5Layout(const uint8_t* source, int srcWidth, int srcHeight, uint8_t* destination, int dstWidth);

// Pixel access; clamp false wraps coordinates.
void SetImagePixel(ImageView& image, int x, int y, bool clamp, const ColorRGBAf& color);
ColorRGBA32 GetImagePixel32(const uint8_t* data, int width, int height, int textureFormat, bool clamp, int x, int y);
bool GetImagePixels(const uint8_t* data, int width, int height, int textureFormat, int x, int y, int w, int h, ColorRGBAf* colors);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, int textureFormat, bool clamp, float u, float v);
bool SetImagePixels(uint8_t* data, int width, int height, int textureFormat, int x, int y, int w, int h, int colorCount,
                    const ColorRGBAf* colors);

float LinearToGammaSpace(float value);
// Usage mode 2: colour x 4 x alpha / 255 (at most 255), alpha 255; 32-bit pixels.
void ConvertPixelsForUsage2(int width, int height, uint8_t* data, int rowBytes, const PixelFormatDesc& format);

// The screen capture's picture: RGB24 or RGBA32 written as PNG, top row first.
bool WriteImagePNGFile(const ImageView& image, const EngineString& path);

// A read-back of width x height pixels into the image at (destX, destY), in one of the
// formats the ES devices read (Alpha8, RGB24, RGBA32, ARGB32): the rectangle cut to the
// image so a wrong size cannot write past it, its first byte and the bytes per pixel.
// False for another format, an image without pixels or nothing left of the rectangle.
bool PrepareImageReadback(ImageView& image, int destX, int destY, int& width, int& height, uint8_t*& destination, int& bytesPerPixel);
// RGBA32 rows read back (width x height, packed) stored at destination in the image's format.
void StoreRGBAReadback(const uint8_t* rgba, int width, int height, const ImageView& image, uint8_t* destination);
