#include <gtest/gtest.h>
#include <cstdint>
#include <random>
#include <set>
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

TEST(AllocationPointerTable, StaysExactForPackedAndStridedBlocksThroughInterleavedRemovals)
{
  // Blocks packed into pages (neighbouring slots, runs that wrap past the end of
  // the array while it is small) and blocks that differ only in their page or in
  // high bits (strided placements): every pattern must stay exact while removals
  // pull entries back through the runs.
  const struct { const char* name; uint64_t base; uint64_t stride; int count; } patterns[] = {
    {"packed 16 B", 0x7F1200000010ull, 16, 3000},
    {"packed 48 B from a page end", 0x7F1200000FF8ull, 48, 3000},
    {"one per page", 0x7F1200000010ull, 4096, 3000},
    {"64 KiB aligned", 0x7F1200010000ull, 65536, 3000},
    {"2 MiB aligned plus header", 0x7F1200000008ull, 2ull << 20, 3000},
    {"4 GiB apart", 0x10ull, 1ull << 32, 3000},
    {"a few in one page", 0x7F12000007F0ull, 16, 40},
  };
  for (const auto& p : patterns)
  {
    SCOPED_TRACE(p.name);
    AllocationPointerTable table;
    auto at = [&](int i) { return Address(p.base + p.stride * uint64_t(i)); };
    for (int i = 0; i < p.count; ++i)
      ASSERT_TRUE(table.Insert(at(i)));
    // Every other one in descending order, then every fourth of the rest ascending.
    for (int i = p.count - 1 - (p.count - 1) % 2; i >= 0; i -= 2)
      ASSERT_TRUE(table.Remove(at(i)));
    for (int i = 1; i < p.count; i += 4)
      ASSERT_TRUE(table.Remove(at(i)));
    for (int i = 0; i < p.count; ++i)
    {
      bool kept = i % 2 == 1 && (i - 1) % 4 != 0;
      ASSERT_EQ(table.Contains(at(i)), kept) << i;
      ASSERT_FALSE(table.Contains(Address(p.base + p.stride * uint64_t(i) + 8))) << i;
    }
    EXPECT_EQ(table.GetCount(), size_t(p.count / 4));
    for (int i = 3; i < p.count; i += 4)
      ASSERT_TRUE(table.Remove(at(i)));
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.GetTableBytes(), 0u);
  }
}

TEST(AllocationPointerTable, MatchesAPlainSetThroughRandomChangesCrowdedIntoFewPages)
{
  // A few pages hold every address, so probe runs are long and wrap past the end
  // of the array; the live count swings so that the table grows and shrinks.
  AllocationPointerTable table;
  std::set<uint64_t> model;
  std::mt19937_64 random(7);
  const uint64_t pages[] = {0x7F3400000000ull, 0x7F3400001000ull, 0x7F3400003000ull, 0x5500DEAD0000ull};
  auto pick = [&] { return pages[random() % 4] + (random() % 512) * 8; };
  for (int step = 0; step < 60000; ++step)
  {
    // Mostly inserting for a while, then mostly removing.
    bool grow = (step / 5000) % 2 == 0;
    uint64_t a = pick();
    if (random() % 4 != 0 ? grow : !grow)
    {
      ASSERT_TRUE(table.Insert(Address(a)));
      model.insert(a);
    }
    else
      ASSERT_EQ(table.Remove(Address(a)), model.erase(a) == 1) << step;
    ASSERT_EQ(table.GetCount(), model.size()) << step;
    uint64_t probe = pick();
    ASSERT_EQ(table.Contains(Address(probe)), model.count(probe) == 1) << step;
  }
  for (uint64_t a : model)
    ASSERT_TRUE(table.Contains(Address(a)));
}
