/*
 * Feeds PNG and JPEG bytes, whole, cut or damaged, to Texture2D::LoadImage and checks the format,
 * size and texels it leaves, then checks EncodeToPNG and the way back. Most pictures are built in
 * memory from four coloured quarters, so two sample points show both colour and orientation.
 * LoadImage returns true even for bytes it cannot decode and leaves an 8 x 8 RGB24 question mark,
 * so the tests recognise failure by size and format, not by the return value. The compression and
 * size limits come from the global gGraphicsCaps, which a test must save before it changes them.
 */
#include "TextureTestSupport.h"
#include "ImageFileFixtures.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Platform/JPEG/JPEGDecoder.h"
#include "Platform/PNG/PNGDecoder.h"
#include "Runtime/Graphics/Image.h"
#include "Support/LogCapture.h"

namespace
{
  // Copies the global caps when made and puts them back when destroyed, which also happens when an
  // ASSERT leaves the test early. Without it a changed flag would leak into the tests that run
  // later.
  struct ScopedCaps
  {
    GraphicsCaps saved = gGraphicsCaps;
    ~ScopedCaps() { gGraphicsCaps = saved; }
  };

  // Entry 0 is the picture's top-left quarter and entry 3 its bottom-right. Their alphas differ,
  // 200 and 255, so a lost alpha channel shows at the top left.
  const uint8_t kQuarters[4][4] = {{250, 10, 10, 200}, {10, 240, 10, 150}, {10, 10, 230, 100}, {240, 240, 240, 255}};

  std::vector<uint8_t> QuarterPNG(int colorType, int size = 16, bool interlaced = false)
  {
    PNGFixture f;
    f.width = f.height = size;
    f.colorType = colorType;
    f.interlaced = interlaced;
    // The number of samples follows the colour type, so an RGB file drops each quarter's fourth
    // value and the alpha is gone before the file is written.
    f.pixels = QuarterPixels(size, size, PNGSamples(colorType), kQuarters);
    return WritePNG(f);
  }

  std::vector<uint8_t> QuarterJPEG(int components)
  {
    if (components == 3)
      return WriteJPEG(16, 16, 3, QuarterPixels(16, 16, 3, kQuarters));
    // With one component only the first value of each row counts: 30 is the top-left quarter and
    // 220 the bottom-right.
    const uint8_t grey[4][4] = {{30}, {90}, {160}, {220}};
    return WriteJPEG(16, 16, 1, QuarterPixels(16, 16, 1, grey));
  }

  // The picture's top-left quarter in the texture's bottom-up rows.
  ColorRGBA32 TopLeft(const Texture2D& t) { return ColorRGBA32(t.GetPixel(0, 3, t.GetDataHeight() - 4)); }
  // In a 16 x 16 texture this reads texel (12, 3), inside the last 4 x 4 block of the bottom row.
  // The border between quarters is at 8, where JPEG or DXT coding may mix neighbouring colours, so
  // the sample keeps clear of it.
  ColorRGBA32 BottomRight(const Texture2D& t) { return ColorRGBA32(t.GetPixel(0, t.GetDataWidth() - 4, 3)); }

  // JPEG and DXT are lossy, so each channel gets the same allowance; a tolerance of 0 demands
  // exact equality. The name tells which table row failed.
  void ExpectNear(ColorRGBA32 actual, ColorRGBA32 expected, int tolerance, const char* name)
  {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << name;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << name;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << name;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << name;
  }
}

using Texture2DImageFileTest = TextureTest;

