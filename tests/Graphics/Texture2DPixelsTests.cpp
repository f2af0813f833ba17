/*
 * Checks access to texels: single pixels, rectangles, whole mip levels, screen readback,
 * compression, resizing and extraction. The fixture puts a recording device in place, makes
 * textures through the engine's object factory and deletes them after each test. Results are read
 * back from the texture or from the device's records, while a refused call is recognised by its
 * log message and by what it left unchanged. Records add up, so a test clears them before the call
 * it wants to measure.
 */
#include "TextureTestSupport.h"
#include <cstring>
#include <functional>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/Image.h"
#include "Support/LogCapture.h"

namespace
{
  struct ScopedCaps
  {
    GraphicsCaps saved = gGraphicsCaps;
    // Puts the caps back at the end of the test, so the compression flag set there does not reach
    // later tests.
    ~ScopedCaps() { gGraphicsCaps = saved; }
  };

  // Records what is read back and writes a recognisable pattern there.
  class ReadbackDevice : public TextureRecordingDevice
  {
  public:
    struct Read { int left, bottom, width, height, destX, destY; };
    std::vector<Read> reads;
    // Acts as a screen whose red channel is the row number: row 13 is written as 13 / 255 and
    // reads back as the byte 13. The values left in the texture thus tell which screen row landed
    // where. The request is recorded too, so clipping can be checked apart from the pixels.
    bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY) override
    {
      reads.push_back({left, bottom, width, height, destX, destY});
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          SetImagePixel(image, destX + x, destY + y, true, ColorRGBAf(float(bottom + y) / 255.0f, 0, 0, 1));
      return true;
    }
  };

  class Texture2DPixelsTest : public testing::Test
  {
  protected:
    // The classes must be registered before Make asks the factory for one by its class ID.
    void SetUp() override { EnsureEngineClassesRegistered(); }
    // Runs before the fixture's members are destroyed, so the textures go while the recording
    // device still exists.
    void TearDown() override
    {
      for (Object* object : made)
        DeleteObject(object);
    }
    // Makes an object by class ID, resets it and gives it storage: six images for a Cubemap, one
    // otherwise. It enters the list before InitTexture is checked, so it is deleted even if that
    // fails. The cast relies on T::kClassID belonging to T.
    template<class T = Texture2D>
    T* Make(int width, int height, int format, bool mips = false)
    {
      T* texture = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
      texture->Reset();
      made.push_back(texture);
      EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? kTexInitMipMap : 0, T::kClassID == Cubemap::kClassID ? 6 : 1));
      return texture;
    }
    ScopedCurrentDevice<ReadbackDevice> m_Device;
    std::vector<Object*> made;
  };
}

