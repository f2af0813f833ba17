/*
 * Answers what a texture format number implies: its class, its pixel size and the bytes its images
 * and mip chains take. The size functions build on one another: CalculateTextureImageSize64 sizes
 * one image, the mip offset sums such images, and the full chain is the offset just past the last
 * level. The 32-bit forms run the 64-bit ones and narrow the result at the end, so intermediate
 * sums are not cut short.
 */
#include "Runtime/Graphics/TextureFormat.h"
#include <algorithm>
#include <limits>
#include "Runtime/Allocator/ZentuDefaultAllocator.h"

namespace
{
  // Values 0-21; 37 is answered outside the table.
  const int kBytesPerPixel[22] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The three tile tables are indexed by format - 13, so IsTiled must hold before they are read.
  const int kTileWidth[8] = {8, 8, 8, 4, 4, 4, 4, 8};
  const int kTileHeight[8] = {8, 4, 4, 4, 4, 4, 4, 8};
  const int kTileBits[8] = {4, 8, 8, 16, 16, 16, 32, 4};

  bool IsTiled(int format) { return format >= kTexFormatFirstTiled && format <= kTexFormatLastTiled; }

  // A result of 0 can therefore mean an empty image or one too large for 32 bits.
  uint32_t Narrow(uint64_t size) { return size <= std::numeric_limits<uint32_t>::max() ? uint32_t(size) : 0u; }
}

bool IsValidTextureFormat(int format)
{
  return (format >= 1 && format <= 20) || (format >= 30 && format <= 40);
}

bool IsCompressedTextureFormat(int format)
{
  // 37 is left out because it is a plain format of 4 bytes per pixel.
  return (format >= 10 && format <= 20) || (format >= 30 && format <= 36) || (format >= 38 && format <= 40);
}

bool HasAlphaTextureFormat(int format)
{
  switch (format)
  {
  case 1: case 2: case 4: case 5: case 6: case 9: case 11: case 12: case 15: case 16:
  case 18: case 19: case 20: case 31: case 33: case 36: case 37: case 39:
    return true;
  default:
    return false;
  }
}

bool IsUncompressedImageFormat(int format)
{
  return (format >= 1 && format <= 8) || format == kTexFormatBGRA32;
}

// 0 stands for block, tiled and unknown formats alike, so a row size derived from it is 0 as well.
int GetTextureFormatBytesPerPixel(int format)
{
  if (format == kTexFormatBGRA32)
    return 4;
  if (format >= 0 && format <= 21)
    return kBytesPerPixel[format];
  return 0;
}

int GetTextureFormatRowBytes(int width, int format)
{
  return width * GetTextureFormatBytesPerPixel(format);
}

int GetTextureFormatMinimumMipSize(int format)
{
  switch (format)
  {
  case 30: case 31: return 16;
  case 32: case 33: return 8;
  case 10: case 11: case 12: case 20: case 34: case 35: case 36: return 4;
  default: return 1;
  }
}

int GetTextureDataPadding(int format)
{
  return IsCompressedTextureFormat(format) ? 0 : GetTextureFormatBytesPerPixel(format);
}

void AlignToTiledFormatBlock(int format, int& width, int& height)
{
  if (!IsTiled(format))
    return;
  int tw = kTileWidth[format - kTexFormatFirstTiled], th = kTileHeight[format - kTexFormatFirstTiled];
  // The mask rounds up only because every tile side is a power of two: width 13 with 8 wide tiles
  // gives 20 & ~7 = 16.
  width = (width + tw - 1) & ~(tw - 1);
  height = (height + th - 1) & ~(th - 1);
}

int GetTiledFormatBitsPerPixel(int format)
{
  return IsTiled(format) ? kTileBits[format - kTexFormatFirstTiled] : 0;
}

