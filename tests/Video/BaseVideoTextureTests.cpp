/*
 * Checks how a video texture sizes its memory, converts YUV pictures and hands frames to the
 * device, using WebCamTexture as the concrete class and a device that records uploads and
 * deletions. InitVideoMemory must come first: it makes the frame buffer that YuvToRGBA fills and
 * that UploadFrameBuffer and ExtractImage read. Buffer rows run bottom-up, and PixelBytes gives a
 * pixel as alpha, red, green, blue. The recorded uploads add up over calls, so tests clear them
 * before counting those of a later step.
 */
#include "VideoTestSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Support/LogCapture.h"

using BaseVideoTextureTest = VideoTextureTest;

TEST_F(BaseVideoTextureTest, FrameSizesGiveDeviceBufferAndUVScale)
{
  struct Case { int w, h, deviceW, deviceH, bufferW, bufferH; float u, v; };
  // Device sides are the frame's rounded up to powers of two, and the buffer gets one spare column
  // or row where the frame is smaller than that. 320 x 240 gives 512 x 256 on the device, a 321 x
  // 241 buffer and scales 320/512 = 0.625 and 240/256 = 0.9375.
  const Case cases[] = {
    {320, 240, 512, 256, 321, 241, 0.625f, 0.9375f},
    {256, 256, 256, 256, 256, 256, 1.0f, 1.0f},
    {255, 1, 256, 1, 256, 1, 255.0f / 256.0f, 1.0f},
    {17, 31, 32, 32, 18, 32, 17.0f / 32.0f, 31.0f / 32.0f},
  };
  for (const Case& c : cases)
  {
    WebCamTexture* t = Make<WebCamTexture>();
    device().uploads.clear();
    ASSERT_TRUE(t->InitVideoMemory(c.w, c.h)) << c.w << "x" << c.h;
    EXPECT_EQ(t->GetPaddedWidth(), c.deviceW);
    EXPECT_EQ(t->GetPaddedHeight(), c.deviceH);
    EXPECT_EQ(t->GetBufferWidth(), c.bufferW);
    EXPECT_EQ(t->GetBufferHeight(), c.bufferH);
    EXPECT_FLOAT_EQ(t->GetUVScaleX(), c.u);
    EXPECT_FLOAT_EQ(t->GetUVScaleY(), c.v);
    // The device texture starts opaque black.
    ASSERT_EQ(device().uploads.size(), 1u);
    const auto& up = device().uploads[0];
    EXPECT_EQ(up.width, c.deviceW);
    EXPECT_EQ(up.height, c.deviceH);
    ASSERT_EQ(up.bytes.size(), size_t(c.deviceW) * c.deviceH * 4);
    EXPECT_EQ(up.bytes[0], 255);
    EXPECT_EQ(up.bytes[1] | up.bytes[2] | up.bytes[3], 0);
    EXPECT_EQ(up.bytes[up.bytes.size() - 4], 255);
    EXPECT_EQ(PixelBytes(*t, c.w - 1, c.h - 1), (std::vector<int>{255, 0, 0, 0}));
  }
}

TEST_F(BaseVideoTextureTest, OverflowingSizesAllocateNothing)
{
  WebCamTexture* t = Make<WebCamTexture>();
  LogCapture log;
  // 65536 x 65536 is 2^32 pixels, too many for 32 bits even before the four bytes of each are
  // counted.
  EXPECT_FALSE(t->InitVideoMemory(1 << 16, 1 << 16));
  EXPECT_NE(log.Text().find("integer overflow in multiplication"), std::string::npos);
  EXPECT_EQ(t->GetFrameBuffer(), nullptr);
  EXPECT_TRUE(device().uploads.empty());
  ImageBuffer image(4, 4, kTexFormatARGB32);
  // With no frame buffer, extracting reports failure and uploading does nothing; neither may touch
  // the null pointer.
  EXPECT_FALSE(t->ExtractImage(&image));
  t->UploadFrameBuffer();
  EXPECT_TRUE(device().uploads.empty());
}

