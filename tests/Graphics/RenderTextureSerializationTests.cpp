/*
 * Pins down where each field of a stored render texture lies, then damages two of them in the
 * written bytes and loads the result. Reading the raw bytes catches a change of field order that a
 * plain round trip would miss.
 */
#include "TextureTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Serialize/SerializedFileTestSupport.h"

namespace
{
class RenderTextureFileTest : public SerializedFileTest
{
protected:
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

// Object data offsets of a render texture with an empty name: the depth format comes
// before the colour format.
constexpr size_t kWidthAt = 4, kHeightAt = 8, kDepthAt = 12, kColorAt = 16, kCubeAt = 20, kSettingsAt = 24;
}

TEST_F(RenderTextureFileTest, DescriptionIsStoredInItsOrderAndReadBack)
{
  RenderTexture* source = Keep(MakeStored<RenderTexture>(RenderTexture::kClassID));
  // No name is given, since a longer one would push every field past the fixed offsets.
  source->Reset();
  source->SetWidth(128);
  source->SetHeight(64);
  source->SetDepthFormat(kDepthFormat16);
  source->SetColorFormat(kRTFormatARGBHalf);
  source->SetFilterMode(2);
  SerializedFileWriter writer;
  writer.AddObject(1, *source);
  SerializedFileWriter::Layout layout;
  SerializedFileWriter::Bytes bytes = writer.Build(&layout);
  auto word = [&](size_t at) {
    int32_t value;
    // Copied bytewise because the position in the buffer need not be aligned for an int.
    std::memcpy(&value, &bytes[layout.objectStarts[0] + at], 4);
    return value;
  };
  EXPECT_EQ(word(kWidthAt), 128);
  EXPECT_EQ(word(kHeightAt), 64);
  EXPECT_EQ(word(kDepthAt), kDepthFormat16);
  EXPECT_EQ(word(kColorAt), kRTFormatARGBHalf);
  // The cube flag is a single byte; word() would also take in the three bytes behind it.
  EXPECT_EQ(bytes[layout.objectStarts[0] + kCubeAt], 0);
  EXPECT_EQ(word(kSettingsAt), 2);

  // A colour format past the table and a depth format past 24 bits are mended on reading.
  int32_t badColor = 77, badDepth = 9;
  // Patched in place at the same width, so the offsets already built into the file stay right.
  std::memcpy(&bytes[layout.objectStarts[0] + kColorAt], &badColor, 4);
  std::memcpy(&bytes[layout.objectStarts[0] + kDepthAt], &badDepth, 4);
  ASSERT_TRUE(WriteFileBytes("rt.asset", bytes));
  RenderTexture* loaded = Load<RenderTexture>("rt.asset", 1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetWidth(), 128);
  EXPECT_EQ(loaded->GetHeight(), 64);
  // 77 falls back to ARGB32 and 9 to the 24-bit depth, while the sound fields around them load
  // unchanged.
  EXPECT_EQ(loaded->GetColorFormat(), kRTFormatARGB32);
  EXPECT_EQ(loaded->GetDepthFormat(), kDepthFormat24);
  EXPECT_EQ(loaded->GetFilterMode(), 2);
  EXPECT_FALSE(loaded->IsCreated());
}
