#include "Runtime/Graphics/Image.h"
#include "Platform/PNG/PNGEncoder.h"
#include "PlatformDependent/Win/File.h"

Image::Image(int width, int height, int format)
{
  int bytes = BytesPerPixel(format);
  if (width <= 0 || height <= 0 || bytes == 0)
    return;
  m_Width = width;
  m_Height = height;
  m_Format = format;
  m_RowBytes = width * bytes;
  m_Pixels.assign(std::size_t(m_RowBytes) * std::size_t(height), 0);
}

bool Image::Reformat(int format)
{
  int to = BytesPerPixel(format);
  if (to == 0 || IsEmpty())
    return false;
  if (format == m_Format)
    return true;
  int from = BytesPerPixel(m_Format);
  std::size_t count = std::size_t(m_Width) * std::size_t(m_Height);
  PixelBuffer converted(count * to);
  for (std::size_t i = 0; i < count; ++i)
  {
    const std::uint8_t* in = &m_Pixels[i * from];
    std::uint8_t* out = &converted[i * to];
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    if (to == 4)
      out[3] = 255;
  }
  m_Pixels.swap(converted);
  m_Format = format;
  m_RowBytes = m_Width * to;
  return true;
}

bool Image::WritePNGFile(const EngineString& path) const
{
  if (IsEmpty())
    return false;
  std::vector<const std::uint8_t*> rows(m_Height);
  for (int y = 0; y < m_Height; ++y)
    rows[y] = GetRow(m_Height - 1 - y);
  PNGEncodedBytes encoded;
  if (!EncodePNG(rows.data(), m_Width, m_Height, m_Format == kImageFormatRGBA32, encoded))
    return false;
  return WriteEntireFile(encoded.data(), encoded.size(), path);
}
