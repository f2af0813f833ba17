// The image kit against pixman for the format pairs and filters pixman has.
#include <gtest/gtest.h>
#include <pixman.h>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <vector>
#include "Platform/ImageKit/ImageKit.h"
#include "Runtime/Graphics/Image.h"

namespace
{
// One pixel layout under both libraries' names. The conversion test runs through every ordered
// pair of the seven entries, 49 in all, a format to itself included.
struct Pair
{
  int textureFormat;
  pixman_format_code_t pixman;
};

// Our formats as pixman names them (pixman reads pixels as little-endian words too).
const Pair kPairs[] = {
  {kTexFormatRGBA32, PIXMAN_a8b8g8r8}, {kTexFormatBGRA32, PIXMAN_a8r8g8b8}, {kTexFormatARGB32, PIXMAN_b8g8r8a8},
  {kTexFormatRGB24, PIXMAN_b8g8r8},    {kTexFormatRGB565, PIXMAN_r5g6b5},   {kTexFormatARGB4444, PIXMAN_a4r4g4b4},
  {kTexFormatAlpha8, PIXMAN_a8},
};

// Repeatable noise: the seed is fixed, so a failure comes back with the same bytes. The low bits
// of such a generator repeat after short periods, so each byte is taken from bits 23 to 30.
std::vector<uint8_t> Pattern(int w, int h, int bytesPerPixel)
{
  // With four bytes past the last pixel, a reader that fetches a whole word for a 3-byte pixel
  // stays inside the buffer: 7 x 5 pixels of RGB24 take 105 bytes, and 109 are there.
  std::vector<uint8_t> bytes(size_t(w) * h * bytesPerPixel + 4);
  uint32_t seed = 99;
  for (uint8_t& b : bytes)
  {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 23);
  }
  return bytes;
}

// The image uses storage directly, without a copy, so the caller must keep the vector alive and
// unresized until the image is released. Null bytes give a zeroed image to draw into.
pixman_image_t* Wrap(pixman_format_code_t format, int w, int h, std::vector<uint32_t>& storage, const uint8_t* bytes, int rowBytes)
{
  // pixman wants strides that are multiples of four. A row of seven RGB24 pixels has 21 bytes and
  // gets 24; seven RGB565 pixels have 14 and get 16. The rows are therefore copied one at a time.
  int stride = (rowBytes + 3) / 4 * 4;
  storage.assign(size_t(stride / 4) * h + 1, 0);
  for (int y = 0; y < h; ++y)
    if (bytes != nullptr)
      std::memcpy(reinterpret_cast<uint8_t*>(storage.data()) + size_t(y) * stride, bytes + size_t(y) * rowBytes, size_t(rowBytes));
  return pixman_image_create_bits(format, w, h, storage.data(), stride);
}

// Every pixel of both as RGBA32, channel by channel within tolerance.
void ExpectSameAsRGBA(const ImageView& ours, pixman_image_t* theirs, int tolerance, const char* what)
{
  // Each library converts its own result to RGBA32, so channels a format lacks are compared as
  // each library fills them in. Only the largest difference is kept, which gives one failure per
  // picture and not one per byte.
  int w = ours.GetWidth(), h = ours.GetHeight();
  ImageBuffer a(w, h, kTexFormatRGBA32);
  a.BlitFrom(ours);
  std::vector<uint32_t> storage(size_t(w) * h);
  pixman_image_t* b = pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h, storage.data(), w * 4);
  // The SRC operator replaces the target's pixels, alpha included; a blending operator would mix
  // in what was there.
  pixman_image_composite32(PIXMAN_OP_SRC, theirs, nullptr, b, 0, 0, 0, 0, 0, 0, w, h);
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c)
      {
        int mine = a.GetRowPtr(y)[x * 4 + c];
        // This pixman format has red in the lowest byte of the word, so shifting by 8 * c gives
        // red, green, blue, alpha, the byte order of our RGBA32 row. For c = 2 that is bits 16 to
        // 23, blue.
        int other = (storage[size_t(y) * w + x] >> (8 * c)) & 0xFF;
        worst = std::max(worst, std::abs(mine - other));
      }
  EXPECT_LE(worst, tolerance) << what;
  pixman_image_unref(b);
}
}

TEST(ImageKit, FormatPairsConvertAsPixmanConverts)
{
  const int w = 7, h = 5;
  for (const Pair& from : kPairs)
    for (const Pair& to : kPairs)
    {
      int fromBytes = GetTextureFormatBytesPerPixel(from.textureFormat), toBytes = GetTextureFormatBytesPerPixel(to.textureFormat);
      std::vector<uint8_t> source = Pattern(w, h, fromBytes);
      // Our view reads the tightly packed rows, while pixman gets a copy padded by Wrap; both
      // start from the same pixels.
      ImageView ourSource(w, h, w * fromBytes, from.textureFormat, source.data());
      ImageBuffer ours(w, h, to.textureFormat);
      ours.BlitFrom(ourSource);

      std::vector<uint32_t> srcStorage, dstStorage;
      pixman_image_t* theirSource = Wrap(from.pixman, w, h, srcStorage, source.data(), w * fromBytes);
      pixman_image_t* theirs = Wrap(to.pixman, w, h, dstStorage, nullptr, w * toBytes);
      pixman_image_composite32(PIXMAN_OP_SRC, theirSource, nullptr, theirs, 0, 0, 0, 0, 0, 0, w, h);
      // Narrowing rounds here and truncates in pixman; widening rescales here and
      // replicates bits there: one step of the narrower channel and one unit apart at most.
      int narrowest = to.textureFormat == kTexFormatARGB4444 || from.textureFormat == kTexFormatARGB4444 ? 17 + 1
                      : (to.textureFormat == kTexFormatRGB565 || from.textureFormat == kTexFormatRGB565 ? 8 + 1 : 0);
      std::string what = "format " + std::to_string(from.textureFormat) + " to " + std::to_string(to.textureFormat);
      ExpectSameAsRGBA(ours, theirs, narrowest, what.c_str());
      pixman_image_unref(theirSource);
      pixman_image_unref(theirs);
    }
}

