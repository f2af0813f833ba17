/*
 * Checks the size rules, uploads and device flags of cube maps and volume textures by initialising
 * them, uploading and reading back what the recording device was handed. Expected byte counts are
 * the mip chain of one image times the number of images. A device without cube maps, or a cube map
 * without six images, must lead to no upload and leave the texture marked as not uploaded.
 */
#include "TextureTestSupport.h"
#include "Support/LogCapture.h"

using CubemapTest = TextureTest;

TEST_F(CubemapTest, FacesMustBeSquarePowersOfTwo)
{
  Cubemap* cube = Make<Cubemap>();
  struct Case { int w, h; const char* message; };
  const Case cases[] = {
    {48, 48, "Texture has non-power of two size"},
    {64, 48, "Texture has non-power of two size"},   // the power-of-two test comes first
    {64, 32, "Cubemap faces must be square"},
  };
  // A log capture per case keeps the counts apart. 64 x 48 breaks both rules but must log the
  // first message; 64 x 32 passes the power-of-two test and fails on squareness.
  for (const Case& c : cases)
  {
    LogCapture log;
    EXPECT_FALSE(cube->InitTexture(c.w, c.h, kTexFormatRGBA32, 0));
    EXPECT_EQ(log.Count(c.message), 1u) << c.w << "x" << c.h;
  }
  ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, kTexInitMipMap));
  EXPECT_EQ(cube->GetImageCount(), 6);
  EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
}

TEST_F(CubemapTest, UploadsSixFacesClampedAndKeepsThemWhenNotReadable)
{
  gGraphicsCaps.hasCubeMaps = true;
  Cubemap* cube = Make<Cubemap>();
  ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, kTexInitMipMap));
  FillBytes(*cube, 5);
  cube->SetIsReadable(false);
  // Repeat is written straight into the settings, so the clamp seen below has to come from the
  // upload itself.
  cube->GetSettings().m_WrapMode = kTexWrapRepeat;
  cube->UploadTexture(false);
  ASSERT_EQ(device().uploads.size(), 1u);
  const auto& up = device().uploads[0];
  EXPECT_STREQ(up.kind, "Cube");
  // One face is 256 + 64 + 16 + 4 = 340 bytes over the four levels 8, 4, 2, 1; six faces make
  // 2040.
  EXPECT_EQ(up.faceSize, int(CalculateImageMipMapSize(8, 8, kTexFormatRGBA32)));
  EXPECT_EQ(up.dataSize, up.faceSize * 6);
  EXPECT_EQ(up.width, 8);
  EXPECT_EQ(up.mipCount, 4);
  EXPECT_EQ(up.flags, 1);
  EXPECT_EQ(cube->GetWrapMode(), kTexWrapClamp);
  ASSERT_FALSE(device().params.empty());
  EXPECT_EQ(device().params.back().wrap, kTexWrapClamp);
  EXPECT_EQ(device().params.back().dimension, kTexDimCUBE);
  EXPECT_NE(cube->GetRawImageData(5), nullptr);
  EXPECT_TRUE(cube->IsUploaded());
}

TEST_F(CubemapTest, NothingReachesADeviceWithoutCubeMaps)
{
  gGraphicsCaps.hasCubeMaps = false;
  Cubemap* cube = Make<Cubemap>();
  ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0));
  // Drops whatever was recorded so far, so the empty lists below speak for UploadTexture alone.
  device().Clear();
  cube->UploadTexture(true);
  EXPECT_TRUE(device().uploads.empty());
  EXPECT_TRUE(device().params.empty());
  EXPECT_FALSE(cube->IsUploaded());
}

TEST_F(CubemapTest, ACubeMapWithoutSixFacesIsRefused)
{
  gGraphicsCaps.hasCubeMaps = true;
  Cubemap* cube = Make<Cubemap>();
  // Sized through the base form: three images only.
  ASSERT_TRUE(cube->Texture2D::InitTexture(4, 4, kTexFormatRGBA32, 0, 3));
  LogCapture log;
  cube->UploadTexture(true);
  // The faces are square, so it is the count of 3 that trips the check; the log holds the text of
  // the condition.
  EXPECT_EQ(log.Count("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"), 1u);
  EXPECT_TRUE(device().uploads.empty());
  EXPECT_FALSE(cube->IsUploaded());
}

using Texture3DTest = TextureTest;

TEST_F(Texture3DTest, SizesAndUpload)
{
  Texture3D* volume = Make<Texture3D>();
  {
    LogCapture log;
    EXPECT_FALSE(volume->InitTexture(16, 16, kTexFormatARGB32, 0, 12));
    EXPECT_EQ(log.Count("Texture has non-power of two size"), 1u);
  }
  ASSERT_TRUE(volume->InitTexture(16, 16, kTexFormatARGB32, 0, 8));
  EXPECT_EQ(volume->GetImageCount(), 8);
  // The size of one slice, 1024 bytes; the upload below carries eight of them, 8192.
  EXPECT_EQ(volume->GetCompleteImageSize(), 16 * 16 * 4);
  FillBytes(*volume, 9);
  volume->SetIsReadable(false);
  volume->UploadTexture(false);
  ASSERT_EQ(device().uploads.size(), 1u);
  const auto& up = device().uploads[0];
  EXPECT_STREQ(up.kind, "3D");
  EXPECT_EQ(up.dataSize, 16 * 16 * 4 * 8);
  EXPECT_EQ(up.depth, 8);
  EXPECT_EQ(up.mipCount, 1);
  EXPECT_EQ(up.bytes[7], uint8_t(9 + 7 * 7));
  EXPECT_NE(volume->GetRawImageData(), nullptr);   // kept
  EXPECT_EQ(device().params.back().dimension, kTexDim3D);
}

TEST_F(Texture3DTest, MipCountFollowsTheLargestOfTheThreeSizes)
{
  Texture3D* volume = Make<Texture3D>();
  ASSERT_TRUE(volume->InitTexture(4, 4, kTexFormatAlpha8, kTexInitMipMap, 32));
  volume->UploadTexture(false);
  ASSERT_EQ(device().uploads.size(), 1u);
  // The depth of 32 rules: 32, 16, 8, 4, 2, 1 are six levels, where 4 x 4 alone would give three.
  // The data still holds a slice's own chain, 16 + 4 + 1 = 21 bytes, times 32.
  EXPECT_EQ(device().uploads[0].mipCount, 6);
  EXPECT_EQ(device().uploads[0].dataSize, int(CalculateImageMipMapSize(4, 4, kTexFormatAlpha8)) * 32);
}

TEST_F(Texture3DTest, TheFirstUploadCreatesTheDeviceTextureLaterOnesReplaceIt)
{
  Texture3D* volume = Make<Texture3D>();
  ASSERT_TRUE(volume->InitTexture(2, 2, kTexFormatRGBA32, 0, 2));
  volume->UploadTexture(false);
  volume->UploadTexture(false);
  // Passing true asks for creation again, so the flag returns to 1 though the texture exists.
  volume->UploadTexture(true);
  ASSERT_EQ(device().uploads.size(), 3u);
  EXPECT_EQ(device().uploads[0].flags, 1);
  EXPECT_EQ(device().uploads[1].flags, 0);
  EXPECT_EQ(device().uploads[2].flags, 1);
}
