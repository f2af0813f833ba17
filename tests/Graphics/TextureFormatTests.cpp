/*
 * Checks the arithmetic and classification of texture formats against tables written out by hand,
 * with formats given as plain integer ids, so that renumbering a format shows up as a failure. The
 * tests build on one another: bytes per pixel give row sizes, those and the block sizes give image
 * sizes, and image sizes add up to mip offsets and chains. They share no state and need no
 * graphics device. Invalid ids and sizes are mixed in with good ones, because the functions are
 * expected to answer those with false or zero.
 */
#include <gtest/gtest.h>
#include "Runtime/Graphics/TextureFormat.h"

TEST(TextureFormat, ValidityCompressionAndAlphaFollowTheFormatTable)
{
  for (int f = -1; f <= 45; ++f)
  {
    // Two separate ranges are valid. The loop starts below and ends above both, so -1, 0, the gap
    // 21 to 29 and 41 to 45 must all be refused.
    bool valid = (f >= 1 && f <= 20) || (f >= 30 && f <= 40);
    EXPECT_EQ(IsValidTextureFormat(f), valid) << f;
  }
  for (int f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 37})
    EXPECT_FALSE(IsCompressedTextureFormat(f)) << f;
  for (int f : {10, 11, 12, 13, 20, 30, 33, 34, 36, 38, 40})
    EXPECT_TRUE(IsCompressedTextureFormat(f)) << f;
  EXPECT_FALSE(IsCompressedTextureFormat(37));
  // The complete list of formats with alpha. The loop below also runs over ids missing from it,
  // including the invalid 0 and 41, so an extra format fails as surely as a lost one.
  const int alpha[] = {1, 2, 4, 5, 6, 9, 11, 12, 15, 16, 18, 19, 20, 31, 33, 36, 37, 39};
  for (int f = 0; f <= 41; ++f)
    EXPECT_EQ(HasAlphaTextureFormat(f), std::find(std::begin(alpha), std::end(alpha), f) != std::end(alpha)) << f;
  // Addressable pixel by pixel: 1-8 and 37 only; Alpha16 is neither that nor compressed.
  for (int f = 0; f <= 40; ++f)
    EXPECT_EQ(IsUncompressedImageFormat(f), (f >= 1 && f <= 8) || f == 37) << f;
}

TEST(TextureFormat, BytesPerPixelAndRows)
{
  struct Case { int format; int bytes; };
  // Formats stored in blocks and unknown ids give 0 bytes, even a negative id, and the row size
  // then becomes 0 too. A width of 7 shows that rows are not padded: format 3 gives 21 bytes, not
  // 24.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 4}, Case{6, 16}, Case{7, 2}, Case{8, 3}, Case{9, 2},
                 Case{10, 0}, Case{12, 0}, Case{21, 0}, Case{22, 0}, Case{29, 0}, Case{37, 4}, Case{41, 0}, Case{-3, 0}})
  {
    EXPECT_EQ(GetTextureFormatBytesPerPixel(c.format), c.bytes) << c.format;
    EXPECT_EQ(GetTextureFormatRowBytes(7, c.format), 7 * c.bytes) << c.format;
  }
  EXPECT_FALSE(IsValidTextureFormat(21));
}

