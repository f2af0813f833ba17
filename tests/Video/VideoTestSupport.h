/*
 * Copies the pixels of each texture upload into a list in call order, so a test can count uploads
 * and compare bytes even after the engine has reused its buffer. The fixture keeps a pointer to
 * each texture it makes and deletes them in TearDown, when its device member still exists. Both
 * kinds of upload share one list and are told apart by a flag.
 */
#pragma once
// A null device that records texture uploads (whole and sub-rectangle) for the
// video texture tests, installed for one test, with helpers that make and destroy
// video textures and a clock the tests move by hand.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "BaseClasses/ObjectTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/Graphics/BaseVideoTexture.h"
#include "Runtime/Video/MoviePlayback.h"

class VideoRecordingDevice : public NullGfxDevice
{
public:
  struct Upload
  {
    TextureID texture;
    int width, height, format;
    // True for a sub-rectangle upload; its mip level and x, y position are not recorded.
    bool sub;
    std::vector<uint8_t> bytes;
  };
  std::vector<Upload> uploads;
  std::vector<TextureID> deletes;

  void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                       uint8_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override
  {
    uploads.push_back({texture, width, height, format, false, std::vector<uint8_t>(data, data + dataSize)});
  }
  void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height, int format,
                              int colorSpace) override
  {
    uploads.push_back({texture, width, height, format, true, std::vector<uint8_t>(data, data + dataSize)});
  }
  void DeleteTexture(TextureID texture) override { deletes.push_back(texture); }
};

class ManualMovieClock : public MovieClock
{
public:
  double now = 0.0;
  double captureTime = -1.0;
  double GetRealTime() const override { return now; }
  double GetCaptureFrameTime() const override { return captureTime; }
};

class VideoTextureTest : public testing::Test
{
protected:
  void SetUp() override { EnsureEngineClassesRegistered(); }
  void TearDown() override
  {
    for (Object* object : made)
      DeleteObject(object);
    made.clear();
  }
  // The fixture keeps the object and deletes it in TearDown, so a test must not delete it itself.
  template<class T>
  T* Make()
  {
    T* texture = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    made.push_back(texture);
    return texture;
  }
  VideoRecordingDevice& device() { return m_Device.device(); }

  ScopedCurrentDevice<VideoRecordingDevice> m_Device;
  std::vector<Object*> made;
};

// ARGB32 bytes of one buffer pixel.
inline std::vector<int> PixelBytes(const BaseVideoTexture& texture, int x, int y)
{
  // The pointer steps in whole pixels and rows lie GetBufferWidth() apart, which need not equal
  // the data width. With a buffer 32 wide, pixel (3, 3) is element 3 * 32 + 3 = 99.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(texture.GetFrameBuffer() + size_t(y) * size_t(texture.GetBufferWidth()) + size_t(x));
  return {p[0], p[1], p[2], p[3]};
}
