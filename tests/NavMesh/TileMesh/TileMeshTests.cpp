/*
 * Tests the tile mesh itself: loading sets, inserting tiles into slots, building links between
 * polygons, packing and resolving ids, off-mesh link state and searching a tile by bounds. Tests
 * either load a whole set at once or call init and then insertTile for each block, and read the
 * outcome through ids, status codes and a text dump of the links. Slot and salt decide the ids, so
 * the order of insertions decides the values expected later in a test.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include "NavMesh/NavFixtures.h"

namespace
{
// Loads a set and keeps the status for the test to check. The mesh must stay declared before
// status: members are initialised in declaration order, and status is produced by a call on the
// mesh.
struct LoadedMesh
{
  dtTileMesh mesh;
  dtResult status;
  explicit LoadedMesh(const std::vector<uint8_t>& set) : status(mesh.loadTileSet(set.data(), set.size())) {}
};
}

// Each dump line starts with tile.polygon and lists its links as target id, edge, side and covered
// range. Side -1 is a link inside the tile and edge -1 one that leads into an off-mesh polygon.
// The range counts 0 to 255 along the edge: the half tile covers the second half of the edge, and
// 0.5 * 255 = 127.5 is cut to 127, giving 127-255.
TEST(TileMesh, FixturesLinkInsideTilesAcrossBordersAndThroughOffMeshLinks)
{
  struct Case
  {
    char which;
    const char* links;
  };
  const Case cases[] = {
      {'a', "0.0: 101/e2/s-1/0-0\n"
            "0.1: 100/e0/s-1/0-0\n"},
      // The half tile covers z 0..1 of the first tile's edge from z 2 down to 0.
      {'b', "0.0: 101/e2/s-1/0-0\n"
            "0.1: 140/e1/s0/127-255 100/e0/s-1/0-0\n"
            "1.0: 101/e0/s4/0-255 141/e2/s-1/0-0\n"
            "1.1: 140/e0/s-1/0-0\n"},
      {'c', "0.0: 102/e-1/s-1/0-0 101/e2/s-1/0-0\n"
            "0.1: 102/e-1/s-1/0-0 100/e0/s-1/0-0\n"
            "0.2: 101/e1/s-1/0-0 100/e0/s-1/0-0\n"},
  };
  for (const Case& c : cases)
  {
    LoadedMesh m(NavFixtureSet(c.which));
    ASSERT_EQ(m.status, kDtSucceeded) << c.which;
    EXPECT_EQ(DumpNavLinks(m.mesh), c.links) << c.which;
  }
}

TEST(TileMesh, IdsCarrySaltTileAndPolygonFields)
{
  dtTileMesh mesh;
  ASSERT_EQ(mesh.init(NavFixtureParams(4, 64), 4), kDtSucceeded);
  EXPECT_EQ(mesh.tileBits(), 2u);
  EXPECT_EQ(mesh.polyBits(), 6u);
  EXPECT_EQ(mesh.saltBits(), 24u);
  // Four tiles take 2 bits and 64 polygons 6, which leaves 24 of 32 for the salt. Salt 3, tile 2,
  // polygon 5 pack as 3 * 256 + 2 * 64 + 5 = 0x385.
  EXPECT_EQ(mesh.encodePolyId(3, 2, 5), 0x385u);
  uint32_t salt, tile, poly;
  mesh.decodePolyId(0x385, salt, tile, poly);
  EXPECT_EQ(salt, 3u);
  EXPECT_EQ(tile, 2u);
  EXPECT_EQ(poly, 5u);

  struct Bits
  {
    int maxTiles, maxPolys;
    uint32_t tileBits, polyBits;
    dtResult status;
  };
  // Counts are rounded up to a power of two, so 5 tiles need 3 bits, and counts of 0 and 1 need
  // none. With 11 + 11 bits the salt keeps 10 and init accepts; 11 + 12 leaves 9 and is refused,
  // yet the bit counts can still be read.
  const Bits table[] = {{0, 0, 0, 0, kDtSucceeded}, {1, 1, 0, 0, kDtSucceeded}, {5, 3, 3, 2, kDtSucceeded},
                        {1 << 11, 1 << 11, 11, 11, kDtSucceeded},
                        {1 << 11, (1 << 11) + 1, 11, 12, kDtFailed | kDtInvalidParam}};
  for (const Bits& b : table)
  {
    dtTileMesh m;
    dtTileGridParams p = NavFixtureParams(b.maxTiles, b.maxPolys);
    EXPECT_EQ(m.init(p, 1), b.status) << b.maxTiles << " " << b.maxPolys;
    EXPECT_EQ(m.tileBits(), b.tileBits);
    EXPECT_EQ(m.polyBits(), b.polyBits);
  }
}

TEST(TileMesh, ResolveRejectsStaleOrOutOfRangeIds)
{
  LoadedMesh m(NavFixtureSet('b'));
  ASSERT_EQ(m.status, kDtSucceeded);
  const dtTile* tile;
  const dtPolygon* poly;
  struct Case
  {
    dtPolyId id;
    dtResult status;
  };
  // Id 0 gives plain kDtFailed, while the other bad ids also carry kDtInvalidParam. 0x200 names
  // slot 0 with salt 2, but the tile there has salt 1.
  const Case cases[] = {
      {0, kDtFailed},
      {0x100, kDtSucceeded},
      {0x141, kDtSucceeded},
      {0x142, kDtFailed | kDtInvalidParam},   // polygon index beyond the tile's count
      {0x200, kDtFailed | kDtInvalidParam},   // stale salt
      {0x180, kDtFailed | kDtInvalidParam},   // empty slot 2
      {0x1C0, kDtFailed | kDtInvalidParam},   // empty slot 3
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(m.mesh.resolvePolyId(c.id, tile, poly), c.status) << std::hex << c.id;
    EXPECT_EQ(m.mesh.isValidPolyId(c.id), c.status == kDtSucceeded) << std::hex << c.id;
  }
  EXPECT_EQ(m.mesh.polyIdBase(m.mesh.tileAt(1)), 0x140u);
  EXPECT_EQ(m.mesh.polyIdBase(nullptr), 0u);
}

TEST(TileMesh, TilesAreFoundByCellAndTheSameCellAndLayerIsRefused)
{
  dtTileMesh mesh;
  ASSERT_EQ(mesh.init(NavFixtureParams(), 3), kDtSucceeded);
  std::vector<uint8_t> first = BuildNavTile(NavSquareTile());
  // The copy has its own buffer, so it is the occupied cell and layer that get it refused, not the
  // reuse of the same bytes.
  std::vector<uint8_t> again = first;
  dtPolyId id = 0;
  ASSERT_EQ(mesh.insertTile(first.data(), int(first.size()), 0, 0, &id), kDtSucceeded);
  EXPECT_EQ(id, 0x100u);
  EXPECT_EQ(mesh.insertTile(again.data(), int(again.size()), 0, 0, nullptr), kDtFailed);
  NavTileSource upper = NavSquareTile();
  // Another layer may share the cell. It takes the next slot, hence id 0x140.
  upper.layer = 1;
  std::vector<uint8_t> layer = BuildNavTile(upper);
  ASSERT_EQ(mesh.insertTile(layer.data(), int(layer.size()), 0, 0, &id), kDtSucceeded);
  EXPECT_EQ(id, 0x140u);
  const dtTile* found[4];
  EXPECT_EQ(mesh.tilesAtCell(0, 0, found, 4), 2);
  EXPECT_EQ(mesh.tilesAtCell(1, 0, found, 4), 0);
  // The return value is capped by the room in the array; it does not report the 2 tiles present.
  EXPECT_EQ(mesh.tilesAtCell(0, 0, found, 1), 1);
  int x, y;
  // Cells are 2 wide. -0.5 / 2 = -0.25 goes down to -1, where plain truncation would give 0, and 5
  // / 2 = 2.5 gives 2.
  const float far[3] = {-0.5f, 0, 5.0f};
  mesh.cellOfPoint(far, x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, 2);
  // Converting infinity or NaN to int is undefined in C++, so the result is held to a limit:
  // infinity gives the upper one and NaN the lower.
  const float inf[3] = {HUGE_VALF, 0, std::nanf("")};
  mesh.cellOfPoint(inf, x, y);
  EXPECT_EQ(x, 1000000000);
  EXPECT_EQ(y, -1000000000);
}

TEST(TileMesh, RequestedSlotMustBeFreeAndCarryASalt)
{
  dtTileMesh mesh;
  ASSERT_EQ(mesh.init(NavFixtureParams(), 2), kDtSucceeded);
  std::vector<uint8_t> a = BuildNavTile(NavSquareTile()), b = BuildNavTile(NavHalfTile());
  // 0x40 asks for slot 1 with salt 0, and a requested id must carry a salt. The refusal leaves the
  // block usable, as it is inserted again next.
  EXPECT_EQ(mesh.insertTile(a.data(), int(a.size()), 0, 0x40, nullptr), kDtFailed | kDtInvalidParam);
  dtPolyId id;
  ASSERT_EQ(mesh.insertTile(a.data(), int(a.size()), 0, mesh.encodePolyId(9, 1, 0), &id), kDtSucceeded);
  EXPECT_EQ(id, mesh.encodePolyId(9, 1, 0));
  // Slot 1 is now taken, and the next request names slot 2 in a mesh of two; both report
  // kDtOutOfMemory although slot 0 is still free.
  EXPECT_EQ(mesh.insertTile(b.data(), int(b.size()), 0, mesh.encodePolyId(1, 1, 0), nullptr),
            kDtFailed | kDtOutOfMemory);
  EXPECT_EQ(mesh.insertTile(b.data(), int(b.size()), 0, mesh.encodePolyId(1, 2, 0), nullptr),
            kDtFailed | kDtOutOfMemory);
  // With no slot requested the free slot 0 is used, and its first salt is 1.
  ASSERT_EQ(mesh.insertTile(b.data(), int(b.size()), 0, 0, &id), kDtSucceeded);
  EXPECT_EQ(id, mesh.encodePolyId(1, 0, 0));
  EXPECT_EQ(mesh.insertTile(b.data(), int(b.size()), 0, 0, nullptr), kDtFailed);
}

TEST(TileMesh, LinksStopAtTheTilesCapacity)
{
  NavTileSource s = NavSquareTileWithLink();
  std::vector<uint8_t> block = BuildNavTile(s);
  dtTileHeader h;
  // The header is copied out because the block is a plain byte vector; reading it through a cast
  // pointer would break C++ aliasing rules.
  std::memcpy(&h, block.data(), sizeof(h));
  // Three of the needed records only.
  NavTileSource shrunk = s;
  // A negative extra count brings the capacity down to exactly 3, whatever the builder would have
  // reserved.
  shrunk.extraLinks = 3 - h.linkCapacity;
  std::vector<uint8_t> small = BuildNavTile(shrunk);
  std::memcpy(&h, small.data(), sizeof(h));
  ASSERT_EQ(h.linkCapacity, 3);
  dtTileMesh mesh;
  ASSERT_EQ(mesh.init(NavFixtureParams(), 1), kDtSucceeded);
  ASSERT_EQ(mesh.insertTile(small.data(), int(small.size()), 0, 0, nullptr), kDtSucceeded);
  // The full tile needs six records. With three, the insertion still succeeds: the two links
  // between the ground polygons come first, then one from the off-mesh polygon to its start, and
  // the rest are dropped.
  EXPECT_EQ(DumpNavLinks(mesh), "0.0: 101/e2/s-1/0-0\n"
                                "0.1: 100/e0/s-1/0-0\n"
                                "0.2: 100/e0/s-1/0-0\n");
}

TEST(TileMesh, EmptyEntriesAndEmptySets)
{
  dtTileGridParams params = NavFixtureParams();
  std::vector<uint8_t> set = BuildNavTileSet(params, {{0, {}}, {NavTileSetTileId(params, 1), {}}});
  dtTileMesh mesh;
  EXPECT_EQ(mesh.loadTileSet(set.data(), set.size()), kDtSucceeded);
  // Entries without data still count as tiles, but their slots have no header. Code walking the
  // slots has to check for that.
  EXPECT_EQ(mesh.tileCount(), 2);
  EXPECT_EQ(mesh.maxTileCount(), 2);
  EXPECT_EQ(mesh.tileAt(0)->header, nullptr);

  std::vector<uint8_t> none = BuildNavTileSet(params, {});
  dtTileMesh empty;
  EXPECT_EQ(empty.loadTileSet(none.data(), none.size()), kDtSucceeded);
  EXPECT_EQ(empty.maxTileCount(), 0);

  std::vector<uint8_t> wrong = none;
  // Flipping one bit makes the first field differ whatever its value is. Below, the bytes are
  // restored first, so that only the version is wrong.
  wrong[0] ^= 1;
  EXPECT_EQ(empty.loadTileSet(wrong.data(), wrong.size()), kDtFailed | kDtWrongMagic);
  wrong = none;
  wrong[4] = 2;
  EXPECT_EQ(empty.loadTileSet(wrong.data(), wrong.size()), kDtFailed | kDtWrongVersion);
}

TEST(TileMesh, OffMeshLinkStateAndCounter)
{
  LoadedMesh m(NavFixtureSet('c'));
  ASSERT_EQ(m.status, kDtSucceeded);
  dtTileMesh& mesh = m.mesh;
  const dtPolyId link = 0x102, ground = 0x100;
  uint32_t word = 0;
  EXPECT_EQ(mesh.getOffMeshLinkState(link, word), kDtSucceeded);
  EXPECT_EQ(word, uint32_t(kDtLinkActivated));
  EXPECT_EQ(mesh.getOffMeshLinkType(link, word), kDtSucceeded);
  EXPECT_EQ(word, 7u);
  EXPECT_EQ(mesh.getOffMeshLinkState(ground, word), kDtFailed);
  EXPECT_EQ(mesh.setOffMeshLinkActivated(0x7777, false), kDtFailed);

  EXPECT_EQ(mesh.linkStateCounter(), 1u);
  // Setters succeed only when something changes. Setting the present value returns kDtFailed and
  // leaves the counter alone, so the counter tells real changes apart from repeated calls.
  EXPECT_EQ(mesh.setOffMeshLinkActivated(link, true), kDtFailed);
  EXPECT_EQ(mesh.linkStateCounter(), 1u);
  EXPECT_EQ(mesh.setOffMeshLinkActivated(link, false), kDtSucceeded);
  EXPECT_EQ(mesh.linkStateCounter(), 2u);
  EXPECT_EQ(mesh.setOffMeshCostOverride(link, -5.0f), kDtFailed);   // -1 stored, a clear again
  EXPECT_EQ(mesh.setOffMeshCostOverride(link, 2.5f), kDtSucceeded);
  EXPECT_EQ(mesh.setOffMeshCostOverride(link, 2.5f), kDtFailed);
  EXPECT_EQ(mesh.linkStateCounter(), 3u);
  EXPECT_EQ(mesh.setOffMeshLinkOccupied(link, true), kDtSucceeded);
  EXPECT_EQ(mesh.getOffMeshLinkState(link, word), kDtSucceeded);
  // The word shows three earlier calls together: activated was cleared, the cost override set and
  // occupied set.
  EXPECT_EQ(word, uint32_t(kDtLinkOccupied | kDtLinkCostOverride));
  EXPECT_EQ(mesh.tileAt(0)->offMeshLinks[0].costOverride, 2.5f);
  // This time the negative cost removes a stored override, so it counts as a change. -2 is stored
  // as -1, the value for no override.
  EXPECT_EQ(mesh.setOffMeshCostOverride(link, -2.0f), kDtSucceeded);
  EXPECT_EQ(mesh.tileAt(0)->offMeshLinks[0].costOverride, -1.0f);

  uint32_t owner = 0;
  EXPECT_EQ(mesh.getOffMeshLinkOwner(link, owner), kDtFailed | kDtNoLinkOwner);
  EXPECT_EQ(mesh.setOffMeshLinkOwner(link, 4242), kDtSucceeded);
  EXPECT_EQ(mesh.getOffMeshLinkOwner(link, owner), kDtSucceeded);
  EXPECT_EQ(owner, 4242u);

  float start[3], end[3];
  EXPECT_EQ(mesh.offMeshEndpoints(ground, link, start, end), kDtSucceeded);
  EXPECT_EQ(start[0], 0.5f);
  EXPECT_EQ(end[0], 1.5f);
  // The ends are ordered by the polygon one comes from: from 0x100 the link starts at x = 0.5,
  // from 0x101 the two ends swap.
  EXPECT_EQ(mesh.offMeshEndpoints(0x101, link, start, end), kDtSucceeded);
  EXPECT_EQ(start[0], 1.5f);
  EXPECT_EQ(end[0], 0.5f);
}

TEST(TileMesh, OneWayOffMeshLinkIsNotEnteredFromItsEnd)
{
  dtTileGridParams params = NavFixtureParams();
  std::vector<uint8_t> set =
      BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(NavSquareTileWithLink(false))}});
  LoadedMesh m(set);
  ASSERT_EQ(m.status, kDtSucceeded);
  // Compared with the two-way fixture only the link from 0.1 into 0x102 is gone. The off-mesh
  // polygon still links to 0x101, so the connection can be left at its end.
  EXPECT_EQ(DumpNavLinks(m.mesh), "0.0: 102/e-1/s-1/0-0 101/e2/s-1/0-0\n"
                                  "0.1: 100/e0/s-1/0-0\n"
                                  "0.2: 101/e1/s-1/0-0 100/e0/s-1/0-0\n");
}

TEST(TileMesh, OffMeshEndBeyondItsRadiusStaysUnlinked)
{
  NavTileSource s = NavSquareTileWithLink();
  s.offMeshLinks[0].end[0] = 3.0f;   // a metre beyond the tile's edge, radius 0.5
  std::vector<uint8_t> block = BuildNavTile(s);
  dtTileMesh mesh;
  ASSERT_EQ(mesh.init(NavFixtureParams(), 1), kDtSucceeded);
  ASSERT_EQ(mesh.insertTile(block.data(), int(block.size()), 0, 0, nullptr), kDtSucceeded);
  // The end at x = 3 is 1 away from the tile's edge at x = 2, more than the radius of 0.5. Only
  // the start is linked both ways.
  EXPECT_EQ(DumpNavLinks(mesh), "0.0: 102/e-1/s-1/0-0 101/e2/s-1/0-0\n"
                                "0.1: 100/e0/s-1/0-0\n"
                                "0.2: 100/e0/s-1/0-0\n");
  const dtTile* tile = mesh.tileAt(0);
  // The unlinked end keeps its given position and is not pulled onto the mesh.
  EXPECT_EQ(tile->verts[tile->polys[2].vertices[1] * 3], 3.0f);
}

TEST(TileMesh, BoundsTreeAndLinearScanFindTheSamePolygons)
{
  NavTileSource grid = MakeNavGridTile(8, 8, {});
  NavTileSource flat = grid;
  flat.boundsTree = false;
  std::vector<uint8_t> a = BuildNavTile(grid), b = BuildNavTile(flat);
  dtTileMesh withTree, without;
  dtTileGridParams params = {{0, 0, 0}, 8, 8, 1, 128};
  ASSERT_EQ(withTree.init(params, 1), kDtSucceeded);
  ASSERT_EQ(without.init(params, 1), kDtSucceeded);
  ASSERT_EQ(withTree.insertTile(a.data(), int(a.size()), 0, 0, nullptr), kDtSucceeded);
  ASSERT_EQ(without.insertTile(b.data(), int(b.size()), 0, 0, nullptr), kDtSucceeded);
  // Makes sure that one mesh really uses the tree and the other does not; otherwise both searches
  // could take the same path and agree trivially.
  ASSERT_NE(withTree.tileAt(0)->boundsTree, nullptr);
  ASSERT_EQ(without.tileAt(0)->boundsTree, nullptr);
  // Each row holds the minimum corner and then the maximum, which is why box + 3 is passed as the
  // upper bound.
  const float boxes[][6] = {{0.5f, -1, 0.5f, 0.6f, 1, 0.6f}, {2.2f, 0, 3.1f, 4.7f, 0, 5.5f},
                            {-10, -10, -10, 10, 10, 10}, {9, 0, 9, 10, 0, 10}};
  for (const float* box : boxes)
  {
    dtPolyId x[128], y[128];
    int nx = withTree.polysInTileBounds(withTree.tileAt(0), box, box + 3, x, 128);
    int ny = without.polysInTileBounds(without.tileAt(0), box, box + 3, y, 128);
    std::vector<dtPolyId> sx(x, x + nx), sy(y, y + ny);
    // The two searches may list polygons in different orders, and binary_search needs sorted
    // input. Ids can be compared because both tiles sit in slot 0 with the same salt.
    std::sort(sx.begin(), sx.end());
    std::sort(sy.begin(), sy.end());
    // The quantised tree may add neighbours touching the box, never lose one.
    for (dtPolyId id : sy)
      EXPECT_TRUE(std::binary_search(sx.begin(), sx.end(), id)) << std::hex << id;
  }
  const float center[3] = {3.2f, 0.4f, 5.9f}, extents[3] = {1, 1, 1};
  float pa[3], pb[3];
  dtPolyId na = withTree.nearestPolyInTile(withTree.tileAt(0), center, extents, pa);
  dtPolyId nb = without.nearestPolyInTile(without.tileAt(0), center, extents, pb);
  // The centre hovers 0.4 above the flat grid, so the nearest point is straight below it and both
  // searches must name the same polygon.
  EXPECT_EQ(na, nb);
  EXPECT_FLOAT_EQ(pa[0], 3.2f);
  EXPECT_FLOAT_EQ(pa[1], 0.0f);
  EXPECT_FLOAT_EQ(pa[2], 5.9f);
}
