// Any bytes as DXT1, DXT3 or DXT5 blocks of an image of any small size, decoded
// whole and read back pixel by pixel and by rectangle: [format][width][height][blocks].
// Blocks the input does not hold are zero. Every decode writes whole blocks into
// a destination rounded up to them and nothing beyond it.
#include <vector>
#include "FuzzSupport.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/Image.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  std::vector<uint8_t> rgba(8 * 6 * 4);
  for (size_t i = 0; i < rgba.size(); ++i)
    rgba[i] = uint8_t(i * 13);
  for (int format = 0; format < 3; ++format)
  {
    std::vector<uint8_t> blocks(format == 0 ? 32 : 64);
    CompressImageDXT(8, 6, rgba.data(), blocks.data(), format != 0, format == 2);
    FuzzBytes seed = {uint8_t(format), 8, 6};
    seed.insert(seed.end(), blocks.begin(), blocks.end());
    seeds.Add(seed);
  }
  seeds.Add(FuzzBytes{1, 2, 2, 0xFF, 0xFF, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA});
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  int format = kTexFormatDXT1 + input.Byte() % 3;
  int width = 1 + input.Byte() % 33, height = 1 + input.Byte() % 33;
  std::vector<uint8_t> blocks(CalculateTextureImageSize(width, height, format), 0);
  FuzzBytes rest = input.Take(blocks.size());
  std::copy(rest.begin(), rest.end(), blocks.begin());
  int paddedWidth = (width + 3) / 4 * 4, paddedHeight = (height + 3) / 4 * 4;
  std::vector<uint32_t> pixels(size_t(paddedWidth) * paddedHeight);
  DecompressDXTImage(format, width, height, blocks.data(), paddedWidth, paddedHeight, pixels.data());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (GetImagePixel32(blocks.data(), width, height, format, true, x, y).GetUInt32() != pixels[size_t(y) * paddedWidth + x])
        __builtin_trap();
  std::vector<ColorRGBAf> colours(size_t(width) * height);
  GetImagePixels(blocks.data(), width, height, format, 0, 0, width, height, colours.data());
  GetImagePixelBilinear(blocks.data(), width, height, format, false, 0.7f, 0.3f);
  return 0;
}