uint64_t CalculateTextureImageSize64(int width, int height, int format, int depth)
{
  // Negative sizes must stop here, as the unsigned casts below would turn them into huge values.
  if (width <= 0 || height <= 0 || depth <= 0)
    return 0;
  uint64_t w = uint64_t(width), h = uint64_t(height), d = uint64_t(depth);
  switch (format)
  {
  case kTexFormatDXT1: case kTexFormatATC_RGB:
    // Partial blocks count whole: 5 x 5 texels need 2 x 2 blocks, 32 bytes at 8 bytes a block.
    return ((w + 3) / 4) * ((h + 3) / 4) * d * 8;
  case kTexFormatDXT3: case kTexFormatDXT5: case kTexFormatATC_RGBA:
    return ((w + 3) / 4) * ((h + 3) / 4) * d * 16;
  // Small levels are charged a minimum of 16 x 8 texels, so 4 x 4 at 2 bits still takes 32 bytes.
  case 30: case 31:
    return (std::max<uint64_t>(w, 16) * std::max<uint64_t>(h, 8) * 2 + 7) / 8;
  case 32: case 33:
    return (std::max<uint64_t>(w, 8) * std::max<uint64_t>(h, 8) * 4 + 7) / 8;
  case kTexFormatETC1_RGB:
    return (std::max<uint64_t>(w, 4) * std::max<uint64_t>(h, 4) * 4 + 7) / 8;
  case 38: case 39: case 40:
    return 0;
  default:
    break;
  }
  if (IsTiled(format))
  {
    int aw = width, ah = height;
    AlignToTiledFormatBlock(format, aw, ah);
    // Multiplied in bits before the shift, since some tiled formats use 4 bits a texel: 13 x 5 in
    // format 13 is padded to 16 x 8 and takes 64 bytes.
    return (uint64_t(aw) * uint64_t(ah) * d * uint64_t(GetTiledFormatBitsPerPixel(format))) >> 3;
  }
  return w * uint64_t(GetTextureFormatBytesPerPixel(format)) * h * d;
}

uint32_t CalculateTextureImageSize(int width, int height, int format, int depth)
{
  return Narrow(CalculateTextureImageSize64(width, height, format, depth));
}

int NextPowerOfTwoSize(int value)
{
  if (value <= 1)
    return 1;
  if (value > (1 << 30))
    return 1 << 30;
  // Taking 1 off first keeps exact powers: 8 gives 7, whose highest bit is 2, so the result is 8,
  // while 9 gives 16.
  return int(1u << (HighestSetBitIndex(uint32_t(value - 1)) + 1));
}

// The largest side decides: 100 has its highest bit at 6, so there are 7 levels: 100, 50, 25, 12,
// 6, 3, 1.
int CalculateMipMapCount(int width, int height, int depth)
{
  int highest = std::max(HighestSetBitIndex(uint32_t(std::max(width, 0))), HighestSetBitIndex(uint32_t(std::max(height, 0))));
  highest = std::max(highest, HighestSetBitIndex(uint32_t(std::max(depth, 0))));
  return highest + 1;
}

// Adds up the levels before the one asked for: in 4 x 4 RGBA32, level 2 starts at 64 + 16 = 80.
// Levels past the 1 x 1 one keep adding a 1 x 1 image.
uint64_t CalculateMipMapOffset64(int width, int height, int format, int level)
{
  if (width <= 0 || height <= 0 || level <= 0)
    return 0;
  // Keeps the shift count at 31 or less, as shifting an int by 32 is undefined.
  level = std::min(level, 32);
  uint64_t total = 0;
  for (int i = 0; i < level; ++i)
    total += CalculateTextureImageSize64(std::max(width >> i, 1), std::max(height >> i, 1), format, 1);
  return total;
}

uint32_t CalculateMipMapOffset(int width, int height, int format, int level)
{
  return Narrow(CalculateMipMapOffset64(width, height, format, level));
}

uint64_t CalculateImageMipMapSize64(int width, int height, int format)
{
  // Passing the level count as the level gives the end of the chain: 64 + 16 + 4 = 84 bytes for 4
  // x 4 RGBA32.
  return CalculateMipMapOffset64(width, height, format, CalculateMipMapCount(width, height, 1));
}

uint32_t CalculateImageMipMapSize(int width, int height, int format)
{
  return Narrow(CalculateImageMipMapSize64(width, height, format));
}

bool IsDepthRenderTextureFormat(int renderTextureFormat)
{
  return renderTextureFormat == 1 || renderTextureFormat == 3;
}

int RenderTextureFormatFromColorBits(int red, int green, int blue, int alpha)
{
  if (red == 4 && green == 4 && blue == 4 && alpha == 4)
    return 5;
  if (red == 5 && green == 5 && blue == 5 && alpha == 1)
    return 6;
  if (red == 5 && green == 6 && blue == 5 && alpha == 0)
    return 4;
  return 0;
}
