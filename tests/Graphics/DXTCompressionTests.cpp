/*
 * Checks the DXT block compressor and decompressor against hand-computed blocks, and whole images
 * by a round trip. Single blocks pin down the bit layout, the endpoint order that selects a
 * palette, and the rounding. Image tests cover sizes that are not multiples of four, where blocks
 * are filled by repeating pixels and decoding still writes whole blocks. Decoded pixels are words
 * with red in the low byte and alpha in the high one.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
std::vector<uint8_t> SolidBlock(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
  std::vector<uint8_t> block(64);
  for (int i = 0; i < 16; ++i)
  {
    block[i * 4] = r;
    block[i * 4 + 1] = g;
    block[i * 4 + 2] = b;
    block[i * 4 + 3] = a;
  }
  return block;
}

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The casts come before the shifts: a byte of 0x80 or more shifted by 24 as an int would run into
// the sign bit.
uint32_t Indices(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// A smooth picture with some detail: gradients and a ring.
std::vector<uint8_t> PhotoLike(int w, int h)
{
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
      float d = std::sqrt(float((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2)));
      p[0] = uint8_t(x * 255 / std::max(w - 1, 1));
      p[1] = uint8_t(y * 255 / std::max(h - 1, 1));
      p[2] = uint8_t(127 + 120 * std::sin(d * 0.3f));
      p[3] = uint8_t((x + y) * 255 / std::max(w + h - 2, 1));
    }
  return pixels;
}

// Compares packed RGBA bytes with decoded words whose rows are stride pixels long. Pixels past w
// or h, the padding of partial blocks, are ignored. The floor of 1e-9 keeps identical images from
// dividing by zero.
double PSNR(const std::vector<uint8_t>& a, const std::vector<uint32_t>& b, int w, int h, int stride, int channels)
{
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
      {
        double d = double(a[(size_t(y) * w + x) * 4 + c]) - double((b[size_t(y) * stride + x] >> (8 * c)) & 0xFF);
        sum += d * d;
      }
  double mse = sum / (double(w) * h * channels);
  return 10.0 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
}
}

TEST(DXTCompression, OneColourBlockUsesTheMatchTablesAndIndexTwo)
{
  std::vector<uint8_t> block = SolidBlock(255, 0, 0, 255);
  uint8_t out[8];
  CompressDXTColorBlock(out, block.data(), false);
  // Pure red is 31 in the top five bits, 0xF800. Both endpoints are equal, and 0xAAAAAAAA is index
  // 2, binary 10, sixteen times.
  EXPECT_EQ(Word(out), 0xF800);
  EXPECT_EQ(Word(out + 2), 0xF800);
  EXPECT_EQ(Indices(out + 4), 0xAAAAAAAAu);
  uint32_t pixels[16];
  DecompressDXTBlock(kTexFormatDXT1, out, pixels);
  for (uint32_t p : pixels)
    EXPECT_EQ(p, 0xFF0000FFu);   // (255, 0, 0, 255): c0 = c1 takes the three-colour rule
}

TEST(DXTCompression, OneColourBlocksDecodeCloseToTheirColour)
{
  for (int v : {0, 1, 37, 128, 200, 254})
  {
    std::vector<uint8_t> block = SolidBlock(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), 255);
    uint8_t out[8];
    CompressDXTColorBlock(out, block.data(), true);
    uint32_t pixels[16];
    DecompressDXTBlock(kTexFormatDXT1, out, pixels);
    // Five-bit levels lie about 8 apart, so an endpoint alone can miss by 4; a mix of two
    // endpoints has to bring it within 3.
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(int((pixels[5] >> (8 * c)) & 0xFF), int(block[c]), 3) << v << " channel " << c;
  }
}

TEST(DXTCompression, AlphaBlocks)
{
  // All 128: endpoints 128, 128 and every index 1.
  std::vector<uint8_t> block = SolidBlock(10, 20, 30, 128);
  uint8_t out[8];
  CompressDXTAlphaBlock(out, block.data());
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(out[1], 128);
  // Three bits per pixel, low bits first across six bytes: pixel 5 takes bits 15 to 17 and
  // straddles two bytes, so the bytes are joined before reading.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i)
    bits |= uint64_t(out[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ((bits >> (3 * i)) & 7, 1u) << i;

  // A ramp keeps its extremes exactly and every value within a step.
  for (int i = 0; i < 16; ++i)
    block[i * 4 + 3] = uint8_t(i * 17);
  CompressDXTAlphaBlock(out, block.data());
  uint8_t dxt5[16];
  std::memcpy(dxt5, out, 8);
  CompressDXTColorBlock(dxt5 + 8, block.data(), false);
  uint32_t pixels[16];
  DecompressDXTBlock(kTexFormatDXT5, dxt5, pixels);
  EXPECT_EQ(pixels[0] >> 24, 0u);
  EXPECT_EQ(pixels[15] >> 24, 255u);
  // Eight levels over 0..255 lie 255 / 7 = 36.4 apart, so the nearest is at most about 18.2 away,
  // 19 after rounding.
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(int(pixels[i] >> 24), i * 17, 19) << i;
}

TEST(DXTCompression, DXT5AlphaPalettesOfBothOrders)
{
  struct Case { uint8_t a0, a1; int expected[8]; };
  // With a0 > a1 six values lie between the endpoints: index 2 is (6 * 255 + 0) / 7 = 219.
  // Otherwise four do, index 2 being (4 * 0 + 255) / 5 = 51, and indices 6 and 7 are fixed at 0
  // and 255.
  const Case cases[] = {
    {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
    {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
  };
  for (const Case& c : cases)
    for (int index = 0; index < 8; ++index)
    {
      uint8_t block[16] = {};
      block[0] = c.a0;
      block[1] = c.a1;
      // Every pixel takes `index`.
      uint64_t bits = 0;
      for (int i = 0; i < 16; ++i)
        bits |= uint64_t(index) << (3 * i);
      for (int i = 0; i < 6; ++i)
        block[2 + i] = uint8_t(bits >> (8 * i));
      uint32_t pixels[16];
      DecompressDXTBlock(kTexFormatDXT5, block, pixels);
      EXPECT_EQ(int(pixels[7] >> 24), c.expected[index]) << int(c.a0) << "," << int(c.a1) << " index " << index;
    }
}

TEST(DXTCompression, ThreeColourBlocksDecodeIndexThreeToTransparentBlack)
{
  // c0 = 0x001F (blue) <= c1 = 0xF800 (red): index 2 the mean, index 3 (0, 0, 0, 0).
  uint8_t dxt1[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFE, 0xFF, 0xFF, 0xFF};   // pixel 0 index 2, the rest 3
  uint32_t pixels[16];
  DecompressDXTBlock(kTexFormatDXT1, dxt1, pixels);
  // The mean of blue and red is 127.5 in both channels, cut to 127, with full alpha.
  EXPECT_EQ(pixels[0], 0xFF7F007Fu);
  EXPECT_EQ(pixels[1], 0u);
  EXPECT_EQ(pixels[15], 0u);
  // The colour half of a DXT3 block follows the same rule; alpha comes from the alpha half.
  uint8_t dxt3[16];
  std::memset(dxt3, 0xFF, 8);
  std::memcpy(dxt3 + 8, dxt1, 8);
  DecompressDXTBlock(kTexFormatDXT3, dxt3, pixels);
  EXPECT_EQ(pixels[1], 0xFF000000u);
  // Two pixels share a byte, the low half first, so this also drops pixel 1 to alpha 0.
  dxt3[0] = 0x05;   // pixel 0 alpha 5 x 17
  DecompressDXTBlock(kTexFormatDXT3, dxt3, pixels);
  EXPECT_EQ(pixels[0] >> 24, 85u);
}

TEST(DXTCompression, SmallImagesRepeatTheirPixelsAndDecodeWholeBlocks)
{
  // 2 x 2: one block; the missing pixels repeat the present ones.
  // Black and white: both are endpoints and come back exactly.
  const uint8_t image[16] = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
  uint8_t dxt[8];
  CompressImageDXT(2, 2, image, dxt, false, false);
  // Decoding writes a full 4 x 4 block into a 4-pixel-wide destination, nothing beyond it.
  std::vector<uint32_t> destination(4 * 4 + 4, 0xDEADBEEFu);
  ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT1, 2, 2, dxt, 4, 4, destination.data()));
  for (int i = 16; i < 20; ++i)
    EXPECT_EQ(destination[i], 0xDEADBEEFu);
  // Column 2 repeats column 0, row 2 repeats row 0.
  EXPECT_EQ(destination[2], destination[0]);
  EXPECT_EQ(destination[8], destination[0]);
  // Entry 11 is column 3 of row 2, which repeats column 1 of row 0.
  EXPECT_EQ(destination[11], destination[1]);
  for (int i : {0, 1, 4, 5})
  {
    // Entry 4 is row 1, column 0 of the 4-wide output, hence byte (1 * 2 + 0) * 4 = 8 of the
    // 2-wide image.
    const uint8_t* p = image + ((i / 4) * 2 + (i % 4)) * 4;
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(int((destination[i] >> (8 * c)) & 0xFF), int(p[c])) << i;
  }
}

TEST(DXTCompression, RoundTripOfAPictureStaysWithinAKnownError)
{
  const int w = 33, h = 21;   // partial blocks on both edges
  std::vector<uint8_t> picture = PhotoLike(w, h);
  // Rounded up to whole blocks, 36 x 24, because decoding writes full blocks; PSNR gets 36 as the
  // stride.
  int bw = (w + 3) / 4 * 4, bh = (h + 3) / 4 * 4;
  for (bool alpha : {false, true})
    for (bool highQuality : {false, true})
    {
      std::vector<uint8_t> dxt(CalculateTextureImageSize(w, h, alpha ? kTexFormatDXT5 : kTexFormatDXT1));
      CompressImageDXT(w, h, picture.data(), dxt.data(), alpha, highQuality);
      std::vector<uint32_t> decoded(size_t(bw) * bh);
      ASSERT_TRUE(DecompressDXTImage(alpha ? kTexFormatDXT5 : kTexFormatDXT1, w, h, dxt.data(), bw, bh, decoded.data()));
      // 28 dB is a mean squared error of about 103, some 10 levels per channel.
      EXPECT_GT(PSNR(picture, decoded, w, h, bw, 3), 28.0) << alpha << highQuality;
      if (alpha)
      {
        EXPECT_GT(PSNR(picture, decoded, w, h, bw, 4), 28.0);
      }
    }
}

TEST(DXTCompression, OtherFormatsAreRefusedUntouched)
{
  uint8_t source[8] = {};
  uint32_t destination[16];
  for (int format : {4, 13, 34, 35})
  {
    // Refilled for each format, so that one stray write shows.
    std::fill(std::begin(destination), std::end(destination), 0x12345678u);
    EXPECT_FALSE(DecompressDXTImage(format, 4, 4, source, 4, 4, destination));
    for (uint32_t p : destination)
      EXPECT_EQ(p, 0x12345678u);
  }
}
