#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/AllocationPointerTable.h"

namespace
{
const void* Address(uint64_t value) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(value)); }
}

// Addresses are only recorded, never touched, so any pattern can be used.
TEST(AllocationPointerTable, KeepsAddressesFromAnyNumberOfFourGigabyteRegions)
{
  AllocationPointerTable table;
  std::vector<uint64_t> addresses;
  for (uint64_t region : {0ull, 1ull, 2ull, 3ull, 4ull, 5ull, 0x55ull, 0x7F12ull, 0x7FFFull, 0x12345ull, 0xFFFFFFFFull})
    for (uint64_t low : {0x10ull, 0x18ull, 0x2000ull, 0x7FFFFFF0ull, 0xFFFFFFF8ull})
      addresses.push_back(region << 32 | low);
  for (int extra = 0; extra < 40; ++extra)
    addresses.push_back((0x7F00ull + extra * 3) << 32 | 0x1000);

  for (uint64_t a : addresses)
    ASSERT_TRUE(table.Insert(Address(a)));
  for (uint64_t a : addresses)
  {
    EXPECT_TRUE(table.Contains(Address(a))) << std::hex << a;
    EXPECT_FALSE(table.Contains(Address(a + 4))) << std::hex << a;
    EXPECT_FALSE(table.Contains(Address(a + (1ull << 32) * 7 + 8)));
  }
  EXPECT_FALSE(table.Contains(Address(0x99ull << 32 | 0x10)));
  EXPECT_EQ(table.GetCount(), addresses.size());

  for (uint64_t a : addresses)
    ASSERT_TRUE(table.Remove(Address(a)));
  for (uint64_t a : addresses)
    EXPECT_FALSE(table.Contains(Address(a)));
  EXPECT_EQ(table.GetTableBytes(), 0u);
}

TEST(AllocationPointerTable, RemoveOfAnUnknownAddressChangesNothing)
{
  AllocationPointerTable table;
  ASSERT_TRUE(table.Insert(Address(0x7F0000001000ull)));
  size_t bytes = table.GetTableBytes();
  EXPECT_FALSE(table.Remove(Address(0x7F0000001008ull)));
  EXPECT_FALSE(table.Remove(Address(0x7F0100001000ull)));
  EXPECT_FALSE(table.Remove(Address(0x7F0000001002ull)));
  EXPECT_EQ(table.GetTableBytes(), bytes);
  EXPECT_TRUE(table.Contains(Address(0x7F0000001000ull)));
  EXPECT_FALSE(table.Insert(nullptr));
}

TEST(AllocationPointerTable, StaysExactThroughGrowthShrinkingAndRemovalsInsideProbeRuns)
{
  // Keys 8 bytes apart collide often in their probe runs; removing every third one
  // exercises the backward shift.
  AllocationPointerTable table;
  const uint64_t base = 0x7F5500000000ull;
  for (uint64_t i = 0; i < 20000; ++i)
    ASSERT_TRUE(table.Insert(Address(base + i * 8)));
  for (uint64_t i = 0; i < 20000; i += 3)
    ASSERT_TRUE(table.Remove(Address(base + i * 8)));
  for (uint64_t i = 0; i < 20000; ++i)
    ASSERT_EQ(table.Contains(Address(base + i * 8)), i % 3 != 0) << i;
  size_t grown = table.GetTableBytes();
  for (uint64_t i = 0; i < 20000; ++i)
  {
    if (i % 3 != 0 && i > 100)
    {
      ASSERT_TRUE(table.Remove(Address(base + i * 8)));
    }
  }
  EXPECT_LT(table.GetTableBytes(), grown);
  for (uint64_t i = 0; i <= 100; ++i)
    ASSERT_EQ(table.Contains(Address(base + i * 8)), i % 3 != 0) << i;
}
