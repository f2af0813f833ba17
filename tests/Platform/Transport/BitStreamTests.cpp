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
  other.WriteBits(high, 14, true);
  EXPECT_EQ(Bits(other), "00000000" "111111");
  std::uint8_t back[2] = {};
  ASSERT_TRUE(other.ReadBits(back, 14, true));
  EXPECT_EQ(back[1], 0x3F);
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
