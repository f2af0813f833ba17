/*
 * Packs floats, integers and quaternions into bit streams and checks the sizes, the exact bytes
 * and the values that come back. Floats are stored as steps within the range of the data, integers
 * with the bits their largest value needs, and quaternions as one 32-bit word each. Sizes round up
 * to whole bytes, and an error of up to one step is accepted because packing cuts fractions off.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Filters/Mesh/PackedBitVector.h"

TEST(PackedBitVectorFloats, TwentyBitItemsStartWhereTheLastEnded)
{
  // Values 0, 1 and 0.5 over a range of 1 at 20 bits: 0, 2^20 - 1, (2^20 - 1) / 2.
  const float values[] = {0.0f, 1.0f, 0.5f};
  // The third item takes bits 40 to 59, leaving the upper half of byte 7 unused.
  PackedBitVector v;
  v.PackFloats(values, 1, 4, 3, 20, false);
  ASSERT_EQ(v.BitSize(), 20);
  ASSERT_EQ(v.Data().size(), 8u);   // ceil(60 / 8)
  // Item 0 in bytes 0, 1 and the low half of byte 2; item 1 from bit 4 of byte 2.
  EXPECT_EQ(v.Data()[0], 0);
  EXPECT_EQ(v.Data()[1], 0);
  EXPECT_EQ(v.Data()[2], 0xF0);
  EXPECT_EQ(v.Data()[3], 0xFF);
  EXPECT_EQ(v.Data()[4], 0xFF);
  float out[3];
  v.UnpackFloats(out, 1, 4);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], 1.0f);
  EXPECT_NEAR(out[2], 0.5f, 1e-6f);
}

TEST(PackedBitVectorFloats, EightBitExample)
{
  const float values[] = {0.0f, 0.5f, 1.0f};
  PackedBitVector v;
  v.PackFloats(values, 1, 4, 3, 8, false);
  EXPECT_FLOAT_EQ(v.Start(), 0.0f);
  EXPECT_FLOAT_EQ(v.Range(), 1.0f);
  ASSERT_EQ(v.Data().size(), 3u);
  EXPECT_EQ(v.Data()[0], 0);
  // 0.5 * 255 = 127.5 is cut to 127, not rounded to 128, and decodes to 127 / 255 = 0.498.
  EXPECT_EQ(v.Data()[1], 127);
  EXPECT_EQ(v.Data()[2], 255);
  float out[3];
  v.UnpackFloats(out, 1, 4);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_NEAR(out[1], 0.498f, 0.0005f);
  EXPECT_FLOAT_EQ(out[2], 1.0f);
}

TEST(PackedBitVectorFloats, RoundTripWithinQuantisationAndChunks)
{
  // Chunks of 3 floats, 16 bytes apart (the fourth float is not packed).
  std::vector<float> data;
  for (int i = 0; i < 40; ++i)
    for (int k = 0; k < 4; ++k)
      data.push_back(k == 3 ? 999.0f : std::sin(float(i * 4 + k)) * 10.0f);
  PackedBitVector v;
  v.PackFloats(data.data(), 3, 16, 40, 12, false);
  EXPECT_EQ(v.Count(), 120u);
  // Filled with -1 so that a write into the gap after each chunk of three can be seen.
  std::vector<float> out(data.size(), -1.0f);
  v.UnpackFloats(out.data(), 3, 16);
  // 12 bits give 4095 steps over the range.
  const float step = v.Range() / 4095.0f;
  for (int i = 0; i < 40; ++i)
  {
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(out[i * 4 + k], data[i * 4 + k], step * 1.01f) << i << "," << k;
    EXPECT_EQ(out[i * 4 + 3], -1.0f) << "outside the chunk";
  }
  // From an item on: chunks of the vector's tail only.
  std::vector<float> tail(3, 0.0f);
  // Item 117 is 39 * 3, the first float of the last chunk. It starts at bit 117 * 12 = 1404, in
  // the middle of byte 175, and 3 items are left to read. The stride of 12 packs them tightly.
  v.UnpackFloats(tail.data(), 3, 12, 117, -1);
  EXPECT_NEAR(tail[0], data[39 * 4], step * 1.01f);
}

TEST(PackedBitVectorFloats, EqualValuesDecodeToTheStartNotNaN)
{
  const float values[] = {2.5f, 2.5f, 2.5f};
  PackedBitVector v;
  // A range of 0 would make scaling compute 0 / 0. Passing true also sends the zero range through
  // the step that derives extra bits from it.
  v.PackFloats(values, 1, 4, 3, 16, true);
  EXPECT_EQ(v.Range(), 0.0f);
  float out[3] = {};
  v.UnpackFloats(out, 1, 4);
  for (float f : out)
    EXPECT_EQ(f, 2.5f);
}

TEST(PackedBitVectorFloats, RangeBitsFollowTheRange)
{
  // A range of 6 adds ceil(log2 6) = 3 bits; the total stops at 32.
  const float values[] = {0.0f, 6.0f};
  PackedBitVector v;
  v.PackFloats(values, 1, 4, 2, 16, true);
  EXPECT_EQ(v.BitSize(), 19);
  const float wide[] = {0.0f, 1e30f};
  // 1e30 alone would ask for 100 extra bits.
  v.PackFloats(wide, 1, 4, 2, 16, true);
  EXPECT_EQ(v.BitSize(), 32);
}

TEST(PackedBitVectorFloats, HostileVectorsReadNothing)
{
  struct Case { const char* name; uint32_t items; uint8_t bits; size_t bytes; };
  // The first case has enough data, 2 * 40 bits = 10 bytes, so it is the bit size over 32 that
  // must be refused. The second needs 100 bytes and has 10.
  const Case cases[] = {{"bit size 40", 2, 40, 10}, {"data shorter than the items", 100, 8, 10}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PackedBitVector v;
    v.m_NumItems = c.items;
    v.m_BitSize = c.bits;
    v.m_Range = 1.0f;
    v.m_Data.assign(c.bytes, 0xAB);
    EXPECT_FALSE(v.IsReadable());
    std::vector<float> out(c.items, 7.0f);
    v.UnpackFloats(out.data(), 1, 4);
    EXPECT_EQ(out.back(), 7.0f);
  }
}

TEST(PackedIntVector, BitCountsAndRoundTrips)
{
  struct Case { std::vector<uint32_t> values; int bits; size_t bytes; };
  const Case cases[] = {
    {{0, 0, 0}, 0, 0},
    {{1, 0, 1}, 1, 1},
    {{1u << 21, 5, 3}, 22, 9},
    {{0xFFFFFFFFu, 0, 0x80000000u}, 32, 12},
    {{}, 0, 0},
  };
  for (const Case& c : cases)
  {
    PackedIntVector v;
    v.PackInts(c.values.data(), uint32_t(c.values.size()));
    EXPECT_EQ(v.BitSize(), c.bits);
    EXPECT_EQ(v.Data().size(), c.bytes);
    std::vector<uint32_t> out(c.values.size(), 77);
    v.UnpackInts(out.data());
    EXPECT_EQ(out, c.values);
  }
  // The 16-bit form keeps the low 16 bits.
  const uint16_t small[] = {65535, 3, 40000};
  PackedIntVector v;
  v.PackInts(small, 3);
  uint16_t out[3];
  v.UnpackInts(out);
  EXPECT_EQ(out[0], 65535);
  EXPECT_EQ(out[2], 40000);
}

TEST(PackedQuatVector, IdentityLayoutAndDecode)
{
  const float identity[] = {0.0f, 0.0f, 0.0f, 1.0f};
  PackedQuatVector v;
  v.PackQuats(identity, 1);
  ASSERT_EQ(v.Data().size(), 4u);
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i)
    word |= uint32_t(v.Data()[i]) << (8 * i);
  // The low two bits name the component left out and the third holds its sign.
  EXPECT_EQ(word & 7u, 3u);                 // largest 3, positive
  // Components map from -1..1, so 0 becomes 0.5 * 511 = 255.5, cut to 255. It decodes to 255 / 511
  // * 2 - 1 = -0.0019569, and w is rebuilt from unit length.
  EXPECT_EQ((word >> 3) & 511u, 255u);      // x in 9 bits
  EXPECT_EQ((word >> 12) & 1023u, 511u);    // y
  EXPECT_EQ((word >> 22) & 1023u, 511u);    // z
  float out[4];
  v.UnpackQuats(out);
  EXPECT_NEAR(out[0], -0.0019569f, 1e-6f);
  EXPECT_NEAR(out[1], -0.0009775f, 1e-6f);
  EXPECT_NEAR(out[2], -0.0009775f, 1e-6f);
  EXPECT_NEAR(out[3], 0.9999971f, 1e-6f);
}

TEST(PackedQuatVector, NegativeLargestComponentRoundTrips)
{
  // Both have unit length, which rebuilding the left-out component requires. The second is a
  // four-way tie in size, so the result must not depend on which one is left out.
  const float q[] = {0.1f, -0.9f, 0.3f, 0.3f, 0.5f, 0.5f, 0.5f, -0.5f};
  PackedQuatVector v;
  v.PackQuats(q, 2);
  float out[8];
  v.UnpackQuats(out);
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(out[i], q[i], 0.01f) << i;
}
