/*
 * Decodes ATC texture data into 32-bit pixels on the CPU. The image function checks its arguments,
 * walks the blocks in row order and has each one decoded into a 4x4 scratch array, from which it
 * copies the texels that lie inside the image. A block is decoded by building four palette colours
 * from two stored ones and picking among them with 2-bit indices; where the format has alpha, a
 * separate half supplies it. Nothing is kept between calls.
 */
#include "Runtime/Graphics/ATCDecompression.h"
#include <algorithm>
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
inline uint32_t Pack(const int c[3], int a)
{
  return uint32_t(c[0]) | (uint32_t(c[1]) << 8) | (uint32_t(c[2]) << 16) | (uint32_t(a) << 24);
}

void Expand565(uint32_t value, int out[3])
{
  // The top bits are repeated at the bottom so that full scale is reached: red 31 gives 248 | 7 =
  // 255, red 16 gives 128 | 4 = 132.
  const int r = int(value >> 11) & 31, g = int(value >> 5) & 63, b = int(value) & 31;
  out[0] = (r << 3) | (r >> 2);
  out[1] = (g << 2) | (g >> 4);
  out[2] = (b << 3) | (b >> 2);
}

void DecodeColours(const uint8_t* block, uint32_t pixels[16])
{
  const uint32_t first = uint32_t(block[0]) | (uint32_t(block[1]) << 8), second = uint32_t(block[2]) | (uint32_t(block[3]) << 8);
  // Colour 0's red and green move up one bit to stand as 5:6:5 (green's new low bit 0).
  int c0[3], c1[3];
  // The mask drops the mode bit. As green's low bit is 0, a stored 0x7FFF has green 62, which
  // expands to 251, not 255.
  Expand565(((first & 0x7FE0u) << 1) | (first & 0x1Fu), c0);
  Expand565(second, c1);
  int palette[4][3];
  for (int c = 0; c < 3; ++c)
  {
    if (first & 0x8000u)
    {
      palette[0][c] = 0;
      // Without the clamp a dark colour 0 could go down to -63 and spill into the other channels
      // in Pack.
      palette[1][c] = std::max(c0[c] - c1[c] / 4, 0);
      palette[2][c] = c0[c];
      palette[3][c] = c1[c];
    }
    else
    {
      palette[0][c] = c0[c];
      palette[1][c] = (2 * c0[c] + c1[c]) / 3;
      palette[2][c] = (c0[c] + 2 * c1[c]) / 3;
      palette[3][c] = c1[c];
    }
  }
  const uint32_t indices = uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) | (uint32_t(block[7]) << 24);
  for (int i = 0; i < 16; ++i)
    pixels[i] = Pack(palette[(indices >> (2 * i)) & 3], 255);
}
}

void DecompressATCBlock(int format, const uint8_t* block, uint32_t pixels[16])
{
  if (format != kTexFormatATC_RGBA)
  {
    DecodeColours(block, pixels);
    return;
  }
  // The alpha half is DXT5's: take its alpha from the S3TC decoder.
  uint32_t alpha[16];
  DecompressDXTBlock(kTexFormatDXT5, block, alpha);
  DecodeColours(block + 8, pixels);
  for (int i = 0; i < 16; ++i)
    pixels[i] = (pixels[i] & 0x00FFFFFFu) | (alpha[i] & 0xFF000000u);
}

bool DecompressATCImage(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destinationWidth, uint32_t* destination)
{
  if (format != kTexFormatATC_RGB && format != kTexFormatATC_RGBA)
    return false;
  if (width <= 0 || height <= 0)
    return true;
  if (source == nullptr || destination == nullptr)
    return false;
  const size_t blockBytes = format == kTexFormatATC_RGB ? 8 : 16;
  const size_t blocksPerRow = size_t(width + 3) / 4, blockRows = size_t(height + 3) / 4;
  // A 5x5 image takes 2 x 2 blocks, so 32 bytes at 8 bytes a block.
  if (sourceSize / blockBytes < blocksPerRow * blockRows)
    return false;
  uint32_t pixels[16];
  for (size_t by = 0; by < blockRows; ++by)
    for (size_t bx = 0; bx < blocksPerRow; ++bx)
    {
      DecompressATCBlock(format, source + (by * blocksPerRow + bx) * blockBytes, pixels);
      // Blocks on the right and bottom edges may reach past the image; those texels are dropped.
      for (int y = 0; y < 4 && int(by * 4) + y < height; ++y)
        for (int x = 0; x < 4 && int(bx * 4) + x < width; ++x)
          destination[(by * 4 + size_t(y)) * size_t(destinationWidth) + bx * 4 + size_t(x)] = pixels[y * 4 + x];
    }
  return true;
}
