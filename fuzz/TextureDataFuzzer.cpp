// Texture2D, Cubemap and Texture3D object data as a serialized file holds it, read
// by the streamed readers, then awoken on a device that reads every byte it is
// handed, and read back through the image code: [class][mode][data]. Mode bit 0:
// the byte-swapping reader. Data that does not match its stored size, format and
// counts must leave the texture empty; nothing may read past what was allocated.
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
const int kTextureClasses[3] = {28, 89, 117};

class TouchingDevice : public NullGfxDevice
{
public:
  static void Touch(const uint8_t* data, int size)
  {
    volatile uint8_t sum = 0;
    for (int i = 0; i < size; ++i)
      sum = uint8_t(sum + data[i]);
  }
  void UploadTexture2D(TextureID, int, const uint8_t* data, int dataSize, int, int, int, int, uint8_t, int, int, int) override { Touch(data, dataSize); }
  void UploadTextureCube(TextureID, const uint8_t* data, int dataSize, int, int, int, int, uint8_t, int) override { Touch(data, dataSize); }
  void UploadTexture3D(TextureID, const uint8_t* data, int dataSize, int, int, int, int, int, uint8_t) override { Touch(data, dataSize); }
};

TouchingDevice& Device()
{
  static TouchingDevice* device = [] {
    TouchingDevice* made = new TouchingDevice();
    SetGfxDevice(made);
    return made;
  }();
  return *device;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  struct Shape { int classID, width, height, format, flags, images; };
  const Shape shapes[] = {
    {28, 8, 8, 4, 1, 1}, {28, 5, 3, 10, 0, 1}, {28, 12, 6, 12, 1, 1}, {28, 3, 2, 7, 0, 1},
    {89, 4, 4, 4, 1, 6}, {117, 4, 4, 1, 0, 4},
  };
  Device();
  for (const Shape& shape : shapes)
  {
    Object* object = MakeFuzzObject(shape.classID);
    if (object == nullptr)
      continue;
    Texture2D* texture = static_cast<Texture2D*>(object);
    if (texture->InitTexture(shape.width, shape.height, shape.format, shape.flags, shape.images))
    {
      uint8_t* data = texture->GetRawImageData();
      for (int i = 0; i < texture->GetCompleteImageSize() * shape.images; ++i)
        data[i] = uint8_t(i * 29);
    }
    const FuzzBytes bytes = WriteFuzzObjectData(*object);
    DeleteFuzzObject(object);
    int which = shape.classID == 28 ? 0 : (shape.classID == 89 ? 1 : 2);
    FuzzBytes seed = {uint8_t(which), 0};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    seeds.Add(seed);
  }
}

}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Device();
  FuzzInput input(data, size);
  int classID = kTextureClasses[input.Byte() % 3];
  uint8_t mode = input.Byte();
  FuzzBytes rest = input.Rest();
  Object* object = MakeFuzzObject(classID);
  if (object == nullptr)
    return 0;
  ReadFuzzObjectData(*object, rest, (mode & 1) != 0);
  Texture2D* texture = static_cast<Texture2D*>(object);
  texture->CheckConsistency();
  texture->Awake(kAwakeDidLoad);
  ImageBuffer image(3, 5, kTexFormatRGBA32);
  for (int i = 0; i < texture->GetImageCount() && i < 8; ++i)
    texture->ExtractImage(&image, i);
  DeleteFuzzObject(object);
  return 0;
}
