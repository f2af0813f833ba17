/*
 * Lets texture tests look at what reaches the graphics device without drawing anything. Texture
 * code calls the current device, the recording device appends the arguments to lists, and the
 * tests read those lists back. The fixture owns both the device and the textures it makes, and it
 * deletes the textures while the device is still installed. Tests usually clear the lists after
 * their setup so that only later calls are counted.
 */
#pragma once
// A null device that records the texture operations it is asked for with their
// arguments, installed as the current device for a test, and helpers that make
// and destroy texture objects.

#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "BaseClasses/ObjectTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureSettings.h"

class TextureRecordingDevice : public NullGfxDevice
{
public:
  // One record serves all three upload calls. Values that a call does not have are filled with
  // constants, so compare only the fields that belong to its kind.
  struct Upload
  {
    const char* kind;
    TextureID texture;
    int dimension, dataSize, width, height, depth, format, mipCount, flags, skip, usage, colorSpace, faceSize;
    std::vector<uint8_t> bytes;
  };
  struct Params
  {
    TextureID texture;
    int dimension, filter, wrap, aniso;
    bool mips;
    int colorSpace;
  };
  std::vector<Upload> uploads;
  std::vector<Params> params;
  std::vector<TextureID> deletes;

  void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                       uint8_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override
  {
    // The texels are copied, so a record stays valid after the texture changes or frees its own
    // data. A 2D upload is stored with depth 1 and face size 0.
    uploads.push_back({"2D", texture, dimension, dataSize, width, height, 1, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace, 0,
                       std::vector<uint8_t>(data, data + dataSize)});
  }
  void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format, int mipCount,
                         uint8_t uploadFlags, int colorSpace) override
  {
    // Dimension 4 and depth 6 are fixed for cubes, and the single size is stored as both width and
    // height.
    uploads.push_back({"Cube", texture, 4, dataSize, size, size, 6, format, mipCount, uploadFlags, 0, 0, colorSpace, faceDataSize,
                       std::vector<uint8_t>(data, data + dataSize)});
  }
  void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format, int mipCount,
                       uint8_t uploadFlags) override
  {
    // Skip, usage and colour space are not arguments of this call, so their zeros say nothing
    // about the texture.
    uploads.push_back({"3D", texture, 3, dataSize, width, height, depth, format, mipCount, uploadFlags, 0, 0, 0, 0,
                       std::vector<uint8_t>(data, data + dataSize)});
  }
  void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int colorSpace) override
  {
    params.push_back({texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMap, colorSpace});
  }
  void DeleteTexture(TextureID texture) override { deletes.push_back(texture); }
  void Clear()
  {
    uploads.clear();
    params.clear();
    deletes.clear();
  }
};

class TextureTest : public testing::Test
{
protected:
  void SetUp() override { EnsureEngineClassesRegistered(); }
  void TearDown() override
  {
    // Runs before the members are destroyed, so these deletes still go to the recording device.
    for (Object* object : made)
      DeleteObject(object);
    made.clear();
  }
  template<class T = Texture2D>
  T* Make(int classID = T::kClassID)
  {
    // The cast is unchecked: a class id passed by hand must name T or a class derived from it.
    T* texture = static_cast<T*>(CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    // From here on the fixture owns the texture. A test that deletes it early must call Forget
    // first.
    made.push_back(texture);
    return texture;
  }
  void Forget(Object* object) { made.erase(std::remove(made.begin(), made.end(), object), made.end()); }
  TextureRecordingDevice& device() { return m_Device.device(); }

  // Declared before the list, so it is installed first and removed last.
  ScopedCurrentDevice<TextureRecordingDevice> m_Device;
  std::vector<Object*> made;
};

// Needs an initialized texture with image data. The bytes climb by 7 and wrap at 256: seed 17
// gives 17, 24, 31 and so on, so shifted or missing data shows.
inline void FillBytes(Texture2D& texture, uint8_t seed)
{
  uint8_t* data = texture.GetRawImageData(0);
  // An image count of zero is treated as one image.
  size_t size = size_t(texture.GetCompleteImageSize()) * size_t(std::max(texture.GetImageCount(), 1));
  for (size_t i = 0; i < size; ++i)
    data[i] = uint8_t(seed + i * 7);
}