TEST_F(BaseVideoTextureTest, YuvColoursFollowTheTables)
{
  struct Case { uint8_t y, u, v; int r, g, b; };
  // Luma 235 gives 298 * 219 >> 8 = 254, so video white ends at 254 and not 255. In the red row,
  // luma 81 gives 75 and V 240 adds 179, which makes 254, while green and blue fall to -1 and -2
  // and are clamped to 0. The last two rows use values outside the nominal video range.
  const Case cases[] = {
    {16, 128, 128, 0, 0, 0},
    {235, 128, 128, 254, 254, 254},
    {81, 90, 240, 254, 0, 0},
    {0, 0, 0, 0, 135, 0},
    {255, 255, 255, 255, 125, 255},
  };
  for (const Case& c : cases)
  {
    WebCamTexture* t = Make<WebCamTexture>();
    ASSERT_TRUE(t->InitVideoMemory(2, 2));
    // One U and one V sample serve all four pixels, as the picture keeps its default chroma
    // shifts.
    uint8_t y[4] = {c.y, c.y, c.y, c.y}, u[1] = {c.u}, v[1] = {c.v};
    YuvPicture picture;
    picture.y = y;
    picture.u = u;
    picture.v = v;
    picture.width = picture.height = 2;
    picture.yStride = 2;
    picture.uvStride = 1;
    t->YuvToRGBA(picture);
    EXPECT_EQ(PixelBytes(*t, 1, 1), (std::vector<int>{255, c.r, c.g, c.b})) << int(c.y) << "," << int(c.u) << "," << int(c.v);
  }
}

TEST_F(BaseVideoTextureTest, PictureStandsUprightAndEdgesAreReplicated)
{
  WebCamTexture* t = Make<WebCamTexture>();
  ASSERT_TRUE(t->InitVideoMemory(3, 3));  // device 4x4, buffer 4x4
  // Top picture row white, the rest black; chroma neutral. The odd width and height
  // make the last pairs reach past the picture.
  uint8_t y[9] = {235, 235, 235, 16, 16, 16, 16, 16, 16};
  // Chroma sides round up: a 3 x 3 picture needs 2 x 2 samples, the last of them covering just the
  // odd column or row.
  uint8_t u[4] = {128, 128, 128, 128}, v[4] = {128, 128, 128, 128};
  YuvPicture picture;
  picture.y = y;
  picture.u = u;
  picture.v = v;
  picture.width = picture.height = 3;
  picture.yStride = 3;
  picture.uvStride = 2;
  t->YuvToRGBA(picture);
  // Drops the black upload made by InitVideoMemory, so that the count below covers the frame
  // alone.
  device().uploads.clear();
  t->UploadFrameBuffer();
  // Buffer row 2 is the picture's top row (bottom-up texture).
  EXPECT_EQ(PixelBytes(*t, 0, 2)[1], 254);
  EXPECT_EQ(PixelBytes(*t, 0, 0)[1], 0);
  // The spare row copies the last frame row, the spare column the last pixel of each row.
  EXPECT_EQ(PixelBytes(*t, 1, 3)[1], 254);
  EXPECT_EQ(PixelBytes(*t, 3, 2)[1], 254);
  EXPECT_EQ(PixelBytes(*t, 3, 0)[1], 0);
  ASSERT_EQ(device().uploads.size(), 1u);
  // The frame goes up as a partial update of the whole 4 x 4 buffer, spare column and row
  // included.
  EXPECT_TRUE(device().uploads[0].sub);
  EXPECT_EQ(device().uploads[0].width, 4);
  EXPECT_EQ(device().uploads[0].height, 4);
  EXPECT_TRUE(t->DidUpdateThisFrame());
  ImageBuffer image(3, 3, kTexFormatRGBA32);
  ASSERT_TRUE(t->ExtractImage(&image));
  // RGBA32 puts red in byte 0, where the buffer has alpha. Row 2 is still the white one, so
  // extraction keeps the bottom-up order.
  EXPECT_EQ(image.GetRowPtr(2)[0], 254);
}

