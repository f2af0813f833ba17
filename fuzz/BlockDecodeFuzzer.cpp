// Any bytes as PVRTC, ETC1 or ATC data of an image of any small size:
// [format][width][height][bytes]. The level is decoded from exactly the bytes given
// (often fewer than it needs: refused, nothing read past them), then from the bytes
// padded to the level's size, whole and through the pixel reads, which must agree.
#include <algorithm>
#include <vector>
#include "FuzzSupport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  for (uint8_t format = 0; format < 7; ++format)
  {
    FuzzBytes seed = {format, 8, 8};
    for (int i = 0; i < 64; ++i)
      seed.push_back(uint8_t(i * 37 + format));
    seeds.Add(seed);
  }
  seeds.Add(FuzzBytes{4, 3, 5, 0xF0, 0x0F, 0x88, 0x1C, 0x10, 0x00, 0x10, 0x02});
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  const int format = kTexFormatPVRTC2_RGB + input.Byte() % 7;
  const int width = 1 + input.Byte() % 40, height = 1 + input.Byte() % 40;
  const FuzzBytes given = input.Rest();
  std::vector<uint32_t> pixels(size_t(width) * height);
  // The exact bytes, in a buffer of their own size, so a read past them is caught.
  std::vector<uint8_t> exact(given.begin(), given.end());
  DecompressTextureImage(format, width, height, exact.empty() ? nullptr : exact.data(), exact.size(), width, height, pixels.data());

  std::vector<uint8_t> padded(CalculateTextureImageSize(width, height, format), 0);
  std::copy(given.begin(), given.begin() + std::min(given.size(), padded.size()), padded.begin());
  if (!DecompressTextureImage(format, width, height, padded.data(), padded.size(), width, height, pixels.data()))
    return 0;   // PVRTC grids that are not powers of two
  for (int y = 0; y < height; y += 3)
    for (int x = 0; x < width; x += 3)
      if (GetImagePixel32(padded.data(), width, height, format, true, x, y).GetUInt32() != pixels[size_t(y) * width + x])
        __builtin_trap();
  std::vector<ColorRGBAf> colours(size_t(width) * height);
  GetImagePixels(padded.data(), width, height, format, 0, 0, width, height, colours.data());
  GetImagePixelBilinear(padded.data(), width, height, format, false, 0.7f, 0.3f);
  return 0;
}
