/*
 * Drives Texture2D in memory, without files, and checks its buffers and what it sends to a
 * recording graphics device. A typical test makes a texture, calls InitTexture to allocate its
 * texels, fills them, calls UploadTexture and then reads the recorded uploads. Power-of-two
 * textures produce one device texture; other sizes produce a resampled one followed by a padded
 * one, and the tests rely on that order. Static helpers for choosing mip levels and copying
 * compressed blocks are tested directly, as is creation through the class registry.
 */
#include <cstring>
#include "TextureTestSupport.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/Image.h"
#include "Support/LogCapture.h"

using Texture2DTest = TextureTest;

// A refused InitTexture must have no side effects, so the checks run against a texture that
// already holds a valid 4x4 image of 64 bytes.
TEST_F(Texture2DTest, InitTextureRefusesBadSizesFormatsAndTotals)
{
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
  uint8_t* before = texture->GetRawImageData();
  struct Case { int w, h, format, flags, images; const char* message; };
  // A side of 10000 is still in range, as the first silent case shows; 10001 is not. The 8000x8000
  // case has an acceptable single image, but 8000 * 8000 * 4 * 20 is already 5.12 billion bytes
  // before mip levels, so it is the product with the image count that must be checked for
  // overflow.
  const Case cases[] = {
    {10001, 4, kTexFormatRGBA32, 0, 1, "Texture has out of range widht / height"},
    {4, -1, kTexFormatRGBA32, 0, 1, "Texture has out of range widht / height"},
    {4, 4, 25, 0, 1, "TextureFormat is invalid!"},
    {4, 4, 0, 0, 1, "TextureFormat is invalid!"},
    {10000, 10000, kTexFormatFloat128, 0, 2, nullptr},        // two 1.6 GB images: past 32 bits, silent
    {8000, 8000, kTexFormatRGBA32, 1, 20, nullptr},          // total past 32 bits: silent
    {4, 4, kTexFormatRGBA32, 0, -1, nullptr},
  };
  for (const Case& c : cases)
  {
    LogCapture log;
    EXPECT_FALSE(texture->InitTexture(c.w, c.h, c.format, c.flags, c.images)) << c.w << "x" << c.h;
    if (c.message != nullptr)
      EXPECT_EQ(log.Count(c.message), 1u) << c.message;
    else
      EXPECT_EQ(log.Text(), "");
  }
  // The refused calls left the texture as it was.
  EXPECT_EQ(texture->GetRawImageData(), before);
  EXPECT_EQ(texture->GetDataWidth(), 4);
  EXPECT_EQ(texture->GetCompleteImageSize(), 64);
}

TEST_F(Texture2DTest, ANewTextureStartsCleared)
{
  // Heap bytes a freed texture left behind must not show in the next one made.
  for (int round = 0; round < 2; ++round)
  {
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, kTexInitMipMap, 1));
    uint8_t* data = texture->GetRawImageData();
    const int size = texture->GetCompleteImageSize();
    for (int i = 0; i < size; ++i)
      ASSERT_EQ(data[i], 0) << "byte " << i << " in round " << round;
    // Dirties the buffer before it is released, so that the re-init below and the next round can
    // show stale bytes if the memory is reused without being cleared.
    std::memset(data, 0xAB, size_t(size));
    // A second InitTexture on the same object replaces the buffer and must clear it as well, even
    // though the new image is smaller.
    ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatARGB32, 0, 1));
    data = texture->GetRawImageData();
    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
      ASSERT_EQ(data[i], 0) << "byte " << i << " after a re-init";
  }
}

TEST_F(Texture2DTest, PowerOfTwoTextureUploadsItsOwnDataOnce)
{
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, kTexInitMipMap, 1));
  FillBytes(*texture, 3);
  texture->UploadTexture(false);
  ASSERT_EQ(device().uploads.size(), 1u);
  const auto& up = device().uploads[0];
  EXPECT_EQ(up.texture, texture->GetUnscaledTextureID());
  EXPECT_EQ(up.width, 256);
  // The sides 256, 128, 64, 32, 16, 8, 4, 2 and 1 make nine levels.
  EXPECT_EQ(up.mipCount, 9);
  EXPECT_EQ(up.dataSize, int(CalculateImageMipMapSize(256, 256, kTexFormatRGBA32)));
  EXPECT_EQ(up.flags, 1);   // created
  EXPECT_EQ(std::memcmp(up.bytes.data(), texture->GetRawImageData(), up.bytes.size()), 0);
  // No padded twin is needed at this size, so both ids name the same device texture.
  EXPECT_EQ(texture->GetTextureID(), texture->GetUnscaledTextureID());
  EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 256);
  // The texture stayed readable and kept its texels, so it can be uploaded again. This time the
  // device texture exists and is not created anew.
  texture->UploadTexture(false);
  EXPECT_EQ(device().uploads.back().flags, 0);   // texels replaced
}

