/*
 * Checks how vertex channels are laid out in one block of memory, how that layout changes on a
 * resize, and how the block is stored and read back. Layouts come from a channel mask plus an
 * optional stream template. The transfer tests write a filled block, overwrite single words at
 * known offsets, and read it again: a layout the stored bytes cannot hold must leave the data
 * empty, and several stored streams are merged into one.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Serialize/SerializeTestUtilities.h"

namespace
{
  // A template with positions in stream 0 and normals in stream 1. Offsets and strides are left at
  // 0 for Resize to work out; the last number is the alignment of the stream's start.
  StreamInfoArray TwoStreams()
  {
    StreamInfoArray t = GetDefaultVertexStreams();
    t.streams[0] = {kVertexChannelMaskVertex, 0, 0, 16};
    t.streams[1] = {kVertexChannelMaskNormal, 0, 0, 16};
    t.streams[2] = {0, 0, 0, 16};
    t.streams[3] = {0, 0, 0, 16};
    return t;
  }

  // The input for one Resize call and the layout expected from it. Channel offsets count from the
  // start of the whole block, so they include the offset of the stream.
  struct LayoutCase
  {
    const char* name;
    bool twoStreams;
    uint32_t channels;
    uint32_t count;
    uint32_t size;
    uint32_t stride0;
    uint32_t offset1;
    uint32_t stride1;
    int channelOffsets[kShaderChannelCount];   // -1 absent
  };

  // Mask 0x0B is position, normal and first uv: 12 + 12 + 8 = 32 bytes a vertex, 3200 for 100.
  // With two streams, 3 positions take 36 bytes and the normals start at the next multiple of 16,
  // which is 48; they end at 48 + 36 = 84 with no padding after the last stream. Without vertices
  // the stride is still set. In the last row, mask 0x05 asks for colour, which the template has in
  // no stream, so it is left out.
  const LayoutCase kLayouts[] = {
    {"vertex normal uv x 100", false, 0x0B, 100, 3200, 32, 0, 0, {0, 12, -1, 24, -1, -1}},
    {"all six x 2", false, 0x3F, 2, 120, 60, 0, 0, {0, 12, 24, 28, 36, 44}},
    {"two streams x 3", true, 0x03, 3, 84, 12, 48, 12, {0, 48, -1, -1, -1, -1}},
    {"no channels", false, 0x00, 10, 0, 0, 0, 0, {-1, -1, -1, -1, -1, -1}},
    {"no vertices", false, 0x0B, 0, 0, 32, 0, 0, {0, 12, -1, 24, -1, -1}},
    {"channel no template lists", true, 0x05, 4, 48, 12, 0, 0, {0, -1, -1, -1, -1, -1}},
  };
}

TEST(VertexDataLayout, TableOfLayouts)
{
  for (const LayoutCase& c : kLayouts)
  {
    SCOPED_TRACE(c.name);
    VertexData data;
    StreamInfoArray two = TwoStreams();
    data.Resize(c.count, c.channels, c.twoStreams ? &two : nullptr);
    EXPECT_EQ(data.GetDataSize(), c.size);
    EXPECT_EQ(data.GetStreams().streams[0].stride, c.stride0);
    EXPECT_EQ(data.GetStreams().streams[1].offset, c.offset1);
    EXPECT_EQ(data.GetStreams().streams[1].stride, c.stride1);
    for (int ch = 0; ch < kShaderChannelCount; ++ch)
    {
      const ChannelInfo& info = data.GetChannel(ch);
      if (c.channelOffsets[ch] < 0)
      {
        // An absent channel must also have stride 0, so no stale layout is left behind.
        EXPECT_FALSE(info.IsPresent()) << ch;
        EXPECT_EQ(info.stride, 0u) << ch;
      }
      else
      {
        EXPECT_EQ(info.offset, uint32_t(c.channelOffsets[ch])) << ch;
        EXPECT_EQ(info.stride, ch == 1 && c.twoStreams ? c.stride1 : c.stride0) << ch;
      }
    }
    // The channel set names just the channels a stream lays out.
    for (int ch = 0; ch < kShaderChannelCount; ++ch)
      EXPECT_EQ((data.GetChannelMask() >> ch) & 1u, data.HasChannel(ch) ? 1u : 0u) << ch;
    // The block is 32-byte aligned and carries 16 bytes of slack, even when empty.
    ASSERT_NE(data.GetDataPtr(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32, 0u);
  }
}

TEST(VertexDataLayout, ResizeKeepsAndCopiesVertices)
{
  VertexData data;
  data.Resize(4, 0x0B);
  uint8_t* before = data.GetDataPtr();
  for (uint32_t i = 0; i < data.GetDataSize(); ++i)
    before[i] = uint8_t(i);
  // Resize may move the block, so the bytes are copied out here and the pointer is not used again.
  std::vector<uint8_t> original(before, before + data.GetDataSize());

  // Same set, more vertices: the first four keep their bytes.
  data.Resize(6, 0x0B);
  EXPECT_EQ(data.GetDataSize(), 6u * 32u);
  EXPECT_EQ(0, std::memcmp(data.GetDataPtr(), original.data(), original.size()));

  // A new set: shared channels copied exactly for the smaller count, others gone.
  data.Resize(3, 0x0D);   // vertex, colour, uv
  EXPECT_EQ(data.GetChannelMask(), 0x0Du);
  EXPECT_FALSE(data.GetChannel(kShaderChannelNormal).IsPresent());
  EXPECT_EQ(data.GetStreams().streams[0].stride, 24u);
  for (uint32_t v = 0; v < 3; ++v)
  {
    EXPECT_EQ(0, std::memcmp(data.GetDataPtr() + v * 24, original.data() + v * 32, 12)) << v;
    // The uv moves from offset 24 in a 32-byte vertex to offset 12 + 4 = 16 in a 24-byte one, so
    // each channel has to be copied vertex by vertex.
    EXPECT_EQ(0, std::memcmp(data.GetDataPtr() + data.GetChannel(kShaderChannelTexCoord0).offset + v * 24, original.data() + 24 + v * 32, 8)) << v;
  }
}

TEST(VertexDataLayout, SwapEndiannessTwiceRestoresAndKeepsColours)
{
  VertexData data;
  data.Resize(3, 0x3F);
  // The factor 7 gives neighbouring bytes different values, so swapped bytes can be told from
  // untouched ones.
  for (uint32_t i = 0; i < data.GetDataSize(); ++i)
    data.GetDataPtr()[i] = uint8_t(i * 7 + 1);
  std::vector<uint8_t> original(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
  data.SwapEndianness();
  const uint32_t colour = data.GetChannel(kShaderChannelColor).offset;
  for (uint32_t v = 0; v < 3; ++v)
  {
    // A colour is four single bytes, not a number, so swapping must leave it alone.
    EXPECT_EQ(0, std::memcmp(data.GetDataPtr() + colour + v * 60, original.data() + colour + v * 60, 4)) << "colour bytes move";
    // Positions are 4-byte floats: after the swap the first byte is the former fourth.
    EXPECT_EQ(data.GetDataPtr()[v * 60], original[v * 60 + 3]) << "position not swapped";
  }
  data.SwapEndianness();
  EXPECT_EQ(0, std::memcmp(data.GetDataPtr(), original.data(), original.size()));
}

namespace
{
  // The written form: channels, count, four streams of four words, blob count, bytes.
  const size_t kChannelsAt = 0, kStream0AlignAt = 8 + 12, kBlobCountAt = 8 + 64;

  // Returns the stored bytes of a block filled with 0, 1, 2 and so on, so that a byte read back
  // tells its own position. The block count is followed directly by these bytes.
  MemoryStreamBuffer WrittenVertexData(uint32_t count, uint32_t channels)
  {
    VertexData data;
    data.Resize(count, channels);
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
      data.GetDataPtr()[i] = uint8_t(i);
    return WriteDirect(data);
  }
  void Poke(MemoryStreamBuffer& b, size_t at, uint32_t value) { std::memcpy(&b[at], &value, 4); }
}

TEST(VertexDataTransfer, RoundTripAndChannelsFromStreamMasks)
{
  MemoryStreamBuffer bytes = WrittenVertexData(5, 0x0B);
  {
    VertexData read;
    ReadDirect<DirectBinaryRead>(read, bytes);
    EXPECT_EQ(read.GetVertexCount(), 5u);
    EXPECT_EQ(read.GetChannelMask(), 0x0Bu);
    EXPECT_EQ(read.GetDataSize(), 160u);
    EXPECT_EQ(read.GetDataPtr()[159], 159);
  }
  // A stored channel set of 0 with vertices takes the streams' masks (all six).
  Poke(bytes, kChannelsAt, 0);
  VertexData read;
  ReadDirect<DirectBinaryRead>(read, bytes);
  EXPECT_EQ(read.GetChannelMask(), 0x0Bu) << "stream 0 was written with the mask it holds";
  // Position and normal come first, 12 bytes each.
  EXPECT_EQ(read.GetChannel(kShaderChannelTexCoord0).offset, 24u);
}

TEST(VertexDataTransfer, StoredChannelsNoStreamHoldsAreDropped)
{
  // Stream 0 holds positions only, yet the stored set names all six channels.
  MemoryStreamBuffer bytes = WrittenVertexData(4, 0x01);
  Poke(bytes, kChannelsAt, 0x3F);
  VertexData read;
  ReadDirect<DirectBinaryRead>(read, bytes);
  EXPECT_EQ(read.GetChannelMask(), 0x01u);
  EXPECT_EQ(read.GetVertexSize(), 12u);
  EXPECT_FALSE(read.HasChannel(kShaderChannelTangent));
  // 4 vertices of 12 bytes make 48, so 47 is the last byte.
  EXPECT_EQ(read.GetDataPtr()[47], 47);
}

TEST(VertexDataTransfer, EmptyBlobStillHasSlack)
{
  MemoryStreamBuffer bytes = WrittenVertexData(0, 0);
  VertexData read;
  ReadDirect<DirectBinaryRead>(read, bytes);
  EXPECT_EQ(read.GetDataSize(), 0u);
  EXPECT_NE(read.GetDataPtr(), nullptr);
}

TEST(VertexDataTransfer, RefusesLayoutsTheBlobCannotHold)
{
  struct Damage { const char* name; size_t at; uint32_t value; };
  // 5 vertices of 32 bytes need 160 bytes, so a blob of 100 cannot hold them.
  const Damage cases[] = {
    {"blob shorter than the layout", kBlobCountAt, 100},
    {"align 0", kStream0AlignAt, 0},
    {"align not a power of two", kStream0AlignAt, 24},
  };
  for (const Damage& d : cases)
  {
    SCOPED_TRACE(d.name);
    // Written afresh for each case, so that damage does not carry over to the next.
    MemoryStreamBuffer bytes = WrittenVertexData(5, 0x0B);
    Poke(bytes, d.at, d.value);
    LogCapture log;
    VertexData read;
    ReadDirect<DirectBinaryRead>(read, bytes);
    EXPECT_EQ(read.GetVertexCount(), 0u);
    EXPECT_EQ(read.GetChannelMask(), 0u);
    EXPECT_FALSE(read.HasChannel(kShaderChannelVertex));
    // One message per refused block, not one per stream or channel.
    EXPECT_EQ(log.Count("stream layout does not fit"), 1u) << log.Text();
  }
  // A vertex count whose layout needs more than 4 GB is refused, not wrapped.
  MemoryStreamBuffer bytes = WrittenVertexData(5, 0x0B);
  // The word at 4 is the vertex count. 0x10000000 * 32 is 2^33, which becomes 0 in 32 bits and
  // would then seem to fit the 160-byte blob.
  Poke(bytes, 4, 0x10000000);
  LogCapture log;
  VertexData read;
  ReadDirect<DirectBinaryRead>(read, bytes);
  EXPECT_EQ(read.GetVertexCount(), 0u);
}

TEST(VertexDataTransfer, SeveralStoredStreamsBecomeOne)
{
  VertexData two;
  StreamInfoArray t = TwoStreams();
  // Three vertices put a 12-byte gap between the streams, from 36 to 48, which the merged form
  // must not copy as data.
  two.Resize(3, 0x03, &t);
  for (uint32_t i = 0; i < two.GetDataSize(); ++i)
    two.GetDataPtr()[i] = uint8_t(i);
  MemoryStreamBuffer bytes = WriteDirect(two);
  VertexData read;
  ReadDirect<DirectBinaryRead>(read, bytes);
  EXPECT_EQ(read.GetNonEmptyStreamCount(), 1);
  ASSERT_TRUE(read.HasChannel(kShaderChannelNormal));
  // The normals were 12 bytes apart and are now interleaved with positions, so each side is
  // stepped through with its own stride.
  for (uint32_t v = 0; v < 3; ++v)
    EXPECT_EQ(0, std::memcmp(read.GetChannelPointer(kShaderChannelNormal) + v * read.GetChannel(kShaderChannelNormal).stride,
                             two.GetChannelPointer(kShaderChannelNormal) + v * 12, 12)) << v;
}
