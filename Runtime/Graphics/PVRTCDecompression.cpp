/*
 * Decodes PVRTC textures of 2 or 4 bits per texel into RGBA32. A first pass unpacks each 8-byte
 * block into two colours and a mixing weight per texel. For 2-bit data a second pass fills in the
 * weights that were not stored, which needs all blocks unpacked because neighbours are consulted.
 * The last pass interpolates both colours between block centres and mixes them by the weight. The
 * grid wraps at its edges throughout.
 */
#include "Runtime/Graphics/PVRTCDecompression.h"
#include <algorithm>
#include <vector>
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
struct Colour
{
  int r, g, b, a;   // 5-bit colour, 4-bit alpha
};

// Colour A: the low 16 bits of the colour word (bit 0 is the modulation mode).
Colour ColourA(uint32_t c)
{
  // The top bit marks an opaque colour. Blue has only 4 bits here, as bit 0 is taken, and its top
  // bit is repeated below: 1000 becomes 10001, or 17.
  if (c & 0x8000u)
    return {int(c >> 10) & 31, int(c >> 5) & 31, int(c & 0x1E) | int((c & 0x1E) >> 4), 15};
  // With alpha, red and green have 4 bits and blue 3, widened to 5 by repeating their top bits:
  // blue 100 becomes 10010, or 18. Alpha has 3 bits with a zero below, so it reaches at most 14.
  return {int((c >> 7) & 0x1E) | int((c >> 11) & 1), int((c >> 3) & 0x1E) | int((c >> 7) & 1), int((c << 1) & 0x1C) | int((c >> 2) & 3),
          int((c >> 11) & 0xE)};
}

// Colour B: the high 16 bits.
Colour ColourB(uint32_t c)
{
  // No bit is lost to a mode flag here, so blue has one bit more than in colour A: 5 when opaque,
  // 4 with alpha.
  if (c & 0x8000u)
    return {int(c >> 10) & 31, int(c >> 5) & 31, int(c) & 31, 15};
  return {int((c >> 7) & 0x1E) | int((c >> 11) & 1), int((c >> 3) & 0x1E) | int((c >> 7) & 1), int((c << 1) & 0x1E) | int((c >> 3) & 1),
          int((c >> 11) & 0xE)};
}

// Blocks are stored in Morton order, with y in the even bits and x in the odd ones. Only as many
// bits as the shorter side has are interleaved; the rest of the longer coordinate goes on top. In
// an 8x4 grid, block (5, 1) gives 3 from the low bits plus 1 << 4, so 19. Both sides must be
// powers of two.
uint32_t MortonIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
  const uint32_t smaller = std::min(blocksX, blocksY);
  uint32_t index = 0, shift = 0;
  for (uint32_t bit = 1; bit < smaller; bit <<= 1, ++shift)
    index |= ((y & bit) << shift) | ((x & bit) << (shift + 1));
  const uint32_t rest = blocksX > blocksY ? x : y;
  return index | ((rest >> shift) << (2 * shift));
}

inline bool IsPowerOfTwo(size_t v) { return v != 0 && (v & (v - 1)) == 0; }

constexpr int kModulation[4] = {0, 3, 5, 8};
// Marks a texel whose weight is not stored; real weights run from 0 to 8, so it cannot be mistaken
// for one.
constexpr int kInterpolated = -1;
}