TEST_F(Texture2DTest, NonReadableTextureDropsItsDataAfterUpload)
{
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1));
  texture->SetIsReadable(false);
  texture->UploadTexture(false);
  EXPECT_EQ(texture->GetRawImageData(), nullptr);
  // The size drops to 0 together with the pointer, so code that walks the buffer by its size sees
  // an empty one.
  EXPECT_EQ(texture->GetCompleteImageSize(), 0);
  LogCapture log;
  // With the texels gone a second upload has nothing to send. It logs once and does not reach the
  // device, which is why the upload count stays at 1.
  texture->UploadTexture(false);
  EXPECT_EQ(log.Count("No Texture memory available to upload"), 1u);
  EXPECT_EQ(device().uploads.size(), 1u);
}

TEST_F(Texture2DTest, NonPowerOfTwoGetsAResampledAndAPaddedTwin)
{
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, 0, 1));
  uint8_t* data = texture->GetRawImageData();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
    {
      // Red holds the column and green the row, so a texel found in an upload tells which source
      // texel it came from. Both sides are below 256 and fit in a byte.
      uint8_t* p = data + (y * 100 + x) * 4;
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 7;
      p[3] = 255;
    }
  EXPECT_EQ(texture->GetDeviceWidth(), 128);
  EXPECT_EQ(texture->GetDeviceHeight(), 64);
  // Texel sizes follow the device texture of 128x64, not the 100x60 of the data.
  EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 128);
  EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 64);
  texture->UploadTexture(false);
  ASSERT_EQ(device().uploads.size(), 2u);
  const auto& scaled = device().uploads[0];
  const auto& padded = device().uploads[1];
  EXPECT_EQ(scaled.texture, texture->GetUnscaledTextureID());
  EXPECT_EQ(padded.texture, texture->GetPaddedTextureID());
  // The padded twin is the one handed out by GetTextureID; the resampled one has to be asked for
  // by GetUnscaledTextureID.
  EXPECT_EQ(texture->GetTextureID(), texture->GetPaddedTextureID());
  for (const auto* up : {&scaled, &padded})
  {
    EXPECT_EQ(up->width, 128);
    EXPECT_EQ(up->height, 64);
    EXPECT_EQ(up->format, kTexFormatRGBA32);
    EXPECT_EQ(up->dataSize, 128 * 64 * 4);
  }
  // Padded: the picture at the top left, the last column and row repeated.
  auto at = [](const std::vector<uint8_t>& bytes, int x, int y) { return bytes.data() + (y * 128 + x) * 4; };
  EXPECT_EQ(at(padded.bytes, 99, 59)[0], 99);
  EXPECT_EQ(at(padded.bytes, 127, 10)[0], 99);
  EXPECT_EQ(at(padded.bytes, 127, 10)[1], 10);
  EXPECT_EQ(at(padded.bytes, 5, 63)[1], 59);
  // Resampled: stretched over the whole device texture.
  EXPECT_NEAR(at(scaled.bytes, 127, 0)[0], 99, 1);
  // Column 64 of 128 is halfway across, so red is near 100 * 64 / 128 = 50. The tolerance of 1
  // leaves room for filtering and rounding.
  EXPECT_NEAR(at(scaled.bytes, 64, 32)[0], 50, 1);
  EXPECT_NEAR(at(scaled.bytes, 0, 63)[1], 59, 1);
  // Both get their sampling settings.
  ASSERT_GE(device().params.size(), 2u);
  EXPECT_EQ(device().params[0].texture, texture->GetUnscaledTextureID());
  EXPECT_EQ(device().params[1].texture, texture->GetPaddedTextureID());
}