TEST_F(Texture2DPixelsTest, ImageIndexPastTheLastFaceIsRefusedNamingTheLastOne)
{
  Cubemap* cube = Make<Cubemap>(4, 4, kTexFormatRGBA32);
  const ColorRGBAf green(0, 1, 0, 1);
  {
    LogCapture log;
    // A cube map has images 0 to 5, so 6 is the first one past the end. The write is dropped and
    // both reads give opaque white.
    cube->SetPixel(6, 0, 0, green);
    EXPECT_EQ(cube->GetPixel(6, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(cube->GetPixelBilinear(6, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Count("SetPixel called on an undefined image (valid values are 0 - 5"), 1u);
    EXPECT_EQ(log.Count("GetPixel called on an undefined image (valid values are 0 - 5"), 1u);
    EXPECT_EQ(log.Count("GetPixelBilinear called on an undefined image (valid values are 0 - 5"), 1u);
    // SetPixels and GetPixels must not reach past the sixth face either.
    ColorRGBAf colors[4];
    cube->SetPixels(0, 0, 2, 2, 4, colors, 0, 6);
    EXPECT_FALSE(cube->GetPixels(0, 0, 2, 2, 0, colors, 6));
    cube->SetPixels(0, 0, 2, 2, 4, colors, 0, -1);
  }
  // A new capture, opened after the first has closed, so the earlier refusals do not count. The
  // last valid face must work without any message.
  LogCapture log;
  cube->SetPixel(5, 1, 2, green);
  EXPECT_EQ(cube->GetPixel(5, 1, 2), green);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(Texture2DPixelsTest, GetPixelWrapsOrClampsByTheWrapMode)
{
  Texture2D* texture = Make(4, 4, kTexFormatRGBA32);
  for (int x = 0; x < 4; ++x)
    texture->SetPixel(0, x, 0, ColorRGBAf(float(x) * 0.25f, 0, 0, 1));
  struct Case { int wrap, x; float red; };
  // Wrap 0 repeats and 1 clamps. In a row of four, x -1 becomes 3 (red 0.75) or 0 (red 0), and x 5
  // becomes 1 (red 0.25) or 3 (red 0.75).
  const Case cases[] = {{0, -1, 0.75f}, {1, -1, 0.0f}, {0, 5, 0.25f}, {1, 5, 0.75f}};
  for (const Case& c : cases)
  {
    texture->SetWrapMode(c.wrap);
    // Eight bits cannot hold 0.25 or 0.75 exactly: 0.25 x 255 is 63.75. The tolerance covers that
    // step but not a neighbouring texel, which is 0.25 away.
    EXPECT_NEAR(texture->GetPixel(0, c.x, 0).r, c.red, 0.003f) << "wrap " << c.wrap << " x " << c.x;
  }
}

TEST_F(Texture2DPixelsTest, AccessWithoutDataOrWithBadArgumentsIsLoggedAndChangesNothing)
{
  Texture2D* texture = Make(4, 4, kTexFormatRGBA32, true);
  texture->SetName("bricks");
  ColorRGBAf colors[16];
  struct Case { const char* name; std::function<void()> call; const char* message; };
  // Most rows sit just past a limit: a 4 x 4 chain has levels 0 to 2, so 3 is the first invalid
  // one, and 15 colours are one short of 4 x 4. The calls run only in the loop below, each under
  // its own log capture.
  const Case cases[] = {
    {"mip past the chain", [&] { texture->SetPixels(0, 0, 1, 1, 1, colors, 3, 0); }, "Invalid mip level"},
    {"negative mip", [&] { EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, -1, colors, 0)); }, "Invalid mip level"},
    {"rectangle outside", [&] { EXPECT_FALSE(texture->GetPixels(3, 0, 2, 1, 0, colors, 0)); }, "Texture rectangle is out of bounds (3 + 2 > 4)"},
    {"too few colours", [&] { texture->SetPixels(0, 0, 4, 4, 15, colors, 0, 0); }, "Array size must be at least width*height"},
    {"resize to DXT", [&] { EXPECT_FALSE(texture->Resize(8, 8, kTexFormatDXT1, false)); }, "Can't resize to a compressed texture format"},
    {"mips of DXT", [&] {
       Texture2D* dxt = Make(8, 8, kTexFormatDXT1, true);
       dxt->RebuildMips();
     }, "Rebuilding mipmaps of compressed textures is not supported"},
    {"SetPixel on DXT", [&] { Make(8, 8, kTexFormatDXT5)->SetPixel(0, 0, 0, colors[0]); }, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
  };
  for (const Case& c : cases)
  {
    LogCapture log;
    c.call();
    EXPECT_EQ(log.Count(c.message), 1u) << c.name << ": " << log.Text();
  }

  // Built by hand because Make would call InitTexture, and this texture must have no data. It
  // still joins the list, so TearDown deletes it.
  Texture2D* empty = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  made.push_back(empty);
  empty->Reset();
  empty->SetName("blank");
  {
    LogCapture log;
    EXPECT_EQ(empty->GetPixel(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Count("Texture 'blank' has no data"), 1u);
  }
  // The texture still has no data, yet the message is now the one about readability, so that check
  // comes first.
  empty->SetIsReadable(false);
  LogCapture log;
  empty->SetPixel(0, 0, 0, colors[0]);
  EXPECT_EQ(log.Count("Texture 'blank' is not readable, the texture memory can not be accessed from scripts."), 1u);
}

TEST_F(Texture2DPixelsTest, GetPixels32ReadsCompressedLevelsThroughWholeBlocks)
{
  Texture2D* texture = Make(16, 16, kTexFormatDXT1, true);
  // Every block one colour: (255, 0, 0) encodes exactly.
  std::vector<uint8_t> red(16 * 16 * 4);
  for (size_t i = 0; i < red.size(); i += 4)
  {
    red[i] = 255;
    red[i + 3] = 255;
  }
  // One red buffer serves every level: all its texels are equal and a smaller level reads only the
  // beginning. The sizes run 16, 8, 4, 2, 1, each written at its own offset in the chain.
  for (int level = 0; level < texture->GetMipmapCount(); ++level)
  {
    int size = std::max(16 >> level, 1);
    CompressImageDXT(size, size, red.data(), texture->GetRawImageData() + CalculateMipMapOffset(16, 16, kTexFormatDXT1, level), false, false);
  }
  struct Case { int mip, size; bool ok; };
  // Mips 3 and 4 are smaller than a 4 x 4 block, so a whole block is decoded and only 2 x 2 or 1 x
  // 1 colours may be handed out. Mip 5 is the first past the chain.
  const Case cases[] = {{2, 4, true}, {3, 2, true}, {4, 1, true}, {5, 1, false}, {-1, 16, false}};
  for (const Case& c : cases)
  {
    const ColorRGBA32 untouched(1, 2, 3, 4);
    // Four spare entries follow the level. For mip 3 that makes 4 + 4 = 8, and the last four must
    // still be (1, 2, 3, 4). After a refused read the whole array must be unchanged.
    std::vector<ColorRGBA32> out(size_t(c.size * c.size) + 4, untouched);
    EXPECT_EQ(texture->GetPixels32(c.mip, out.data(), c.size * c.size), c.ok) << "mip " << c.mip;
    for (size_t i = 0; i < out.size(); ++i)
    {
      bool inside = c.ok && i < size_t(c.size * c.size);
      EXPECT_EQ(out[i], inside ? ColorRGBA32(255, 0, 0, 255) : untouched) << "mip " << c.mip << " colour " << i;
    }
  }
  // PVRTC levels decode whole: every block colour A opaque red (5:5:4), modulation 0.
  Texture2D* pvrtc = Make(16, 16, kTexFormatPVRTC2_RGB);
  uint8_t* blocks = pvrtc->GetRawImageData();
  // At two bits per pixel 16 x 16 takes 64 bytes, which is eight blocks of 8 bytes.
  for (int i = 0; i < 8; ++i)
  {
    const uint8_t block[8] = {0, 0, 0, 0, 0x00, 0xFC, 0x1F, 0x80};
    memcpy(blocks + i * 8, block, 8);
  }
  std::vector<ColorRGBA32> out(256);
  ASSERT_TRUE(pvrtc->GetPixels32(0, out.data(), 256));
  EXPECT_EQ(out[0], ColorRGBA32(255, 0, 0, 255));
  EXPECT_EQ(out[255], ColorRGBA32(255, 0, 0, 255));
}

TEST_F(Texture2DPixelsTest, Pixels32BeyondTheChainReadAndWriteNothing)
{
  Texture2D* plain = Make(16, 16, kTexFormatRGBA32, false);
  Texture2D* mipped = Make(16, 16, kTexFormatRGBA32, true);
  FillBytes(*plain, 3);
  FillBytes(*mipped, 3);
  std::vector<uint8_t> before(plain->GetRawImageData(), plain->GetRawImageData() + plain->GetCompleteImageSize());
  std::vector<ColorRGBA32> colors(256, ColorRGBA32(9, 9, 9, 9));
  // Without mips level 1 is the first missing one; the mipped texture has levels 0 to 4, so there
  // it is 5. The array is source and target in turn, and its 9s must outlast the failed reads.
  plain->SetPixels32(1, colors.data(), 256);
  mipped->SetPixels32(5, colors.data(), 256);
  EXPECT_FALSE(plain->GetPixels32(1, colors.data(), 256));
  EXPECT_FALSE(mipped->GetPixels32(5, colors.data(), 256));
  EXPECT_EQ(std::memcmp(plain->GetRawImageData(), before.data(), before.size()), 0);
  EXPECT_EQ(colors[0], ColorRGBA32(9, 9, 9, 9));
  // A level written and read back whole.
  plain->SetPixels32(0, colors.data(), 256);
  std::vector<ColorRGBA32> back(256);
  ASSERT_TRUE(plain->GetPixels32(0, back.data(), 256));
  EXPECT_EQ(back, colors);
  // Too short an array is refused rather than read past.
  LogCapture log;
  // One short of the 16 x 16 = 256 colours the level needs.
  plain->SetPixels32(0, colors.data(), 255);
  EXPECT_EQ(log.Count("SetPixels32 called with invalid number of pixels in the array"), 1u);
}

TEST_F(Texture2DPixelsTest, ReadPixelsClipsToTheTextureAndChecksItsArguments)
{
  Texture2D* texture = Make(64, 64, kTexFormatARGB32);
  struct Case { const char* name; int x, y, w, h, destX, destY; int left, bottom, width, height; };
  // A left edge of -10 moves to 0 and the width is cut to the texture's 64, while destX stays as
  // asked. Starting at destination row 20, only 64 - 20 = 44 of the 90 rows fit.
  const Case cases[] = {
    {"left of the screen", -10, 0, 100, 10, 0, 0, 0, 0, 64, 10},
    {"inside", 5, 6, 10, 12, 3, 4, 5, 6, 10, 12},
    {"past the top", 0, 0, 8, 90, 0, 20, 0, 0, 8, 44},
  };
  for (const Case& c : cases)
  {
    m_Device.device().reads.clear();
    texture->ReadPixels(0, c.x, c.y, c.w, c.h, c.destX, c.destY, false, false);
    ASSERT_EQ(m_Device.device().reads.size(), 1u) << c.name;
    const ReadbackDevice::Read& r = m_Device.device().reads[0];
    EXPECT_EQ(r.left, c.left) << c.name;
    EXPECT_EQ(r.bottom, c.bottom) << c.name;
    EXPECT_EQ(r.width, c.width) << c.name;
    EXPECT_EQ(r.height, c.height) << c.name;
    EXPECT_EQ(r.destX, c.destX) << c.name;
    EXPECT_EQ(r.destY, c.destY) << c.name;
  }

  struct Refusal { const char* name; Texture2D* texture; int image, destX, destY; const char* message; };
  // The texture has a single image, so index 1 is the first undefined one, and destX 64 is the
  // first column past a width of 64.
  const Refusal refusals[] = {
    {"RGBA32", Make(8, 8, kTexFormatRGBA32), 0, 0, 0, "Unsupported image format - the texture needs to be ARGB32 or RGB24"},
    {"image 1", texture, 1, 0, 0, "ReadPixels called on undefined image 1 (valid values are 0 - 0"},
    {"destination past the right", texture, 0, 64, 0, "Trying to read pixels out of bounds"},
    {"negative destination", texture, 0, 0, -3, "Trying to read pixels out of bounds"},
  };
  for (const Refusal& r : refusals)
  {
    m_Device.device().reads.clear();
    LogCapture log;
    r.texture->ReadPixels(r.image, 0, 0, 8, 8, r.destX, r.destY, false, false);
    // The arguments are checked before the device is asked, so a refused call leaves no read
    // behind.
    EXPECT_TRUE(m_Device.device().reads.empty()) << r.name;
    EXPECT_EQ(log.Count(r.message), 1u) << r.name << ": " << log.Text();
  }
}

TEST_F(Texture2DPixelsTest, ReadPixelsFlipsOnlyTheRectangleItRead)
{
  Texture2D* texture = Make(8, 8, kTexFormatARGB32);
  // Screen rows 10 to 13 land in texture rows 2 to 5; the flip then reverses their order, so row 5
  // ends up with 10.
  texture->ReadPixels(0, 0, 10, 4, 4, 2, 2, true, false);
  // Read rows were 10..13 bottom up; flipped, the rectangle's bottom row holds 13.
  EXPECT_EQ(ColorRGBA32(texture->GetPixel(0, 2, 2)).r, 13);
  EXPECT_EQ(ColorRGBA32(texture->GetPixel(0, 2, 5)).r, 10);
}

TEST_F(Texture2DPixelsTest, CompressPicksDXT1OrDXT5ByAlpha)
{
  ScopedCaps caps;
  gGraphicsCaps.hasS3TCCompression = true;
  struct Case { int format; bool mips; int compressed; };
  // The format's alpha channel decides, not the colours: the ARGB32 texture is filled with opaque
  // red and still becomes DXT5. Whether it has mips is kept.
  const Case cases[] = {{kTexFormatRGB24, false, kTexFormatDXT1}, {kTexFormatARGB32, true, kTexFormatDXT5}};
  for (const Case& c : cases)
  {
    Texture2D* texture = Make(8, 8, c.format, c.mips);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        texture->SetPixel(0, x, y, ColorRGBAf(1, 0, 0, 1));
    // Forgets earlier uploads, so the single one counted below belongs to Compress.
    m_Device.device().Clear();
    texture->Compress(false);
    EXPECT_EQ(texture->GetTextureFormat(), c.compressed);
    EXPECT_EQ(texture->HasMipMap(), c.mips);
    EXPECT_EQ(ColorRGBA32(texture->GetPixel(0, 5, 5)), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(m_Device.device().uploads.size(), 1u);
  }
  Texture2D* locked = Make(8, 8, kTexFormatRGB24);
  locked->SetName("locked");
  locked->SetIsReadable(false);
  LogCapture log;
  locked->Compress(true);
  EXPECT_EQ(locked->GetTextureFormat(), kTexFormatRGB24);
  EXPECT_EQ(log.Count("Texture 'locked' is not readable, Compress will not work."), 1u);
}

TEST_F(Texture2DPixelsTest, ApplyNoLongerReadableRebuildsUploadsAndDropsTheTexels)
{
  Texture2D* texture = Make(128, 128, kTexFormatARGB32, true);
  texture->SetName("apply");
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      texture->SetPixel(0, x, y, (x + y) % 2 ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 1));
  m_Device.device().Clear();
  // Order matters here: the mips are rebuilt, the result is uploaded, and only then are the texels
  // dropped. The upload below holds the new level 1 although the texture itself has no data left.
  texture->Apply(true, true);
  ASSERT_EQ(m_Device.device().uploads.size(), 1u);
  const TextureRecordingDevice::Upload& upload = m_Device.device().uploads[0];
  // Level 1 pixel (0, 0) averages the two white and two black texels.
  size_t level1 = CalculateMipMapOffset(128, 128, kTexFormatARGB32, 1);
  // ARGB32 stores alpha first, so + 1 is red. Two texels of 255 and two of 0 average 127.5.
  EXPECT_NEAR(upload.bytes[level1 + 1], 128, 2);
  EXPECT_EQ(texture->GetRawImageData(), nullptr);
  LogCapture log;
  texture->GetPixel(0, 0, 0);
  EXPECT_EQ(log.Count("Texture 'apply' is not readable"), 1u);
}

TEST_F(Texture2DPixelsTest, ResizeToNothingSucceedsAndNonReadableRefuses)
{
  Texture2D* texture = Make(8, 8, kTexFormatARGB32);
  // An empty size is a valid request, and the texture can grow again afterwards.
  EXPECT_TRUE(texture->Resize(0, 0, kTexFormatARGB32, false));
  EXPECT_EQ(texture->GetDataWidth(), 0);
  EXPECT_TRUE(texture->Resize(32, 16, kTexFormatRGB24, true));
  // The longer side sets the count: 32, 16, 8, 4, 2 and 1 make six levels.
  EXPECT_EQ(texture->GetMipmapCount(), 6);
  texture->SetIsReadable(false);
  LogCapture log;
  EXPECT_FALSE(texture->Resize(4, 4, kTexFormatARGB32, false));
  EXPECT_EQ(log.Count("Texture is not readable."), 1u);
  EXPECT_EQ(texture->GetDataWidth(), 32);
}

TEST_F(Texture2DPixelsTest, ExtractImageUnscaledPadsWithTheLastRowAndColumn)
{
  Texture2D* texture = Make(2, 2, kTexFormatRGBA32);
  texture->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
  texture->SetPixel(0, 1, 0, ColorRGBAf(0, 1, 0, 1));
  texture->SetPixel(0, 0, 1, ColorRGBAf(0, 0, 1, 1));
  texture->SetPixel(0, 1, 1, ColorRGBAf(1, 1, 1, 1));
  ImageBuffer out(4, 4, kTexFormatRGBA32);
  ASSERT_TRUE(texture->ExtractImageScaled(&out, false, 0));
  // The 2 x 2 picture fills the lower left of the 4 x 4 buffer and its edges repeat outward. (3,
  // 0) takes the green of (1, 0), (0, 3) the blue of (0, 1), and (3, 3) the white corner.
  EXPECT_EQ(GetImagePixel32(out.GetImageData(), 4, 4, kTexFormatRGBA32, true, 3, 0), ColorRGBA32(0, 255, 0, 255));
  EXPECT_EQ(GetImagePixel32(out.GetImageData(), 4, 4, kTexFormatRGBA32, true, 0, 3), ColorRGBA32(0, 0, 255, 255));
  EXPECT_EQ(GetImagePixel32(out.GetImageData(), 4, 4, kTexFormatRGBA32, true, 3, 3), ColorRGBA32(255, 255, 255, 255));
}
