#pragma once
// A CPU-side picture: width, height, pixel format, row bytes and the pixels,
// bottom row first as the graphics device reads them back. Only the two
// uncompressed byte formats the screen capture uses are handled.

#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/EngineString.h"

enum ImageFormat
{
  kImageFormatRGB24 = 3,
  kImageFormatRGBA32 = 4
};

class Image
{
public:
  typedef std::vector<std::uint8_t, STLAllocator<std::uint8_t, kMemTexture> > PixelBuffer;

  Image() = default;
  // Zeroed pixels; an unknown format or a size of 0 gives an empty image.
  Image(int width, int height, int format);

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetFormat() const { return m_Format; }
  int GetRowBytes() const { return m_RowBytes; }
  std::uint8_t* GetPixels() { return m_Pixels.data(); }
  const std::uint8_t* GetPixels() const { return m_Pixels.data(); }
  std::uint8_t* GetRow(int y) { return m_Pixels.data() + std::size_t(y) * m_RowBytes; }
  const std::uint8_t* GetRow(int y) const { return m_Pixels.data() + std::size_t(y) * m_RowBytes; }
  bool IsEmpty() const { return m_Pixels.empty(); }

  static int BytesPerPixel(int format) { return format == kImageFormatRGB24 ? 3 : format == kImageFormatRGBA32 ? 4 : 0; }

  // Converts between the byte formats in place (alpha dropped, or 255 added).
  bool Reformat(int format);
  // PNG, top row first, written whole; false when encoding or writing fails.
  bool WritePNGFile(const EngineString& path) const;

private:
  int m_Width = 0;
  int m_Height = 0;
  int m_Format = 0;
  int m_RowBytes = 0;
  PixelBuffer m_Pixels;
};
