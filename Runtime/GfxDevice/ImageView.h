#pragma once
// A view of pixel memory the caller owns: format (TextureFormat), size, row
// bytes and the first byte of row 0 (the bottom row of a picture). A view keeps
// its pointer only for a format the image code can address pixel by pixel and
// a positive size; any other view has no pixels and every operation on it does
// nothing. The operations are implemented with the images (Runtime/Graphics/Image).

#include <cstdint>
#include <vector>

class ImageView
{
public:
  ImageView() = default;
  ImageView(int width, int height, int rowBytes, int textureFormat, void* data);

  int GetFormat() const { return format; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetRowBytes() const { return rowBytes; }
  uint8_t* GetImageData() const { return data; }
  uint8_t* GetRowPtr(int y) const { return data + intptr_t(y) * rowBytes; }
  bool HasData() const { return data != nullptr; }

  // blitMode 0: no scaling (the common top-left rectangle), 1: nearest, 2: bilinear.
  void BlitFrom(const ImageView& source, int blitMode = 0);
  // The whole source at (x, y) of this view, clipped, converted, not scaled.
  void BlitAt(int x, int y, const ImageView& source);
  void FlipVertically();
  // rgba bytes; channelMask bit 0 writes colour, bit 1 alpha.
  void Fill(const uint8_t rgba[4], int channelMask = 3);
  // Clamped to this view; a view without data gives an empty view of the same format.
  ImageView GetSubView(int x, int y, int w, int h) const;
  // PNG bytes, top row first: RGB for RGB24 and RGB565, RGBA otherwise (zlib level 1).
  bool EncodeToPNG(std::vector<uint8_t>& out) const;

  int format = 0;       // TextureFormat
  int width = 0;
  int height = 0;
  int rowBytes = 0;
  uint8_t* data = nullptr;
};