TEST_F(Texture2DImageFileTest, LoadImageGivesEachFileItsFormatAndPixels)
{
  ScopedCaps caps;
  std::vector<uint8_t> jpeg = QuarterJPEG(3);
  std::vector<uint8_t> big = WriteJPEG(64, 64, 3, QuarterPixels(64, 64, 3, kQuarters));
  // Cut halfway through the scan data: the headers are whole, the last rows are missing.
  size_t scan = 0;
  // Searches for the start-of-scan marker FF DA and keeps the last match. Coded scan data stuffs a
  // zero byte after each FF value, so the picture data itself cannot produce a false match.
  for (size_t i = 0; i + 1 < big.size(); ++i)
    if (big[i] == 0xFF && big[i + 1] == 0xDA)
      scan = i;
  ASSERT_GT(scan, 0u);
  // Keeps everything before the marker and three quarters of the bytes from it on. With the marker
  // at 600 in a file of 1000 bytes, 600 + 400 x 3 / 4 = 900 bytes remain.
  std::vector<uint8_t> cutJPEG(big.begin(), big.begin() + std::ptrdiff_t(scan + (big.size() - scan) * 3 / 4));
  // startFormat, mode and s3tc are what the load starts from; format, size and the colours are
  // what it must leave. The file's kind decides the compressed format: a PNG gives DXT5 even
  // without alpha and even from a DXT1 texture, while a JPEG gives DXT1 even from DXT5.
  struct Case
  {
    const char* name;
    std::vector<uint8_t> bytes;
    int startFormat, mode;
    bool s3tc;
    int format, size;
    ColorRGBA32 topLeft, bottomRight;
    // The cut JPEG uses 130 around 128, which admits any byte for red, green and blue at the
    // bottom right. That row therefore pins down the format, the size and roughly the top-left
    // colour, not what fills the lost part.
    int tolerance;
  };
  const ColorRGBA32 tl(250, 10, 10, 200), br(240, 240, 240, 255), tlOpaque(250, 10, 10, 255);
  const Case cases[] = {
    {"png rgba", QuarterPNG(PNG_COLOR_TYPE_RGB_ALPHA), kTexFormatARGB32, 0, true, kTexFormatARGB32, 16, tl, br, 0},
    {"png rgb gets opaque alpha", QuarterPNG(PNG_COLOR_TYPE_RGB), kTexFormatRGB24, 0, true, kTexFormatARGB32, 16, tlOpaque, br, 0},
    {"png for compression becomes DXT5", QuarterPNG(PNG_COLOR_TYPE_RGB_ALPHA), kTexFormatDXT1, 2, true, kTexFormatDXT5, 16, tl, br, 8},
    {"rgb png for compression is opaque", QuarterPNG(PNG_COLOR_TYPE_RGB), kTexFormatDXT1, 2, true, kTexFormatDXT5, 16, tlOpaque, br, 8},
    {"compression without DXT support", QuarterPNG(PNG_COLOR_TYPE_RGB_ALPHA), kTexFormatDXT5, 2, false, kTexFormatARGB32, 16, tl, br, 0},
    {"jpeg", jpeg, kTexFormatARGB32, 0, true, kTexFormatRGB24, 16, tlOpaque, br, 6},
    {"jpeg for compression becomes DXT1", jpeg, kTexFormatDXT5, 2, true, kTexFormatDXT1, 16, tlOpaque, br, 12},
    {"grey jpeg for compression", QuarterJPEG(1), kTexFormatDXT1, 2, true, kTexFormatDXT1, 16, ColorRGBA32(30, 30, 30, 255),
     ColorRGBA32(220, 220, 220, 255), 6},
    {"grey jpeg", QuarterJPEG(1), kTexFormatRGB24, 0, true, kTexFormatRGB24, 16, ColorRGBA32(30, 30, 30, 255), ColorRGBA32(220, 220, 220, 255), 4},
    // The memory source ends a cut file with an end-of-image marker: every row is still there.
    {"cut jpeg", cutJPEG, kTexFormatRGB24, 0, true, kTexFormatRGB24, 64, tlOpaque, ColorRGBA32(128, 128, 128, 255), 130},
  };
  for (const Case& c : cases)
  {
    // Must be set before LoadImage, which picks the format by it: the same PNG with mode 2 ends as
    // DXT5 when the flag is on and as ARGB32 when it is off.
    gGraphicsCaps.hasS3TCCompression = c.s3tc;
    Texture2D* texture = Make();
    // Starts at 4 x 4, a size no case expects, so a load that left the texture alone would fail
    // the size checks.
    ASSERT_TRUE(texture->InitTexture(4, 4, c.startFormat, 0, 1));
    EXPECT_TRUE(texture->LoadImage(c.bytes.data(), c.bytes.size(), c.mode));
    EXPECT_EQ(texture->GetTextureFormat(), c.format) << c.name;
    EXPECT_EQ(texture->GetDataWidth(), c.size) << c.name;
    EXPECT_EQ(texture->GetDataHeight(), c.size) << c.name;
    ExpectNear(TopLeft(*texture), c.topLeft, c.tolerance, c.name);
    ExpectNear(BottomRight(*texture), c.bottomRight, c.tolerance, c.name);
  }
}

