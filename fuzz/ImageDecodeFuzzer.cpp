// Any bytes as an image file loaded into a texture, with and without compression:
// [flags][file]. Flag bit 0: ask for a DXT result; bit 1: the texture has mip maps.
// JPEG, then PNG, then the placeholder: every input ends as a texture of a size the
// device's limit allows (capped here at 1024 x 1024 pixels), never a read or write
// past a buffer. Seeds are the test images.
#include <vector>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "tests/Graphics/ImageFileFixtures.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
void EnsureDevice()
{
  static NullGfxDevice* device = [] {
    FillNullGraphicsCaps();
    gGraphicsCaps.maxTextureSize = 1024;
    gGraphicsCaps.hasS3TCCompression = true;
    NullGfxDevice* made = new NullGfxDevice();
    SetGfxDevice(made);
    return made;
  }();
  (void)device;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  const uint8_t quarters[4][4] = {{250, 10, 10, 200}, {10, 240, 10, 150}, {10, 10, 230, 100}, {240, 240, 240, 255}};
  PNGFixture png;
  png.width = png.height = 12;
  png.pixels = QuarterPixels(12, 12, 4, quarters);
  std::vector<FuzzBytes> files;
  files.push_back(WritePNG(png));
  png.interlaced = true;
  png.gamma = 1.0 / 2.2;
  files.push_back(WritePNG(png));
  PNGFixture palette;
  palette.width = 3;
  palette.height = 2;
  palette.colorType = PNG_COLOR_TYPE_PALETTE;
  palette.palette = {0, 0, 0, 40, 50, 60};
  palette.transparency = {255, 70};
  palette.pixels = {0, 1, 0, 1, 0, 1};
  files.push_back(WritePNG(palette));
  files.push_back(WriteJPEG(16, 16, 3, QuarterPixels(16, 16, 3, quarters), 90));
  const uint8_t grey[4][4] = {{30}, {90}, {160}, {220}};
  files.push_back(WriteJPEG(9, 7, 1, QuarterPixels(9, 7, 1, grey), 75));
  for (const FuzzBytes& file : files)
    for (uint8_t flags = 0; flags < 4; ++flags)
    {
      FuzzBytes seed = {flags};
      seed.insert(seed.end(), file.begin(), file.end());
      seeds.Add(seed);
    }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  EnsureDevice();
  FuzzInput input(data, size);
  uint8_t flags = input.Byte();
  FuzzBytes file = input.Rest();
  Object* object = MakeFuzzObject(28);
  if (object == nullptr)
    return 0;
  Texture2D* texture = static_cast<Texture2D*>(object);
  texture->InitTexture(4, 4, (flags & 1) ? kTexFormatDXT1 : kTexFormatARGB32, (flags & 2) ? kTexInitMipMap : 0, 1);
  texture->LoadImage(file.data(), file.size(), (flags & 1) ? 2 : 0);
  if (int64_t(texture->GetDataWidth()) * texture->GetDataHeight() > 1024 * 1024)
    __builtin_trap();
  std::vector<ColorRGBA32> pixels(size_t(std::max(texture->GetDataWidth(), 1)) * size_t(std::max(texture->GetDataHeight(), 1)));
  texture->GetPixels32(0, pixels.data(), int(pixels.size()));
  DeleteFuzzObject(object);
  return 0;
}
