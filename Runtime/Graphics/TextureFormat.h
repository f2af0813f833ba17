#pragma once
// Pixel layouts of textures and images, named by one integer, and the size
// arithmetic every texture path shares: bytes per pixel and row, bytes of one
// image, mip counts and the offset of each mip level in a texture's data.
// Levels are packed level 0 first with no padding between them. Sizes are
// formed in 64 bits; the 32-bit forms answer 0 for a size that does not fit,
// so no caller ever sees a wrapped value.

#include <cstdint>

enum TextureFormat
{
  kTexFormatAlpha8 = 1,
  kTexFormatARGB4444 = 2,
  kTexFormatRGB24 = 3,
  kTexFormatRGBA32 = 4,
  kTexFormatARGB32 = 5,
  kTexFormatFloat128 = 6,
  kTexFormatRGB565 = 7,
  kTexFormatBGR24 = 8,
  kTexFormatAlpha16 = 9,
  kTexFormatDXT1 = 10,
  kTexFormatDXT3 = 11,
  kTexFormatDXT5 = 12,
  kTexFormatFirstTiled = 13,
  kTexFormatLastTiled = 20,
  kTexFormatPVRTC2_RGB = 30,
  kTexFormatPVRTC2_RGBA = 31,
  kTexFormatPVRTC4_RGB = 32,
  kTexFormatPVRTC4_RGBA = 33,
  kTexFormatETC1_RGB = 34,
  kTexFormatATC_RGB = 35,
  kTexFormatATC_RGBA = 36,
  kTexFormatBGRA32 = 37,
};

bool IsValidTextureFormat(int format);
bool IsCompressedTextureFormat(int format);
bool HasAlphaTextureFormat(int format);
// Formats whose pixels the image code can address one by one (1-8 and 37).
bool IsUncompressedImageFormat(int format);
inline bool IsDXTTextureFormat(int format) { return format >= kTexFormatDXT1 && format <= kTexFormatDXT5; }

int GetTextureFormatBytesPerPixel(int format);
int GetTextureFormatRowBytes(int width, int format);
int GetTextureFormatMinimumMipSize(int format);
// Extra bytes allocated behind image data: a pixel for the uncompressed formats.
int GetTextureDataPadding(int format);

// Tiled formats 13-20 only.
void AlignToTiledFormatBlock(int format, int& width, int& height);
int GetTiledFormatBitsPerPixel(int format);

// One image (all slices of a depth); 0 for non-positive sizes.
uint64_t CalculateTextureImageSize64(int width, int height, int format, int depth = 1);
uint32_t CalculateTextureImageSize(int width, int height, int format, int depth = 1);
int CalculateMipMapCount(int width, int height, int depth = 1);
uint64_t CalculateMipMapOffset64(int width, int height, int format, int level);
uint32_t CalculateMipMapOffset(int width, int height, int format, int level);
uint64_t CalculateImageMipMapSize64(int width, int height, int format);
uint32_t CalculateImageMipMapSize(int width, int height, int format);

// Render-texture formats 1 and 3 are the depth formats.
bool IsDepthRenderTextureFormat(int renderTextureFormat);
// The render texture format of a colour buffer with these bits per channel: 4/4/4/4
// ARGB4444 (5), 5/5/5/1 ARGB1555 (6), 5/6/5/0 RGB565 (4), anything else 0.
int RenderTextureFormatFromColorBits(int red, int green, int blue, int alpha);

inline bool IsPowerOfTwoSize(int value) { return value > 0 && (value & (value - 1)) == 0; }
// The next power of two at or above value (1 for values below 1; capped at 2^30).
int NextPowerOfTwoSize(int value);
