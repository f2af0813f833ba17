#include <cstring>
#include <vector>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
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

// Render textures hold video memory too: while one lives, a large upload gets the
// share of what is left; once it is gone, the whole memory again.
TEST_F(TexturesD3D9Test, RenderTexturesCountInTheMemoryAnUploadIsFittedInto)
{
  gGraphicsCaps.videoMemoryMB = 1.0f;
  struct Case
  {
    int width, height, format;
    uint32_t flags;
    const char* fit;
  };
  const Case cases[] = {
    {256, 256, 0, 0, "used mem=256 allowedmem=307"},
    {128, 128, 2, 0, "used mem=128 allowedmem=358"},   // half floats: 8 bytes a texel
    {128, 128, 0, 1, "used mem=384 allowedmem=256"},   // a cube map: six faces
  };
  std::vector<uint8_t> data = Chain(512, 512, 1);
  TextureID upload = 40;
  for (const Case& c : cases)
  {
    ASSERT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[c.format]) << c.format;
    RenderSurfaceHandle target = device->CreateRenderColorSurface(30, c.width, c.height, c.format, c.flags);
    ASSERT_NE(target, nullptr) << c.fit;
    ConsoleCapture console;
    device->UploadTexture2D(++upload, 2, data.data(), int(data.size()), 512, 512, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_NE(console.Text().find(std::string("Texture2D 512x512 won't fit, reducing size (needed mem=1024 ") + c.fit + ")\n"), std::string::npos)
      << console.Text();
    device->DeleteTexture(upload);
    device->DestroyRenderSurface(target);
    ConsoleCapture after;
    device->UploadTexture2D(++upload, 2, data.data(), int(data.size()), 512, 512, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_NE(after.Text().find("(needed mem=1024 used mem=0 allowedmem=409)\n"), std::string::npos) << c.fit << ": " << after.Text();
    device->DeleteTexture(upload);
  }
  EXPECT_EQ(device->GetTextures().GetUsedBytes(), 0);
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

// A rectangle of one level changes those texels only; one outside the level, one
// larger than its data and a level above 0 on a device without mipmaps change none.
TEST_F(TexturesD3D9Test, SubRectanglesWriteOnlyTheirTexels)
{
  std::vector<uint8_t> data = Chain(8, 4, 2);
  device->UploadTexture2D(4, 2, data.data(), int(data.size()), 8, 4, kTexFormatRGBA32, 2, 0, 0, 0, 0);
  std::vector<uint8_t> patch;
  for (int i = 0; i < 6; ++i)
    patch.insert(patch.end(), {200, 0, 0, 255});
  device->UploadTextureSubData2D(4, patch.data(), int(patch.size()), 0, 2, 1, 3, 2, kTexFormatRGBA32, 0);
  EXPECT_EQ(Texel(4, 0, 2, 1), 0xFFC80000u);
  EXPECT_EQ(Texel(4, 0, 4, 2), 0xFFC80000u);
  EXPECT_EQ(Texel(4, 0, 5, 2), 0xFF050200u) << "right of the rectangle";
  EXPECT_EQ(Texel(4, 0, 2, 0), 0xFF020000u) << "above the rectangle";
  struct Case
  {
    const char* name;
    int level, x, y, width, height, bytes;
    bool mipmaps;
  };
  const Case refused[] = {
    {"past the right edge", 0, 6, 0, 3, 2, 24, true},
    {"level 1 is 4 x 2", 1, 0, 1, 3, 2, 24, true},
    {"data shorter than the rectangle", 0, 0, 0, 3, 2, 20, true},
    {"level 1 without mipmap caps", 1, 0, 0, 1, 1, 4, false},
  };
  const uint32_t caps = gGraphicsCaps.d3d.d3dCaps.TextureCaps;
  for (const Case& test : refused)
  {
    SCOPED_TRACE(test.name);
    gGraphicsCaps.d3d.d3dCaps.TextureCaps = test.mipmaps ? caps : caps & ~0x4000u;
    device->UploadTextureSubData2D(4, patch.data(), test.bytes, test.level, test.x, test.y, test.width, test.height, kTexFormatRGBA32, 0);
    EXPECT_EQ(Texel(4, 1, 0, 0), 0xFF000001u);
    EXPECT_EQ(Texel(4, 0, 6, 0), 0xFF060000u);
    EXPECT_EQ(Texel(4, 0, 0, 0), 0xFF000000u);
  }
  gGraphicsCaps.d3d.d3dCaps.TextureCaps = caps;
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

struct UploadCase
{
  const char* name;
  bool s3tc;
  int usage, colorSpace, format;
  std::vector<uint8_t> texel;   // one 1 x 1 level, a 2 x 2 Alpha8 one, or one 4 x 4 block
  D3DFORMAT expectedFormat;
  uint32_t expectedTexel;
};

// Usage 2 premultiplies into 32-bit texels (colour x 4 x alpha, at most 255, alpha
// 255); block data is expanded where the device cannot take it and for colour space 2;
// alpha goes to A8L8 on a device without A8.
TEST_F(TexturesD3D9Test, UploadsTakeALayoutTheDeviceHolds)
{
  // DXT1: colour 0 pure red (565 0xF800), colour 1 black, every index 0.
  const std::vector<uint8_t> redBlock = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  const UploadCase cases[] = {
    {"usage 2", true, 2, 0, kTexFormatRGBA32, {10, 20, 30, 255}, D3DFMT_A8R8G8B8, 0xFF285078u},
    {"usage 2 saturates", true, 2, 0, kTexFormatRGB24, {100, 0, 70}, D3DFMT_A8R8G8B8, 0xFFFF00FFu},
    {"usage 0 keeps RGB24 opaque", true, 0, 0, kTexFormatRGB24, {100, 0, 70}, D3DFMT_X8R8G8B8, 0xFF640046u},
    {"DXT1 without S3TC", false, 0, 0, kTexFormatDXT1, redBlock, D3DFMT_A8R8G8B8, 0xFFFF0000u},
    {"DXT1 in colour space 2", true, 0, 2, kTexFormatDXT1, redBlock, D3DFMT_A8R8G8B8, 0xFFFF0000u},
    // Without A8 (a 2 x 2 texture): alpha over black luminance, two texels read at once.
    {"Alpha8 without A8", true, 0, 0, kTexFormatAlpha8, {0x9C, 0x9C, 0x9C, 0x9C}, D3DFMT_A8L8, 0x9C009C00u},
    // Block formats the device never takes are decoded: ETC1 (first half (15, 0, 8) in
    // 4 bits, table 0, index 0: +2), ATC (colour 0 (31, 31, 0) in 5:5:5), PVRTC (4 x 4
    // from its smallest 2 x 2 block grid, colour A red everywhere).
    {"ETC1 decoded", true, 0, 0, kTexFormatETC1_RGB, {0xF0, 0x0F, 0x88, 0x1C, 0, 0, 0, 0}, D3DFMT_A8R8G8B8, 0xFFFF028Au},
    {"ATC decoded", true, 0, 0, kTexFormatATC_RGB, {0xE0, 0x7F, 0x1F, 0x00, 0, 0, 0, 0}, D3DFMT_A8R8G8B8, 0xFFFFFB00u},
    {"PVRTC decoded", true, 0, 0, kTexFormatPVRTC4_RGBA,
     {0, 0, 0, 0, 0x00, 0xFC, 0x1F, 0x80, 0, 0, 0, 0, 0x00, 0xFC, 0x1F, 0x80, 0, 0, 0, 0, 0x00, 0xFC, 0x1F, 0x80, 0, 0, 0, 0, 0x00, 0xFC, 0x1F, 0x80},
     D3DFMT_A8R8G8B8, 0xFFFF0000u},
    // Formats with no layout of their own here, or one the caps say the device lacks,
    // take the 32-bit fallback layout.
    {"BGRA32 outside the table", true, 0, 0, kTexFormatBGRA32, {10, 20, 30, 255}, D3DFMT_A8R8G8B8, 0xFF1E140Au},
    {"RGB565 the device lacks", true, 0, 0, kTexFormatRGB565, {0x00, 0x00}, D3DFMT_A8R8G8B8, 0xFF000000u},
  };
  const bool s3tc = gGraphicsCaps.hasS3TCCompression;
  const bool rgb565 = gGraphicsCaps.supportsTextureFormat[kTexFormatRGB565];
  TextureID id = 20;
  for (const UploadCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    gGraphicsCaps.hasS3TCCompression = test.s3tc;
    gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha8] = test.format != kTexFormatAlpha8;
    gGraphicsCaps.supportsTextureFormat[kTexFormatRGB565] = test.format != kTexFormatRGB565;
    const int size = IsCompressedTextureFormat(test.format) ? 4 : test.format == kTexFormatAlpha8 ? 2 : 1;
    device->UploadTexture2D(++id, 2, test.texel.data(), int(test.texel.size()), size, size, test.format, 1, 0, 0, test.usage, test.colorSpace);
    const D3D9TextureEntry* entry = device->GetTextures().Find(id);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->texture, nullptr);
    EXPECT_EQ(entry->format, test.expectedFormat);
    EXPECT_EQ(Texel(id, 0, 0, 0), test.expectedTexel);
  }
  // Kept compressed where the device takes it.
  gGraphicsCaps.hasS3TCCompression = true;
  device->UploadTexture2D(++id, 2, redBlock.data(), int(redBlock.size()), 4, 4, kTexFormatDXT1, 1, 0, 0, 0, 0);
  EXPECT_EQ(device->GetTextures().Find(id)->format, D3DFMT_DXT1);
  gGraphicsCaps.hasS3TCCompression = s3tc;
  gGraphicsCaps.supportsTextureFormat[kTexFormatRGB565] = rgb565;
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// Usage 2 stays as stored only where the caps allow it and more than two units can
// decode it while drawing; otherwise it is premultiplied.
TEST_F(TexturesD3D9Test, Usage2StaysUnconvertedOnlyWithTheCapsFlagAndThreeUnits)
{
  const GraphicsCaps saved = gGraphicsCaps;
  const uint8_t texel[3] = {100, 0, 70};
  struct
  {
    bool flag;
    int units;
    D3DFORMAT format;
    uint32_t texel;
  } cases[] = {{true, 3, D3DFMT_X8R8G8B8, 0xFF640046u}, {true, 2, D3DFMT_A8R8G8B8, 0xFFFF00FFu}, {false, 4, D3DFMT_A8R8G8B8, 0xFFFF00FFu}};
  TextureID id = 60;
  for (const auto& test : cases)
  {
    SCOPED_TRACE(testing::Message() << "flag " << test.flag << ", units " << test.units);
    gGraphicsCaps.hasUsage2Decoding = test.flag;
    gGraphicsCaps.maxTexUnits = test.units;
    device->UploadTexture2D(++id, 2, texel, 3, 1, 1, kTexFormatRGB24, 1, 0, 0, 2, 0);
    ASSERT_NE(device->GetTextures().Find(id), nullptr);
    EXPECT_EQ(device->GetTextures().Find(id)->format, test.format);
    EXPECT_EQ(Texel(id, 0, 0, 0), test.texel);
  }
  gGraphicsCaps.hasUsage2Decoding = saved.hasUsage2Decoding;
  gGraphicsCaps.maxTexUnits = saved.maxTexUnits;
}

// Six faces of every level from one buffer, face after face, each face's levels in
// turn; with mipmapped cube caps the texture keeps the levels.
TEST_F(TexturesD3D9Test, CubeFacesTakeTheirOwnLevels)
{
  // Face f, level l, texel (x, y): (f, l, x, y) as RGBA32; 4 x 4, 2 x 2, 1 x 1.
  std::vector<uint8_t> data;
  int faceBytes = 0;
  for (int face = 0; face < 6; ++face)
  {
    const size_t before = data.size();
    for (int level = 0, size = 4; level < 3; ++level, size /= 2)
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          data.insert(data.end(), {uint8_t(face), uint8_t(level), uint8_t(x), uint8_t(y)});
    faceBytes = int(data.size() - before);
  }
  control->SetCallLogging(true);
  control->ClearCallLog();
  device->UploadTextureCube(30, data.data(), int(data.size()), faceBytes, 4, kTexFormatRGBA32, 3, 0, 0);
  std::vector<std::string> calls = TakeCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "CreateCubeTexture(4, 3, 0, 21, 1)");
  const D3D9TextureEntry* entry = device->GetTextures().Find(30);
  ASSERT_NE(entry, nullptr);
  auto* cube = static_cast<IDirect3DCubeTexture9*>(entry->texture);
  ASSERT_NE(cube, nullptr);
  for (uint32_t face : {0u, 3u, 5u})
    for (uint32_t level : {0u, 2u})
    {
      D3DLOCKED_RECT locked;
      ASSERT_EQ(cube->LockRect(face, level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      uint32_t texel;
      const int x = level == 0 ? 3 : 0, y = level == 0 ? 1 : 0;
      memcpy(&texel, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
      cube->UnlockRect(face, level);
      // A R G B of (face, level, x, y).
      EXPECT_EQ(texel, uint32_t(y) << 24 | face << 16 | level << 8 | uint32_t(x)) << "face " << face << " level " << level;
    }
  // Data shorter than six faces, or a device without cube maps, upload nothing.
  device->UploadTextureCube(31, data.data(), faceBytes * 5, faceBytes, 4, kTexFormatRGBA32, 3, 0, 0);
  EXPECT_EQ(device->GetTextures().Find(31), nullptr);
  gGraphicsCaps.hasCubeMaps = false;
  device->UploadTextureCube(32, data.data(), int(data.size()), faceBytes, 4, kTexFormatRGBA32, 3, 0, 0);
  EXPECT_EQ(device->GetTextures().Find(32), nullptr);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// 16-bit single-channel volumes: L16 as they are, else L8 with the high byte;
// slices land at the locked box's slice pitch.
TEST_F(TexturesD3D9Test, VolumeSlicesAndSixteenBitTexels)
{
  // 2 x 1 x 3 texels, then the 1 x 1 x 1 level.
  const uint16_t texels[7] = {0x1122, 0x3344, 0x5566, 0x7788, 0x99AA, 0xBBCC, 0xDDEE};
  for (bool l16 : {true, false})
  {
    SCOPED_TRACE(l16 ? "L16" : "no L16");
    gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16] = l16;
    const TextureID id = l16 ? 40 : 41;
    device->UploadTexture3D(id, reinterpret_cast<const uint8_t*>(texels), int(sizeof(texels)), 2, 1, 3, kTexFormatAlpha16, 2, 0);
    const D3D9TextureEntry* entry = device->GetTextures().Find(id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->format, l16 ? D3DFMT_L16 : D3DFMT_L8);
    auto* volume = static_cast<IDirect3DVolumeTexture9*>(entry->texture);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetLevelCount(), 2u);
    D3DLOCKED_BOX box;
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint8_t* slice2 = static_cast<const uint8_t*>(box.pBits) + 2 * box.SlicePitch;
    if (l16)
    {
      uint16_t value;
      memcpy(&value, slice2 + 2, 2);
      EXPECT_EQ(value, 0xBBCC);
    }
    else
      EXPECT_EQ(slice2[1], 0xBB);
    volume->UnlockBox(0);
    ASSERT_EQ(volume->LockBox(1, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(box.pBits)[l16 ? 1 : 0], 0xDD);
    volume->UnlockBox(1);
  }
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}
}
