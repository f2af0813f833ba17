#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Graphics/ATCDecompression.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PVRTCDecompression.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
uint32_t RGBA(int r, int g, int b, int a = 255) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24); }

struct Texel
{
  int x, y;
  uint32_t expected;
};

void ExpectTexels(const uint32_t* pixels, int rowLength, std::initializer_list<Texel> texels)
{
  for (const Texel& t : texels)
    EXPECT_EQ(pixels[t.y * rowLength + t.x], t.expected) << "texel " << t.x << "," << t.y;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(v >> (8 * i)));
}

// Individual mode, halves side by side: (15,0,8) and (0,15,8) in 4 bits, tables 0
// and 7; texel (3,0) takes the large negative step, (0,1) the large positive one.
const uint8_t kETCIndividual[8] = {0xF0, 0x0F, 0x88, 0x1C, 0x10, 0x00, 0x10, 0x02};
// Differential mode, flipped (top and bottom halves): (16,10,31) and that plus
// (+3,-4,0) in 5 bits, tables 1 and 2; every texel the small negative step but (1,3),
// the small positive one.
const uint8_t kETCDifferentialFlipped[8] = {0x83, 0x54, 0xF8, 0x2B, 0xFF, 0x7F, 0x00, 0x00};
}

TEST(ETC1Decode, IndividualModeHalvesSideBySide)
{
  uint32_t pixels[16];
  DecompressETC1Block(kETCIndividual, pixels);
  ExpectTexels(pixels, 4, {{0, 0, RGBA(255, 2, 138)}, {0, 1, RGBA(255, 8, 144)}, {1, 3, RGBA(255, 2, 138)}, {2, 0, RGBA(47, 255, 183)},
                           {3, 0, RGBA(0, 72, 0)}, {3, 3, RGBA(47, 255, 183)}});
}

TEST(ETC1Decode, DifferentialModeFlippedHalvesAboveAndBelow)
{
  uint32_t pixels[16];
  DecompressETC1Block(kETCDifferentialFlipped, pixels);
  ExpectTexels(pixels, 4, {{0, 0, RGBA(127, 77, 250)}, {3, 1, RGBA(127, 77, 250)}, {0, 2, RGBA(147, 40, 246)}, {3, 3, RGBA(147, 40, 246)},
                           {1, 3, RGBA(165, 58, 255)}});
}

TEST(ETC1Decode, ImagesWriteTheirTexelsAndRefuseShortData)
{
  // A 6 x 2 image: two blocks in a row, only 6 columns and 2 rows written.
  std::vector<uint8_t> data(kETCIndividual, kETCIndividual + 8);
  data.insert(data.end(), kETCDifferentialFlipped, kETCDifferentialFlipped + 8);
  std::vector<uint32_t> pixels(8 * 3, 0x12345678u);
  ASSERT_TRUE(DecompressETC1Image(6, 2, data.data(), data.size(), 8, pixels.data()));
  ExpectTexels(pixels.data(), 8, {{3, 0, RGBA(0, 72, 0)}, {4, 0, RGBA(127, 77, 250)}, {5, 1, RGBA(127, 77, 250)}, {6, 0, 0x12345678u},
                                  {0, 2, 0x12345678u}});
  EXPECT_FALSE(DecompressETC1Image(6, 2, data.data(), 15, 8, pixels.data()));
}

