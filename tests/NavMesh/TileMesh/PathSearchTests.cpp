/*
 * Tests the path search from its node pool and open list up to whole paths over small tile sets.
 * The query tests load a set into a mesh, attach a query and call beginPathSearch,
 * continuePathSearch and finishPathSearch in that order; straightPath then turns the polygon list
 * into corner points. The query holds the running search between these calls, and a new begin
 * replaces it. Ids are written in hex: 0x141 is salt 1, tile slot 1, polygon 1, with six polygon
 * bits below two slot bits. The last test compares costs with a separate Dijkstra that reads
 * positions from the query's node pool.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <queue>
#include <random>
#include "NavMesh/NavFixtures.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

namespace
{
// Bundles a loaded mesh with a query working on it. The query is given the address of the mesh
// member, so an object must stay where it was built; copying or moving it would leave the query
// tied to the old mesh. Sets are often passed as temporaries, so the tests rely on the mesh not
// needing the bytes after loading.
struct Navigation
{
  dtTileMesh mesh;
  dtTileMeshQuery query;
  explicit Navigation(const std::vector<uint8_t>& set, int nodes = 256)
  {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and cannot
    // be used in a constructor.
    EXPECT_EQ(mesh.loadTileSet(set.data(), set.size()), kDtSucceeded);
    EXPECT_EQ(query.init(&mesh, nodes), kDtSucceeded);
  }
  dtPolyId locate(float x, float z)
  {
    // The box reaches only 0.1 sideways but 1 up and down, so the point must lie on or right
    // beside the polygon wanted. If nothing is found the id is 0.
    const float p[3] = {x, 0, z}, ext[3] = {0.1f, 1, 0.1f};
    dtPolyId id = 0;
    dtAreaFilter filter;
    EXPECT_EQ(query.locateNearestPoly(p, ext, filter, id, nullptr), kDtSucceeded);
    return id;
  }
};

// Prints each corner as position, flags and hex id, so a whole path compares as one string: (2, 0,
// 1) with flags 0 and id 0x140 becomes "(2 0 1)f0/140 ", trailing space included. Three
// significant digits hide float noise, so 1.0000001 still prints as 1.
std::string Corners(const float* c, const uint8_t* f, const dtPolyId* ids, int n)
{
  std::string out;
  char buf[80];
  for (int i = 0; i < n; ++i)
  {
    std::snprintf(buf, sizeof(buf), "(%.3g %.3g %.3g)f%d/%x ", c[i * 3], c[i * 3 + 1], c[i * 3 + 2], f[i], ids[i]);
    out += buf;
  }
  return out;
}
}

TEST(SearchNodePool, AcquireLookupClearAndCapacity)
{
  dtSearchNodePool pool(2, 2);
  ASSERT_TRUE(pool.valid());
  // The pool has room for two nodes. Asking again for 0x101 returns the same node and uses no
  // second one; the third id gets null and leaves the stored 0x102 findable.
  dtSearchNode* a = pool.acquire(0x101);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pool.acquire(0x101), a);
  EXPECT_EQ(pool.used(), 1);
  EXPECT_NE(pool.acquire(0x102), nullptr);
  EXPECT_EQ(pool.acquire(0x103), nullptr);
  EXPECT_EQ(pool.lookup(0x102)->id, 0x102u);
  pool.clear();
  EXPECT_EQ(pool.lookup(0x101), nullptr);
  EXPECT_FALSE(dtSearchNodePool(0xFFFF, 4).valid());
  EXPECT_FALSE(dtSearchNodePool(8, 3).valid());
  EXPECT_EQ(dtHashPolyId(0), 0x4636B9C9u);
}

TEST(SearchNodePool, OpenListOrdersByTotalAndKeepsTiesInPlace)
{
  dtSearchNode nodes[6] = {};
  const float totals[6] = {3, 1, 1, 2, 1, 0.5f};
  dtSearchOpenList list(8);
  for (int i = 0; i < 6; ++i)
  {
    // The total has to be set before push, which places the node by that value.
    nodes[i].total = totals[i];
    nodes[i].id = dtPolyId(i);
    ASSERT_TRUE(list.push(&nodes[i]));
  }
  // Equal totals never swap going up; going down the left child wins a tie.
  std::vector<dtPolyId> order;
  while (!list.empty())
    order.push_back(list.pop()->id);
  // After the pushes the heap array holds ids 5 4 1 0 3 2. Popping 5 lets 4 win its tie with 1 as
  // the left child, and 2, taken from the end, settles under 4 on the left. It therefore leaves
  // before 1, although 1 was pushed first.
  EXPECT_EQ(order, (std::vector<dtPolyId>{5, 4, 2, 1, 3, 0}));

  nodes[0].total = 9;
  nodes[1].total = 8;
  list.push(&nodes[0]);
  list.push(&nodes[1]);
  nodes[0].total = 1;
  // The list does not notice a changed total by itself. Node 1 with 8 is at the root and node 0
  // with 9 below it; once node 0 drops to 1, modify must lift it, or pop would still return node
  // 1.
  list.modify(&nodes[0]);
  EXPECT_EQ(list.pop(), &nodes[0]);
}

TEST(TileMeshQuery, NearestPolygonAndPointQueries)
{
  Navigation nav(NavFixtureSet('c'));
  dtAreaFilter filter;
  struct Case
  {
    float p[3], ext[3];
    dtResult status;
    dtPolyId id;
  };
  const float inf = HUGE_VALF;
  const Case cases[] = {
      {{0.5f, 0.3f, 1.5f}, {0.1f, 1, 0.1f}, kDtSucceeded, 0x100},
      {{1.5f, 0, 0.5f}, {0.1f, 1, 0.1f}, kDtSucceeded, 0x101},
      {{5, 0, 5}, {1, 1, 1}, kDtSucceeded, 0},   // nothing within the box
      {{3, 0, 1}, {1.5f, 1, 0.1f}, kDtSucceeded, 0x101},
      {{0.5f, 0, 1.5f}, {inf, inf, inf}, kDtSucceeded, 0x100},
      {{std::nanf(""), 0, 0}, {1, 1, 1}, kDtFailed | kDtInvalidParam, 0},
      {{0, 0, 0}, {1, std::nanf(""), 1}, kDtFailed | kDtInvalidParam, 0},
  };
  for (const Case& c : cases)
  {
    // The starting value 77 shows that the call writes the id in every case, 0 included, both when
    // the box is empty and when the input is not a number.
    dtPolyId id = 77;
    float nearest[3];
    EXPECT_EQ(nav.query.locateNearestPoly(c.p, c.ext, filter, id, nearest), c.status) << c.p[0];
    EXPECT_EQ(id, c.id) << c.p[0] << " " << c.p[2];
  }
  EXPECT_EQ(nav.query.polyFlags(0x100), 1u);
  // An id that does not resolve answers with all sixteen bits set, so a caller testing a single
  // flag would see it as present.
  EXPECT_EQ(nav.query.polyFlags(0x999), 0xFFFFu);

  // An off-mesh polygon answers one of its ends, never a point between them.
  float closest[3];
  // In x this point is midway between the link's ends at 0.5 and 1.5; the answer is the end at
  // 1.5, not 1.0.
  const float mid[3] = {1.0f, 0, 1.0f};
  EXPECT_EQ(nav.query.closestPointOnPolyOrLink(0x102, mid, closest), kDtSucceeded);
  EXPECT_EQ(closest[0], 1.5f);
  // The point is left of the polygon and 5 above it. The result is clamped to the edge at x = 0
  // and takes the surface's height, 0.
  const float outside[3] = {-1, 5, 1};
  EXPECT_EQ(nav.query.closestPointOnPolyOrLink(0x100, outside, closest), kDtSucceeded);
  EXPECT_FLOAT_EQ(closest[0], 0);
  EXPECT_FLOAT_EQ(closest[1], 0);
  EXPECT_FLOAT_EQ(closest[2], 1);
  float h = 9;
  const float inside[3] = {0.5f, 3, 1.5f};
  EXPECT_EQ(nav.query.heightOnDetail(0x100, inside, h), kDtSucceeded);
  EXPECT_EQ(h, 0.0f);
  // The same point lies in 0x100, not in 0x101, so the height query refuses it instead of taking
  // the height from the nearest edge.
  EXPECT_EQ(nav.query.heightOnDetail(0x101, inside, h), kDtFailed | kDtInvalidParam);
  EXPECT_EQ(nav.query.polyHeight(0x999, inside, h), kDtFailed | kDtInvalidParam);
}

// The second tile touches the first only along z 0 to 1 of the border at x = 2. The direct line
// from (0.5, 1.8) to (3.5, 0.6) crosses x = 2 at z = 1.2, above that opening, so the path has to
// bend at its corner (2, 1).
TEST(TileMeshQuery, PathBendsAtTheHalfCoveredPortal)
{
  Navigation nav(NavFixtureSet('b'));
  dtAreaFilter filter;
  const float start[3] = {0.5f, 0, 1.8f}, end[3] = {3.5f, 0, 0.6f};
  dtPolyId startId = nav.locate(start[0], start[2]), endId = nav.locate(end[0], end[2]);
  // The ids are fixed here because the expected path and corner strings below spell them out.
  ASSERT_EQ(startId, 0x100u);
  ASSERT_EQ(endId, 0x141u);
  ASSERT_EQ(nav.query.beginPathSearch(startId, endId, start, end, filter), kDtInProgress);
  int iterations = 0;
  EXPECT_EQ(nav.query.continuePathSearch(0xFFFF, &iterations), kDtSucceeded);
  dtPolyId path[8];
  int count = 0;
  EXPECT_EQ(nav.query.finishPathSearch(path, 8, count), kDtSucceeded);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::vector<dtPolyId>(path, path + 4), (std::vector<dtPolyId>{0x100, 0x101, 0x140, 0x141}));

  float corners[8 * 3];
  uint8_t flags[8];
  dtPolyId ids[8];
  int n = 0;
  EXPECT_EQ(nav.query.straightPath(start, end, path, count, corners, flags, ids, 8, n), kDtSucceeded);
  // Flag 1 marks the start, 2 the end and 0 a plain corner. Each id names the polygon entered at
  // that corner; the end enters none and carries 0.
  EXPECT_EQ(Corners(corners, flags, ids, n), "(0.5 0 1.8)f1/100 (2 0 1)f0/140 (3.5 0 0.6)f2/0 ");

  // With room for the start only.
  EXPECT_EQ(nav.query.straightPath(start, end, path, count, corners, flags, ids, 1, n),
            kDtSucceeded | kDtBufferTooSmall);
  EXPECT_EQ(n, 1);
  // A stale second polygon: the end clamped onto the first polygon's rim.
  dtPolyId stale[3] = {0x100, 0x1C0, 0x141};
  // 0x1C0 points to slot 3, which this set leaves empty, so the walk cannot pass the first
  // polygon. The last corner has flag 0 instead of 2, which tells a caller that the real end was
  // not reached.
  EXPECT_EQ(nav.query.straightPath(start, end, stale, 3, corners, flags, ids, 8, n), kDtSucceeded);
  EXPECT_EQ(Corners(corners, flags, ids, n), "(0.5 0 1.8)f1/100 (2 0 2)f0/100 ");
  // One polygon: start and end; the same point twice: the end alone.
  const float near[3] = {0.4f, 0, 1.0f};
  EXPECT_EQ(nav.query.straightPath(start, near, path, 1, corners, flags, ids, 8, n), kDtSucceeded);
  EXPECT_EQ(Corners(corners, flags, ids, n), "(0.5 0 1.8)f1/100 (0.4 0 1)f2/0 ");
  EXPECT_EQ(nav.query.straightPath(start, start, path, 1, corners, flags, ids, 8, n), kDtSucceeded);
  EXPECT_EQ(Corners(corners, flags, ids, n), "(0.5 0 1.8)f2/0 ");
  EXPECT_EQ(nav.query.straightPath(start, end, path, 0, corners, flags, ids, 8, n), kDtFailed | kDtInvalidParam);
}

TEST(TileMeshQuery, PathThroughAnOffMeshLinkMarksItsEntry)
{
  dtTileGridParams params = NavFixtureParams();
  NavTileSource s = NavSquareTileWithLink();
  // Both ground polygons get area 1, so the raised cost below falls on walking. They share an
  // edge, and at equal costs the direct step would compete with the link.
  s.polygons[0].area = 1;
  s.polygons[1].area = 1;
  Navigation nav(BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(s)}}));
  dtAreaFilter filter;
  filter.areaCost[1] = 10;   // walking is dear: the link is cheaper
  const float start[3] = {0.2f, 0, 1.7f}, end[3] = {1.8f, 0, 0.3f};
  ASSERT_EQ(nav.query.beginPathSearch(0x100, 0x101, start, end, filter), kDtInProgress);
  EXPECT_EQ(nav.query.continuePathSearch(100, nullptr), kDtSucceeded);
  dtPolyId path[8];
  int count = 0;
  EXPECT_EQ(nav.query.finishPathSearch(path, 8, count), kDtSucceeded);
  ASSERT_EQ(std::vector<dtPolyId>(path, path + count), (std::vector<dtPolyId>{0x100, 0x102, 0x101}));
  float corners[24];
  uint8_t flags[8];
  dtPolyId ids[8];
  int n = 0;
  EXPECT_EQ(nav.query.straightPath(start, end, path, count, corners, flags, ids, 8, n), kDtSucceeded);
  // Flag 4 marks the corner where the link is entered, with the link's own id. The next corner is
  // its far end, already labelled with the ground polygon 0x101.
  EXPECT_EQ(Corners(corners, flags, ids, n),
            "(0.2 0 1.7)f1/100 (0.5 0 1.5)f4/102 (1.5 0 0.5)f0/101 (1.8 0 0.3)f2/0 ");

  // Switched off, the link is never entered.
  ASSERT_EQ(nav.mesh.setOffMeshLinkActivated(0x102, false), kDtSucceeded);
  nav.query.beginPathSearch(0x100, 0x101, start, end, filter);
  nav.query.continuePathSearch(100, nullptr);
  nav.query.finishPathSearch(path, 8, count);
  EXPECT_EQ(std::vector<dtPolyId>(path, path + count), (std::vector<dtPolyId>{0x100, 0x101}));
}

TEST(TileMeshQuery, SearchEdgeCases)
{
  Navigation nav(NavFixtureSet('b'));
  dtAreaFilter filter;
  const float start[3] = {0.5f, 0, 1.8f}, end[3] = {3.5f, 0, 0.2f};
  dtPolyId path[8];
  int count = 0;
  // The same polygon: one entry, no node used.
  EXPECT_EQ(nav.query.beginPathSearch(0x100, 0x100, start, start, filter), kDtSucceeded);
  // Begin already returned kDtSucceeded rather than kDtInProgress, so finish may follow without a
  // continue in between.
  EXPECT_EQ(nav.query.finishPathSearch(path, 8, count), kDtSucceeded);
  EXPECT_EQ(count, 1);
  // Invalid ids and positions.
  EXPECT_EQ(nav.query.beginPathSearch(0, 0x100, start, end, filter), kDtFailed | kDtInvalidParam);
  // A failed begin leaves no search behind: continue and finish fail too, and do not repeat the
  // result of the search before it.
  EXPECT_EQ(nav.query.continuePathSearch(10, nullptr), kDtFailed);
  EXPECT_EQ(nav.query.finishPathSearch(path, 8, count), kDtFailed);
  const float bad[3] = {std::nanf(""), 0, 0};
  EXPECT_EQ(nav.query.beginPathSearch(0x100, 0x141, bad, end, filter), kDtFailed | kDtInvalidParam);
  // A path of exactly maxPath polygons is complete but reports the full buffer.
  nav.query.beginPathSearch(0x100, 0x141, start, end, filter);
  nav.query.continuePathSearch(100, nullptr);
  EXPECT_EQ(nav.query.finishPathSearch(path, 4, count), kDtSucceeded | kDtBufferTooSmall);
  EXPECT_EQ(count, 4);
  // Zero iterations change nothing; sliced runs end the same way.
  nav.query.beginPathSearch(0x100, 0x141, start, end, filter);
  EXPECT_EQ(nav.query.continuePathSearch(0, nullptr), kDtInProgress);
  int done = 0;
  // The count is per call, not a running sum: it is 1 after each single step that leaves the
  // search unfinished.
  while (dtInProgress(nav.query.continuePathSearch(1, &done)))
    EXPECT_EQ(done, 1);
  EXPECT_EQ(nav.query.finishPathSearch(path, 8, count), kDtSucceeded);
  EXPECT_EQ(count, 4);
  // An unreachable end: partial, ending nearest to it.
  dtAreaFilter noHalf;
  noHalf.excludeMask = 2;
  NavTileSource half = NavHalfTile();
  // Flags 3 contain the excluded bit 2, and one shared bit is enough to shut the polygon. 0x140 is
  // the only way into 0x141, so the search ends at 0x101.
  half.polygons[0].flags = 3;
  dtTileGridParams params = NavFixtureParams();
  Navigation cut(BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(NavSquareTile())},
                                          {NavTileSetTileId(params, 1), BuildNavTile(half)}}));
  cut.query.beginPathSearch(0x100, 0x141, start, end, noHalf);
  EXPECT_EQ(cut.query.continuePathSearch(100, nullptr), kDtSucceeded);
  EXPECT_EQ(cut.query.finishPathSearch(path, 8, count), kDtSucceeded | kDtPartialResult);
  EXPECT_EQ(std::vector<dtPolyId>(path, path + count), (std::vector<dtPolyId>{0x100, 0x101}));
  // Out of nodes: the search goes on and says so.
  Navigation tiny(NavFixtureSet('b'), 2);
  tiny.query.beginPathSearch(0x100, 0x141, start, end, filter);
  dtResult status = tiny.query.continuePathSearch(100, nullptr);
  // Further status bits may be set beside this one, so the test masks instead of comparing the
  // whole status.
  EXPECT_EQ(status & kDtOutOfNodes, kDtOutOfNodes);
  EXPECT_EQ(tiny.query.finishPathSearch(path, 8, count) & (kDtPartialResult | kDtOutOfNodes),
            kDtPartialResult | kDtOutOfNodes);
  // The partial finish continues from the last polygon of an existing path the search reached.
  nav.query.beginPathSearch(0x100, 0x141, start, end, filter);
  nav.query.continuePathSearch(2, nullptr);
  // 0x1C0 lies in an empty slot and cannot have been reached, so the result falls back to 0x101,
  // the entry before it.
  const dtPolyId existing[3] = {0x100, 0x101, 0x1C0};
  EXPECT_EQ(nav.query.finishPartialPathSearch(existing, 3, path, 8, count), kDtSucceeded);
  EXPECT_EQ(std::vector<dtPolyId>(path, path + count), (std::vector<dtPolyId>{0x100, 0x101}));
  EXPECT_EQ(nav.query.finishPartialPathSearch(existing, 0, path, 8, count), kDtFailed);
}

// The search's cost equals a brute-force Dijkstra over the polygons it placed, with
// the same node positions and travel costs, on random grids with random area costs
// and excluded cells.
TEST(TileMeshQuery, PathCostsMatchDijkstraOnRandomGrids)
{
  // A fixed seed gives the same grids on every run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  int compared = 0;
  for (int round = 0; round < 20; ++round)
  {
    // Sides run from 3 to 10. With two polygons a cell that is at most 200, within the 256 of the
    // tile parameters and the path buffer and the 1024 nodes.
    int w = 3 + int(rng() % 8), h = 3 + int(rng() % 8);
    std::vector<uint8_t> areas(size_t(w * h));
    for (uint8_t& a : areas)
      a = uint8_t(rng() % 4);
    NavTileSource s = MakeNavGridTile(w, h, areas);
    for (NavTileSource::Polygon& p : s.polygons)
      if (rng() % 7 == 0)
        p.flags = 2;
    // Undoes a possible exclusion of the first and last polygon, which hold the start and end;
    // otherwise the filter could reject them.
    s.polygons.front().flags = s.polygons.back().flags = 1;
    dtTileGridParams params = {{0, 0, 0}, float(w), float(h), 1, 256};
    Navigation nav(BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(s)}}), 1024);
    dtAreaFilter filter;
    filter.excludeMask = 2;
    const float costs[4] = {1, 1.5f, 3, 7};
    for (int a = 0; a < 4; ++a)
      filter.areaCost[a] = costs[a];
    const dtTile* tile = nav.mesh.tileAt(0);
    dtPolyId base = nav.mesh.polyIdBase(tile);
    // The base id has zero polygon bits, so or-ing in the last index gives the last polygon's id.
    dtPolyId startId = base, endId = base | uint32_t(tile->header->polyCount - 1);
    const float start[3] = {0.2f, 0, 0.6f}, end[3] = {float(w) - 0.2f, 0, float(h) - 0.6f};
    ASSERT_EQ(nav.query.beginPathSearch(startId, endId, start, end, filter), kDtInProgress);
    nav.query.continuePathSearch(100000, nullptr);
    dtPolyId path[256];
    int count = 0;
    dtResult status = nav.query.finishPathSearch(path, 256, count);
    ASSERT_FALSE(dtFailed(status));
    const dtSearchNodePool& pool = *nav.query.nodePool();
    const dtSearchNode* endNode = pool.lookup(endId);
    if (status & kDtPartialResult)
      continue;   // walled off: nothing to compare
    ASSERT_NE(endNode, nullptr);

    // Dijkstra over the nodes the search placed.
    std::map<dtPolyId, float> dist;
    typedef std::pair<float, dtPolyId> Item;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[startId] = 0;
    open.push({0, startId});
    float best = HUGE_VALF;
    while (!open.empty())
    {
      Item it = open.top();
      open.pop();
      // A priority queue cannot lower an entry in place, so a cheaper route pushes a second one.
      // The older entry is dearer than the recorded distance and is dropped here.
      if (it.first > dist[it.second])
        continue;
      const dtTile* t;
      const dtPolygon* p;
      nav.mesh.resolvePolyIdUnchecked(it.second, t, p);
      // The start polygon is left from the exact start point, the others from the position the
      // search gave their node.
      const float* from = it.second == startId ? start : pool.lookup(it.second)->pos;
      if (it.second == endId)
      {
        best = std::min(best, it.first);
        continue;
      }
      for (uint32_t l = p->firstLink; l != kDtNullLink; l = t->links[l].next)
      {
        dtPolyId m = t->links[l].target;
        const dtSearchNode* node = pool.lookup(m);
        // A polygon without a node was not placed by the search and has no position to measure to,
        // so it is left out.
        if (node == nullptr || m == startId || !nav.query.polyPassesFilter(m, filter))
          continue;
        // The step is charged at the area of the polygon being left (t, p), not of the one
        // entered.
        float c = it.first + nav.query.travelCost(from, node->pos, t, p, filter);
        if (m == endId)
        {
          const dtTile* et;
          const dtPolygon* ep;
          nav.mesh.resolvePolyIdUnchecked(m, et, ep);
          // Entering the end polygon also pays for the last leg from its node to the end point, at
          // that polygon's own area cost. The distance is then complete when the end is popped.
          c += nav.query.travelCost(node->pos, end, et, ep, filter);
        }
        // count has to be asked first: dist[m] on a new key would insert 0, and no route would
        // look cheaper.
        if (!dist.count(m) || c < dist[m])
        {
          dist[m] = c;
          open.push({c, m});
        }
      }
    }
    // The tolerance is relative, one thousandth of the cost, so a path costing 20 may differ by
    // 0.02.
    EXPECT_NEAR(endNode->cost, best, 1e-3f * best) << "round " << round;
    ++compared;
    EXPECT_EQ(path[0], startId);
    EXPECT_EQ(path[count - 1], endId);
  }
  // Partial rounds are skipped, so this keeps the test from passing with hardly any round
  // compared.
  EXPECT_GE(compared, 15);
}