TEST_F(Texture2DImageFileTest, PNGPixelsAreStoredAlphaFirstBottomRowFirst)
{
  PNGFixture f;
  f.width = 2;
  f.height = 2;
  f.pixels = {1, 2, 3, 4, 5, 6, 7, 8,          // top row
              9, 10, 11, 12, 13, 14, 15, 16};  // bottom row
  std::vector<uint8_t> bytes = WritePNG(f);
  Texture2D* texture = Make();
  texture->LoadImage(bytes.data(), bytes.size());
  ASSERT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
  // The file's bottom row, 9 to 16, comes first in memory, and in each texel the alpha moves to
  // the front: 9, 10, 11, 12 is stored as 12, 9, 10, 11. Comparing raw bytes also shows that the
  // rows have no padding between them.
  const uint8_t expected[16] = {12, 9, 10, 11, 16, 13, 14, 15, 4, 1, 2, 3, 8, 5, 6, 7};
  EXPECT_EQ(std::memcmp(texture->GetRawImageData(), expected, 16), 0);
}

TEST_F(Texture2DImageFileTest, PNGKindsExpandToFourChannels)
{
  struct Case
  {
    const char* name;
    PNGFixture file;
    ColorRGBA32 topLeft;
  };
  // Every file is 2 x 1, and pixels holds the packed row as the file stores it. At one bit per
  // sample both pixels share one byte, so 0x80 makes the first white and the second black.
  auto make = [](int colorType, int bitDepth, std::vector<uint8_t> pixels) {
    PNGFixture f;
    f.width = 2;
    f.height = 1;
    f.colorType = colorType;
    f.bitDepth = bitDepth;
    f.pixels = std::move(pixels);
    return f;
  };
  // Samples that are not eight bits wide are converted: a 1-bit 1 grows to 255, and a 16-bit
  // 0x1234 keeps its high byte 0x12.
  Case cases[] = {
    {"grey", make(PNG_COLOR_TYPE_GRAY, 8, {77, 0}), ColorRGBA32(77, 77, 77, 255)},
    {"grey 1-bit", make(PNG_COLOR_TYPE_GRAY, 1, {0x80}), ColorRGBA32(255, 255, 255, 255)},
    {"grey with alpha", make(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 33, 0, 0}), ColorRGBA32(77, 77, 77, 33)},
    {"16-bit rgb", make(PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 0, 0, 0, 0, 0}), ColorRGBA32(0x12, 0x56, 0x9A, 255)},
    {"palette with transparency", make(PNG_COLOR_TYPE_PALETTE, 8, {1, 0}), ColorRGBA32(40, 50, 60, 70)},
  };
  // Index 4 must stay the palette row; a case inserted above it would receive this palette
  // instead. The first pixel holds index 1, so it takes the second colour, 40, 50, 60, and the
  // second transparency entry, 70.
  cases[4].file.palette = {0, 0, 0, 40, 50, 60};
  cases[4].file.transparency = {255, 70};
  for (const Case& c : cases)
  {
    std::vector<uint8_t> bytes = WritePNG(c.file);
    // An empty result means the fixture could not write this kind of PNG. Stopping here keeps that
    // apart from a failure to load it.
    ASSERT_FALSE(bytes.empty()) << c.name;
    Texture2D* texture = Make();
    texture->LoadImage(bytes.data(), bytes.size());
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32) << c.name;
    EXPECT_EQ(ColorRGBA32(texture->GetPixel(0, 0, 0)), c.topLeft) << c.name;
  }
}

TEST_F(Texture2DImageFileTest, InterlacedPNGEqualsItsPlainTwin)
{
  // 13 is not a multiple of 8, so the interlacing pattern, which repeats every 8 x 8 pixels, ends
  // in partial tiles at the right and bottom edges.
  std::vector<uint8_t> plain = QuarterPNG(PNG_COLOR_TYPE_RGB_ALPHA, 13, false);
  std::vector<uint8_t> interlaced = QuarterPNG(PNG_COLOR_TYPE_RGB_ALPHA, 13, true);
  // Guards the test itself: equal files would mean the interlaced flag had no effect, and
  // comparing the two textures would prove nothing.
  ASSERT_NE(plain, interlaced);
  Texture2D* a = Make();
  Texture2D* b = Make();
  a->LoadImage(plain.data(), plain.size());
  b->LoadImage(interlaced.data(), interlaced.size());
  // The widths are checked first because the question mark is only 8 wide. If both loads failed,
  // comparing 13 x 13 x 4 = 676 bytes would read past both textures.
  ASSERT_EQ(a->GetDataWidth(), 13);
  ASSERT_EQ(b->GetDataWidth(), 13);
  EXPECT_EQ(std::memcmp(a->GetRawImageData(), b->GetRawImageData(), 13 * 13 * 4), 0);
}