TEST(ATCDecode, BothColourModesAndInterpolatedAlpha)
{
  // Colour 0 (31,31,0) in 5:5:5 (its green becomes 62 of 63), colour 1 blue; index i % 4.
  const uint8_t direct[8] = {0xE0, 0x7F, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  uint32_t pixels[16];
  DecompressATCBlock(kTexFormatATC_RGB, direct, pixels);
  ExpectTexels(pixels, 4, {{0, 0, RGBA(255, 251, 0)}, {1, 0, RGBA(170, 167, 85)}, {2, 0, RGBA(85, 83, 170)}, {3, 3, RGBA(0, 0, 255)}});

  // The mode bit: black, colour 0 less a quarter of colour 1 (grey 0x8410), colour 0, colour 1.
  const uint8_t alternate[8] = {0xE0, 0xFF, 0x10, 0x84, 0xE4, 0xE4, 0xE4, 0xE4};
  DecompressATCBlock(kTexFormatATC_RGB, alternate, pixels);
  ExpectTexels(pixels, 4, {{0, 0, RGBA(0, 0, 0)}, {1, 0, RGBA(222, 219, 0)}, {2, 0, RGBA(255, 251, 0)}, {3, 0, RGBA(132, 130, 132)}});

  // RGBA: alpha 255 and 0 as endpoints, texel 0 index 0, the rest index 1.
  std::vector<uint8_t> block = {255, 0};
  uint64_t indices = 0;
  for (int i = 1; i < 16; ++i)
    indices |= uint64_t(1) << (3 * i);
  for (int i = 0; i < 6; ++i)
    block.push_back(uint8_t(indices >> (8 * i)));
  block.insert(block.end(), direct, direct + 8);
  DecompressATCBlock(kTexFormatATC_RGBA, block.data(), pixels);
  ExpectTexels(pixels, 4, {{0, 0, RGBA(255, 251, 0, 255)}, {1, 0, RGBA(170, 167, 85, 0)}, {3, 3, RGBA(0, 0, 255, 0)}});
  std::vector<uint32_t> image(16);
  EXPECT_FALSE(DecompressATCImage(kTexFormatATC_RGBA, 4, 4, block.data(), 15, 4, image.data()));
  EXPECT_TRUE(DecompressATCImage(kTexFormatATC_RGBA, 4, 4, block.data(), 16, 4, image.data()));
  EXPECT_EQ(image[1], RGBA(170, 167, 85, 0));
}

namespace
{
// Opaque colour A red (5:5:4) and B blue (5:5:5); the low bit of the word is the mode.
constexpr uint32_t kRedBlue = 0x801FFC00u;

std::vector<uint8_t> PVRTCGrid(size_t blocks, uint32_t modulation, uint32_t colour)
{
  std::vector<uint8_t> data;
  for (size_t i = 0; i < blocks; ++i)
  {
    Put32(data, modulation);
    Put32(data, colour);
  }
  return data;
}
}

// Equal blocks stretch to themselves: each texel is A and B mixed by its modulation.
TEST(PVRTCDecode, FourBitModulationMixesTheColours)
{
  // Texel (x, y) of every block takes value x: 0, 3/8, 5/8, all of B.
  const uint32_t byColumn = 0xE4E4E4E4u;
  std::vector<uint8_t> data = PVRTCGrid(4, byColumn, kRedBlue);
  std::vector<uint32_t> pixels(64);
  ASSERT_TRUE(DecompressPVRTCImage(kTexFormatPVRTC4_RGBA, 8, 8, data.data(), data.size(), 8, pixels.data()));
  ExpectTexels(pixels.data(), 8, {{0, 0, RGBA(255, 0, 0)}, {1, 5, RGBA(159, 0, 96)}, {6, 2, RGBA(96, 0, 159)}, {7, 7, RGBA(0, 0, 255)}});

  // Mode 1: the second value is a half mix, the third the same with alpha 0 (RGB keeps 255).
  data = PVRTCGrid(4, byColumn, kRedBlue | 1);
  ASSERT_TRUE(DecompressPVRTCImage(kTexFormatPVRTC4_RGBA, 8, 8, data.data(), data.size(), 8, pixels.data()));
  ExpectTexels(pixels.data(), 8, {{1, 0, RGBA(128, 0, 128)}, {2, 0, RGBA(128, 0, 128, 0)}, {3, 0, RGBA(0, 0, 255)}});
  ASSERT_TRUE(DecompressPVRTCImage(kTexFormatPVRTC4_RGB, 8, 8, data.data(), data.size(), 8, pixels.data()));
  EXPECT_EQ(pixels[2], RGBA(128, 0, 128));
}

// Block colours sit at block centres and blend towards their neighbours, wrapping;
// blocks are stored in Morton order with y in the lowest bit.
TEST(PVRTCDecode, BlockColoursBlendBetweenCentresInMortonOrder)
{
  std::vector<uint8_t> data = PVRTCGrid(4, 0, 0x80008000u);   // black everywhere
  data[2 * 8 + 4] = 0x00;
  data[2 * 8 + 5] = 0xFC;   // stored block 2 (x 1, y 0): colour A red
  std::vector<uint32_t> pixels(64);
  ASSERT_TRUE(DecompressPVRTCImage(kTexFormatPVRTC4_RGBA, 8, 8, data.data(), data.size(), 8, pixels.data()));
  ExpectTexels(pixels.data(), 8, {{6, 2, RGBA(255, 0, 0)}, {2, 6, RGBA(0, 0, 0)}, {4, 2, RGBA(128, 0, 0)}, {0, 2, RGBA(128, 0, 0)},
                                  {6, 0, RGBA(128, 0, 0)}, {0, 0, RGBA(64, 0, 0)}});
}

TEST(PVRTCDecode, TwoBitDirectAndInterpolatedModulation)
{
  std::vector<uint32_t> pixels(16 * 8);
  // Direct: one bit a texel, set on the diagonal.
  uint32_t diagonal = 0;
  for (int i = 0; i < 4; ++i)
    diagonal |= 1u << (i * 8 + i);
  std::vector<uint8_t> data = PVRTCGrid(4, diagonal, kRedBlue);
  ASSERT_TRUE(DecompressPVRTCImage(kTexFormatPVRTC2_RGBA, 16, 8, data.data(), data.size(), 16, pixels.data()));
  ExpectTexels(pixels.data(), 16, {{1, 1, RGBA(0, 0, 255)}, {2, 1, RGBA(255, 0, 0)}, {11, 7, RGBA(0, 0, 255)}});

  // Interpolated: stored texel (2, 0) is all of B, the other stored ones all of A.
  // Left and right neighbours (flag bit set, bit 20 clear) give (1, 0) a half mix;
  // all four neighbours (flag clear) a quarter.
  data = PVRTCGrid(4, 0x0Du, kRedBlue | 1);
  ASSERT_TRUE(DecompressPVRTCImage(kTexFormatPVRTC2_RGBA, 16, 8, data.data(), data.size(), 16, pixels.data()));
  ExpectTexels(pixels.data(), 16, {{0, 0, RGBA(255, 0, 0)}, {2, 0, RGBA(0, 0, 255)}, {1, 0, RGBA(128, 0, 128)}, {3, 0, RGBA(128, 0, 128)}});
  data = PVRTCGrid(4, 0x0Cu, kRedBlue | 1);
  ASSERT_TRUE(DecompressPVRTCImage(kTexFormatPVRTC2_RGBA, 16, 8, data.data(), data.size(), 16, pixels.data()));
  ExpectTexels(pixels.data(), 16, {{1, 0, RGBA(191, 0, 64)}, {2, 0, RGBA(0, 0, 255)}});
}

TEST(PVRTCDecode, RefusesShortDataAndGridsNotPowersOfTwo)
{
  std::vector<uint8_t> data = PVRTCGrid(6, 0, kRedBlue);
  std::vector<uint32_t> pixels(12 * 8);
  EXPECT_FALSE(DecompressPVRTCImage(kTexFormatPVRTC4_RGB, 8, 8, data.data(), 31, 8, pixels.data()));
  EXPECT_FALSE(DecompressPVRTCImage(kTexFormatPVRTC4_RGB, 12, 8, data.data(), data.size(), 12, pixels.data()));
  // Small images decode from the smallest grid, 2 x 2 blocks.
  EXPECT_TRUE(DecompressPVRTCImage(kTexFormatPVRTC4_RGB, 1, 1, data.data(), 32, 1, pixels.data()));
  EXPECT_EQ(pixels[0], RGBA(255, 0, 0));
}

// Pixel reads of whole levels, rectangles and single texels take the decoded texels.
TEST(TextureDecompression, PixelReadsOfTheNewFormats)
{
  ASSERT_TRUE(CanDecompressTextureFormat(kTexFormatETC1_RGB));
  EXPECT_FALSE(CanDecompressTextureFormat(kTexFormatFirstTiled));
  EXPECT_EQ(GetImagePixel32(kETCIndividual, 4, 4, kTexFormatETC1_RGB, true, 3, 0).GetUInt32(), RGBA(0, 72, 0));
  ColorRGBAf colours[2];
  ASSERT_TRUE(GetImagePixels(kETCDifferentialFlipped, 4, 4, kTexFormatETC1_RGB, 1, 3, 2, 1, colours));
  EXPECT_NEAR(colours[0].r, 165 / 255.0f, 1e-6f);
  EXPECT_NEAR(colours[1].r, 147 / 255.0f, 1e-6f);
  std::vector<uint8_t> data = PVRTCGrid(4, 0xFFFFFFFFu, kRedBlue);
  EXPECT_EQ(GetImagePixel32(data.data(), 8, 8, kTexFormatPVRTC4_RGB, true, 5, 5).GetUInt32(), RGBA(0, 0, 255));
  std::vector<uint32_t> pixels(16);
  EXPECT_FALSE(DecompressTextureImage(kTexFormatDXT1, 4, 4, data.data(), 7, 4, 4, pixels.data()));
  EXPECT_FALSE(DecompressTextureImage(kTexFormatFirstTiled, 4, 4, data.data(), data.size(), 4, 4, pixels.data()));
}