TEST(TextureFormat, ImageSizes)
{
  struct Case { int w, h, format, depth; uint32_t bytes; };
  // Sides are rounded up to whole blocks before multiplying: 5 x 3 becomes 2 x 1 blocks of 8
  // bytes, which is 16. Depth multiplies the result, as in 64 * 64 * 3 * 4 = 49152.
  const Case cases[] = {
    {5, 3, 10, 1, 16},        // 2 x 1 DXT1 blocks
    {1, 1, 12, 1, 16},        // one DXT5 block
    {8, 8, 35, 1, 32},        // ATC like DXT1
    {4, 4, 36, 2, 32},        // ATC with alpha, two slices
    {4, 4, 31, 1, 32},        // PVRTC 2 bpp: at least 16 x 8
    {4, 4, 32, 1, 32},        // PVRTC 4 bpp: at least 8 x 8
    {2, 2, 34, 1, 8},         // ETC1: at least 4 x 4
    {64, 64, 3, 4, 49152},    // RGB24 with depth
    {10, 10, 13, 1, 128},     // tiled 8x8, 4 bpp: 16 x 16 x 4 / 8
    {5, 5, 19, 1, 256},       // tiled 4x4, 32 bpp: 8 x 8 x 4
    {100, 100, 38, 1, 0},     // reserved: no size
    {0, 4, 4, 1, 0},
    {4, -1, 4, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CalculateTextureImageSize(c.w, c.h, c.format, c.depth), c.bytes) << c.w << "x" << c.h << " format " << c.format;
}

TEST(TextureFormat, MipChains)
{
  // The longest side sets the count: 256 halves down to 1 in 9 levels while the height stays at 1
  // after reaching it. Depth counts as a side too, so 16 x 16 x 64 has 7 levels.
  EXPECT_EQ(CalculateMipMapCount(256, 16, 1), 9);
  EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
  EXPECT_EQ(CalculateMipMapCount(16, 16, 64), 7);
  EXPECT_EQ(CalculateImageMipMapSize(4, 2, 4), 44u);      // 32 + 8 + 4
  EXPECT_EQ(CalculateImageMipMapSize(8, 8, 10), 56u);     // 32 + 8 + 8 + 8: small levels take a block
  EXPECT_EQ(CalculateMipMapOffset(8, 8, 10, 0), 0u);
  EXPECT_EQ(CalculateMipMapOffset(0, 8, 4, 3), 0u);
  // An offset is the sum of the levels before it: 8 * 8 * 4 = 256 for level 1, plus 4 * 4 * 4 = 64
  // for level 2.
  EXPECT_EQ(CalculateMipMapOffset(8, 8, 4, 1), 256u);
  EXPECT_EQ(CalculateMipMapOffset(8, 8, 4, 2), 320u);
}

TEST(TextureFormat, SizesPastThirtyTwoBitsAreRefusedNotWrapped)
{
  // 40000 x 40000 RGBA float is 25.6 GB.
  EXPECT_EQ(CalculateTextureImageSize64(40000, 40000, 6, 1), uint64_t(40000) * 40000 * 16);
  // Zero means the size does not fit. Cut to 32 bits, the true size would come out as 4125163520,
  // which a caller could take for a real one.
  EXPECT_EQ(CalculateTextureImageSize(40000, 40000, 6, 1), 0u);
  EXPECT_EQ(CalculateImageMipMapSize(65536, 65536, 4), 0u);
  EXPECT_GT(CalculateImageMipMapSize64(65536, 65536, 4), uint64_t(65536) * 65536 * 4);
}

TEST(TextureFormat, MinimumMipSizesAndTiles)
{
  struct Case { int format, size; };
  for (Case c : {Case{30, 16}, Case{31, 16}, Case{32, 8}, Case{33, 8}, Case{10, 4}, Case{12, 4}, Case{20, 4}, Case{34, 4}, Case{36, 4},
                 Case{4, 1}, Case{38, 1}, Case{15, 1}})
    EXPECT_EQ(GetTextureFormatMinimumMipSize(c.format), c.size) << c.format;
  int w = 9, h = 5;
  // Both sides are changed in place, each rounded up to the 8 x 8 tile of this format.
  AlignToTiledFormatBlock(14, w, h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(GetTiledFormatBitsPerPixel(19), 32);
  EXPECT_TRUE(IsDepthRenderTextureFormat(1));
  EXPECT_TRUE(IsDepthRenderTextureFormat(3));
  EXPECT_FALSE(IsDepthRenderTextureFormat(2));
  EXPECT_EQ(NextPowerOfTwoSize(100), 128);
  // A power of two is returned as it is, and 0 gives 1, so the result can still serve as a texture
  // side.
  EXPECT_EQ(NextPowerOfTwoSize(64), 64);
  EXPECT_EQ(NextPowerOfTwoSize(0), 1);
}
