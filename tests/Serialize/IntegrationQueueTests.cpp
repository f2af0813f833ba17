#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>
#include "Runtime/Serialize/IntegrationQueue.h"

namespace
{
  std::vector<SInt32> IDs(IntegrationQueue& queue)
  {
    std::vector<SInt32> ids;
    queue.ForEach([&](IntegrationQueue::Entry& entry) { ids.push_back(entry.instanceID); });
    return ids;
  }
}

TEST(IntegrationQueue, EntriesKeepTheirPlaceAndAddressAcrossBlocks)
{
  IntegrationQueue queue;
  std::vector<IntegrationQueue::Entry*> made;
  for (SInt32 id = 2; id <= 2000; id += 2)
    made.push_back(&queue.PushBack(id));
  // Filled after later pushes, as the loading thread does outside the lock.
  for (size_t i = 0; i < made.size(); ++i)
    made[i]->object = reinterpret_cast<Object*>(std::uintptr_t(i + 1) * 16);
  int wrong = 0;
  for (size_t i = 0; i < made.size(); ++i)
    wrong += queue.Find(SInt32(2 + 2 * i)) != made[i];
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(queue.Find(3), nullptr);
  EXPECT_EQ(queue.Find(0), nullptr);
  EXPECT_EQ(queue.Find(2002), nullptr);
  EXPECT_EQ(&queue.Front(), made[0]);
  EXPECT_EQ(queue.Size(), 1000u);
}

TEST(IntegrationQueue, ErasedEntriesAreSkippedAndTheFrontMovesPastThem)
{
  IntegrationQueue queue;
  for (SInt32 id : {10, 12, 14, 16, 18})
    queue.PushBack(id);
  queue.Erase(*queue.Find(14));
  queue.Erase(*queue.Find(12));
  EXPECT_EQ(queue.Find(12), nullptr);
  EXPECT_EQ(queue.Find(14), nullptr);
  EXPECT_EQ(IDs(queue), (std::vector<SInt32>{10, 16, 18}));
  queue.PopFront();
  // The gap before 16 is gone with 10.
  EXPECT_EQ(queue.Front().instanceID, 16);
  EXPECT_EQ(queue.Size(), 2u);
  // An ID queued again after its entry was taken is found as the new entry.
  IntegrationQueue::Entry& again = queue.PushBack(12);
  EXPECT_EQ(queue.Find(12), &again);
  EXPECT_EQ(queue.Find(16)->instanceID, 16);
  EXPECT_EQ(IDs(queue), (std::vector<SInt32>{16, 18, 12}));
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Find(16), nullptr);
}

TEST(IntegrationQueue, EraseWhileWalkingTakesEachEntryOnce)
{
  IntegrationQueue queue;
  for (SInt32 id = 1; id <= 700; ++id)
    queue.PushBack(id);
  std::vector<SInt32> seen, ahead;
  // Every entry but the multiples of 100 taken during the walk, as the main
  // thread takes the done ones and leaves those still being read.
  queue.ForEach([&](IntegrationQueue::Entry& entry) {
    seen.push_back(entry.instanceID);
    if (entry.instanceID % 100 != 0)
      queue.Erase(entry);
  }, 8, [&](const IntegrationQueue::Entry& entry) { ahead.push_back(entry.instanceID); });
  EXPECT_EQ(seen.size(), 700u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(ahead, seen) << "each entry is seen ahead once, in order, across blocks";
  EXPECT_EQ(IDs(queue), (std::vector<SInt32>{100, 200, 300, 400, 500, 600, 700}));
  EXPECT_EQ(queue.Find(300)->instanceID, 300);
  EXPECT_EQ(queue.Find(301), nullptr);
}

TEST(IntegrationQueue, EntriesPushedDuringAWalkAreWalkedToo)
{
  // 250 entries: the pushes fill the first block's end and go on into the next.
  IntegrationQueue queue;
  for (SInt32 id = 1; id <= 250; ++id)
    queue.PushBack(id);
  std::vector<SInt32> seen;
  queue.ForEach([&](IntegrationQueue::Entry& entry) {
    seen.push_back(entry.instanceID);
    if (entry.instanceID % 25 == 0 && entry.instanceID < 1000)
      queue.PushBack(entry.instanceID * 40);
    queue.Erase(entry);
  });
  std::vector<SInt32> expected;
  for (SInt32 id = 1; id <= 250; ++id)
    expected.push_back(id);
  for (SInt32 id = 25; id <= 250; id += 25)
    expected.push_back(id * 40);
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Find(1000), nullptr);
}

// Pushes in and out of order, erasures anywhere, drains and refills: every
// answer as a plain list walked from the front gives it.
TEST(IntegrationQueue, AnswersAsAListUnderMixedUse)
{
  IntegrationQueue queue;
  std::list<std::pair<SInt32, IntegrationQueue::Entry*>> reference;
  std::uint32_t seed = 99;
  auto next = [&]() { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
  SInt32 nextID = 2;
  int mismatches = 0;
  for (int step = 0; step < 40000 && mismatches == 0; ++step)
  {
    unsigned op = next() % 100;
    if (op < 45)
    {
      // Mostly ascending, as a file is read; sometimes an ID from anywhere.
      SInt32 id = next() % 20 == 0 ? SInt32(next() % 4000) : (nextID += 2);
      reference.emplace_back(id, &queue.PushBack(id));
    }
    else if (op < 65 && !reference.empty())
    {
      queue.PopFront();
      reference.pop_front();
    }
    else if (op < 85 && !reference.empty())
    {
      auto it = reference.begin();
      std::advance(it, next() % reference.size());
      queue.Erase(*it->second);
      reference.erase(it);
    }
    else if (op < 86)
    {
      // Drain everything; the next fill starts afresh.
      while (!reference.empty())
      {
        queue.PopFront();
        reference.pop_front();
      }
    }
    else
    {
      SInt32 id = reference.empty() || next() % 3 == 0 ? SInt32(next() % 4000) : std::next(reference.begin(), long(next() % reference.size()))->first;
      IntegrationQueue::Entry* expected = nullptr;
      for (auto& [queuedID, entry] : reference)
        if (queuedID == id)
        {
          expected = entry;
          break;
        }
      mismatches += queue.Find(id) != expected;
    }
    mismatches += queue.Size() != reference.size() || queue.Empty() != reference.empty();
    if (!reference.empty())
      mismatches += &queue.Front() != reference.front().second;
  }
  EXPECT_EQ(mismatches, 0);
  std::vector<SInt32> expected;
  for (auto& [id, entry] : reference)
    expected.push_back(id);
  EXPECT_EQ(IDs(queue), expected);
}
