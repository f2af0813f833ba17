/*
 * Saves textures to serialized files, loads them back and compares both the resulting object and
 * the calls that reached a recording graphics device. The usual path is Sample, a
 * SerializedFileWriter, a file on disk and then Load, whose awake step uploads the texture. The
 * damage and shape tests build the file in memory instead, overwrite header fields at fixed
 * offsets and write the bytes out themselves. Source and loaded textures report to the same
 * device, so its record is cleared before a step whose calls are counted.
 */
#include "TextureTestSupport.h"
#include "Serialize/SerializedFileTestSupport.h"
#include "Support/LogCapture.h"

namespace
{
class Texture2DFileTest : public SerializedFileTest
{
protected:
  TextureRecordingDevice& device() { return m_Device.device(); }

  // Builds a filled texture ready to be written. The settings get distinctive values so that a
  // field lost on the way through the file shows up in a comparison. Nothing is uploaded here, so
  // a texture marked as not readable still holds its bytes when the writer or Bytes asks for them.
  Texture2D* Sample(int w, int h, int format, bool mips, bool readable)
  {
    Texture2D* texture = Keep(MakeStored<Texture2D>(Texture2D::kClassID));
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(w, h, format, mips ? kTexInitMipMap : 0, 1));
    FillBytes(*texture, 11);
    texture->SetIsReadable(readable);
    texture->GetSettings().m_FilterMode = 2;
    texture->GetSettings().m_Aniso = 4;
    texture->GetSettings().m_MipBias = -0.25f;
    texture->GetSettings().m_WrapMode = 1;
    texture->SetLightmapFormat(2);
    texture->SetStoredColorSpaceNoApply(1);
    return texture;
  }
  // Returns a copy, so the result stays valid after the texture releases or replaces its own
  // buffer.
  std::vector<uint8_t> Bytes(const Texture2D& texture)
  {
    const uint8_t* data = texture.GetRawImageData();
    return std::vector<uint8_t>(data, data + texture.GetCompleteImageSize());
  }

  bool WriteFileBytes(const std::string& name, const SerializedFileWriter::Bytes& bytes)
  {
    FILE* out = std::fopen(Path(name).c_str(), "wb");
    if (out == nullptr)
      return false;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return true;
  }

  ScopedCurrentDevice<TextureRecordingDevice> m_Device;
};

// Object data offsets of a texture with an empty name.
constexpr size_t kWidthAt = 4, kHeightAt = 8, kCompleteSizeAt = 12, kFormatAt = 16, kImageCountAt = 24, kBlobCountAt = 56;
}