TEST_F(BaseVideoTextureTest, SubsampledChromaUsesItsOwnSteps)
{
  // 4:4:4: each column its own chroma; 4:2:2: each row its own chroma row.
  for (int shiftX : {0, 1})
  {
    WebCamTexture* t = Make<WebCamTexture>();
    ASSERT_TRUE(t->InitVideoMemory(2, 2));
    uint8_t y[4] = {81, 81, 81, 81};
    // Row 0 red chroma, row 1 neutral.
    uint8_t u444[4] = {90, 90, 128, 128}, v444[4] = {240, 240, 128, 128};
    // With 4:2:2 both pixels of a row share one sample, so each chroma row is a single byte and
    // uvStride is 1.
    uint8_t u422[2] = {90, 128}, v422[2] = {240, 128};
    YuvPicture picture;
    picture.y = y;
    picture.u = shiftX == 0 ? u444 : u422;
    picture.v = shiftX == 0 ? v444 : v422;
    picture.width = picture.height = 2;
    picture.yStride = 2;
    picture.uvStride = shiftX == 0 ? 2 : 1;
    picture.chromaShiftX = shiftX;
    picture.chromaShiftY = 0;
    t->YuvToRGBA(picture);
    EXPECT_EQ(PixelBytes(*t, 0, 1)[1], 254) << shiftX;   // top row: red
    // Luma 81 with neutral chroma gives 75 in each colour, well below the 254 of a row that took
    // the red chroma.
    EXPECT_LT(PixelBytes(*t, 0, 0)[1], 100) << shiftX;   // bottom row: grey
  }
}

TEST_F(BaseVideoTextureTest, WidePicturesGiveTheFormulaForEveryChromaPair)
{
  // Every U, V pair (U along the chroma columns, V down the chroma rows) under luma that
  // walks all values, 4:2:0 and 4:2:2; the widths leave a part row after the wide steps.
  auto expected = [](int y, int u, int v) {
    // Fixed point with 8 fraction bits. The shift rounds negative values down, and just the chroma
    // terms add 128 to round to nearest; an implementation must do the same at each step, since
    // the comparison below is exact.
    const int l = (298 * (y - 16)) >> 8;
    const int cu = u - 128, cv = v - 128;
    const int r = std::clamp(l + ((409 * cv + 128) >> 8), 0, 255);
    const int g = std::clamp(l - ((100 * cu + 128) >> 8) - ((208 * cv + 128) >> 8), 0, 255);
    const int b = std::clamp(l + ((516 * cu + 128) >> 8), 0, 255);
    return 0xFFu | uint32_t(r) << 8 | uint32_t(g) << 16 | uint32_t(b) << 24;
  };
  struct Case { int width, shiftY, lumaStep; };
  // 511 and more columns give at least 256 chroma columns, enough for every U value; 45 gives 23
  // and tests a short row.
  const Case cases[] = {{512, 1, 0}, {519, 1, 64}, {511, 0, 128}, {45, 1, 192}};
  for (const Case& c : cases)
  {
    // Makes 256 chroma rows in either format, one for each V value: 512 picture rows when two
    // share a chroma row, 256 when each has its own.
    const int height = 512 >> (1 - c.shiftY);
    const int chromaWidth = (c.width + 1) / 2, chromaHeight = 256;
    std::vector<uint8_t> y(size_t(c.width) * height), u(size_t(chromaWidth) * chromaHeight), v(u.size());
    // The luma wraps at 256. Its slope along rows and columns, and the different start in each
    // case, bring other luma values to the same chroma pairs.
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < c.width; ++col)
        y[size_t(row) * c.width + col] = uint8_t(col + 3 * row + c.lumaStep);
    for (int row = 0; row < chromaHeight; ++row)
      for (int col = 0; col < chromaWidth; ++col)
      {
        u[size_t(row) * chromaWidth + col] = uint8_t(col);
        v[size_t(row) * chromaWidth + col] = uint8_t(row);
      }
    WebCamTexture* t = Make<WebCamTexture>();
    ASSERT_TRUE(t->InitVideoMemory(c.width, height));
    YuvPicture picture;
    picture.y = y.data();
    picture.u = u.data();
    picture.v = v.data();
    picture.width = c.width;
    picture.height = height;
    picture.yStride = c.width;
    picture.uvStride = chromaWidth;
    picture.chromaShiftX = 1;
    picture.chromaShiftY = c.shiftY;
    t->YuvToRGBA(picture);
    // Stops after five wrong pixels, so that a broken conversion does not flood the log.
    int wrong = 0;
    for (int row = 0; row < height && wrong < 5; ++row)
    {
      // Picture row 0 is the last frame row of the buffer. Rows are GetBufferWidth() apart, not
      // c.width: a 519 wide frame has a spare column.
      const uint32_t* out = t->GetFrameBuffer() + size_t(height - 1 - row) * size_t(t->GetBufferWidth());
      const size_t chromaRow = size_t(row >> c.shiftY) * chromaWidth;
      for (int col = 0; col < c.width && wrong < 5; ++col)
      {
        const uint32_t want = expected(y[size_t(row) * c.width + col], u[chromaRow + col / 2], v[chromaRow + col / 2]);
        if (out[col] != want)
        {
          ++wrong;
          ADD_FAILURE() << "width " << c.width << " row " << row << " column " << col << ": " << std::hex << out[col] << " not " << want;
        }
      }
    }
  }
}

