/*
 * Decodes ETC1 blocks of 8 bytes into opaque RGBA32 pixels. DecompressETC1Image checks the sizes,
 * decodes each block into a small buffer and copies only the pixels inside the image, so the
 * destination needs no rounding up to whole blocks.
 */
#include "Runtime/Graphics/ETCDecompression.h"
#include <algorithm>

namespace
{
// Intensity moves by table, for the small and the large step.
constexpr int kIntensity[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

inline uint32_t Pack(int r, int g, int b)
{
  return uint32_t(std::clamp(r, 0, 255)) | (uint32_t(std::clamp(g, 0, 255)) << 8) | (uint32_t(std::clamp(b, 0, 255)) << 16) | 0xFF000000u;
}

inline int Expand4(int v) { return (v << 4) | v; }
inline int Expand5(int v) { return (v << 3) | (v >> 2); }
// A 3-bit two's-complement difference.
inline int Signed3(int v) { return v >= 4 ? v - 8 : v; }
}

// Each half of the block has a base colour and an intensity table, and each pixel adds one step to
// all three channels. The flip bit splits the block into top and bottom instead of left and right.
void DecompressETC1Block(const uint8_t block[8], uint32_t pixels[16])
{
  int base[2][3];
  const bool differential = (block[3] & 2) != 0, flipped = (block[3] & 1) != 0;
  for (int c = 0; c < 3; ++c)
  {
    const int byte = block[c];
    if (differential)
    {
      // A byte of 0x86 holds 16 and a difference of -2, so the halves get levels 16 and 14,
      // widened to 132 and 115.
      const int first = byte >> 3, second = first + Signed3(byte & 7);
      // A sum outside 0-31 is not a valid block; it wraps as the 5-bit field would.
      base[0][c] = Expand5(first);
      base[1][c] = Expand5(second & 31);
    }
    else
    {
      base[0][c] = Expand4(byte >> 4);
      base[1][c] = Expand4(byte & 15);
    }
  }
  const int table[2] = {block[3] >> 5, (block[3] >> 2) & 7};
  const uint32_t high = (uint32_t(block[4]) << 8) | block[5], low = (uint32_t(block[6]) << 8) | block[7];
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
    {
      // Texel indices run down the columns.
      const int bit = x * 4 + y;
      // The upper bit comes from the first index word and makes the step negative; the lower bit
      // picks the large step. Index 3 with table 0 moves by -8.
      const int index = int(((high >> bit) & 1) << 1 | ((low >> bit) & 1));
      const int half = flipped ? (y >= 2) : (x >= 2);
      const int step = kIntensity[table[half]][index & 1];
      const int move = index & 2 ? -step : step;
      pixels[y * 4 + x] = Pack(base[half][0] + move, base[half][1] + move, base[half][2] + move);
    }
}

bool DecompressETC1Image(int width, int height, const uint8_t* source, size_t sourceSize, int destinationWidth, uint32_t* destination)
{
  if (width <= 0 || height <= 0)
    return true;
  if (source == nullptr || destination == nullptr)
    return false;
  const size_t blocksPerRow = size_t(width + 3) / 4, blockRows = size_t(height + 3) / 4;
  // Compares whole blocks, so a partial block at the end does not count; 5x5 pixels need four
  // blocks, 32 bytes.
  if (sourceSize / 8 < blocksPerRow * blockRows)
    return false;
  uint32_t pixels[16];
  for (size_t by = 0; by < blockRows; ++by)
    for (size_t bx = 0; bx < blocksPerRow; ++bx)
    {
      DecompressETC1Block(source + (by * blocksPerRow + bx) * 8, pixels);
      for (int y = 0; y < 4 && int(by * 4) + y < height; ++y)
        for (int x = 0; x < 4 && int(bx * 4) + x < width; ++x)
          destination[(by * 4 + size_t(y)) * size_t(destinationWidth) + bx * 4 + size_t(x)] = pixels[y * 4 + x];
    }
  return true;
}
