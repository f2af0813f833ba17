// The cooking stream: typed values in memory order, reads past the end, and a stream
// over bytes its maker keeps.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/Bullet/CollisionCooking.h"

namespace
{
TEST(PhysicsMemoryStream, TypedValuesComeBackInTheOrderTheyWereStored)
{
  PhysicsMemoryStream stream;
  stream.StoreByte(0xAB).StoreWord(0x1234).StoreDword(0xDEADBEEFu).StoreFloat(-2.5f).StoreDouble(1.0 / 3.0);
  EXPECT_EQ(stream.GetSize(), size_t(1 + 2 + 4 + 4 + 8));
  // Memory order, no swapping.
  uint16_t word = 0;
  std::memcpy(&word, stream.GetBytes() + 1, 2);
  EXPECT_EQ(word, 0x1234);
  EXPECT_EQ(stream.ReadByte(), 0xAB);
  EXPECT_EQ(stream.ReadWord(), 0x1234);
  EXPECT_EQ(stream.ReadDword(), 0xDEADBEEFu);
  EXPECT_EQ(stream.ReadFloat(), -2.5f);
  EXPECT_EQ(stream.ReadDouble(), 1.0 / 3.0);
  // Past the end: zero, and the position stays.
  EXPECT_EQ(stream.ReadByte(), 0);
  EXPECT_EQ(stream.GetReadPosition(), stream.GetSize());
}

TEST(PhysicsMemoryStream, AReadLongerThanWhatIsLeftReadsNothing)
{
  PhysicsMemoryStream stream;
  stream.StoreWord(7).StoreWord(9);
  EXPECT_EQ(stream.ReadWord(), 7);
  // Two bytes left: a 32-bit word is 0 and moves nothing; the 16-bit one is still there.
  EXPECT_EQ(stream.ReadDword(), 0u);
  EXPECT_EQ(stream.GetReadPosition(), 2u);
  EXPECT_EQ(stream.ReadWord(), 9);
}

TEST(PhysicsMemoryStream, AStreamOverBorrowedBytesReadsThemInPlaceAndCopiesOnlyToStore)
{
  std::vector<uint8_t> kept = {1, 0, 0, 0, 2, 0, 0, 0};
  {
    PhysicsMemoryStream stream(kept.data(), kept.size());
    EXPECT_TRUE(stream.IsBorrowed());
    EXPECT_EQ(stream.GetBytes(), kept.data());
    EXPECT_EQ(stream.ReadDword(), 1u);
    // A store moves the bytes into the stream's own storage; the kept ones stay as they were.
    stream.StoreDword(3);
    EXPECT_FALSE(stream.IsBorrowed());
    EXPECT_NE(stream.GetBytes(), kept.data());
    EXPECT_EQ(stream.GetSize(), 12u);
    EXPECT_EQ(stream.ReadDword(), 2u);
    EXPECT_EQ(stream.ReadDword(), 3u);
  }
  EXPECT_EQ(kept, (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
}
}
