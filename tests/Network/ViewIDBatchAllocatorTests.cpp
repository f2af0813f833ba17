// The view id allocator: batches needed, numbers handed out, owners, and the
// guards on batch size and the 2^29 ceiling.
#include <gtest/gtest.h>
#include "Runtime/Network/ViewIDBatchAllocator.h"

namespace
{
// Exercises the allocator in both its roles. A server hands out batch numbers with AllocateBatch,
// recording an owner for each, while a client is fed batch numbers and draws ids from them; batch
// b of size s covers ids b * s to b * s + s - 1. Clear sets the batch size and minimum stock
// first, as the later arithmetic rests on them. Requested batches count as stock: 60 ids plus one
// batch of 50 make 110, so nothing more is needed for a minimum of 100.
TEST(ViewIDBatchAllocator, BatchesNeededKeepTheMinimumInStock)
{
  struct Case { int available; int requested; int needed; };
  const Case cases[] = {{0, 0, 2}, {49, 0, 2}, {50, 0, 1}, {100, 0, 0}, {60, 1, 0}};
  for (const Case& test : cases)
  {
    // Whole batches of 50, then enough ids taken to leave the stock asked for.
    ViewIDBatchAllocator allocator;
    allocator.Clear(50, 100, 0, 1);
    // Rounds up: a stock of 60 takes two batches, and the loop below then uses up 40 ids.
    const int batches = (test.available + 49) / 50;
    for (int b = 1; b <= batches; ++b)
      allocator.FeedAvailableBatch(b);
    for (int i = 0; i < batches * 50 - test.available; ++i)
      allocator.AllocateViewID();
    allocator.RequestedBatches() = test.requested;
    EXPECT_EQ(allocator.BatchesNeeded(), test.needed) << test.available << " available, " << test.requested << " requested";
  }
}

TEST(ViewIDBatchAllocator, TheServerStartsAtOneAndClientsUseTheirBatches)
{
  ViewIDBatchAllocator server;
  server.FeedAvailableBatchOnServer(server.AllocateBatch(0));
  // Batch 0 yields 49 ids, not 50, because id 0 is skipped.
  for (std::uint32_t expected = 1; expected <= 49; ++expected)
    EXPECT_EQ(server.AllocateViewID().m_ID, expected);
  server.FeedAvailableBatchOnServer(server.AllocateBatch(0));
  EXPECT_EQ(server.AllocateViewID().m_ID, 50u);

  ViewIDBatchAllocator client;
  client.Clear(50, 100, 0, 4);
  client.FeedAvailableBatch(3);
  for (std::uint32_t expected = 150; expected <= 199; ++expected)
    EXPECT_EQ(client.AllocateViewID().m_ID, expected);
  // Once the batch is used up, the result is a default id, which callers can compare against.
  EXPECT_EQ(client.AllocateViewID(), NetworkViewID());
}

TEST(ViewIDBatchAllocator, OwnersComeFromTheBatchTableOrTheClientsOwnBatches)
{
  ViewIDBatchAllocator server;
  server.AllocateBatch(0);
  server.AllocateBatch(2);
  server.AllocateBatch(5);
  NetworkViewID id;
  id.SetAllocatedID(120);
  // 120 / 50 is 2, the third batch allocated, which went to owner 5.
  EXPECT_EQ(server.FindOwner(id), 5);
  id.SetAllocatedID(150);
  EXPECT_EQ(server.FindOwner(id), -1);
  id.SetSceneID(150);
  // The same number as a scene id belongs to 0 without consulting the batch table.
  EXPECT_EQ(server.FindOwner(id), 0);

  ViewIDBatchAllocator client;
  client.Clear(50, 100, 0, 4);
  client.FeedAvailableBatch(3);
  id.SetAllocatedID(160);
  EXPECT_EQ(client.FindOwner(id), 4);
  id.SetAllocatedID(10);
  // Id 10 lies outside the client's batch 3 (150 to 199), so it is attributed to 0.
  EXPECT_EQ(client.FindOwner(id), 0);
}

TEST(ViewIDBatchAllocator, SizeZeroAndBatchesPastTheCeilingAreRefused)
{
  ViewIDBatchAllocator allocator;
  allocator.Clear(0, 100, 0, -1);   // taken as 1: no division by zero
  EXPECT_EQ(allocator.GetBatchSize(), 1);
  EXPECT_EQ(allocator.BatchesNeeded(), 100);

  ViewIDBatchAllocator big;
  big.Clear(1 << 28, 100, 0, 7);
  EXPECT_TRUE(big.FeedAvailableBatch(1));          // 2^28 .. 2^29 - 1
  EXPECT_FALSE(big.FeedAvailableBatch(2));         // would pass 2^29
  EXPECT_FALSE(big.FeedAvailableBatch(-1));
  // The refused batches left no ids behind; the first comes from batch 1.
  EXPECT_EQ(big.AllocateViewID().m_ID, 1u << 28);
  ViewIDBatchAllocator table;
  table.Clear(1 << 28, 100, 0, -1);
  EXPECT_EQ(table.AllocateBatch(0), 0);
  EXPECT_EQ(table.AllocateBatch(1), 1);
  // Batches 0 and 1 already fill the range below 2^29.
  EXPECT_EQ(table.AllocateBatch(2), -1);
}
}
