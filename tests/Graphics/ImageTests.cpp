/*
 * Checks the pixel views, the owning buffers and the free functions that read, write, pad, shrink
 * and convert images. The tests use small images with known bytes, so most expected values can be
 * worked out by hand. RGBA32 pixels are compared as words with red in the low byte, 0xAABBGGRR,
 * which assumes a little-endian machine. Where a function must stop at a boundary, the bytes
 * beyond it are preset and checked afterwards. Where a refusal is logged, its message is counted
 * as well.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/Image.h"
#include "Support/LogCapture.h"

namespace
{
// RGBA bytes of every pixel of an RGBA32 view.
std::vector<uint32_t> Pixels(const ImageView& image)
{
  // Rows are reached through GetRowPtr, so padding between rows stays out of the result; pixel (x,
  // y) lands at y * width + x.
  std::vector<uint32_t> out;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
    {
      uint32_t v;
      std::memcpy(&v, image.GetRowPtr(y) + x * 4, 4);
      out.push_back(v);
    }
  return out;
}

// Writes four bytes per pixel, so the image has to be in a 32-bit format. The values tell the
// position: pixel (2, 1) becomes 80, 40, 2, 202. From column or row 7 on, 280 wraps to 24.
void FillPattern(ImageBuffer& image)
{
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
    {
      uint8_t* p = image.GetRowPtr(y) + x * 4;
      p[0] = uint8_t(x * 40);
      p[1] = uint8_t(y * 40);
      p[2] = uint8_t(x * y);
      p[3] = uint8_t(200 + x);
    }
}
}

TEST(ImageView, KeepsPixelsOnlyForAddressableFormatsAndPositiveSizes)
{
  uint8_t memory[64] = {};
  EXPECT_TRUE(ImageView(2, 2, 8, kTexFormatRGBA32, memory).HasData());
  EXPECT_FALSE(ImageView(4, 4, 8, kTexFormatDXT1, memory).HasData());
  EXPECT_FALSE(ImageView(0, 4, 8, kTexFormatRGBA32, memory).HasData());
  EXPECT_FALSE(ImageView(2, 2, 4, kTexFormatAlpha16, memory).HasData());
  // Blits into or from a view without pixels do nothing.
  ImageView dxt(4, 4, 8, kTexFormatDXT1, memory);
  ImageBuffer target(2, 2, kTexFormatRGBA32);
  const uint8_t red[4] = {255, 0, 0, 255};
  target.Fill(red);
  target.BlitFrom(dxt);
  dxt.BlitFrom(target);
  EXPECT_EQ(Pixels(target)[0], 0xFF0000FFu);
  for (uint8_t b : memory)
    EXPECT_EQ(b, 0);
}

TEST(ImageView, SubViewsAreClamped)
{
  ImageBuffer image(8, 8, kTexFormatRGBA32);
  // A negative start moves to 0 and the width is then limited to the image: 10 becomes 8, not the
  // 5 that would remain if the part left of the edge were cut off. Height 100 from row 2 becomes
  // 6.
  ImageView sub = image.GetSubView(-5, 2, 10, 100);
  EXPECT_EQ(sub.GetWidth(), 8);
  EXPECT_EQ(sub.GetHeight(), 6);
  EXPECT_EQ(sub.GetImageData(), image.GetRowPtr(2));
  EXPECT_EQ(sub.GetRowBytes(), image.GetRowBytes());
  ImageView corner = image.GetSubView(6, 7, 5, 5);
  EXPECT_EQ(corner.GetWidth(), 2);
  EXPECT_EQ(corner.GetHeight(), 1);
  EXPECT_EQ(corner.GetImageData(), image.GetRowPtr(7) + 24);
  // A start past the right edge leaves no pixels, and a view without pixels gives an empty
  // sub-view that keeps its format.
  EXPECT_FALSE(image.GetSubView(9, 0, 2, 2).HasData());
  ImageView empty = ImageView(4, 4, 8, kTexFormatDXT5, nullptr).GetSubView(0, 0, 2, 2);
  EXPECT_EQ(empty.GetWidth(), 0);
  EXPECT_EQ(empty.GetFormat(), kTexFormatDXT5);
}

TEST(ImageView, ConvertsBetweenFormatPairsByChannelRole)
{
  // One pixel (r 0xF0, g 0x80, b 0x10, a 0x40) in each format and what it reads back as in RGBA32.
  struct Case { int format; std::vector<uint8_t> bytes; uint32_t asRGBA32; };
  // Packed formats are read low byte first: 0x81, 0x4F is 0x4F81, so alpha 4, red 15, green 8,
  // blue 1, and times 17 gives 0x44, 0xFF, 0x88, 0x11. 0xF402 holds 30, 32, 2, and red 30 * 255 /
  // 31 rounds to 0xF7.
  const Case cases[] = {
    {kTexFormatRGBA32, {0xF0, 0x80, 0x10, 0x40}, 0x401080F0u},
    {kTexFormatARGB32, {0x40, 0xF0, 0x80, 0x10}, 0x401080F0u},
    {kTexFormatBGRA32, {0x10, 0x80, 0xF0, 0x40}, 0x401080F0u},
    {kTexFormatRGB24, {0xF0, 0x80, 0x10}, 0xFF1080F0u},            // no alpha: full alpha
    {kTexFormatBGR24, {0xF0, 0x80, 0x10}, 0xFF1080F0u},            // read like RGB24
    {kTexFormatAlpha8, {0x40}, 0x40000000u},                       // alpha only: colour 0
    {kTexFormatARGB4444, {0x81, 0x4F}, 0x441188FFu},               // 4-bit channels widened x 17
    {kTexFormatRGB565, {0x02, 0xF4}, 0xFF1082F7u},                 // 5/6/5 bits widened (30, 32, 2)
  };
  for (const Case& c : cases)
  {
    std::vector<uint8_t> source = c.bytes;
    ImageView from(1, 1, int(source.size()), c.format, source.data());
    ImageBuffer to(1, 1, kTexFormatRGBA32);
    to.BlitFrom(from);
    EXPECT_EQ(Pixels(to)[0], c.asRGBA32) << "format " << c.format;
  }
  // And back: RGBA32 into each format gives the stored bytes (within the narrower channels).
  for (const Case& c : cases)
  {
    // The packed formats keep four to six bits per channel; this loop compares exact bytes, so
    // they are left out.
    if (c.format == kTexFormatARGB4444 || c.format == kTexFormatRGB565)
      continue;
    uint8_t rgba[4] = {0xF0, 0x80, 0x10, 0x40};
    ImageView from(1, 1, 4, kTexFormatRGBA32, rgba);
    ImageBuffer to(1, 1, c.format);
    to.BlitFrom(from);
    EXPECT_EQ(std::vector<uint8_t>(to.GetImageData(), to.GetImageData() + c.bytes.size()), c.bytes) << "format " << c.format;
  }
  // Float128 keeps four floats red, green, blue, alpha.
  uint8_t rgba[4] = {255, 0, 51, 255};
  ImageBuffer floats(1, 1, kTexFormatFloat128);
  floats.BlitFrom(ImageView(1, 1, 4, kTexFormatRGBA32, rgba));
  float f[4];
  std::memcpy(f, floats.GetImageData(), 16);
  EXPECT_FLOAT_EQ(f[0], 1.0f);
  EXPECT_FLOAT_EQ(f[2], 0.2f);
}

TEST(ImageView, BlitModes)
{
  ImageBuffer source(4, 4, kTexFormatRGBA32);
  FillPattern(source);
  // 0: the common top-left rectangle, nothing scaled.
  ImageBuffer small(2, 3, kTexFormatRGBA32);
  small.BlitFrom(source, 0);
  // Pixel (1, 2) in both: entry 5 in two-wide rows and entry 9 in four-wide rows.
  EXPECT_EQ(Pixels(small)[2 * 2 + 1], Pixels(source)[2 * 4 + 1]);
  // 1: nearest sampling of the source to the destination size.
  ImageBuffer nearest(2, 2, kTexFormatRGBA32);
  nearest.BlitFrom(source, 1);
  // Samples are taken at pixel centres: 0.5 * 2 = 1 and 1.5 * 2 = 3, so the first output pixel
  // comes from (1, 1) and the last from (3, 3).
  EXPECT_EQ(Pixels(nearest)[0], Pixels(source)[1 * 4 + 1]);
  EXPECT_EQ(Pixels(nearest)[3], Pixels(source)[3 * 4 + 3]);
  // 2: bilinear; halving averages each 2 x 2 square.
  ImageBuffer halved(2, 2, kTexFormatRGBA32);
  halved.BlitFrom(source, 2);
  const uint8_t* p = halved.GetRowPtr(1) + 4;   // pixel (1, 1) from (2..3, 2..3)
  EXPECT_EQ(p[0], (80 + 120) / 2);
  EXPECT_EQ(p[1], (80 + 120) / 2);
  // Blue is x * y: 4, 6, 6 and 9 add up to 25, and the 2 added before dividing rounds 6.25 to 6.
  EXPECT_EQ(p[2], (4 + 6 + 6 + 9 + 2) / 4);
  // Doubling keeps the corners.
  ImageBuffer doubled(8, 8, kTexFormatRGBA32);
  doubled.BlitFrom(source, 2);
  EXPECT_EQ(Pixels(doubled)[0], Pixels(source)[0]);
  EXPECT_EQ(Pixels(doubled)[63], Pixels(source)[15]);
}

TEST(ImageView, BlitAtFlipAndFill)
{
  ImageBuffer target(4, 4, kTexFormatRGBA32);
  const uint8_t black[4] = {0, 0, 0, 0};
  target.Fill(black);
  ImageBuffer stamp(2, 2, kTexFormatRGB24);
  const uint8_t white[4] = {255, 255, 255, 255};
  stamp.Fill(white);
  // The stamp covers columns 3 and 4 and rows -1 and 0. RGB24 has no alpha, so the pixel arrives
  // with full alpha.
  target.BlitAt(3, -1, stamp);   // clipped to the one pixel (3, 0)
  std::vector<uint32_t> px = Pixels(target);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(px[i], i == 3 ? 0xFFFFFFFFu : 0u) << i;
  target.FlipVertically();
  EXPECT_EQ(Pixels(target)[12 + 3], 0xFFFFFFFFu);
  // Colour only: alpha kept; alpha only: colour kept.
  const uint8_t colour[4] = {1, 2, 3, 4};
  // The two corners start with different alpha, 0 and 255, which shows that mode 1 leaves it as it
  // was.
  target.Fill(colour, 1);
  EXPECT_EQ(Pixels(target)[0], 0x00030201u);
  EXPECT_EQ(Pixels(target)[15], 0xFF030201u);
  target.Fill(colour, 2);
  EXPECT_EQ(Pixels(target)[15], 0x04030201u);
}

TEST(ImageBuffer, ReformatKeepsOrReplacesTheAllocation)
{
  // Room for 64 bytes: 2 x 2 needs 16 and fits, with the row length shrunk to 8, while 8 x 8 needs
  // 256. For the larger size the address is not compared, as an allocator may hand out the same
  // one again.
  ImageBuffer image(4, 4, kTexFormatRGBA32);
  uint8_t* before = image.GetImageData();
  image.Reformat(2, 2, kTexFormatRGBA32, false);   // smaller: kept
  EXPECT_EQ(image.GetImageData(), before);
  EXPECT_EQ(image.GetRowBytes(), 8);
  image.Reformat(8, 8, kTexFormatRGBA32, false);   // larger: new memory
  EXPECT_NE(image.GetImageData(), nullptr);
  image.Reformat(4, 4, kTexFormatDXT1, false);
  EXPECT_FALSE(image.HasData());
  ImageBuffer converted(2, 1, kTexFormatRGBA32);
  const uint8_t red[4] = {255, 0, 0, 128};
  converted.Fill(red);
  converted.ReformatAndConvert(2, 1, kTexFormatARGB32);
  EXPECT_EQ(converted.GetFormat(), kTexFormatARGB32);
  EXPECT_EQ(converted.GetImageData()[0], 128);
  EXPECT_EQ(converted.GetImageData()[1], 255);
  ImageBuffer copy = converted;
  EXPECT_NE(copy.GetImageData(), converted.GetImageData());
  EXPECT_EQ(std::memcmp(copy.GetImageData(), converted.GetImageData(), 8), 0);
}

TEST(Image, GenerateMipMapsWritesOnlyTheChain)
{
  // The base level and its chain take 64 + 16 + 4 = 84 bytes; the remaining bytes are a guard
  // filled with 0xAB.
  std::vector<uint8_t> data(200, 0xAB);
  for (int i = 0; i < 64; ++i)
    data[i] = uint8_t(i < 32 ? 10 : 30);   // bottom two rows 10, top two rows 30
  GenerateMipMaps(data.data(), 4, 4, 1, 4, kTexFormatRGBA32);
  for (int i = 64; i < 80; ++i)
    EXPECT_EQ(data[i], i < 72 ? 10 : 30) << i;   // 2 x 2 level
  EXPECT_EQ(data[80], 20);                       // 1 x 1 level
  for (int i = 84; i < 200; ++i)
    EXPECT_EQ(data[i], 0xAB) << i;
  // Compressed formats are left alone.
  std::vector<uint8_t> dxt(56, 7);
  GenerateMipMaps(dxt.data(), 8, 8, 1, 0, kTexFormatDXT1);
  EXPECT_EQ(dxt, std::vector<uint8_t>(56, 7));
}

TEST(Image, PaddingRepeatsTheLastColumnAndRow)
{
  ImageBuffer image(4, 3, kTexFormatAlpha8);
  uint8_t* d = image.GetImageData();
  std::memset(d, 0, 12);
  d[0] = 1;
  d[1] = 2;
  d[4] = 3;
  d[5] = 4;
  // The first two columns and rows are the picture. Row 1, holding 3 4, becomes 3 4 4 4, and row 2
  // repeats that padded row, corner included.
  PadImageByReplication(image, 2, 2);
  const uint8_t expected[12] = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4};
  EXPECT_EQ(std::memcmp(d, expected, 12), 0);
}

TEST(Image, CompressedImagesIntoPaddedLayouts)
{
  // A 4 x 8 DXT1 image (1 x 2 blocks) into an 8 x 12 layout (2 x 3 blocks).
  std::vector<uint8_t> source(16);
  for (int i = 0; i < 16; ++i)
    source[i] = uint8_t(i + 1);
  std::vector<uint8_t> destination(48, 0xEE);
  CopyCompressedImageToPadded(kTexFormatDXT1, source.data(), 4, 8, destination.data(), 8, 12, true);
  for (int i = 0; i < 48; ++i)
  {
    // A layout row is two blocks, 16 bytes. Byte 17 is row 1, offset 1, and comes from source byte
    // 9; byte 24 lies in the padding and must change from 0xEE to 0.
    int row = i / 16, inRow = i % 16;
    int expected = row < 2 && inRow < 8 ? source[row * 8 + inRow] : 0;
    EXPECT_EQ(destination[i], expected) << i;
  }
  // DXT1 into a DXT5 layout: 0xFF alpha halves, which decode to alpha 255.
  std::vector<uint8_t> dxt5(32, 0);
  ExpandDXT1ToDXT5Layout(source.data(), 4, 4, dxt5.data(), 8);
  // Endpoints 255, 255 take the alpha palette where index 7 means 255. The colour half follows at
  // byte 8, and the next block, from byte 16, stays untouched.
  EXPECT_EQ(dxt5[0], 0xFF);
  EXPECT_EQ(dxt5[7], 0xFF);
  EXPECT_EQ(dxt5[8], 1);
  EXPECT_EQ(dxt5[16], 0);
  uint32_t pixels[16];
  DecompressDXTBlock(kTexFormatDXT5, dxt5.data(), pixels);
  for (uint32_t p : pixels)
    EXPECT_EQ(p >> 24, 255u);
}

TEST(Image, PixelReadsWrapOrClamp)
{
  ImageBuffer image(3, 2, kTexFormatRGBA32);
  FillPattern(image);
  ColorRGBA32 wrapped = GetImagePixel32(image.GetImageData(), 3, 2, kTexFormatRGBA32, false, -1, 0);
  ColorRGBA32 clamped = GetImagePixel32(image.GetImageData(), 3, 2, kTexFormatRGBA32, true, -1, 0);
  EXPECT_EQ(wrapped.r, 80);   // pixel (2, 0)
  EXPECT_EQ(clamped.r, 0);    // pixel (0, 0)
  EXPECT_EQ(GetImagePixel32(image.GetImageData(), 3, 2, kTexFormatRGBA32, false, 4, 3).g, 40);   // (1, 1)
  uint8_t alpha = 77;
  ColorRGBA32 a8 = GetImagePixel32(&alpha, 1, 1, kTexFormatAlpha8, true, 0, 0);
  // An alpha-only image reads as white with the stored alpha here, whereas a blit to RGBA32 gives
  // it colour 0.
  EXPECT_EQ(a8, ColorRGBA32(255, 255, 255, 77));
  LogCapture log;
  // A format the reader does not handle yields opaque white and one message.
  EXPECT_EQ(GetImagePixel32(image.GetImageData(), 3, 2, kTexFormatRGB565, true, 0, 0), ColorRGBA32(255, 255, 255, 255));
  EXPECT_EQ(log.Count("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"), 1u);
}

TEST(Image, PixelRectangleChecksAndMessages)
{
  ImageBuffer image(4, 4, kTexFormatRGBA32);
  FillPattern(image);
  std::vector<ColorRGBAf> colours(64);
  struct Case { int x, y, w, h; const char* message; };
  const Case cases[] = {
    {0, 0, 0, 1, "Width and height must be positive"},
    {-1, 0, 2, 2, "Texture rectangle is out of bounds (-1 < 0)"},
    {-1, 0, 6, 2, "Texture rectangle is out of bounds (-1 + 6 > 4)"},   // the later check wins
    {0, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
  };
  for (const Case& c : cases)
  {
    LogCapture log;
    EXPECT_FALSE(GetImagePixels(image.GetImageData(), 4, 4, kTexFormatRGBA32, c.x, c.y, c.w, c.h, colours.data()));
    EXPECT_EQ(log.Count(c.message), 1u) << c.message << "\n" << log.Text();
  }
  ASSERT_TRUE(GetImagePixels(image.GetImageData(), 4, 4, kTexFormatRGBA32, 1, 2, 2, 2, colours.data()));
  EXPECT_FLOAT_EQ(colours[0].r, 40 / 255.0f);
  EXPECT_FLOAT_EQ(colours[3].g, 120 / 255.0f);
}

TEST(Image, DXTPixelReadsMatchTheDecodedImage)
{
  const int w = 8, h = 8;
  std::vector<uint8_t> rgba(w * h * 4);
  for (int i = 0; i < w * h; ++i)
  {
    rgba[i * 4] = uint8_t(i * 4);
    rgba[i * 4 + 1] = uint8_t(255 - i * 4);
    rgba[i * 4 + 2] = uint8_t((i % 8) * 30);
    rgba[i * 4 + 3] = uint8_t(i * 3);
  }
  std::vector<uint8_t> dxt(CalculateTextureImageSize(w, h, kTexFormatDXT5));
  CompressImageDXT(w, h, rgba.data(), dxt.data(), true, false);
  std::vector<uint32_t> decoded(w * h);
  // The decoded image is the reference, not the source pixels: compression loses detail, and both
  // ways of reading must agree with the decoder.
  DecompressDXTImage(kTexFormatDXT5, w, h, dxt.data(), w, h, decoded.data());
  std::vector<ColorRGBAf> colours(9);
  // Columns 3 to 5 and rows 2 to 4 cross a block edge in both directions, so four blocks are
  // needed.
  ASSERT_TRUE(GetImagePixels(dxt.data(), w, h, kTexFormatDXT5, 3, 2, 3, 3, colours.data()));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
    {
      ColorRGBA32 expected;
      expected.SetUInt32(decoded[(2 + j) * w + 3 + i]);
      EXPECT_EQ(ColorRGBA32(colours[j * 3 + i]), expected);
      EXPECT_EQ(GetImagePixel32(dxt.data(), w, h, kTexFormatDXT5, true, 3 + i, 2 + j), expected);
    }
  // A large window goes through a heap buffer and gives the same pixels.
  std::vector<ColorRGBAf> all(64);
  ASSERT_TRUE(GetImagePixels(dxt.data(), w, h, kTexFormatDXT5, 0, 0, 8, 8, all.data()));
  EXPECT_EQ(ColorRGBA32(all[63]).GetUInt32(), decoded[63]);
}

TEST(Image, BilinearReadsHaveNoHalfPixelShift)
{
  ImageBuffer image(2, 2, kTexFormatRGBA32);
  const uint8_t px[16] = {0, 0, 0, 255, 200, 100, 50, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  std::memcpy(image.GetImageData(), px, 16);
  // Coordinate 0.5 times width 2 lands exactly on pixel 1, giving the full 200; with a half-pixel
  // shift it would lie between the two pixels and give 100. At 0.25 the mean of 0 and 200 is
  // expected.
  ColorRGBAf at0 = GetImagePixelBilinear(image.GetImageData(), 2, 2, kTexFormatRGBA32, true, 0, 0);
  ColorRGBAf half = GetImagePixelBilinear(image.GetImageData(), 2, 2, kTexFormatRGBA32, true, 0.5f, 0);
  EXPECT_FLOAT_EQ(at0.r, 0.0f);
  EXPECT_FLOAT_EQ(half.r, 200 / 255.0f);
  EXPECT_FLOAT_EQ(half.g, 100 / 255.0f);
  ColorRGBAf quarter = GetImagePixelBilinear(image.GetImageData(), 2, 2, kTexFormatRGBA32, true, 0.25f, 0);
  EXPECT_NEAR(quarter.r, 100 / 255.0f, 1e-6);
}

TEST(Image, SetPixelsChecks)
{
  ImageBuffer image(4, 4, kTexFormatARGB32);
  std::vector<ColorRGBAf> colours(4, ColorRGBAf(1, 0.5f, 0, 0.25f));
  struct Case { int format, x, y, w, h, count; const char* message; };
  // 65536 * 65536 is 2^32, which becomes 0 in 32 bits and would then pass a count of 4; the size
  // test has to survive that. The format is passed apart from the buffer, so one ARGB32 image
  // serves the refused formats too.
  const Case cases[] = {
    {kTexFormatDXT1, 0, 0, 2, 2, 4, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
    {kTexFormatARGB32, 0, 0, 0, 2, 4, "Width and height must be positive"},
    {kTexFormatARGB32, 0, 0, 3, 2, 4, "Array size must be at least width*height"},
    {kTexFormatARGB32, 0, 0, 65536, 65536, 4, "Array size must be at least width*height"},
    {kTexFormatARGB32, 3, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
    {kTexFormatRGB565, 0, 0, 2, 2, 4, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
  };
  for (const Case& c : cases)
  {
    LogCapture log;
    EXPECT_FALSE(SetImagePixels(image.GetImageData(), 4, 4, c.format, c.x, c.y, c.w, c.h, c.count, colours.data()));
    EXPECT_EQ(log.Count(c.message), 1u) << c.message;
  }
  ASSERT_TRUE(SetImagePixels(image.GetImageData(), 4, 4, kTexFormatARGB32, 2, 3, 2, 1, 4, colours.data()));
  // Row 3, column 2: alpha 0.25 * 255 = 63.75 rounds to 64 and green 127.5 to 128. Four colours
  // are offered for two pixels, which is allowed.
  const uint8_t* p = image.GetRowPtr(3) + 8;
  EXPECT_EQ(p[0], 64);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 128);
  EXPECT_EQ(p[3], 0);
  SetImagePixel(image, -1, 0, false, ColorRGBAf(0, 0, 1, 1));   // wraps to (3, 0)
  // The last byte of an ARGB32 pixel is blue.
  EXPECT_EQ(image.GetRowPtr(0)[12 + 3], 255);
}

TEST(Image, ColourHelpers)
{
  // The curve has four parts: 0 for negative input, a straight line up to 0.0031308, a power curve
  // with an offset up to 1, and above 1 a plain power without the offset.
  EXPECT_FLOAT_EQ(LinearToGammaSpace(0.0031308f), 12.92f * 0.0031308f);
  EXPECT_EQ(LinearToGammaSpace(1.0f), 1.055f - 0.055f);
  EXPECT_FLOAT_EQ(LinearToGammaSpace(2.0f), std::pow(2.0f, 0.41666f));
  EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);

  uint8_t pixels[8] = {255, 255, 255, 255, 128, 64, 0, 64};
  ConvertPixelsForUsage2(2, 1, pixels, 8, MakePixelFormatForTextureFormat(kTexFormatRGBA32));
  // In both pixels the colour stays and alpha ends at 255.
  const uint8_t expected[8] = {255, 255, 255, 255, 128, 64, 0, 255};
  EXPECT_EQ(std::memcmp(pixels, expected, 8), 0);
}

TEST(Image, DXTPixelReadsOfWidthsThatAreNotMultiplesOfFour)
{
  // 5 x 6: two blocks per row; pixel (4, 5) lies in the second block of the second row.
  const int w = 5, h = 6;
  std::vector<uint8_t> rgba(w * h * 4);
  for (int i = 0; i < w * h; ++i)
  {
    bool right = i % w == 4;
    rgba[i * 4] = right ? 255 : 0;
    rgba[i * 4 + 1] = right ? 0 : 255;
    rgba[i * 4 + 2] = 0;
    rgba[i * 4 + 3] = 255;
  }
  std::vector<uint8_t> dxt(CalculateTextureImageSize(w, h, kTexFormatDXT1));
  ASSERT_EQ(dxt.size(), 32u);
  CompressImageDXT(w, h, rgba.data(), dxt.data(), false, false);
  // Row 5 and column 4 give block 1 * 2 + 1 = 3. Dividing the width 5 by 4 without rounding up
  // would count one block per row and pick block 2, the green one. The missing columns repeat
  // column 4, so the red block is solid and decodes exactly.
  EXPECT_EQ(GetImagePixel32(dxt.data(), w, h, kTexFormatDXT1, true, 4, 5), ColorRGBA32(255, 0, 0, 255));
  EXPECT_EQ(GetImagePixel32(dxt.data(), w, h, kTexFormatDXT1, true, 3, 5), ColorRGBA32(0, 255, 0, 255));
  ColorRGBAf colour;
  ASSERT_TRUE(GetImagePixels(dxt.data(), w, h, kTexFormatDXT1, 4, 4, 1, 1, &colour));
  EXPECT_EQ(ColorRGBA32(colour), ColorRGBA32(255, 0, 0, 255));
}
