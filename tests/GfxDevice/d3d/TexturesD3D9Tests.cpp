#include <cstring>
#include <vector>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/d3d/TexturesD3D9.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
class TexturesD3D9Test : public D3D9BackEndTest
{
protected:
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  }
  // RGBA32 pixels with every level of a chain, texel (x, y) of level l = (x, y, l, 255).
  static std::vector<uint8_t> Chain(int width, int height, int levels)
  {
    std::vector<uint8_t> data;
    for (int level = 0; level < levels; ++level)
    {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          data.insert(data.end(), {uint8_t(x), uint8_t(y), uint8_t(level), 255});
      width = std::max(width / 2, 1);
      height = std::max(height / 2, 1);
    }
    return data;
  }
  uint32_t Texel(TextureID id, uint32_t level, int x, int y)
  {
    const D3D9TextureEntry* entry = device->GetTextures().Find(id);
    EXPECT_NE(entry, nullptr);
    auto* texture = static_cast<IDirect3DTexture9*>(entry->texture);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t texel;
    memcpy(&texel, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    texture->UnlockRect(level);
    return texel;
  }
};

TEST_F(TexturesD3D9Test, UploadConvertsToTheDeviceLayoutWithEveryLevel)
{
  std::vector<uint8_t> data = Chain(8, 4, 4);
  device->UploadTexture2D(7, 2, data.data(), int(data.size()), 8, 4, kTexFormatRGBA32, 4, 0, 0, 0, 0);
  const D3D9TextureEntry* entry = device->GetTextures().Find(7);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(entry->levels, 4u);
  EXPECT_EQ(Texel(7, 0, 5, 3), 0xFF050300u);   // A R G B: red 5, green 3, blue level 0
  EXPECT_EQ(Texel(7, 2, 1, 0), 0xFF010002u);
}

TEST_F(TexturesD3D9Test, AnUploadOfAnotherShapeMakesTheTextureAgain)
{
  std::vector<uint8_t> small = Chain(4, 4, 1);
  device->UploadTexture2D(9, 2, small.data(), int(small.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  IDirect3DBaseTexture9* first = device->GetTextures().Find(9)->texture;
  // Same shape: the same texture takes the new bytes.
  device->UploadTexture2D(9, 2, small.data(), int(small.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  EXPECT_EQ(device->GetTextures().Find(9)->texture, first);
  std::vector<uint8_t> larger = Chain(16, 8, 5);
  device->UploadTexture2D(9, 2, larger.data(), int(larger.size()), 16, 8, kTexFormatRGBA32, 5, 0, 0, 0, 0);
  const D3D9TextureEntry* entry = device->GetTextures().Find(9);
  EXPECT_EQ(entry->width, 16u);
  EXPECT_EQ(entry->levels, 5u);
  EXPECT_EQ(static_cast<IDirect3DTexture9*>(entry->texture)->GetLevelCount(), 5u);
  EXPECT_EQ(Texel(9, 0, 15, 7), 0xFF0F0700u);
  EXPECT_EQ(Texel(9, 4, 0, 0), 0xFF000004u);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

TEST_F(TexturesD3D9Test, TooLargeForTheMemoryLeftIsShrunk)
{
  gGraphicsCaps.videoMemoryMB = 1.0f;   // 400 KB allowed
  std::vector<uint8_t> data = Chain(512, 512, 1);
  ConsoleCapture console;
  device->UploadTexture2D(3, 2, data.data(), int(data.size()), 512, 512, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  EXPECT_NE(console.Text().find("Texture2D 512x512 won't fit, reducing size (needed mem=1024 used mem=0 allowedmem=409)\n"), std::string::npos) << console.Text();
  const D3D9TextureEntry* entry = device->GetTextures().Find(3);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->width, 256u);
  EXPECT_EQ(Texel(3, 0, 255, 255), 0xFFFEFE00u);   // nearest texel of the full level
}

TEST_F(TexturesD3D9Test, UnitSixteenIsTheFirstVertexSamplerAndBindsAreCached)
{
  std::vector<uint8_t> data = Chain(4, 4, 1);
  device->UploadTexture2D(5, 2, data.data(), int(data.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  control->SetCallLogging(true);
  control->ClearCallLog();
  device->SetTexture(16, 5, 2);
  std::vector<std::string> calls = TakeCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].rfind("SetTexture(257, ", 0), 0u) << calls[0];
  device->SetTexture(16, 5, 2);
  EXPECT_TRUE(TakeCalls().empty());
  // New sampler parameters make the next bind send again.
  device->SetTextureParams(5, 2, 1, 0, 1, false, 0);
  device->SetTexture(16, 5, 2);
  calls = TakeCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetSamplerState(257, 1, 1)"), calls.end());   // wrap
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetSamplerState(257, 6, 2)"), calls.end());   // bilinear
  // An unknown id binds nothing.
  device->SetTexture(0, 12345, 2);
  EXPECT_TRUE(TakeCalls().empty());
  device->DeleteTexture(5);
  EXPECT_EQ(device->GetTextures().Find(5), nullptr);
}
}