TEST(ImageKit, ScalingMatchesPixmanWithPixelCentresOnPixelCentres)
{
  // Source size, target size, filter and allowed difference. Mode 2 is compared with pixman's
  // bilinear filter, mode 1 with its nearest one.
  struct Case { int sw, sh, dw, dh, mode; int tolerance; };
  const Case cases[] = {
    {10, 6, 16, 16, 2, 2},    // enlarging, bilinear
    {17, 13, 5, 7, 2, 2},     // reducing, bilinear
    {64, 64, 32, 32, 2, 2},   // halving: the mean of each square
    {7, 5, 11, 3, 1, 0},      // nearest
  };
  for (const Case& c : cases)
  {
    std::vector<uint8_t> source = Pattern(c.sw, c.sh, 4);
    ImageView ourSource(c.sw, c.sh, c.sw * 4, kTexFormatRGBA32, source.data());
    ImageBuffer ours(c.dw, c.dh, kTexFormatRGBA32);
    ours.BlitFrom(ourSource, c.mode);

    std::vector<uint32_t> srcStorage, dstStorage;
    pixman_image_t* theirSource = Wrap(PIXMAN_a8b8g8r8, c.sw, c.sh, srcStorage, source.data(), c.sw * 4);
    pixman_transform_t transform;
    // pixman's transform leads from target to source, so the scale is source over target: 10 to 16
    // gives 0.625, 64 to 32 gives 2. When halving, the centre of target pixel 0 lands at 0.5 * 2 =
    // 1.0, midway between the source centres 0.5 and 1.5, so each 2 x 2 square is averaged with
    // equal weights.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(c.sw) / c.dw), pixman_double_to_fixed(double(c.sh) / c.dh));
    pixman_image_set_transform(theirSource, &transform);
    pixman_image_set_filter(theirSource, c.mode == 2 ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    // Repeats the edge pixels outwards. When 10 pixels become 16, the first target centre falls at
    // 0.3125, left of the first source centre at 0.5; without padding, transparent black would be
    // blended in there.
    pixman_image_set_repeat(theirSource, PIXMAN_REPEAT_PAD);
    pixman_image_t* theirs = Wrap(PIXMAN_a8b8g8r8, c.dw, c.dh, dstStorage, nullptr, c.dw * 4);
    pixman_image_composite32(PIXMAN_OP_SRC, theirSource, nullptr, theirs, 0, 0, 0, 0, 0, 0, c.dw, c.dh);
    std::string what = std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) + "x" + std::to_string(c.dh);
    ExpectSameAsRGBA(ours, theirs, c.tolerance, what.c_str());
    pixman_image_unref(theirSource);
    pixman_image_unref(theirs);
  }
}

TEST(ImageKit, UndescribedOrBadSurfacesAreLeftAlone)
{
  uint8_t bytes[16] = {};
  // All the surfaces below share this zeroed buffer, so a write through any one of them shows up
  // in the last loop.
  PixelSurface good{2, 2, 8, MakePixelFormatForTextureFormat(kTexFormatRGBA32), bytes};
  PixelSurface undescribed = good;
  undescribed.format = PixelFormatDesc();
  PixelSurface shortPitch = good;
  // Two pixels of four bytes need 8 bytes a row; 4 is too short. Everything else is as in the good
  // surface, so the pitch alone must cause the refusal.
  shortPitch.pitch = 4;
  EXPECT_FALSE(BlitSurface(good, undescribed, kSurfaceBilinear));
  EXPECT_FALSE(BlitSurface(shortPitch, good, kSurfaceNoScale));
  EXPECT_FALSE(BlitSurfaceAt(good, 0, 0, shortPitch));
  const uint8_t red[4] = {255, 0, 0, 255};
  // There is no result to test here, so the proof is the buffer: the fill colour has two bytes of
  // 255, which would show among the zeros.
  FillSurface(shortPitch, red, true, true);
  for (uint8_t b : bytes)
    EXPECT_EQ(b, 0);
}

// Float pixels from outside data may hold anything: NaN has a defined value (0, as below 0).
TEST(ImageKit, FloatPixelsOfAnyValueBecomeBytes)
{
  const float inf = std::numeric_limits<float>::infinity();
  const float values[8] = {std::nanf(""), -std::nanf(""), -inf, inf, -0.0f, 0.5f, 1.0f, 2.0f};
  // Two pixels of four floats, 2 * 4 * 4 = 32 bytes a row. The cast only fits the view's pointer
  // type; the view serves as a source.
  ImageView source(2, 1, 32, kTexFormatFloat128, const_cast<float*>(values));
  ImageBuffer bytes(2, 1, kTexFormatRGBA32);
  bytes.BlitFrom(source);
  // In order: both NaNs and minus infinity give 0, plus infinity 255; then minus zero gives 0, 0.5
  // * 255 = 127.5 rounds up to 128, 1.0 gives 255, and 2.0 is clamped to 255.
  const uint8_t expected[8] = {0, 0, 0, 255, 0, 128, 255, 255};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(bytes.GetRowPtr(0)[i], expected[i]) << i;
}
