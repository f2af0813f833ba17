// The transport's bit stream and string codec: the exact bits of values at odd
// offsets, checked reads at the end, right-aligned bit fields.
#include <gtest/gtest.h>
#include <string>
#include "Platform/Transport/BitStream.h"
#include "Support/BitStreamBits.h"
#include "Platform/Transport/StringCodec.h"

namespace
{
std::string Bits(const BitStream& stream) { return BitStreamBits(stream); }

TEST(BitStream, IntegersAndFloatsAreBigEndianAtAnyBitOffset)
{
  BitStream stream;
  // A single leading bit puts the word at bit 1 and the float at bit 17, so neither starts on a
  // byte boundary. The whole stream is 1 + 16 + 32 = 49 bits.
  stream.Write1();
  stream.Write<std::uint16_t>(0x1234);
  stream.Write<float>(1.0f);   // 0x3F800000
  EXPECT_EQ(Bits(stream), "1" "0001001000110100" "00111111100000000000000000000000");
  bool bit = false;
  std::uint16_t word = 0;
  float value = 0;
  ASSERT_TRUE(stream.ReadBit(bit));
  ASSERT_TRUE(stream.Read(word));
  ASSERT_TRUE(stream.Read(value));
  EXPECT_TRUE(bit);
  EXPECT_EQ(word, 0x1234);
  EXPECT_EQ(value, 1.0f);
}

TEST(BitStream, AReadPastTheEndFailsAndLeavesThePositionAlone)
{
  BitStream stream;
  stream.Write<std::uint8_t>(7);
  stream.Write1();
  std::uint16_t word = 0;
  // Nine bits are there and sixteen are asked for. The read takes nothing at all, so the same nine
  // bits can still be read below as a byte and a bit, after which even one more bit is refused.
  ASSERT_FALSE(stream.Read(word));
  EXPECT_EQ(stream.GetReadOffset(), 0u);
  std::uint8_t byte = 0;
  bool bit = false;
  EXPECT_TRUE(stream.Read(byte));
  EXPECT_TRUE(stream.ReadBit(bit));
  EXPECT_FALSE(stream.ReadBit(bit));
  EXPECT_FALSE(stream.IgnoreBits(1));
}

TEST(BitStream, RightAlignedFieldsGiveTheLastBytesLowBits)
{
  // 14 bits of the little-endian bytes of 5: the low byte whole, then 6 low bits of the next.
  const std::uint8_t five[2] = {5, 0};
  BitStream stream;
  stream.WriteBits(five, 14, true);
  EXPECT_EQ(Bits(stream), "00000101" "000000");
  const std::uint8_t high[2] = {0, 0x3F};
  BitStream other;
  // The last byte gives its low six bits, 0x3F, which go out as 111111. Read back, they land in
  // the low bits again, so the result is 0x3F and not 0xFC.
  other.WriteBits(high, 14, true);
  EXPECT_EQ(Bits(other), "00000000" "111111");
  std::uint8_t back[2] = {};
  ASSERT_TRUE(other.ReadBits(back, 14, true));
  EXPECT_EQ(back[1], 0x3F);
}

// Fields written and read a byte at a time against the bit-by-bit definition: every
// start offset, widths across byte boundaries, the source's bits past the field set.
TEST(BitStream, FieldsAtEveryOffsetMatchTheBitByBitDefinition)
{
  const std::uint8_t source[3] = {0x96, 0xC3, 0xFF};
  for (int offset = 0; offset < 8; ++offset)
    for (std::size_t width = 1; width <= 20; ++width)
      for (bool aligned : {true, false})
      {
        BitStream stream;
        std::string expected;
        for (int i = 0; i < offset; ++i)
        {
          // The alternating prefix makes it visible if writing the field disturbs bits already in
          // the stream.
          stream.WriteBit(i % 2 == 0);
          expected += i % 2 == 0 ? '1' : '0';
        }
        stream.WriteBits(source, width, aligned);
        // A closing 1 directly after the field shows that the writer advanced by exactly width
        // bits, and later that the reader did too.
        stream.Write1();
        std::uint8_t back[3] = {};
        for (std::size_t i = 0, left = width; left > 0; ++i)
        {
          const std::size_t bits = left < 8 ? left : 8;
          // For width 12 the second byte, 0xC3, gives four bits: right-aligned they are its low
          // ones, 0011, otherwise its high ones, 1100.
          const std::uint8_t value = bits < 8 && aligned ? std::uint8_t(source[i] << (8 - bits)) : source[i];
          for (std::size_t b = 0; b < bits; ++b)
            expected += (value & (0x80u >> b)) != 0 ? '1' : '0';
          // What a read should return, with unused bits zero. For the same 0xC3 and four bits that
          // is 0x03 right-aligned and 0xC0 otherwise.
          back[i] = bits == 8 ? source[i] : aligned ? std::uint8_t(source[i] & ((1u << bits) - 1)) : std::uint8_t(source[i] & (0xFF00u >> bits));
          left -= bits;
        }
        expected += '1';
        ASSERT_EQ(Bits(stream), expected) << "offset " << offset << " width " << width << " aligned " << aligned;
        ASSERT_TRUE(stream.IgnoreBits(std::size_t(offset)));
        // Filled with a pattern beforehand, so a reader that left the unused bits of the last byte
        // untouched would be caught.
        std::uint8_t read[3] = {0x5A, 0x5A, 0x5A};
        ASSERT_TRUE(stream.ReadBits(read, width, aligned));
        for (std::size_t i = 0; i < (width + 7) / 8; ++i)
          EXPECT_EQ(read[i], back[i]) << "offset " << offset << " width " << width << " aligned " << aligned << " byte " << i;
        bool last = false;
        EXPECT_TRUE(stream.ReadBit(last));
        EXPECT_TRUE(last);
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
      }
}

TEST(StringCodec, TextRoundTripsAndHostileCountsAreRefused)
{
  BitStream stream;
  stream.Write1();
  EncodeTransportString("lobby", 4096, stream);
  bool bit = false;
  stream.ReadBit(bit);
  std::string text;
  ASSERT_TRUE(DecodeTransportString(text, 4096, stream));
  EXPECT_EQ(text, "lobby");

  // A count above the limit, and one past the bytes left.
  for (std::uint16_t count : {std::uint16_t(5000), std::uint16_t(40)})
  {
    // Built by hand in the codec's layout, a 16-bit count and then the bytes. 5000 breaks the
    // limit of 4096; 40 is within it, but only three bytes follow. Both must clear the output and
    // put the read position back before the count.
    BitStream hostile;
    hostile.Write<std::uint16_t>(count);
    hostile.WriteBytes("abc", 3);
    std::string out = "kept?";
    EXPECT_FALSE(DecodeTransportString(out, 4096, hostile)) << count;
    EXPECT_EQ(out, "");
    EXPECT_EQ(hostile.GetReadOffset(), 0u);
  }
}
}