TEST_F(BaseVideoTextureTest, FrameStepClearsUpdatedAndDestructionDeletesTheDeviceTexture)
{
  WebCamTexture* t = Make<WebCamTexture>();
  ASSERT_TRUE(t->InitVideoMemory(4, 4));
  // InitVideoMemory already counts as an update; the next frame step, with no new picture, clears
  // it.
  EXPECT_TRUE(t->DidUpdateThisFrame());
  BaseVideoTexture::UpdateAllVideoTextures();
  EXPECT_FALSE(t->DidUpdateThisFrame());
  // Read before the deletion, as the texture cannot be asked afterwards.
  const TextureID id = t->GetTextureID();
  // Emptied first, so that the list keeps no pointer to the texture destroyed on the next line.
  made.clear();
  DeleteObject(t);
  EXPECT_NE(std::find(device().deletes.begin(), device().deletes.end(), id), device().deletes.end());
  // The list no longer holds it.
  BaseVideoTexture::UpdateAllVideoTextures();
}

TEST_F(BaseVideoTextureTest, AMaterialGivenTheTextureBeforeItPlaysTakesItsFrameScale)
{
  // The links carry a later size change from the texture to the materials that hold it; they are
  // removed again at the end, so that other tests do not run with them.
  InstallTexEnvTextureLinks();
  WebCamTexture* t = Make<WebCamTexture>();
  const int id = FastPropertyName("_EarlyVideoTex").index;
  const int stID = FastPropertyName("_EarlyVideoTex_ST").index;
  PropertySheet sheet;
  TexEnv* env = SetSheetTexture(sheet, id, t);
  EXPECT_FLOAT_EQ(env->GetUVScale().x, 1.0f);
  // The frame arrives later: 320 x 240 inside 512 x 256.
  ASSERT_TRUE(t->InitVideoMemory(320, 240));
  // The texture is not set again: the TexEnv obtained earlier must pick up the new scale by
  // itself.
  EXPECT_FLOAT_EQ(env->GetUVScale().x, 0.625f);
  EXPECT_FLOAT_EQ(env->GetUVScale().y, 0.9375f);
  const Vector4f st = sheet.GetVector(stID);
  EXPECT_FLOAT_EQ(st.x, 0.625f) << "the scale-offset vector the programs read follows too";
  EXPECT_FLOAT_EQ(st.y, 0.9375f);
  // Takes the texture out of the sheet while the links are still installed; the sheet is a local
  // and goes away when the test returns.
  SetSheetTexture(sheet, id, nullptr);
  UninstallTexEnvTextureLinks();
}
