/*
 * Exercises MemoryPool with 0x4000-byte blocks: the minimum item size, refusal of oversized
 * requests, reuse of freed items, growth by blocks, and failure when growth is switched off. Where
 * a message is expected, standard output is captured around the failing call and searched for the
 * text.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <set>
#include "Runtime/Utilities/MemoryPool.h"

TEST(MemoryPool, ItemSizeRaisedToEight)
{
  MemoryPool pool(false, "test", 3, 0x4000, kMemDefault);
  EXPECT_EQ(pool.GetItemSize(), 8);
  EXPECT_EQ(pool.GetItemsPerBlock(), 0x4000 / 8);
}

TEST(MemoryPool, OversizedRequestLogsAndFails)
{
  MemoryPool pool(false, "test", 24, 0x4000, kMemDefault);
  testing::internal::CaptureStdout();
  void* item = pool.AllocateItem(25);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(item, nullptr);
  EXPECT_NE(output.find("requested larger amount than block size! requested: 25, blocksize: 24"), std::string::npos) << output;
  // The refusal comes before any block is made, so a bad request costs no memory.
  EXPECT_EQ(pool.GetBlockCount(), 0u);
}

TEST(MemoryPool, FreedItemComesBackFirst)
{
  MemoryPool pool(false, "test", 32, 0x4000, kMemDefault);
  void* a = pool.Allocate();
  void* b = pool.Allocate();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Items of one block come in address order.
  EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 32);
  pool.FreeItem(a);
  EXPECT_EQ(pool.Allocate(), a);
  // Freeing null must leave the pool usable: the next allocation still has to return a real item.
  pool.FreeItem(nullptr);
  EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(MemoryPool, GrowsByBlocksWithDistinctItems)
{
  MemoryPool pool(false, "test", 48, 0x4000, kMemDefault);
  int perBlock = pool.GetItemsPerBlock();
  std::set<void*> items;
  // One item more than three full blocks can hold, so the last allocation has to open a fourth.
  for (int i = 0; i < perBlock * 3 + 1; ++i)
  {
    void* item = pool.Allocate();
    ASSERT_NE(item, nullptr);
    std::memset(item, 0xAB, 48);   // whole item is ours
    EXPECT_TRUE(items.insert(item).second);
  }
  EXPECT_EQ(pool.GetBlockCount(), 4u);
  pool.FreeAllBlocks();
  EXPECT_EQ(pool.GetBlockCount(), 0u);
  EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(MemoryPool, UngrowablePoolReportsOutOfMemory)
{
  MemoryPool pool(false, "test", 64, 0x4000, kMemDefault);
  // A new pool holds no block yet, so even the first allocation needs growth and fails here.
  pool.SetAllowGrowth(false);
  testing::internal::CaptureStdout();
  void* item = pool.Allocate();
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(item, nullptr);
  EXPECT_NE(output.find("out of memory!"), std::string::npos);
}
