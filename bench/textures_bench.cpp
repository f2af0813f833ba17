// DXT compression and decompression beside stb_dxt and libsquish, and bilinear
// resampling of a picture whose size is not a power of two beside pixman. The
// PSNR of each encoder's result is reported as a counter.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
#include <squish.h>
#include <pixman.h>
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/Image.h"

namespace
{
// A multiple of 4, so the picture divides into whole 4 x 4 blocks and no code here has to handle a
// partial one.
const int kSize = 256;

// Smooth areas, edges and noise, as a photograph has them.
const std::vector<uint8_t>& Photo()
{
  // Built once, on the first call, and shared by reference afterwards. All encoders therefore see
  // the same picture, and code that needs a changed one has to copy it.
  static const std::vector<uint8_t> pixels = [] {
    std::vector<uint8_t> p(size_t(kSize) * kSize * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
      {
        seed = seed * 1664525u + 1013904223u;
        // The top 8 bits of the draw, reduced to -8 to 8. The same value goes into red, green and
        // blue, so the noise changes brightness more than hue.
        int noise = int((seed >> 24) % 17) - 8;
        float d = std::sqrt(float((x - 90) * (x - 90) + (y - 140) * (y - 140)));
        int r = int(120 + 100 * std::sin(x * 0.03f) + noise);
        // A disc of radius 60 around (90, 140) with a hard rim: just inside, green is about 140,
        // outside it is a ramp that restarts every 64 rows.
        int g = int(d < 60 ? 200 - d : 80 + (y % 64) + noise);
        // The bit differs between neighbouring 128-pixel quadrants, so blue jumps at their
        // borders: (10, 10) is on the gradient and gives 62, (200, 10) is near 180.
        int b = int((x ^ y) & 0x80 ? 180 + noise : 60 + x / 4);
        int a = int(255 - d);
        uint8_t* o = &p[(size_t(y) * kSize + x) * 4];
        o[0] = uint8_t(std::clamp(r, 0, 255));
        o[1] = uint8_t(std::clamp(g, 0, 255));
        o[2] = uint8_t(std::clamp(b, 0, 255));
        o[3] = uint8_t(std::clamp(a, 0, 255));
      }
    return p;
  }();
  return pixels;
}

// Decodes the blocks and compares them with the photograph, in decibels, higher being closer. The
// engine's decoder is used for every encoder's output, so differences between the results come
// from the encoders.
double PSNR(const std::vector<uint8_t>& blocks, int format, int channels)
{
  std::vector<uint32_t> decoded(size_t(kSize) * kSize);
  DecompressDXTImage(format, kSize, kSize, blocks.data(), kSize, kSize, decoded.data());
  const std::vector<uint8_t>& photo = Photo();
  double sum = 0;
  for (size_t i = 0; i < decoded.size(); ++i)
    for (int c = 0; c < channels; ++c)
    {
      // Channel c is byte c of the decoded pixel counted from the lowest, matching the R, G, B, A
      // byte order of the photograph.
      double d = double(photo[i * 4 + c]) - double((decoded[i] >> (8 * c)) & 0xFF);
      sum += d * d;
    }
  // If every channel were off by 5, the mean square error would be 25 and the result about 34.2.
  // An exact copy has an error of 0 and gives infinity.
  return 10.0 * std::log10(255.0 * 255.0 / (sum / (double(decoded.size()) * channels)));
}

// 64 x 64 blocks: 32,768 bytes at 8 bytes a block, or 65,536 at the 16 bytes a block takes with
// alpha.
size_t BlockBytes(bool alpha) { return size_t(kSize / 4) * (kSize / 4) * (alpha ? 16 : 8); }

void EngineCompress(benchmark::State& state, bool alpha, bool highQuality)
{
  InitDXTTables();
  std::vector<uint8_t> out(BlockBytes(alpha));
  for (auto _ : state)
  {
    CompressImageDXT(kSize, kSize, Photo().data(), out.data(), alpha, highQuality);
    benchmark::DoNotOptimize(out.data());
  }
  // Measured once, after timing, on the last pass's output. Only three channels count, so alpha
  // errors do not show in the number.
  state.counters["psnr"] = PSNR(out, alpha ? 12 : 10, 3);
}

void StbCompress(benchmark::State& state, bool alpha, bool highQuality)
{
  std::vector<uint8_t> out(BlockBytes(alpha));
  const std::vector<uint8_t>& photo = Photo();
  for (auto _ : state)
  {
    uint8_t* dst = out.data();
    // Blocks are written left to right and top to bottom, the order in which the decoder reads
    // them back.
    for (int by = 0; by < kSize; by += 4)
      for (int bx = 0; bx < kSize; bx += 4)
      {
        uint8_t block[64];
        for (int j = 0; j < 4; ++j)
          std::memcpy(block + j * 16, &photo[(size_t(by + j) * kSize + bx) * 4], 16);
        stb_compress_dxt_block(dst, block, alpha ? 1 : 0, highQuality ? STB_DXT_HIGHQUAL : STB_DXT_NORMAL);
        dst += alpha ? 16 : 8;
      }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["psnr"] = PSNR(out, alpha ? 12 : 10, 3);
}

void SquishCompress(benchmark::State& state, bool alpha)
{
  std::vector<uint8_t> out(BlockBytes(alpha));
  // Range fit is squish's fast method. The flags are fixed, which is why there is no high quality
  // variant of this benchmark.
  int flags = (alpha ? squish::kDxt5 : squish::kDxt1) | squish::kColourRangeFit;
  // Its DXT1 makes pixels below alpha 128 transparent: give it the opaque picture.
  std::vector<uint8_t> input = Photo();
  if (!alpha)
    for (size_t i = 3; i < input.size(); i += 4)
      input[i] = 255;
  for (auto _ : state)
  {
    squish::CompressImage(input.data(), kSize, kSize, out.data(), flags);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["psnr"] = PSNR(out, alpha ? 12 : 10, 3);
}

// The flags are alpha first, then high quality. DXT1 passes false for alpha and DXT5 true.
void BM_textures_DXT1Compress_Engine(benchmark::State& s) { EngineCompress(s, false, false); }
void BM_textures_DXT1Compress_Stb(benchmark::State& s) { StbCompress(s, false, false); }
void BM_textures_DXT1Compress_Squish(benchmark::State& s) { SquishCompress(s, false); }
void BM_textures_DXT1CompressHQ_Engine(benchmark::State& s) { EngineCompress(s, false, true); }
void BM_textures_DXT1CompressHQ_Stb(benchmark::State& s) { StbCompress(s, false, true); }
void BM_textures_DXT5Compress_Engine(benchmark::State& s) { EngineCompress(s, true, false); }
void BM_textures_DXT5Compress_Stb(benchmark::State& s) { StbCompress(s, true, false); }
void BM_textures_DXT5Compress_Squish(benchmark::State& s) { SquishCompress(s, true); }
BENCHMARK(BM_textures_DXT1Compress_Engine);
BENCHMARK(BM_textures_DXT1Compress_Stb);
BENCHMARK(BM_textures_DXT1Compress_Squish);
BENCHMARK(BM_textures_DXT1CompressHQ_Engine);
BENCHMARK(BM_textures_DXT1CompressHQ_Stb);
BENCHMARK(BM_textures_DXT5Compress_Engine);
BENCHMARK(BM_textures_DXT5Compress_Stb);
BENCHMARK(BM_textures_DXT5Compress_Squish);

// Always encodes with the engine, so both decompressors read exactly the same blocks.
std::vector<uint8_t> CompressedPhoto(bool alpha)
{
  std::vector<uint8_t> blocks(BlockBytes(alpha));
  CompressImageDXT(kSize, kSize, Photo().data(), blocks.data(), alpha, false);
  return blocks;
}

void BM_textures_DXT5Decompress_Engine(benchmark::State& state)
{
  std::vector<uint8_t> blocks = CompressedPhoto(true);
  std::vector<uint32_t> out(size_t(kSize) * kSize);
  for (auto _ : state)
  {
    DecompressDXTImage(kTexFormatDXT5, kSize, kSize, blocks.data(), kSize, kSize, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_textures_DXT5Decompress_Squish(benchmark::State& state)
{
  std::vector<uint8_t> blocks = CompressedPhoto(true);
  // Four bytes a pixel, the same 262,144 bytes that the engine's version writes as 32-bit values.
  std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
  for (auto _ : state)
  {
    squish::DecompressImage(out.data(), kSize, kSize, blocks.data(), squish::kDxt5);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_textures_DXT5Decompress_Engine);
BENCHMARK(BM_textures_DXT5Decompress_Squish);

// 1000 x 600 RGBA32 stretched to 1024 x 1024, as a texture's resampled twin is made.
const int kSrcW = 1000, kSrcH = 600, kDstW = 1024, kDstH = 1024;

void BM_textures_BilinearResample_Engine(benchmark::State& state)
{
  ImageBuffer source(kSrcW, kSrcH, kTexFormatRGBA32), destination(kDstW, kDstH, kTexFormatRGBA32);
  // The photograph has 256 rows, so the source repeats it downwards: row 300 copies row 44. The
  // pixman version fills its source in the same way.
  for (int y = 0; y < kSrcH; ++y)
    std::memcpy(source.GetRowPtr(y), &Photo()[size_t(y % kSize) * kSize * 4], size_t(kSize) * 4);
  for (auto _ : state)
  {
    destination.BlitFrom(source, 2);
    benchmark::DoNotOptimize(destination.GetImageData());
  }
}
void BM_textures_BilinearResample_Pixman(benchmark::State& state)
{
  std::vector<uint32_t> src(size_t(kSrcW) * kSrcH), dst(size_t(kDstW) * kDstH);
  for (int y = 0; y < kSrcH; ++y)
    std::memcpy(&src[size_t(y) * kSrcW], &Photo()[size_t(y % kSize) * kSize * 4], size_t(kSize) * 4);
  // The images only refer to the vectors' memory, so the vectors must outlive them. The last
  // argument is the row length in bytes, not pixels. On a little-endian machine this format is R,
  // G, B, A in memory, the photograph's order.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8b8g8r8, kSrcW, kSrcH, src.data(), kSrcW * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8b8g8r8, kDstW, kDstH, dst.data(), kDstW * 4);
  pixman_transform_t transform;
  // A pixman transform leads from the destination back to the source, so the factors are source
  // over destination. 1000 / 1024 = 0.9765625 takes destination column 512 to source column 500,
  // and 600 / 1024 = 0.5859375 does the same for rows.
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(kSrcW) / kDstW), pixman_double_to_fixed(double(kSrcH) / kDstH));
  pixman_image_set_transform(s, &transform);
  pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Filtering at the border reaches past the picture. Padding repeats the edge pixels there, where
  // the default would blend in transparent black.
  pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
  for (auto _ : state)
  {
    // The SRC operator overwrites the destination instead of blending, so every pass does the same
    // work whatever the last one left.
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kDstW, kDstH);
    benchmark::DoNotOptimize(dst.data());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}
BENCHMARK(BM_textures_BilinearResample_Engine);
BENCHMARK(BM_textures_BilinearResample_Pixman);
}
