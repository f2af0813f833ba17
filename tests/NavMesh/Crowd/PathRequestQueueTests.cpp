/*
 * Checks how a queue of path requests spends a fixed number of search iterations per update on the
 * requests waiting in it. The tests enqueue over a Strip's mesh, call update and poll the handle
 * until its result is taken, dropped or cancelled. The end-to-end search outlasts two updates of
 * 100 while a start-to-start one is short, so the order in which they finish shows where the
 * budget went.
 */
#include <gtest/gtest.h>
#include <memory>
#include "NavMesh/CrowdFixtures.h"
#include "Runtime/NavMesh/Crowd/PathRequestQueue.h"

namespace
{
// A long strip whose end-to-end search takes a few hundred iterations.
struct Strip
{
  // 30 x 4 cells of two triangles give 240 polygons; start and end lie in opposite corner cells,
  // so a path has to run the whole length.
  GridNav nav{30, 4};
  dtPolyId start() const { return nav.polyAt(0.3f, 0.2f); }
  dtPolyId end() const { return nav.polyAt(29.7f, 3.8f); }
  const float* startPos() const { static const float p[3] = {0.3f, 0, 0.2f}; return p; }
  const float* endPos() const { static const float p[3] = {29.7f, 0, 3.8f}; return p; }
};

int IterationsOf(const Strip& s)
{
  dtTileMeshQuery query;
  query.init(&s.nav.mesh, 4096);
  dtAreaFilter filter;
  query.beginPathSearch(s.start(), s.end(), s.startPos(), s.endPos(), filter);
  int done = 0;
  // The cap of 100000 is far above what the strip needs, so one call finishes the search and done
  // holds its whole cost.
  query.continuePathSearch(100000, &done);
  return done;
}
}

TEST(PathRequestQueue, HandsOutEightHandlesAndThenZero)
{
  Strip s;
  dtPathRequestQueue queue;
  ASSERT_TRUE(queue.init(256, 4096, &s.nav.mesh));
  dtAreaFilter filter;
  for (uint32_t i = 1; i <= 8; ++i)
    EXPECT_EQ(queue.enqueue(s.start(), s.end(), s.startPos(), s.endPos(), filter), i);
  EXPECT_EQ(queue.enqueue(s.start(), s.end(), s.startPos(), s.endPos(), filter), 0u);
  // Status 0 is a request still waiting for its first update; a handle never given out reads as
  // failed instead.
  EXPECT_EQ(queue.requestStatus(3), 0u);
  EXPECT_EQ(queue.requestStatus(99), kDtFailed);
  dtPathRequestQueue empty;
  EXPECT_EQ(empty.enqueue(s.start(), s.end(), s.startPos(), s.endPos(), filter), 0u);
}

TEST(PathRequestQueue, ABudgetOf100ServesA250IterationSearchInTheThirdUpdate)
{
  Strip s;
  const int iterations = IterationsOf(s);
  // Above 200 the search outlives two updates of 100; at 300 or below it ends in the third.
  ASSERT_GT(iterations, 200);
  ASSERT_LE(iterations, 300);
  dtPathRequestQueue queue;
  ASSERT_TRUE(queue.init(256, 4096, &s.nav.mesh));
  dtAreaFilter filter;
  uint32_t first = queue.enqueue(s.start(), s.end(), s.startPos(), s.endPos(), filter);
  // The second asks for a path within one polygon: it waits behind the first.
  uint32_t second = queue.enqueue(s.start(), s.start(), s.startPos(), s.startPos(), filter);
  queue.update(100);
  EXPECT_TRUE(dtInProgress(queue.requestStatus(first)));
  EXPECT_EQ(queue.requestStatus(second), 0u);
  queue.update(100);
  EXPECT_TRUE(dtInProgress(queue.requestStatus(first)));
  EXPECT_EQ(queue.requestStatus(second), 0u);
  queue.update(100);
  EXPECT_TRUE(dtSucceeded(queue.requestStatus(first)));
  // A search of exactly 300 iterations leaves nothing over in the third update, so the second
  // request is only sure to be done after a fourth.
  queue.update(100);
  EXPECT_TRUE(dtSucceeded(queue.requestStatus(second)));
  dtPolyId path[256];
  int count = 0;
  EXPECT_EQ(queue.takeResult(first, path, &count, 256), kDtSucceeded);
  EXPECT_EQ(path[0], s.start());
  EXPECT_EQ(path[count - 1], s.end());
  EXPECT_EQ(queue.requestStatus(first), kDtFailed);
  // A short buffer takes what fits and still frees the slot.
  EXPECT_EQ(queue.takeResult(second, path, &count, 0), kDtSucceeded);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(queue.takeResult(second, path, &count, 4), kDtFailed);
  EXPECT_EQ(queue.pendingCount(), 0);
}