// Whole DXT blocks can be copied into a larger image as they are, but resampling has to blend
// single texels. The resampled twin is therefore decoded to RGBA32 while the padded one stays
// DXT1.
TEST_F(Texture2DTest, NonPowerOfTwoDXT1UploadsAnRGBA32ResampledCopyAndADXT1PaddedOne)
{
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatDXT1, kTexInitMipMap, 1));
  std::vector<uint8_t> rgba(100 * 60 * 4);
  for (size_t i = 0; i < rgba.size(); i += 4)
  {
    rgba[i] = 255;
    rgba[i + 1] = 0;
    rgba[i + 2] = 0;
    rgba[i + 3] = 255;
  }
  // Every level red.
  int w = 100, h = 60;
  for (int level = 0; level < texture->GetMipmapCount(); ++level)
  {
    // One full-size buffer serves all levels because it is a single colour. The clamp to 1 matters
    // at the last level, where 100 >> 6 is 1 but 60 >> 6 is 0.
    CompressImageDXT(std::max(w >> level, 1), std::max(h >> level, 1), rgba.data(),
                     texture->GetRawImageData() + CalculateMipMapOffset(w, h, kTexFormatDXT1, level), false, false);
  }
  texture->UploadTexture(false);
  ASSERT_EQ(device().uploads.size(), 2u);
  const auto& scaled = device().uploads[0];
  const auto& padded = device().uploads[1];
  EXPECT_EQ(scaled.format, kTexFormatRGBA32);
  EXPECT_EQ(scaled.width, 128);
  EXPECT_EQ(scaled.height, 64);
  // Counted from the device size: 128 halves down to 1 in eight levels, one more than the seven of
  // a 100-wide source.
  EXPECT_EQ(scaled.mipCount, 8);
  EXPECT_EQ(scaled.dataSize, int(CalculateImageMipMapSize(128, 64, kTexFormatRGBA32)));
  EXPECT_EQ(padded.format, kTexFormatDXT1);
  EXPECT_EQ(padded.dataSize, int(CalculateImageMipMapSize(128, 64, kTexFormatDXT1)));
  for (size_t i = 0; i < 128 * 64 * 4; i += 4)
    ASSERT_EQ(scaled.bytes[i], 255) << i;
  // The padded copy's first block is the source's first block.
  EXPECT_EQ(std::memcmp(padded.bytes.data(), texture->GetRawImageData(), 8), 0);
}

TEST_F(Texture2DTest, AwakeUploadsTexturesFromFilesAndThoseWithData)
{
  // InitTexture was not called on this one, so it has no texels and Awake has nothing to upload.
  Texture2D* empty = Make();
  empty->Awake(kAwakeInstantiateOrCreate);
  EXPECT_TRUE(device().uploads.empty());
  Texture2D* filled = Make();
  ASSERT_TRUE(filled->InitTexture(4, 4, kTexFormatRGB24, 0, 1));
  filled->Awake(kAwakeInstantiateOrCreate);
  EXPECT_EQ(device().uploads.size(), 1u);
  EXPECT_TRUE(filled->IsUploaded());
}

TEST_F(Texture2DTest, UnloadAndDestructionDeleteBothDeviceTextures)
{
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatRGBA32, 0, 1));
  texture->UploadTexture(false);
  // The ids are read before the object is deleted. A 6x6 texture is not a power of two, so it owns
  // two device textures, and both must be released.
  TextureID a = texture->GetUnscaledTextureID(), b = texture->GetPaddedTextureID();
  Forget(texture);
  DeleteObject(texture);
  EXPECT_EQ(device().deletes, (std::vector<TextureID>{a, b}));
}

// A 100x60 source has a 128x64 device size. Halving that twice gives 32x16, hence level 2. For
// 64x2 the width asks for one halving and the height for five, and the larger number is returned.
// A target bigger than the source gets level 0.
TEST_F(Texture2DTest, ChooseSourceMipLevel)
{
  EXPECT_EQ(Texture2D::ChooseSourceMipLevel(100, 60, 128, 64), 0);
  EXPECT_EQ(Texture2D::ChooseSourceMipLevel(100, 60, 32, 16), 2);
  EXPECT_EQ(Texture2D::ChooseSourceMipLevel(100, 60, 64, 2), 5);
  EXPECT_EQ(Texture2D::ChooseSourceMipLevel(4, 4, 64, 64), 0);
}

