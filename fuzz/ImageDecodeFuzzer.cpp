// Any bytes as an image file loaded into a texture, with and without compression:
// [flags][file]. Flag bit 0: ask for a DXT result; bit 1: the texture has mip maps;
// bit 2: PNG chunks keep the checksums they have (else each chunk's checksum is made
// right after mutation, so that damaged headers and image data reach the decoder).
// JPEG, then PNG, then the placeholder: every input ends as a texture of a size the
// device's limit allows (no more pixels than 8192 x 8192, a desktop card's), never a read or write past
// a buffer, and the decode never holds more than kBytesPerInputByte x the input +
// kFixedBytes at once: a picture is sized only once the data can hold it. Seeds are
// the test images.
#include <sanitizer/allocator_interface.h>
#include <zlib.h>
#include <cstdint>
#include <cstring>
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
    gGraphicsCaps.maxTextureSize = 8192;
    gGraphicsCaps.hasS3TCCompression = true;
    NullGfxDevice* made = new NullGfxDevice();
    SetGfxDevice(made);
    return made;
  }();
  (void)device;
}

// Deflate's best is 1032 bytes out of one; a 1-bit grey sample becomes 4 bytes of
// colour, and a compressed load holds the colours, their mips and the DXT blocks.
constexpr size_t kBytesPerInputByte = 1032 * 8 * 4 * 2;
constexpr size_t kFixedBytes = 32u << 20;

// The most bytes held at once while tracking.
bool g_Tracking = false;
size_t g_Held = 0, g_MostHeld = 0;

void OnMalloc(const volatile void*, size_t size)
{
  if (!g_Tracking)
    return;
  g_Held += size;
  g_MostHeld = std::max(g_MostHeld, g_Held);
}

void OnFree(const volatile void* pointer)
{
  if (!g_Tracking || pointer == nullptr)
    return;
  const size_t size = __sanitizer_get_allocated_size(const_cast<const void*>(pointer));
  g_Held = size < g_Held ? g_Held - size : 0;
}

// Every whole chunk after the signature gets the checksum of its type and body.
void ResealChunks(FuzzBytes& file)
{
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0)
    return;
  size_t at = 8;
  while (at + 12 <= file.size())
  {
    const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | size_t(file[at + 3]);
    if (length > file.size() - at - 12)
      return;
    const uint32_t crc = uint32_t(crc32(0, file.data() + at + 4, uInt(length + 4)));
    for (int i = 0; i < 4; ++i)
      file[at + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    at += length + 12;
  }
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
    for (uint8_t flags = 0; flags < 8; ++flags)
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
  if ((flags & 4) == 0)
    ResealChunks(file);
  file.shrink_to_fit();
  Texture2D* texture = static_cast<Texture2D*>(object);
  texture->InitTexture(4, 4, (flags & 1) ? kTexFormatDXT1 : kTexFormatARGB32, (flags & 2) ? kTexInitMipMap : 0, 1);
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
  (void)hooked;
  g_Held = g_MostHeld = 0;
  g_Tracking = true;
  texture->LoadImage(file.data(), file.size(), (flags & 1) ? 2 : 0);
  g_Tracking = false;
  if (g_MostHeld > kBytesPerInputByte * file.size() + kFixedBytes)
    __builtin_trap();
  // No more pixels than the device's largest texture holds (a long thin picture is
  // scaled at upload), and no side past the texture's own limit.
  if (int64_t(texture->GetDataWidth()) * texture->GetDataHeight() > int64_t(8192) * 8192 || texture->GetDataWidth() > 10000 ||
      texture->GetDataHeight() > 10000)
    __builtin_trap();
  std::vector<ColorRGBA32> pixels(size_t(std::max(texture->GetDataWidth(), 1)) * size_t(std::max(texture->GetDataHeight(), 1)));
  texture->GetPixels32(0, pixels.data(), int(pixels.size()));
  DeleteFuzzObject(object);
  return 0;
}