TEST(PathRequestQueue, FinishedResultsNobodyTakesAreDroppedInTheThirdUpdate)
{
  Strip s;
  dtPathRequestQueue queue;
  ASSERT_TRUE(queue.init(256, 4096, &s.nav.mesh));
  dtAreaFilter filter;
  uint32_t h = queue.enqueue(s.start(), s.start(), s.startPos(), s.startPos(), filter);
  queue.update(100);
  ASSERT_TRUE(dtSucceeded(queue.requestStatus(h)));
  queue.update(100);
  queue.update(100);
  EXPECT_TRUE(dtSucceeded(queue.requestStatus(h)));
  // The update that finished the search does not count: the result outlives two more and goes in
  // the third after it, the fourth call here.
  queue.update(100);
  EXPECT_EQ(queue.requestStatus(h), kDtFailed);
  // A search that fails keeps its failure until dropped the same way.
  uint32_t bad = queue.enqueue(s.start(), 0x7FFFFFF, s.startPos(), s.endPos(), filter);
  queue.update(100);
  EXPECT_TRUE(dtFailed(queue.requestStatus(bad)));
  // A dropped handle reads as failed too; the count of 1 shows that this request still holds its
  // slot.
  EXPECT_EQ(queue.pendingCount(), 1);
}

TEST(PathRequestQueue, ARequestKeepsItsOwnFilterAndCancelledOnesSpendNoBudget)
{
  Strip s;
  dtPathRequestQueue queue;
  ASSERT_TRUE(queue.init(256, 4096, &s.nav.mesh));
  uint32_t h;
  {
    // The caller's filter is gone before the search runs.
    std::unique_ptr<dtAreaFilter> filter(new dtAreaFilter());
    h = queue.enqueue(s.start(), s.end(), s.startPos(), s.endPos(), *filter);
    // Changing the mask after enqueue tells a copied filter from a kept pointer: the slot must
    // still read all ones.
    filter->includeMask = 0;
  }
  EXPECT_EQ(queue.slot(0).filter.includeMask, 0xFFFFFFFFu);
  for (int i = 0; i < 3; ++i)
    queue.update(100);
  ASSERT_TRUE(dtSucceeded(queue.requestStatus(h)));
  dtPolyId path[256];
  int count = 0;
  ASSERT_EQ(queue.takeResult(h, path, &count, 256), kDtSucceeded);
  EXPECT_EQ(path[count - 1], s.end());

  dtAreaFilter filter;
  uint32_t orphan = queue.enqueue(s.start(), s.end(), s.startPos(), s.endPos(), filter);
  uint32_t wanted = queue.enqueue(s.start(), s.start(), s.startPos(), s.startPos(), filter);
  queue.update(100);
  // The orphan has used 100 of its more than 200 iterations; if it kept its place, wanted would
  // still be waiting after the next update.
  queue.cancel(orphan);
  EXPECT_EQ(queue.requestStatus(orphan), kDtFailed);
  queue.update(100);
  EXPECT_TRUE(dtSucceeded(queue.requestStatus(wanted)));
}