TEST_F(Texture2DImageFileTest, GammaIsCorrectedOnlyForARealGammaChunk)
{
  // A gamma of 0.0 leaves the gAMA chunk out of the file. The sRGB chunk is a separate flag, so
  // the second case shows that it alone does not alter the samples.
  struct Case { const char* name; double gamma; bool srgb; bool corrected; };
  const Case cases[] = {
    {"no chunk", 0.0, false, false},
    {"sRGB chunk only", 0.0, true, false},
    {"gAMA chunk", 1.0 / 2.2, false, true},
  };
  for (const Case& c : cases)
  {
    PNGFixture f;
    f.width = f.height = 1;
    f.colorType = PNG_COLOR_TYPE_RGB;
    f.gamma = c.gamma;
    f.srgb = c.srgb;
    // A mid grey is needed here: 0 and 255 stay the same under any gamma and would hide a
    // correction.
    f.pixels = {128, 128, 128};
    std::vector<uint8_t> bytes = WritePNG(f);
    Texture2D* texture = Make();
    texture->LoadImage(bytes.data(), bytes.size());
    int red = ColorRGBA32(texture->GetPixel(0, 0, 0)).r;
    if (c.corrected)
    {
      // (128 / 255) ^ (1 / (0.4545 x 2.0)) x 255
      EXPECT_NEAR(red, 119, 2) << c.name;
    }
    else
      EXPECT_EQ(red, 128) << c.name;
  }
}

TEST_F(Texture2DImageFileTest, WhatCannotBeDecodedBecomesTheQuestionMark)
{
  std::vector<uint8_t> huge = WritePNGHeaderOnly(20000, 20000);
  // Start of image, then an APP0 segment whose length of 2 counts only the length field itself.
  // The data ends before any frame header, so it looks like a JPEG but has no size.
  std::vector<uint8_t> headerOnlyJPEG = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02};
  const std::vector<uint8_t> inputs[] = {{}, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, huge, headerOnlyJPEG};
  for (const std::vector<uint8_t>& bytes : inputs)
  {
    Texture2D* texture = Make();
    // The texture already has the question mark's size, so here the change from ARGB32 to RGB24 is
    // what shows that the picture was replaced.
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatARGB32, 0, 1));
    EXPECT_TRUE(texture->LoadImage(bytes.data(), bytes.size(), 0));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    ASSERT_EQ(texture->GetDataWidth(), 8);
    ASSERT_EQ(texture->GetDataHeight(), 8);
    // Top row "..####..", bottom row "...##...": red strokes on white.
    const ColorRGBA32 red(255, 0, 0, 255), white(255, 255, 255, 255);
    // Rows count from the bottom, so y 7 is the top row "..####..": x 2 is its first red texel and
    // x 1 still white. At y 0, x 3 is the first red texel of "...##...", and the row above it is
    // blank at that column.
    EXPECT_EQ(ColorRGBA32(texture->GetPixel(0, 2, 7)), red);
    EXPECT_EQ(ColorRGBA32(texture->GetPixel(0, 1, 7)), white);
    EXPECT_EQ(ColorRGBA32(texture->GetPixel(0, 3, 0)), red);
    EXPECT_EQ(ColorRGBA32(texture->GetPixel(0, 0, 0)), white);
    EXPECT_EQ(ColorRGBA32(texture->GetPixel(0, 3, 1)), white);
  }
}

