// Image files into textures and atlas packing, each beside its peer in the same run:
// PNG decode of a 1024x1024 RGBA picture (libpng's simplified reader), JPEG decode of
// a 1024x1024 colour picture (libjpeg-turbo's tjDecompress2), PackTextures of 200
// rectangles (stb_rect_pack; both fill ratios are counters).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
// Static: two benchmark files build the packer into one program.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <random>
#include <vector>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "tests/Graphics/ImageFileFixtures.h"
#include "bench/BenchClassSetup.h"

namespace
{
  constexpr int kSide = 1024;

  // A picture with smooth gradients and some noise: neither flat nor random.
  std::vector<uint8_t> Picture(int samples)
  {
    std::vector<uint8_t> out(size_t(kSide) * kSide * samples);
    std::mt19937 random(7);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
      {
        uint8_t* p = &out[(size_t(y) * kSide + x) * samples];
        int noise = int(random() % 16);
        p[0] = uint8_t((x / 4 + noise) & 255);
        p[1] = uint8_t((y / 4 + noise) & 255);
        p[2] = uint8_t(((x + y) / 8) & 255);
        if (samples == 4)
          p[3] = uint8_t(255 - ((x * y) >> 12));
      }
    return out;
  }

  const std::vector<uint8_t>& PNGFile()
  {
    static const std::vector<uint8_t> file = [] {
      PNGFixture f;
      f.width = f.height = kSide;
      f.pixels = Picture(4);
      return WritePNG(f);
    }();
    return file;
  }

  const std::vector<uint8_t>& JPEGFile()
  {
    static const std::vector<uint8_t> file = WriteJPEG(kSide, kSide, 3, Picture(3), 90);
    return file;
  }

  // The engine's classes and a null device for the texture benchmarks (kept for the run).
  void EnsureTextureEngine()
  {
    static bool ready = [] {
      EnsureBenchClassesRegistered();
      FillNullGraphicsCaps();
      gGraphicsCaps.maxTextureSize = 4096;
      if (!HasGfxDevice())
        SetGfxDevice(new NullGfxDevice());
      return true;
    }();
    (void)ready;
  }

  Texture2D* NewTexture()
  {
    EnsureTextureEngine();
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    return texture;
  }
}