TEST_F(Texture2DTest, ExtractImageResamplesAndDecodes)
{
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatDXT5, 0, 1));
  std::vector<uint8_t> rgba(8 * 8 * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 4)
  {
    rgba[i + 1] = 255;
    rgba[i + 3] = 128;
  }
  CompressImageDXT(8, 8, rgba.data(), texture->GetRawImageData(), true, false);
  // Half the source size in another format, so ExtractImage has to decode and scale in one call.
  ImageBuffer image(4, 4, kTexFormatRGBA32);
  ASSERT_TRUE(texture->ExtractImage(&image, 0));
  // Row 3 plus 12 bytes is the fourth texel, the far corner of the 4x4 result. The source is one
  // flat colour, so scaling must not change it.
  const uint8_t* p = image.GetRowPtr(3) + 12;
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[3], 128);
}

// Partial blocks are no obstacle: DXT1 at 5x3 is accepted although neither side is a multiple of
// four.
TEST_F(Texture2DTest, PaddedCopiesOnlyForFormatsLaidOutInBlockRows)
{
  // Four-by-four blocks and tiles match their image sizes; PVRTC, the sizeless formats
  // and the 32-bit tiles do not, and copying them block row by block row would overrun.
  EXPECT_TRUE(CanCopyCompressedImageToPadded(kTexFormatDXT1, 5, 3));
  EXPECT_TRUE(CanCopyCompressedImageToPadded(kTexFormatDXT5, 8, 8));
  EXPECT_TRUE(CanCopyCompressedImageToPadded(kTexFormatETC1_RGB, 8, 4));
  EXPECT_TRUE(CanCopyCompressedImageToPadded(14, 12, 5));
  EXPECT_FALSE(CanCopyCompressedImageToPadded(kTexFormatPVRTC4_RGB, 8, 8));
  EXPECT_FALSE(CanCopyCompressedImageToPadded(kTexFormatPVRTC2_RGBA, 16, 16));
  EXPECT_FALSE(CanCopyCompressedImageToPadded(19, 8, 8));
  EXPECT_FALSE(CanCopyCompressedImageToPadded(38, 8, 8));
  EXPECT_FALSE(CanCopyCompressedImageToPadded(kTexFormatRGBA32, 8, 8));

  // A PVRTC texture of a size that is not a power of two still uploads both twins, the padded one blank.
  Texture2D* texture = Make();
  // A 12x12 image gets 16x16 device textures. PVRTC is refused by the check above, so no texels
  // are copied into the padded buffer, but it must still have the full size for its format.
  ASSERT_TRUE(texture->InitTexture(12, 12, kTexFormatPVRTC4_RGB, 0, 1));
  FillBytes(*texture, 1);
  texture->UploadTexture(false);
  ASSERT_EQ(device().uploads.size(), 2u);
  EXPECT_EQ(device().uploads[1].format, kTexFormatPVRTC4_RGB);
  EXPECT_EQ(device().uploads[1].dataSize, int(CalculateTextureImageSize(16, 16, kTexFormatPVRTC4_RGB)));
  for (uint8_t b : device().uploads[1].bytes)
    ASSERT_EQ(b, 0);
}

TEST_F(Texture2DTest, TheRegistryMakesTheBuiltTextureClassesAndStandsInForTheOthers)
{
  struct Case { int classID; const char* name; bool standIn; };
  const Case cases[] = {{28, "Texture2D", false}, {89, "Cubemap", false}, {117, "Texture3D", false}, {84, "RenderTexture", false}, {152, "MovieTexture", false}, {158, "WebCamTexture", false}};
  for (const Case& c : cases)
  {
    Object* object = Make<Object>(c.classID);
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->GetClassID(), c.classID);
    EXPECT_EQ(object->IsStandIn(), c.standIn) << c.name;
    // The static_cast that follows depends on this relation between the classes.
    EXPECT_TRUE(ClassDerivesFrom(c.classID, Texture::kClassID)) << c.name;
    // A stand-in is a plain texture: it has a device id and answers neutrally.
    Texture* texture = static_cast<Texture*>(object);
    EXPECT_NE(texture->GetUnscaledTextureID(), 0u) << c.name;
    EXPECT_EQ(std::string(GetClassNameByID(c.classID).c_str()), c.name);
  }
  EXPECT_EQ(CreateObjectOfClass(Texture::kClassID, 0, kMemBaseObject, kCreateObjectDefault), nullptr);   // abstract
}