// A tiny file whose header announces a huge picture once had the whole texture made (and a JPEG's
// missing data padded) before anything showed the data could not hold it.
TEST_F(Texture2DImageFileTest, DataTooShortForItsPictureIsRefusedBeforeTheTextureIsSized)
{
  ScopedCaps caps;
  // Larger than both announced sizes, 8192 and 10000, so this limit cannot be the reason for
  // refusing them.
  gGraphicsCaps.maxTextureSize = 16384;
  gGraphicsCaps.hasS3TCCompression = true;
  // A 16 x 16 JPEG whose frame header says 8192 x 8192.
  std::vector<uint8_t> bigJPEG = QuarterJPEG(3);
  // FF C0 opens the baseline frame header: two marker bytes, two length bytes and one precision
  // byte come before the height at +5 and the width at +7, both high byte first. 0x2000 is 8192.
  // The bound i + 8 keeps the patch inside the file.
  for (size_t i = 0; i + 8 < bigJPEG.size(); ++i)
    if (bigJPEG[i] == 0xFF && bigJPEG[i + 1] == 0xC0)
    {
      bigJPEG[i + 5] = 0x20, bigJPEG[i + 6] = 0x00;   // height
      bigJPEG[i + 7] = 0x20, bigJPEG[i + 8] = 0x00;   // width
      break;
    }
  // A 12 x 12 PNG whose header says 10000 x 10000, cut after 69 bytes.
  std::vector<uint8_t> bigPNG = QuarterPNG(PNG_COLOR_TYPE_RGB_ALPHA, 12);
  // The width is at 16 and the height at 20, after the 8-byte signature and the header chunk's
  // length and type. 0x2710 is 10000.
  for (size_t at : {size_t(16), size_t(20)})
    bigPNG[at] = 0, bigPNG[at + 1] = 0, bigPNG[at + 2] = 0x27, bigPNG[at + 3] = 0x10;
  // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, and is
  // stored high byte first at 29. It must be computed after the patch, or the file could be
  // refused for a bad checksum instead of for its missing data.
  const uint32_t crc = uint32_t(crc32(0, bigPNG.data() + 12, 17));
  for (int i = 0; i < 4; ++i)
    bigPNG[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
  // The signature and the header chunk take 8 + 25 = 33 bytes, so the header stays whole and 36
  // bytes remain for what follows it.
  bigPNG.resize(69);
  // Large pictures of one colour: data near the coders' best ratios still loads.
  const uint8_t grey[4][4] = {{128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}};
  std::vector<uint8_t> flatJPEG = WriteJPEG(1024, 1024, 1, QuarterPixels(1024, 1024, 1, grey), 50);
  PNGFixture flat;
  flat.width = flat.height = 1024;
  flat.colorType = PNG_COLOR_TYPE_GRAY;
  flat.pixels = QuarterPixels(1024, 1024, 1, grey);
  std::vector<uint8_t> flatPNG = WritePNG(flat);
  struct Case { const char* name; const std::vector<uint8_t>* bytes; int size; };
  const Case cases[] = {
    {"8192 x 8192 jpeg of 16 x 16 data", &bigJPEG, 8},
    {"10000 x 10000 png cut at 69 bytes", &bigPNG, 8},
    {"flat 1024 x 1024 jpeg", &flatJPEG, 1024},
    {"flat 1024 x 1024 png", &flatPNG, 1024},
  };
  // The decoders ask for no room at all for data that cannot hold its picture.
  struct Room final : JPEGDecodeTarget, PNGDecodeTarget
  {
    std::vector<uint8_t> pixels;
    int asked = 0;
    // Hands out one tightly packed buffer of four bytes per pixel and counts the request. For
    // 10000 x 10000 that would be 400 million bytes, which is why a decoder has to judge the data
    // before it calls this.
    uint8_t* Prepare(int width, int height, int& rowBytes) override
    {
      ++asked;
      pixels.assign(size_t(width) * size_t(height) * 4, 0);
      rowBytes = width * 4;
      return pixels.data();
    }
  };
  for (const Case& c : cases)
  {
    Room jpegRoom, pngRoom;
    // The PNG decoder runs only when the JPEG decoder has refused. The counts are added up, so a
    // flat PNG passes only if the JPEG decoder asked for no room before it gave up.
    bool decoded = DecodeJPEG(c.bytes->data(), c.bytes->size(), kJPEGDecodeRGBA, jpegRoom) ||
                   DecodePNG(c.bytes->data(), c.bytes->size(), kPNGDecodeRGBA, pngRoom);
    // A size of 8, the question mark's, also marks the cases that must be refused.
    EXPECT_EQ(decoded, c.size != 8) << c.name;
    EXPECT_EQ(jpegRoom.asked + pngRoom.asked, c.size != 8 ? 1 : 0) << c.name;
    for (int mode : {0, 2})
    {
      Texture2D* texture = Make();
      ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1));
      EXPECT_TRUE(texture->LoadImage(c.bytes->data(), c.bytes->size(), mode));
      EXPECT_EQ(texture->GetDataWidth(), c.size) << c.name << " (" << c.bytes->size() << " bytes)";
      if (c.size == 8)
      {
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24) << c.name;   // the question mark
      }
      // Each texture is released before the next is made, so the large ones do not pile up. Forget
      // has to go with the delete, because the fixture handed this texture out.
      DeleteObject(texture);
      Forget(texture);
    }
  }
}