TEST_F(Texture2DFileTest, WrittenAndReadBackInBothByteOrders)
{
  for (bool bigEndian : {false, true})
  {
    Texture2D* source = Sample(8, 4, kTexFormatRGBA32, true, true);
    std::vector<uint8_t> expected = Bytes(*source);
    SerializedFileWriter writer(9, bigEndian);
    writer.AddObject(1, *source);
    std::string name = bigEndian ? "big.asset" : "little.asset";
    ASSERT_TRUE(writer.WriteToFile(Path(name)));
    // From here on the record holds just what the load does, which lets the upload count below be
    // exact.
    device().Clear();
    Texture2D* loaded = Load<Texture2D>(name, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDataWidth(), 8);
    EXPECT_EQ(loaded->GetDataHeight(), 4);
    EXPECT_EQ(loaded->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_TRUE(loaded->HasMipMap());
    EXPECT_EQ(loaded->GetImageCount(), 1);
    // The whole mip chain at four bytes a texel: 8x4 takes 128, 4x2 takes 32, 2x1 takes 8 and 1x1
    // takes 4, 172 bytes together.
    EXPECT_EQ(loaded->GetCompleteImageSize(), 128 + 32 + 8 + 4);
    EXPECT_EQ(Bytes(*loaded), expected);
    EXPECT_TRUE(loaded->GetSettings() == source->GetSettings());
    EXPECT_EQ(loaded->GetLightmapFormat(), 2);
    EXPECT_EQ(loaded->GetStoredColorSpace(), 1);
    // The awake after load uploaded it.
    ASSERT_EQ(device().uploads.size(), 1u) << bigEndian;
    EXPECT_EQ(device().uploads[0].bytes, expected);
    EXPECT_EQ(device().uploads[0].usage, 2);
  }
}

// RGBA32 texels come back byte for byte from a big-endian file, as the test above shows, but a 565
// texel is one 16-bit word, so its two bytes change places during the round trip.
TEST_F(Texture2DFileTest, SixteenBitFormatsAreSwappedWordByWordFromBigEndianFiles)
{
  Texture2D* source = Sample(4, 4, kTexFormatRGB565, false, true);
  std::vector<uint8_t> stored = Bytes(*source);
  SerializedFileWriter writer(9, true);
  writer.AddObject(1, *source);
  ASSERT_TRUE(writer.WriteToFile(Path("565.asset")));
  Texture2D* loaded = Load<Texture2D>("565.asset", 1);
  ASSERT_NE(loaded, nullptr);
  std::vector<uint8_t> read = Bytes(*loaded);
  // Must stop the test on a mismatch, because the loop indexes both buffers in pairs up to i + 1.
  ASSERT_EQ(read.size(), stored.size());
  for (size_t i = 0; i < read.size(); i += 2)
  {
    EXPECT_EQ(read[i], stored[i + 1]);
    EXPECT_EQ(read[i + 1], stored[i]);
  }
}

TEST_F(Texture2DFileTest, ALyingOrShortBlobLeavesTheTextureEmpty)
{
  // An offset2 of 0 means there is no second patch. Zero is free for this because the first field
  // patched, the width, starts at 4.
  struct Case { size_t offset; int32_t value; const char* what; size_t offset2 = 0; int32_t value2 = 0; };
  // The undamaged texture is 8x8 RGBA32 without mips, 256 bytes in one image. A width of 64 would
  // need 64 * 8 * 4 = 2048 bytes, three images would need 768, and a blob count of 100 cannot hold
  // even one image.
  const Case cases[] = {
    {kWidthAt, 64, "width larger than the data"},
    {kHeightAt, -5, "negative height"},
    {kCompleteSizeAt, 16, "image size below its chain"},
    {kFormatAt, 99, "invalid format"},
    {kImageCountAt, 3, "more images than bytes"},
    {kImageCountAt, 0, "no image for the bytes"},
    {kBlobCountAt, 0x7FFFFFF0, "blob count past the file"},
    {kBlobCountAt, 100, "blob count short of the images"},
    {kHeightAt, 0, "a width without a height and no bytes", kBlobCountAt, 0},
  };
  int file = 0;
  for (const Case& c : cases)
  {
    Texture2D* source = Sample(8, 8, kTexFormatRGBA32, false, true);
    SerializedFileWriter writer;
    writer.AddObject(1, *source);
    SerializedFileWriter::Layout layout;
    SerializedFileWriter::Bytes bytes = writer.Build(&layout);
    // The fields are patched in the finished file image, so the writer has no chance to correct or
    // reject them.
    std::memcpy(&bytes[layout.objectStarts[0] + c.offset], &c.value, 4);
    if (c.offset2 != 0)
      std::memcpy(&bytes[layout.objectStarts[0] + c.offset2], &c.value2, 4);
    std::string name = "damaged" + std::to_string(file++) + ".asset";
    ASSERT_TRUE(WriteFileBytes(name, bytes));
    device().Clear();
    LogCapture log;
    Texture2D* loaded = Load<Texture2D>(name, 1);
    // Damaged data does not make the load fail: the object still arrives, but without texels, size
    // or images, and with a single log line.
    ASSERT_NE(loaded, nullptr) << c.what;
    EXPECT_EQ(loaded->GetRawImageData(), nullptr) << c.what;
    EXPECT_EQ(loaded->GetDataWidth(), 0) << c.what;
    EXPECT_EQ(loaded->GetImageCount(), 0) << c.what;
    EXPECT_TRUE(device().uploads.empty()) << c.what;
    EXPECT_EQ(log.Count("does not match its stored size; the texture is left empty"), 1u) << c.what << "\n" << log.Text();
  }
}

TEST_F(Texture2DFileTest, ReadingAgainDropsTheOldDataAndDeviceTextures)
{
  Texture2D* source = Sample(4, 4, kTexFormatRGBA32, false, true);
  SerializedFileWriter writer;
  writer.AddObject(1, *source);
  ASSERT_TRUE(writer.WriteToFile(Path("again.asset")));
  Texture2D* loaded = Load<Texture2D>("again.asset", 1);
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(loaded->IsUploaded());
  device().Clear();
  ASSERT_TRUE(manager->RereadObjectFromFile(*loaded));
  // At 4x4 the texture has one device texture and no padded twin, so one delete and one upload are
  // expected. The upload carries the flag for a newly created texture because the old one was
  // deleted first.
  EXPECT_EQ(device().deletes, std::vector<TextureID>{loaded->GetUnscaledTextureID()});
  EXPECT_EQ(device().uploads.size(), 1u);
  EXPECT_EQ(device().uploads[0].flags, 1);
}

TEST_F(Texture2DFileTest, ANonReadableTextureIsReadFromItsFileAgainAfterADeviceReset)
{
  Texture2D* source = Sample(4, 4, kTexFormatRGBA32, false, false);
  // Taken from the source, since the loaded texture gives up its own bytes once they are uploaded.
  std::vector<uint8_t> expected = Bytes(*source);
  SerializedFileWriter writer;
  writer.AddObject(1, *source);
  ASSERT_TRUE(writer.WriteToFile(Path("reset.asset")));
  Texture2D* loaded = Load<Texture2D>("reset.asset", 1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetRawImageData(), nullptr);   // dropped after upload
  // Settings changed while running survive the re-read.
  loaded->SetFilterMode(0);
  // The file holds filter 2, wrap 1 and bias -0.25. The running values differ from all three, so a
  // re-read that overwrote them would be noticed.
  loaded->SetWrapMode(0);
  loaded->SetMipMapBias(2.0f);
  device().Clear();
  Texture::ReuploadAllTextures();
  // Other live textures may be uploaded again too, so the count is a lower bound and the last
  // entry is the one examined.
  ASSERT_GE(device().uploads.size(), 1u);
  EXPECT_EQ(device().uploads.back().bytes, expected);
  EXPECT_EQ(loaded->GetFilterMode(), 0);
  EXPECT_EQ(loaded->GetWrapMode(), 0);
  EXPECT_EQ(loaded->GetMipMapBias(), 2.0f);
  ASSERT_FALSE(device().params.empty());
  // The source texture has filter 2 and wrap 1, so zeros here belong to the loaded one.
  EXPECT_EQ(device().params.back().filter, 0);
  EXPECT_EQ(device().params.back().wrap, 0);
}

TEST_F(Texture2DFileTest, CubeMapsAndVolumeTexturesAreReadOnlyWithTheirShape)
{
  gGraphicsCaps.hasCubeMaps = true;
  Cubemap* cube = Keep(MakeStored<Cubemap>(Cubemap::kClassID));
  cube->Reset();
  ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0));
  FillBytes(*cube, 2);
  Texture3D* volume = Keep(MakeStored<Texture3D>(Texture3D::kClassID));
  volume->Reset();
  ASSERT_TRUE(volume->InitTexture(4, 4, kTexFormatAlpha8, 0, 2));
  FillBytes(*volume, 4);

  struct Case { Texture2D* source; size_t offset; int32_t value; bool kept; const char* what; };
  // An offset of 0 leaves the file as written, which gives one good case for each class. A 3x4
  // Alpha8 slice needs 12 bytes where 16 are stored, so the volume case is wrong in its shape and
  // not short of data.
  const Case cases[] = {
    {cube, 0, 0, true, "six square faces"},
    {cube, kImageCountAt, 3, false, "three faces (and bytes for three)"},
    {cube, kWidthAt, 2, false, "faces that are not square"},
    {volume, 0, 0, true, "two power-of-two slices"},
    {volume, kWidthAt, 3, false, "a slice width that is not a power of two"},
  };
  int file = 0;
  for (const Case& c : cases)
  {
    SerializedFileWriter writer;
    writer.AddObject(1, *c.source);
    SerializedFileWriter::Layout layout;
    SerializedFileWriter::Bytes bytes = writer.Build(&layout);
    int32_t blob = 0;
    std::memcpy(&blob, &bytes[layout.objectStarts[0] + kBlobCountAt], 4);
    if (c.offset != 0)
      std::memcpy(&bytes[layout.objectStarts[0] + c.offset], &c.value, 4);
    // Six 4x4 RGBA32 faces take 384 bytes, so three of them take 384 / 6 * 3 = 192.
    if (c.offset == kImageCountAt)
    {
      // Make the blob agree with the count so that only the shape is wrong.
      int32_t shorter = blob / 6 * c.value;
      std::memcpy(&bytes[layout.objectStarts[0] + kBlobCountAt], &shorter, 4);
    }
    std::string name = "shape" + std::to_string(file++) + ".asset";
    ASSERT_TRUE(WriteFileBytes(name, bytes));
    device().Clear();
    LogCapture log;
    Texture2D* loaded = Load<Texture2D>(name, 1);
    ASSERT_NE(loaded, nullptr) << c.what;
    EXPECT_EQ(loaded->GetRawImageData() != nullptr, c.kept) << c.what;
    EXPECT_EQ(device().uploads.size(), c.kept ? 1u : 0u) << c.what;
    EXPECT_EQ(log.Count("the texture is left empty"), c.kept ? 0u : 1u) << c.what << "\n" << log.Text();
  }
}