bool DecompressPVRTCImage(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destinationWidth, uint32_t* destination)
{
  // Relies on the four PVRTC formats being consecutive, with the 2-bit pair first.
  if (format < kTexFormatPVRTC2_RGB || format > kTexFormatPVRTC4_RGBA)
    return false;
  if (width <= 0 || height <= 0)
    return true;
  if (source == nullptr || destination == nullptr)
    return false;
  const bool twoBit = format <= kTexFormatPVRTC2_RGBA, alpha = format == kTexFormatPVRTC2_RGBA || format == kTexFormatPVRTC4_RGBA;
  const int blockWidth = twoBit ? 8 : 4;
  // At least two blocks each way, so even a 4x4 image at 4 bits needs 2 * 2 * 8 = 32 bytes.
  const size_t blocksX = std::max<size_t>((size_t(width) + blockWidth - 1) / blockWidth, 2), blocksY = std::max<size_t>((size_t(height) + 3) / 4, 2);
  // Dividing the source size rather than multiplying the block count avoids overflow. After this
  // test each block index of the grid lies within the source.
  if (!IsPowerOfTwo(blocksX) || !IsPowerOfTwo(blocksY) || blocksX > (1u << 20) || blocksY > (1u << 20) || sourceSize / 8 < blocksX * blocksY)
    return false;

  // Every block's colours, and a modulation value (eighths of B) for every texel of the grid.
  const size_t gridWidth = blocksX * blockWidth, gridHeight = blocksY * 4;
  std::vector<Colour> colours(blocksX * blocksY * 2);
  std::vector<int8_t> modulation(gridWidth * gridHeight), punch(gridWidth * gridHeight, 0), blend(blocksX * blocksY, 0);
  for (size_t by = 0; by < blocksY; ++by)
    for (size_t bx = 0; bx < blocksX; ++bx)
    {
      const uint8_t* block = source + size_t(MortonIndex(uint32_t(bx), uint32_t(by), uint32_t(blocksX), uint32_t(blocksY))) * 8;
      uint32_t bits = uint32_t(block[0]) | (uint32_t(block[1]) << 8) | (uint32_t(block[2]) << 16) | (uint32_t(block[3]) << 24);
      const uint32_t colour = uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) | (uint32_t(block[7]) << 24);
      const size_t b = by * blocksX + bx;
      colours[b * 2] = ColourA(colour & 0xFFFFu);
      colours[b * 2 + 1] = ColourB(colour >> 16);
      const bool mode = (colour & 1) != 0;
      auto at = [&](int x, int y) { return (by * 4 + size_t(y)) * gridWidth + bx * blockWidth + size_t(x); };
      if (!twoBit)
      {
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x, bits >>= 2)
          {
            const int v = int(bits & 3);
            // Mode 1: the two middle values are a half mix, the second with alpha 0.
            modulation[at(x, y)] = int8_t(mode ? (v == 0 ? 0 : v == 3 ? 8 : 4) : kModulation[v]);
            // Remembers the texels that must end up fully transparent, since their weight of 4
            // looks the same as that of value 1.
            punch[at(x, y)] = int8_t(mode && v == 2);
          }
      }
      else if (!mode)
      {
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 8; ++x, bits >>= 1)
            modulation[at(x, y)] = int8_t(bits & 1 ? 8 : 0);
      }
      else
      {
        // Half the texels (a checkerboard) are stored; the rest come from their
        // neighbours: all four (1), left and right (2), or above and below (3).
        blend[b] = 1;
        // Bit 0 is borrowed as a flag: when set, bit 20 picks the direction. The direction must be
        // read before bit 20 is overwritten with its neighbour, bit 21.
        if (bits & 1)
        {
          blend[b] = bits & (1u << 20) ? 3 : 2;
          bits = bits & (1u << 21) ? bits | (1u << 20) : bits & ~(1u << 20);
        }
        // The first texel lost its low bit to the flag, so its high bit is doubled, leaving it
        // only weights 0 and 8. The texel at bits 20 and 21 is treated likewise when its bit was
        // borrowed.
        bits = bits & 2 ? bits | 1 : bits & ~1u;
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 8; ++x)
            if (((x ^ y) & 1) == 0)
            {
              modulation[at(x, y)] = int8_t(kModulation[bits & 3]);
              bits >>= 2;
            }
            else
              modulation[at(x, y)] = kInterpolated;
      }
    }
  if (twoBit)
  {
    // Wraps around the grid; callers add the grid size before stepping back, so the unsigned
    // coordinates never drop below zero.
    auto value = [&](size_t x, size_t y) { return int(modulation[(y % gridHeight) * gridWidth + (x % gridWidth)]); };
    std::vector<int8_t> resolved = modulation;
    for (size_t y = 0; y < gridHeight; ++y)
      for (size_t x = 0; x < gridWidth; ++x)
        if (modulation[y * gridWidth + x] == kInterpolated)
        {
          // Neighbours differ in parity, so they are stored texels (or a direct block's).
          const int left = value(x + gridWidth - 1, y), right = value(x + 1, y), up = value(x, y + gridHeight - 1), down = value(x, y + 1);
          const int kind = blend[(y / 4) * blocksX + x / blockWidth];
          // Averages round to nearest: 3 and 8 give (3 + 8 + 1) / 2 = 6, and 0, 3, 5, 8 give 18 /
          // 4 = 4.
          resolved[y * gridWidth + x] = int8_t(kind == 2 ? (left + right + 1) / 2 : kind == 3 ? (up + down + 1) / 2 : (left + right + up + down + 2) / 4);
        }
    modulation.swap(resolved);
  }

  // Each texel: A and B from the four nearest block centres, then mixed.
  const int weightSum = blockWidth * 4 * 8;
  for (int y = 0; y < height; ++y)
  {
    // Shifts by half a block, as colours belong to block centres. Row 2 falls exactly on the first
    // centre with fy = 0, while row 0 lies halfway between the last block row and the first.
    // Adding the grid height keeps the value positive.
    const size_t sy = size_t(y) + gridHeight - 2, by0 = (sy / 4) % blocksY, by1 = (by0 + 1) % blocksY;
    const int fy = int(sy % 4);
    for (int x = 0; x < width; ++x)
    {
      const size_t sx = size_t(x) + gridWidth - size_t(blockWidth / 2), bx0 = (sx / blockWidth) % blocksX, bx1 = (bx0 + 1) % blocksX;
      const int fx = int(sx % blockWidth);
      // Bilinear weights: with 4-wide blocks, fx = 1 and fy = 2 give 6, 2, 6, 2, which add up to
      // 16.
      const int w[4] = {(blockWidth - fx) * (4 - fy), fx * (4 - fy), (blockWidth - fx) * fy, fx * fy};
      const size_t corner[4] = {by0 * blocksX + bx0, by0 * blocksX + bx1, by1 * blocksX + bx0, by1 * blocksX + bx1};
      const size_t texel = size_t(y) * gridWidth + size_t(x);
      const int m = modulation[texel];
      int mixed[4] = {};
      for (int i = 0; i < 4; ++i)
      {
        const Colour& a = colours[corner[i] * 2];
        const Colour& b = colours[corner[i] * 2 + 1];
        mixed[0] += w[i] * (a.r * (8 - m) + b.r * m);
        mixed[1] += w[i] * (a.g * (8 - m) + b.g * m);
        mixed[2] += w[i] * (a.b * (8 - m) + b.b * m);
        mixed[3] += w[i] * (a.a * (8 - m) + b.a * m);
      }
      uint32_t out = 0;
      // Scales from 0..31 to 0..255 in one division with rounding, so no precision is lost between
      // the steps. Red ends up in the lowest byte.
      for (int c = 0; c < 3; ++c)
        out |= uint32_t((mixed[c] * 255 + 31 * weightSum / 2) / (31 * weightSum)) << (8 * c);
      // The RGB formats ignore any alpha in the blocks. A punched texel is fully transparent
      // whatever its mix; otherwise 15 maps to 255 and 14 to 238.
      const int a = !alpha ? 255 : punch[texel] ? 0 : (mixed[3] * 255 + 15 * weightSum / 2) / (15 * weightSum);
      destination[size_t(y) * size_t(destinationWidth) + size_t(x)] = out | (uint32_t(a) << 24);
    }
  }
  return true;
}