TEST_F(Texture2DImageFileTest, CompressedLoadBuildsEveryMipLevelFromThePicture)
{
  ScopedCaps caps;
  gGraphicsCaps.hasS3TCCompression = true;
  std::vector<uint8_t> bytes = QuarterPNG(PNG_COLOR_TYPE_RGB_ALPHA, 16);
  Texture2D* texture = Make();
  // Starts with a mip chain, which the load has to keep while it changes the size and replaces
  // DXT1 with DXT5.
  ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatDXT1, kTexInitMipMap, 1));
  // Drops what the setup recorded, so the upload looked at below comes from LoadImage.
  device().Clear();
  texture->LoadImage(bytes.data(), bytes.size(), 2);
  ASSERT_EQ(texture->GetTextureFormat(), kTexFormatDXT5);
  // 16, 8, 4, 2 and 1 make five levels.
  ASSERT_EQ(texture->GetMipmapCount(), 5);
  // Level 1 is 8 x 8, so 64 colours. Its rows run bottom up and the index is y * 8 + x: row 7,
  // column 0 is the picture's top left, and row 0, column 7 its bottom right.
  std::vector<ColorRGBA32> level(64);
  ASSERT_TRUE(texture->GetPixels32(1, level.data(), int(level.size())));
  ExpectNear(level[7 * 8 + 0], ColorRGBA32(250, 10, 10, 200), 8, "level 1 top left");
  ExpectNear(level[0 * 8 + 7], ColorRGBA32(240, 240, 240, 255), 8, "level 1 bottom right");
  // Uploaded as it is: no rebuild of compressed mips.
  ASSERT_FALSE(device().uploads.empty());
  EXPECT_EQ(device().uploads.back().format, kTexFormatDXT5);
  EXPECT_EQ(device().uploads.back().mipCount, 5);
}

TEST_F(Texture2DImageFileTest, MarkNonReadableDropsTheTexelsAfterUpload)
{
  std::vector<uint8_t> bytes = QuarterPNG(PNG_COLOR_TYPE_RGB_ALPHA);
  Texture2D* texture = Make();
  // The fourth argument gives up the readable texels once the device has them. The raw pointer is
  // then null although the texture counts as uploaded, so code that still wants to edit texels
  // must not pass true.
  texture->LoadImage(bytes.data(), bytes.size(), 0, true);
  EXPECT_FALSE(texture->IsReadable());
  EXPECT_TRUE(texture->IsUnreloadable());
  EXPECT_EQ(texture->GetRawImageData(), nullptr);
  EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(Texture2DImageFileTest, EncodeToPNGWritesWhatTheTextureHolds)
{
  struct Case
  {
    const char* name;
    int format;
    std::vector<uint8_t> texels;   // bottom row first
    int colorType;
    std::vector<uint8_t> rgba;     // top row first
    const char* message;
  };
  // In the first case 50, 60, 70, 80 is the upper texel, so it comes first in the file, with its
  // leading alpha moved to the end: 60, 70, 80, 50. RGB24 has no alpha and reads back as 255.
  const Case cases[] = {
    {"ARGB32 gives RGBA", kTexFormatARGB32, {10, 20, 30, 40, 50, 60, 70, 80}, PNG_COLOR_TYPE_RGB_ALPHA, {60, 70, 80, 50, 20, 30, 40, 10}, nullptr},
    {"RGB24 gives RGB", kTexFormatRGB24, {1, 2, 3, 4, 5, 6}, PNG_COLOR_TYPE_RGB, {4, 5, 6, 255, 1, 2, 3, 255}, nullptr},
    {"RGBA32 refused", kTexFormatRGBA32, {1, 2, 3, 4, 5, 6, 7, 8}, 0, {}, "Unsupported image format - the texture needs to be ARGB32 or RGB24"},
  };
  for (const Case& c : cases)
  {
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(1, 2, c.format, 0, 1));
    // Copies the raw bytes straight in, so the test fixes the stored byte order without relying on
    // SetPixel.
    std::memcpy(texture->GetRawImageData(), c.texels.data(), c.texels.size());
    std::vector<uint8_t> png;
    LogCapture log;
    bool ok = texture->EncodeToPNG(png);
    if (c.message != nullptr)
    {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(log.Count(c.message), 1u) << c.name;
      EXPECT_TRUE(png.empty());
      continue;
    }
    ASSERT_TRUE(ok) << c.name;
    int w = 0, h = 0, colorType = -1;
    // The reader expands every file to RGBA, which would hide a needless alpha channel; the colour
    // type is therefore compared on its own.
    EXPECT_EQ(ReadPNGAsRGBA(png, w, h, &colorType), c.rgba) << c.name;
    EXPECT_EQ(colorType, c.colorType) << c.name;
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 2);
  }
  // This texture never gets an InitTexture call, so there is no image to encode, and the refusal
  // has its own message.
  Texture2D* empty = Make();
  std::vector<uint8_t> png;
  LogCapture log;
  EXPECT_FALSE(empty->EncodeToPNG(png));
  EXPECT_EQ(log.Count("Unable to retrieve image reference"), 1u);
}

