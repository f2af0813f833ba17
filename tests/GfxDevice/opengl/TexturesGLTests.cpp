/*
 * Uploads small textures through the device and checks what reaches OpenGL, what is drawn from it
 * and what can be read back. Most upload tests either draw the texture with Show and sample the
 * picture, or count and inspect the texture calls in a GLCallRecorder. NewTexture registers each
 * id so that TearDown can delete it. The memory fitting is also tested on its own through
 * FitTextureToMemory, which works on a plain struct and needs no device. Capability flags and the
 * video memory size are overwritten just before the upload they are meant to influence.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Support/LogCapture.h"

// Texture upload (formats, decoding, fitting into memory) and read-back.
namespace
{
// Fixture with a window to draw into and a list of the textures a test has made, which lets a test
// return early without its own clean-up.
class TexturesGL : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    if (IsSkipped() || m_Device == nullptr)
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
    PrepareFlatFrame(*m_Device);
  }

  // A full-screen quad showing the texture on unit 0 (texels point-sampled).
  std::vector<uint8_t> Show(TextureID texture)
  {
    // Nearest filtering and clamping keep texel colours unmixed, so a pixel inside a texel's area
    // can be compared with that texel directly.
    m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    m_Device->SetTexture(0, texture, kTexDim2D);
    m_Device->ImmediateColor(1, 1, 1, 1);
    m_Device->ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
    {
      // Maps the corner range -1..1 to texture coordinates 0..1, so the picture spans the whole
      // texture once.
      m_Device->ImmediateTexCoordAll((c[0] + 1) / 2, (c[1] + 1) / 2, 0);
      m_Device->ImmediateVertex(c[0], c[1], 0);
    }
    m_Device->ImmediateEnd();
    return ReadPixels();
  }

  TextureID NewTexture()
  {
    TextureID id = m_Device->CreateTextureID();
    // Registered before the id is handed out, so an ASSERT that leaves the test early still gets
    // the texture deleted.
    m_Textures.push_back(id);
    return id;
  }

  void TearDown() override
  {
    // TearDown also runs after a skipped or failed SetUp, when there may be no device. The
    // textures go first, before the base class takes its turn.
    if (m_Device != nullptr)
      for (TextureID id : m_Textures)
        m_Device->DeleteTexture(id);
    GLDeviceTest::TearDown();
  }

  std::vector<TextureID> m_Textures;
};

TEST_F(TexturesGL, UncompressedFormatsShowTheirColour)
{
  const struct
  {
    // Texel bytes are in memory order: ARGB32 starts with alpha, and BGR24 {0, 0, 255} has its
    // last byte as red. RGB565 is a little-endian 16-bit value, so {0x00, 0xF8} is 0xF800, the
    // five red bits set.
    int format;
    std::vector<uint8_t> texel;
    int r, g, b;
  } cases[] = {
    {kTexFormatARGB32, {255, 255, 0, 0}, 255, 0, 0},
    {kTexFormatRGBA32, {0, 255, 0, 255}, 0, 255, 0},
    {kTexFormatRGB24, {0, 0, 255}, 0, 0, 255},
    {kTexFormatBGR24, {0, 0, 255}, 255, 0, 0},
    {kTexFormatRGB565, {0x00, 0xF8}, 255, 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.format);
    const TextureID id = NewTexture();
    m_Device->UploadTexture2D(id, kTexDim2D, c.texel.data(), int(c.texel.size()), 1, 1, c.format, 1, 1, 0, 0, 0);
    const std::vector<uint8_t> pixels = Show(id);
    const uint8_t* p = PixelAt(pixels, 64, 32, 32);
    EXPECT_NEAR(p[0], c.r, 1);
    EXPECT_NEAR(p[1], c.g, 1);
    EXPECT_NEAR(p[2], c.b, 1);
  }
}

TEST_F(TexturesGL, DXT1IsTheSameUploadedNativeAndDecoded)
{
  ASSERT_TRUE(gGraphicsCaps.hasS3TCCompression);
  // A 2x2 image in one block: a red and a blue column.
  uint8_t rgba[4 * 4 * 4];
  for (int i = 0; i < 16; ++i)
  {
    // With rows of four texels, i % 2 equals the column's parity, so the colours alternate by
    // column and the first two columns are red and blue.
    const bool red = (i % 2) == 0;
    rgba[i * 4 + 0] = red ? 255 : 0;
    rgba[i * 4 + 1] = 0;
    rgba[i * 4 + 2] = red ? 0 : 255;
    rgba[i * 4 + 3] = 255;
  }
  uint8_t block[8];
  CompressImageDXT(4, 4, rgba, block, false, false);
  const TextureID native = NewTexture();
  // A 2x2 image still takes a full 4x4 block, hence 8 bytes of data for four visible texels.
  m_Device->UploadTexture2D(native, kTexDim2D, block, 8, 2, 2, kTexFormatDXT1, 1, 1, 0, 0, 0);
  std::vector<uint8_t> nativePixels = Show(native);

  // Switching the capability off after the native upload sends the same block down the decoding
  // path.
  gGraphicsCaps.hasS3TCCompression = false;
  const TextureID decoded = NewTexture();
  GLCallRecorder recorder;
  m_Device->UploadTexture2D(decoded, kTexDim2D, block, 8, 2, 2, kTexFormatDXT1, 1, 1, 0, 0, 0);
  EXPECT_EQ(recorder.Count("glCompressedTexImage2DARB"), 0u);
  EXPECT_EQ(recorder.Count("glTexImage2D"), 1u);
  std::vector<uint8_t> decodedPixels = Show(decoded);
  EXPECT_EQ(nativePixels, decodedPixels);
  // Each of the two texels is 32 pixels wide: x = 8 lies in the red one, x = 56 in the blue one.
  EXPECT_GT(PixelAt(decodedPixels, 64, 8, 32)[0], 240);
  EXPECT_GT(PixelAt(decodedPixels, 64, 56, 32)[2], 240);
}

// Block formats desktop GL does not take go up decoded; each block below has columns
// of one colour, so the picture's row order does not matter.
TEST_F(TexturesGL, ETC1AndATCGoUpDecoded)
{
  const struct
  {
    const char* name;
    int format;
    std::vector<uint8_t> block;
    // In the ETC1 case a 4-bit 8 expands to 136, so blue is 136 + 2 = 138 and 136 + 47 = 183. A 15
    // expands to 255 and stays there when the offset is added.
    int column1[3], column2[3];
  } cases[] = {
    // Individual mode: halves (15, 0, 8) and (0, 15, 8), tables 0 and 7, index 0 (+2, +47) in these columns.
    {"ETC1", kTexFormatETC1_RGB, {0xF0, 0x0F, 0x88, 0x1C, 0x10, 0x00, 0x10, 0x02}, {255, 2, 138}, {47, 255, 183}},
    // Colour 0 (31, 31, 0) in 5:5:5, colour 1 blue; column x takes index x.
    {"ATC", kTexFormatATC_RGB, {0xE0, 0x7F, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4}, {170, 167, 85}, {85, 83, 170}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const TextureID id = NewTexture();
    GLCallRecorder recorder;
    m_Device->UploadTexture2D(id, kTexDim2D, c.block.data(), int(c.block.size()), 4, 4, c.format, 1, 1, 0, 0, 0);
    EXPECT_EQ(recorder.Count("glCompressedTexImage2DARB"), 0u);
    const std::vector<uint8_t> pixels = Show(id);
    for (int ch = 0; ch < 3; ++ch)
    {
      // Four texels across 64 pixels are 16 pixels each, so x = 24 is the middle of column 1 and x
      // = 40 the middle of column 2.
      EXPECT_NEAR(PixelAt(pixels, 64, 24, 32)[ch], c.column1[ch], 1);
      EXPECT_NEAR(PixelAt(pixels, 64, 40, 32)[ch], c.column2[ch], 1);
    }
  }
}

TEST_F(TexturesGL, FormatChoiceByCapabilityAndColourSpace)
{
  const struct
  {
    const char* what;
    int format;
    bool packedPixels;
    int colorSpace;
    int usageMode;
    GLenum internal, pixelFormat, pixelType;
  } cases[] = {
    {"ARGB32 as BGRA 8888", kTexFormatARGB32, true, 0, 0, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8},
    {"ARGB32 in sRGB", kTexFormatARGB32, true, 1, 0, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8},
    {"RGB24 in sRGB (linear rendering)", kTexFormatRGB24, true, 2, 0, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {"ARGB4444 without packed pixels", kTexFormatARGB4444, false, 0, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
    {"BGRA32 outside the table", kTexFormatBGRA32, true, 0, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
  };
  // 64 bytes cover a 4x4 image at four bytes per texel, the widest format in the table; narrower
  // ones leave the rest unused.
  std::vector<uint8_t> pixels(4 * 4 * 4, 128);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    gGraphicsCaps.gl.hasPackedPixels = c.packedPixels;
    const TextureID id = NewTexture();
    GLCallRecorder recorder;
    m_Device->UploadTexture2D(id, kTexDim2D, pixels.data(), int(pixels.size()), 4, 4, c.format, 1, 1, 0, c.usageMode, c.colorSpace);
    ASSERT_EQ(recorder.Count("glTexImage2D"), 1u);
    for (const GLCall& call : recorder.Calls())
      if (call.name == "glTexImage2D")
      {
        // glTexImage2D takes the internal format as argument 2, the pixel format as 6 and the
        // pixel type as 7, counted from 0.
        EXPECT_EQ(call.args[2], double(c.internal));
        EXPECT_EQ(call.args[6], double(c.pixelFormat));
        EXPECT_EQ(call.args[7], double(c.pixelType));
      }
  }
}

TEST_F(TexturesGL, ATextureOfAnotherDimensionIsRefused)
{
  LogCapture log;
  GLCallRecorder recorder;
  uint8_t texel[4] = {};
  // The cube dimension is passed to the 2D upload, which must log once and return before any
  // texture call.
  m_Device->UploadTexture2D(NewTexture(), kTexDimCUBE, texel, 4, 1, 1, kTexFormatRGBA32, 1, 1, 0, 0, 0);
  EXPECT_EQ(log.Count("Incorrect texture dimension!"), 1u);
  EXPECT_EQ(recorder.Count("glTexImage2D"), 0u);
}

TEST_F(TexturesGL, ReplacingKeepsStorageAndShortDataUploadsOnlyWhatItHolds)
{
  const TextureID id = NewTexture();
  std::vector<uint8_t> pixels(CalculateImageMipMapSize(8, 8, kTexFormatRGBA32), 200);
  m_Device->UploadTexture2D(id, kTexDim2D, pixels.data(), int(pixels.size()), 8, 8, kTexFormatRGBA32, 4, 1, 0, 0, 0);
  {
    GLCallRecorder recorder;
    // The argument after the mip count is now 0 instead of 1: the four levels (8, 4, 2, 1) are
    // written into the existing storage, and new storage would show up as glTexImage2D.
    m_Device->UploadTexture2D(id, kTexDim2D, pixels.data(), int(pixels.size()), 8, 8, kTexFormatRGBA32, 4, 0, 0, 0, 0);
    EXPECT_EQ(recorder.Count("glTexImage2D"), 0u);
    EXPECT_EQ(recorder.Count("glTexSubImage2D"), 4u);
  }
  // Data that ends after level 1: levels 2 and 3 are not read past its end.
  GLCallRecorder recorder;
  // 8 x 8 x 4 = 256 bytes plus 4 x 4 x 4 = 64 bytes, so 320 bytes are offered while the call still
  // asks for four levels.
  const int shortSize = int(CalculateTextureImageSize(8, 8, kTexFormatRGBA32) + CalculateTextureImageSize(4, 4, kTexFormatRGBA32));
  m_Device->UploadTexture2D(NewTexture(), kTexDim2D, pixels.data(), shortSize, 8, 8, kTexFormatRGBA32, 4, 1, 0, 0, 0);
  EXPECT_EQ(recorder.Count("glTexImage2D"), 2u);
}

// One input for the fitting and its expected result: how many top levels are skipped and the width
// that remains.
struct FitCase
{
  const char* what;
  int size;
  int format;
  float videoMB;
  int maxTextureSize;
  bool reduced;
  int firstLevel;
  int uploadSize;
};

TEST(FitTextureToMemoryGL, SkipsLevelsForMemoryAndSize)
{
  // At 4096 the RGBA32 chain needs 65536 KB plus a third, 87381 KB. The limit is 0.4 of video
  // memory: 104857 KB at 256 MB, but 52428 KB at 128 MB. One skipped level brings the need down to
  // about 21845 KB, which fits.
  const FitCase cases[] = {
    {"4096 RGBA32 at 256 MB (87381 KB of 104857)", 4096, kTexFormatRGBA32, 256.0f, 8192, false, 0, 4096},
    {"4096 RGBA32 at 128 MB", 4096, kTexFormatRGBA32, 128.0f, 8192, true, 1, 2048},
    {"4096 RGBA32 over a 2048 limit", 4096, kTexFormatRGBA32, 1024.0f, 2048, true, 1, 2048},
    {"Alpha8 is only limited by size", 4096, kTexFormatAlpha8, 4.0f, 8192, false, 0, 4096},
  };
  for (const FitCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    TextureFitGL fit;
    fit.sourceFormat = fit.uploadFormat = c.format;
    fit.mipCount = CalculateMipMapCount(c.size, c.size);
    fit.width = fit.height = c.size;
    fit.videoMemoryMB = c.videoMB;
    fit.maxTextureSize = c.maxTextureSize;
    testing::internal::CaptureStdout();
    const bool reduced = FitTextureToMemory(fit);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(reduced, c.reduced);
    EXPECT_EQ(fit.firstLevel, c.firstLevel);
    EXPECT_EQ(fit.uploadWidth, c.uploadSize);
    // No case skips more than one level, so the offset is either 0 or the size of level 0, here
    // 4096 x 4096 x 4 = 67108864 bytes.
    EXPECT_EQ(fit.dataOffset, c.firstLevel == 0 ? 0u : CalculateTextureImageSize(c.size, c.size, c.format));
    EXPECT_EQ(out.find("won't fit, reducing size") != std::string::npos, c.reduced);
  }
  // The line as printed for the 128 MB case.
  TextureFitGL fit;
  fit.sourceFormat = fit.uploadFormat = kTexFormatRGBA32;
  // 4096 is 2 to the power 12, so the chain down to 1x1 has 13 levels.
  fit.mipCount = 13;
  fit.width = fit.height = 4096;
  fit.videoMemoryMB = 128.0f;
  fit.maxTextureSize = 8192;
  testing::internal::CaptureStdout();
  FitTextureToMemory(fit);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Texture2D 4096x4096 won't fit, reducing size (needed mem=87381 used mem=0 allowedmem=52428)\n");
}

TEST_F(TexturesGL, ReadbackTakesAlphaRGBAndARGBOnly)
{
  const float color[4] = {1.0f, 0.0f, 1.0f, 1.0f};
  m_Device->Clear(kGfxClearColor, color, 1.0f, 0);
  const struct
  {
    int format;
    bool ok;
    std::vector<uint8_t> expected;
  } cases[] = {
    {kTexFormatRGB24, true, {255, 0, 255}},
    {kTexFormatARGB32, true, {255, 255, 0, 255}},
    {kTexFormatAlpha8, true, {255}},
    {kTexFormatRGBA32, false, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.format);
    // The 7 is a marker: a byte that still reads 7 was not written. The buffer is sized for four
    // bytes per pixel and so holds each format tried.
    std::vector<uint8_t> data(8 * 8 * 4, 7);
    const int bpp = GetTextureFormatBytesPerPixel(c.format);
    ImageView image(8, 8, 8 * bpp, c.format, data.data());
    // A 2x2 rectangle written at (3, 4) of the image.
    ASSERT_EQ(m_Device->ReadbackImage(image, 10, 10, 2, 2, 3, 4), c.ok);
    if (!c.ok)
    {
      EXPECT_EQ(data[0], 7);
      continue;
    }
    // Row 4, column 3 of an 8-pixel-wide image is pixel 35, so an RGB24 pixel is expected at byte
    // 105 and an ARGB32 one at byte 140.
    const uint8_t* written = data.data() + 4 * 8 * bpp + 3 * bpp;
    EXPECT_EQ(std::vector<uint8_t>(written, written + bpp), c.expected);
    EXPECT_EQ(data[0], 7);
    // A rectangle larger than the image is cut to it.
    EXPECT_TRUE(m_Device->ReadbackImage(image, 0, 0, 64, 64, 6, 6));
  }
  // The pack row length is global GL state; left set, it would change how later pixel reads are
  // laid out in memory.
  GLint rowLength = -1;
  gGL.glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
  EXPECT_EQ(rowLength, 0);
}

TEST_F(TexturesGL, UploadedTexturesCountAgainstTheMemoryOfLaterOnes)
{
  std::vector<uint8_t> pixels(CalculateImageMipMapSize(64, 64, kTexFormatRGBA32), 1);
  const TextureID id = NewTexture();
  m_Device->UploadTexture2D(id, kTexDim2D, pixels.data(), int(pixels.size()), 64, 64, kTexFormatRGBA32, 7, 1, 0, 0, 0);
  // 16 KB plus a third for the mips.
  EXPECT_EQ(m_Device->GetTextureBytes(), 16384 + 16384 / 3);
  // Replacing the contents of the same texture must not add its size a second time.
  m_Device->UploadTexture2D(id, kTexDim2D, pixels.data(), int(pixels.size()), 64, 64, kTexFormatRGBA32, 7, 0, 0, 0, 0);
  EXPECT_EQ(m_Device->GetTextureBytes(), 16384 + 16384 / 3);
  // A tiny video memory: the next texture reports what is in use.
  gGraphicsCaps.videoMemoryMB = 0.05f;
  testing::internal::CaptureStdout();
  m_Device->UploadTexture2D(NewTexture(), kTexDim2D, pixels.data(), int(pixels.size()), 64, 64, kTexFormatRGBA32, 7, 1, 0, 0, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("used mem=21 "), std::string::npos) << out;
  m_Device->DeleteTexture(id);
  // The id was the first one registered; taking it off the list keeps TearDown from deleting it
  // again.
  m_Textures.erase(m_Textures.begin());
  // A second texture at full size would count 21845 bytes, so a total below 16384 shows it was
  // stored reduced.
  EXPECT_LT(m_Device->GetTextureBytes(), 16384);
}

TEST_F(TexturesGL, CubeFacesAndUsageModeTwo)
{
  // Six 1x1 faces, each its own colour.
  uint8_t faces[6][4];
  for (int f = 0; f < 6; ++f)
  {
    // Red identifies the face: face 3 gets 3 x 40 = 120, and face 5 gets 200, which still fits a
    // byte.
    faces[f][0] = uint8_t(40 * f);
    faces[f][1] = 10;
    faces[f][2] = 20;
    faces[f][3] = 255;
  }
  const TextureID cube = NewTexture();
  // The faces lie one after another, 4 bytes each, 24 bytes in total.
  m_Device->UploadTextureCube(cube, &faces[0][0], int(sizeof(faces)), 4, 1, kTexFormatRGBA32, 1, 0, 0);
  uint8_t texel[4] = {};
  // The face targets are consecutive enum values, so adding 3 to positive X picks the fourth face.
  // The read relies on the upload leaving the cube texture bound.
  gGL.glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  EXPECT_EQ(texel[0], 120);

  // Usage mode 2 on a device of two units: DXT5 is decoded, converted, sent as RGBA32.
  gGraphicsCaps.maxTexUnits = 2;
  uint8_t rgba[16 * 4];
  for (int i = 0; i < 16; ++i)
  {
    rgba[i * 4 + 0] = 100;
    rgba[i * 4 + 1] = 50;
    rgba[i * 4 + 2] = 0;
    rgba[i * 4 + 3] = 128;
  }
  uint8_t block[16];
  CompressImageDXT(4, 4, rgba, block, true, false);
  const TextureID id = NewTexture();
  GLCallRecorder recorder;
  m_Device->UploadTexture2D(id, kTexDim2D, block, 16, 4, 4, kTexFormatDXT5, 1, 1, 0, 2, 0);
  EXPECT_EQ(recorder.Count("glCompressedTexImage2DARB"), 0u);
  uint8_t image[16 * 4] = {};   // the whole 4x4 level
  gGL.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
  // Colour x alpha x 4 / 255, at most 255; alpha 255.
  EXPECT_NEAR(image[0], 200, 4);
  // Green is 50 x 128 x 4 / 255, about 100, and red by the same sum about 200. The tolerance of 4
  // absorbs the loss of the DXT colour endpoints.
  EXPECT_NEAR(image[1], 100, 4);
  EXPECT_EQ(image[3], 255);
}
}