static void BM_ImageFiles_PNGDecode1024_Engine(benchmark::State& state)
{
  const std::vector<uint8_t>& file = PNGFile();
  Texture2D* texture = NewTexture();
  std::vector<uint8_t> temporary;
  texture->InitTexture(kSide, kSide, kTexFormatARGB32, 0, 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(texture->LoadPNG(file.data(), file.size(), false, temporary));
  DeleteObject(texture);
}
BENCHMARK(BM_ImageFiles_PNGDecode1024_Engine)->Unit(benchmark::kMillisecond);

static void BM_ImageFiles_PNGDecode1024_LibpngSimplified(benchmark::State& state)
{
  const std::vector<uint8_t>& file = PNGFile();
  std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
  for (auto _ : state)
  {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = PNG_FORMAT_ARGB;
    // Negative stride: bottom row first, as the engine stores it.
    png_image_finish_read(&image, nullptr, pixels.data(), -kSide * 4, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_ImageFiles_PNGDecode1024_LibpngSimplified)->Unit(benchmark::kMillisecond);

static void BM_ImageFiles_JPEGDecode1024_Engine(benchmark::State& state)
{
  const std::vector<uint8_t>& file = JPEGFile();
  Texture2D* texture = NewTexture();
  std::vector<uint8_t> temporary;
  texture->InitTexture(kSide, kSide, kTexFormatRGB24, 0, 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(texture->LoadJPEG(file.data(), file.size(), false, temporary));
  DeleteObject(texture);
}
BENCHMARK(BM_ImageFiles_JPEGDecode1024_Engine)->Unit(benchmark::kMillisecond);

static void BM_ImageFiles_JPEGDecode1024_TurboJPEG(benchmark::State& state)
{
  const std::vector<uint8_t>& file = JPEGFile();
  std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
  tjhandle handle = tjInitDecompress();
  for (auto _ : state)
  {
    // Bottom-up rows, as the engine stores them.
    tjDecompress2(handle, file.data(), (unsigned long)file.size(), pixels.data(), kSide, 0, kSide, TJPF_RGB, TJFLAG_BOTTOMUP);
    benchmark::DoNotOptimize(pixels.data());
  }
  tjDestroy(handle);
}
BENCHMARK(BM_ImageFiles_JPEGDecode1024_TurboJPEG)->Unit(benchmark::kMillisecond);

namespace
{
  // 200 rectangles of 8-96 pixels a side, the same for both packers.
  std::vector<std::pair<int, int>> PackSizes()
  {
    std::mt19937 random(11);
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < 200; ++i)
      sizes.push_back({8 + int(random() % 89), 8 + int(random() % 89)});
    return sizes;
  }
  int64_t Area(const std::vector<std::pair<int, int>>& sizes)
  {
    int64_t total = 0;
    for (const auto& s : sizes)
      total += int64_t(s.first) * s.second;
    return total;
  }
}

static void BM_ImageFiles_PackTextures200_Engine(benchmark::State& state)
{
  std::vector<std::pair<int, int>> sizes = PackSizes();
  std::vector<Texture2D*> textures;
  for (const auto& s : sizes)
  {
    Texture2D* texture = NewTexture();
    texture->InitTexture(s.first, s.second, kTexFormatARGB32, 0, 1);
    textures.push_back(texture);
  }
  std::vector<Rectf> rects(textures.size());
  Texture2D* atlas = NewTexture();
  for (auto _ : state)
    benchmark::DoNotOptimize(PackTexturesIntoAtlas(*atlas, 2048, int(textures.size()), textures.data(), rects.data(), 0, false, false));
  state.counters["fill"] = double(Area(sizes)) / (double(atlas->GetDataWidth()) * atlas->GetDataHeight());
  for (Texture2D* texture : textures)
    DeleteObject(texture);
  DeleteObject(atlas);
}
BENCHMARK(BM_ImageFiles_PackTextures200_Engine)->Unit(benchmark::kMicrosecond);

// The placement alone (what the peer does): sort, tree packing, growing.
static void BM_ImageFiles_PlaceRectangles200_Engine(benchmark::State& state)
{
  std::vector<std::pair<int, int>> sizes = PackSizes();
  std::vector<AtlasItem> items(sizes.size());
  int width = 0, height = 0;
  for (auto _ : state)
  {
    for (size_t i = 0; i < sizes.size(); ++i)
    {
      items[i] = AtlasItem();
      items[i].width = sizes[i].first;
      items[i].height = sizes[i].second;
    }
    bool alignTo4 = false;
    benchmark::DoNotOptimize(PlaceAtlasRectangles(items, 2048, 0, alignTo4, width, height));
  }
  state.counters["fill"] = double(Area(sizes)) / (double(width) * height);
}
BENCHMARK(BM_ImageFiles_PlaceRectangles200_Engine)->Unit(benchmark::kMicrosecond);

// The peer places the rectangles only (compare with the placement above); the
// engine's PackTextures figure also has the atlas's allocation and the texel copies.
static void BM_ImageFiles_PackTextures200_StbRectPack(benchmark::State& state)
{
  std::vector<std::pair<int, int>> sizes = PackSizes();
  int64_t area = Area(sizes);
  int side = 2048;
  std::vector<stbrp_node> nodes(static_cast<size_t>(side));
  std::vector<stbrp_rect> rects(sizes.size());
  int width = 0, height = 0;
  for (auto _ : state)
  {
    // The smallest power-of-two square from the area up that takes them all.
    for (side = 1; int64_t(side) * side < area; side *= 2) {}
    for (;; side *= 2)
    {
      for (size_t i = 0; i < sizes.size(); ++i)
        rects[i] = {int(i), sizes[i].first, sizes[i].second, 0, 0, 0};
      stbrp_context context;
      stbrp_init_target(&context, side, side, nodes.data(), side);
      if (stbrp_pack_rects(&context, rects.data(), int(rects.size())) == 1)
        break;
    }
    width = 0;
    height = 0;
    for (const stbrp_rect& r : rects)
    {
      width = std::max(width, r.x + r.w);
      height = std::max(height, r.y + r.h);
    }
    benchmark::DoNotOptimize(rects.data());
  }
  state.counters["fill"] = double(area) / (double(width) * height);
}
BENCHMARK(BM_ImageFiles_PackTextures200_StbRectPack)->Unit(benchmark::kMicrosecond);
