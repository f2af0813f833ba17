/*
 * Checks a resizable bit array stored in 32-bit words. The raw words are compared as well as
 * single bits, because unused bits above the count must stay zero through every resize.
 */
#include <gtest/gtest.h>
#include "Runtime/Utilities/BitVector.h"

TEST(BitVector, GrowWithFillSetsOnlyNewBits)
{
  BitVector bits(10, false);
  bits.Set(3);
  bits.Resize(40, true);
  // 40 bits take two words; the second uses 40 - 32 = 8 bits, hence 0xFF below.
  ASSERT_EQ(bits.GetWordCount(), 2u);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(bits.Test(i), i == 3) << i;
  for (int i = 10; i < 40; ++i)
    EXPECT_TRUE(bits.Test(i)) << i;
  // Bits 40..63 of the second word stay clear.
  EXPECT_EQ(bits.GetWords()[1], 0xFFu);
}

TEST(BitVector, GrowWithoutFillClearsSpareBitsOfOldWord)
{
  BitVector bits(5, true);
  EXPECT_EQ(bits.GetWords()[0], 0x1Fu);
  // 70 bits need three words. Bits 5 to 31 of the first word become valid here and must read as
  // zero.
  bits.Resize(70, false);
  EXPECT_EQ(bits.GetWords()[0], 0x1Fu);
  EXPECT_EQ(bits.GetWords()[1], 0u);
  EXPECT_EQ(bits.GetWords()[2], 0u);
}

TEST(BitVector, ShrinkClearsBitsAboveCount)
{
  BitVector bits(64, true);
  // 33 bits leave one bit in the second word.
  bits.Resize(33);
  ASSERT_EQ(bits.GetWordCount(), 2u);
  EXPECT_EQ(bits.GetWords()[0], 0xFFFFFFFFu);
  EXPECT_EQ(bits.GetWords()[1], 0x1u);
  // Growing again does not bring the old ones back.
  bits.Resize(64, false);
  EXPECT_EQ(bits.GetWords()[1], 0x1u);
}

TEST(BitVector, ResizeToZeroReleasesWords)
{
  BitVector bits(100, true);
  bits.Resize(0);
  EXPECT_EQ(bits.GetBitCount(), 0u);
  EXPECT_EQ(bits.GetWordCount(), 0u);
  EXPECT_EQ(bits.GetWords(), nullptr);
}

TEST(BitVector, CopyIsDeep)
{
  BitVector a(50, false);
  a.Set(49);
  BitVector b(a);
  b.Clear(49);
  EXPECT_TRUE(a.Test(49));
  EXPECT_FALSE(b.Test(49));
}