TEST_F(Texture2DImageFileTest, EncodedPNGLoadsBackIntoTheSameTexels)
{
  Texture2D* source = Make();
  // Odd and unequal sides make swapped dimensions or padded rows show up in the 5 x 3 x 4 = 60
  // bytes compared.
  ASSERT_TRUE(source->InitTexture(5, 3, kTexFormatARGB32, 0, 1));
  FillBytes(*source, 17);
  std::vector<uint8_t> png;
  ASSERT_TRUE(source->EncodeToPNG(png));
  Texture2D* copy = Make();
  copy->LoadImage(png.data(), png.size());
  ASSERT_EQ(copy->GetTextureFormat(), kTexFormatARGB32);
  ASSERT_EQ(copy->GetDataWidth(), 5);
  EXPECT_EQ(std::memcmp(copy->GetRawImageData(), source->GetRawImageData(), 5 * 3 * 4), 0);
}

TEST_F(Texture2DImageFileTest, DamagedFilesLoadAsSomethingAndNeverReachPastTheirBytes)
{
  ScopedCaps caps;
  gGraphicsCaps.hasS3TCCompression = true;
  const std::vector<uint8_t> files[] = {QuarterPNG(PNG_COLOR_TYPE_RGB_ALPHA, 13, true), QuarterJPEG(3), QuarterJPEG(1)};
  // Each file is cut at five lengths, from a single byte to one byte short of whole; 9 is just
  // past the 8-byte PNG signature. Damage 0 leaves the cut piece as it is, 1 changes its middle
  // byte, and 2 appends up to 30 bytes of the file's own start, so a second header follows the
  // broken data.
  for (const std::vector<uint8_t>& file : files)
    for (size_t cut : {size_t(1), size_t(9), file.size() / 3, file.size() / 2, file.size() - 1})
      for (int damage = 0; damage < 3; ++damage)
      {
        // Heap copies of exactly the bytes given, so a read past them is caught by the sanitizers.
        std::vector<uint8_t> bytes(file.begin(), file.begin() + std::ptrdiff_t(cut));
        // Pieces of 20 bytes or fewer stay unchanged, so for them this round equals damage 0.
        if (damage == 1 && bytes.size() > 20)
          bytes[bytes.size() / 2] ^= 0x5A;
        if (damage == 2)
          bytes.insert(bytes.end(), file.begin(), file.begin() + std::ptrdiff_t(std::min<size_t>(cut, 30)));
        for (int mode : {0, 2})
        {
          Texture2D* texture = Make();
          ASSERT_TRUE(texture->InitTexture(4, 4, mode ? kTexFormatDXT1 : kTexFormatARGB32, kTexInitMipMap, 1));
          EXPECT_TRUE(texture->LoadImage(bytes.data(), bytes.size(), mode));
          EXPECT_GT(texture->GetDataWidth(), 0);
          // The sources are 13 or 16 wide and the question mark is 8, so a larger width would mean
          // that a damaged header had been taken at its word.
          EXPECT_LE(texture->GetDataWidth(), 16);
          EXPECT_NE(texture->GetRawImageData(), nullptr);
          DeleteObject(texture);
          Forget(texture);
        }
      }
}
