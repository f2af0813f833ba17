/*
 * Checks the stored form of tiles and tile sets: record offsets, conversion between byte orders,
 * and refusal of damaged input. The helpers copy a header or polygon out of a block, let a test
 * change it and write it back, and OneTileSet wraps the block in a set whose stated size may
 * differ from the real one. The tests then load or convert that set and look at the status.
 * Polygon offsets come from the header's counts, so a polygon must be edited while those counts
 * still match the block.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include "NavMesh/NavFixtures.h"

namespace
{
// Copied with memcpy rather than read through a cast pointer, so the byte buffer needs no
// particular alignment. Changes to the copy reach the block only through SetHeader.
dtTileHeader HeaderOf(const std::vector<uint8_t>& block)
{
  dtTileHeader h;
  std::memcpy(&h, block.data(), sizeof(h));
  return h;
}

void SetHeader(std::vector<uint8_t>& block, const dtTileHeader& h)
{
  std::memcpy(block.data(), &h, sizeof(h));
}

// i is not checked against polyCount; the caller must name a polygon that the block has.
dtPolygon PolygonOf(const std::vector<uint8_t>& block, int i)
{
  dtTileLayout layout;
  dtComputeTileLayout(HeaderOf(block), layout);
  dtPolygon p;
  std::memcpy(&p, block.data() + layout.polys + i * sizeof(dtPolygon), sizeof(p));
  return p;
}

void SetPolygon(std::vector<uint8_t>& block, int i, const dtPolygon& p)
{
  dtTileLayout layout;
  dtComputeTileLayout(HeaderOf(block), layout);
  std::memcpy(block.data() + layout.polys + i * sizeof(dtPolygon), &p, sizeof(p));
}

std::vector<uint8_t> OneTileSet(const std::vector<uint8_t>& block, int32_t dataSize)
{
  dtTileGridParams params = NavFixtureParams();
  std::vector<uint8_t> set = BuildNavTileSet(params, {{NavTileSetTileId(params, 0), block}});
  // After the set's head comes the tile's entry: a 4-byte id, then the 4-byte data size
  // overwritten here. The block itself keeps its real length, so the two can be made to disagree.
  std::memcpy(set.data() + kDtTileSetHeadSize + 4, &dataSize, 4);
  return set;
}
}

TEST(NavTileData, RecordsAndLayoutHaveTheStoredSizes)
{
  std::vector<uint8_t> block = BuildNavTile(NavSquareTileWithLink());
  dtTileHeader h = HeaderOf(block);
  EXPECT_EQ(h.magic, 0x444E4156u);
  // The magic's lowest byte, 0x56, comes first, which pins the stored order as little-endian.
  EXPECT_EQ(block[0], 0x56);
  dtTileLayout layout;
  ASSERT_TRUE(dtComputeTileLayout(h, layout));
  EXPECT_EQ(layout.verts, 104);
  // Vertices follow the 104-byte header at 12 bytes each, three floats, and the polygons start
  // right after them.
  EXPECT_EQ(layout.polys, 104 + 12 * h.vertCount);
  EXPECT_EQ(layout.end, int64_t(block.size()));
  h.polyCount = -1;
  EXPECT_FALSE(dtComputeTileLayout(h, layout));
  // At this count a 32-bit byte offset would wrap round, so the layout has to be refused rather
  // than computed.
  h.polyCount = INT32_MAX;
  EXPECT_FALSE(dtComputeTileLayout(h, layout));
  std::vector<uint8_t> set = NavFixtureSet('a');
  EXPECT_EQ(set[0], 0x54);   // "MSET" from the most significant byte down
}

TEST(NavTileData, SwapRoundTripsAndAForeignSetLoads)
{
  for (char which : {'a', 'b', 'c'})
  {
    std::vector<uint8_t> set = NavFixtureSet(which), foreign = set;
    ASSERT_TRUE(dtNavMeshSetSwapEndian(foreign.data(), foreign.size())) << which;
    EXPECT_NE(foreign, set);
    // The set's magic now starts with its most significant byte, 0x4D, where the native set starts
    // with 0x54.
    EXPECT_EQ(foreign[0], 0x4D);
    // Converting again with this machine as input fails at the first tile.
    std::vector<uint8_t> twice = foreign;
    EXPECT_FALSE(dtNavMeshSetSwapEndian(twice.data(), twice.size()));

    dtTileMesh native, swapped;
    ASSERT_EQ(native.loadTileSet(set.data(), set.size()), kDtSucceeded);
    ASSERT_EQ(swapped.loadTileSet(foreign.data(), foreign.size()), kDtSucceeded) << which;
    // Links are made while loading, so equal dumps show that the converted tiles were read with
    // the same neighbours.
    EXPECT_EQ(DumpNavLinks(native), DumpNavLinks(swapped));

    std::vector<uint8_t> back = foreign;
    // The last argument says that the input is in the other byte order, which lets the counts be
    // read correctly on the way back. The result must match the first set byte for byte.
    ASSERT_TRUE(dtNavMeshSetSwapEndian(back.data(), back.size(), true));
    EXPECT_EQ(back, set);
  }
}

TEST(NavTileData, SwapLeavesOwnersAndLinksAlone)
{
  std::vector<uint8_t> block = BuildNavTile(NavSquareTileWithLink());
  dtTileHeader h = HeaderOf(block);
  dtTileLayout layout;
  dtComputeTileLayout(h, layout);
  // Neighbouring bytes get different values, so a swap anywhere in the link area would show.
  for (int64_t i = layout.links; i < layout.detailMeshes; ++i)
    block[i] = uint8_t(i * 7);
  // Four different bytes, so that any reordering of the owner changes it.
  const uint32_t owner = 0x01020304;
  std::memcpy(block.data() + layout.offMeshLinks + offsetof(dtOffMeshLinkRecord, owner), &owner, 4);
  std::vector<uint8_t> swapped = block;
  // The body goes first because its layout comes from the header's counts, which must still be in
  // this machine's order. Once the header is converted, the body can no longer be found.
  ASSERT_TRUE(swapTileBody(swapped.data(), int(swapped.size())));
  ASSERT_TRUE(swapTileHeader(swapped.data()));
  EXPECT_TRUE(std::equal(block.begin() + layout.links, block.begin() + layout.detailMeshes,
                         swapped.begin() + layout.links));
  EXPECT_TRUE(std::equal(block.end() - 4, block.end(), swapped.end() - 4));
  // The body needs a header of this machine's order.
  EXPECT_FALSE(swapTileBody(swapped.data(), int(swapped.size())));
}

TEST(NavTileData, SwapEdgeCases)
{
  dtTileGridParams params = NavFixtureParams();
  std::vector<uint8_t> empty = BuildNavTileSet(params, {});
  // The head alone is 40 bytes, and a set without tiles is valid. A single byte after it is not.
  ASSERT_EQ(empty.size(), 40u);
  std::vector<uint8_t> copy = empty;
  EXPECT_TRUE(dtNavMeshSetSwapEndian(copy.data(), copy.size()));
  copy = empty;
  copy.push_back(0);
  EXPECT_FALSE(dtNavMeshSetSwapEndian(copy.data(), copy.size()));
  // An entry of size 0 has no block to convert.
  std::vector<uint8_t> zero = BuildNavTileSet(params, {{0, {}}});
  EXPECT_FALSE(dtNavMeshSetSwapEndian(zero.data(), zero.size()));
  // A block stated larger than its counts imply is converted and reported.
  std::vector<uint8_t> block = BuildNavTile(NavSquareTile());
  block.resize(block.size() + 4);
  // The stated size and the real size agree here; only the counts in the header imply a smaller
  // block.
  std::vector<uint8_t> larger = OneTileSet(block, int32_t(block.size()));
  EXPECT_FALSE(dtNavMeshSetSwapEndian(larger.data(), larger.size()));
}

// Each case breaks one count, offset, id or code of a valid set; none may load, and
// none may touch memory outside the set (the sanitizer builds run this too).
TEST(NavTileData, HostileSetsFailToLoad)
{
  struct Case
  {
    const char* name;
    // The block is damaged before it is wrapped, while dataSize is written into the set's entry
    // afterwards, so a case can break either one without the other.
    std::function<void(std::vector<uint8_t>& block, int32_t& dataSize)> damage;
  };
  const Case cases[] = {
      {"a count + 1", [](std::vector<uint8_t>& b, int32_t&) { dtTileHeader h = HeaderOf(b); h.detailTriCount += 1; SetHeader(b, h); }},
      {"polyCount + 1", [](std::vector<uint8_t>& b, int32_t&) { dtTileHeader h = HeaderOf(b); h.polyCount += 1; SetHeader(b, h); }},
      {"dataSize - 4", [](std::vector<uint8_t>&, int32_t& size) { size -= 4; }},
      {"dataSize + 4", [](std::vector<uint8_t>&, int32_t& size) { size += 4; }},
      {"dataSize below a header", [](std::vector<uint8_t>&, int32_t& size) { size = 100; }},
      {"negative dataSize", [](std::vector<uint8_t>&, int32_t& size) { size = -104; }},
      {"a negative count", [](std::vector<uint8_t>& b, int32_t&) { dtTileHeader h = HeaderOf(b); h.linkCapacity = -3; SetHeader(b, h); }},
      {"a huge count", [](std::vector<uint8_t>& b, int32_t&) { dtTileHeader h = HeaderOf(b); h.vertCount = 0x7FFFFFF0; SetHeader(b, h); }},
      {"polyCount > 2^polyBits", [](std::vector<uint8_t>& b, int32_t&) {
         // A tile's ids have room for 64 polygons, so 65 is the first count too many. The square
         // has 2, hence 63 more.
         dtTileHeader h = HeaderOf(b); h.polyCount = 65; h.detailMeshCount = 65; SetHeader(b, h);
         // With the added bytes the block is as long as its counts imply, which leaves the id
         // limit as the reason to refuse it.
         b.resize(b.size() + 63 * 48);   // room for the extra polygons and detail records
       }},
      {"a bad neighbour code", [](std::vector<uint8_t>& b, int32_t&) { dtPolygon p = PolygonOf(b, 0); p.neighbours[2] = 40; SetPolygon(b, 0, p); }},
      {"a bad border side", [](std::vector<uint8_t>& b, int32_t&) { dtPolygon p = PolygonOf(b, 0); p.neighbours[0] = 0x8008; SetPolygon(b, 0, p); }},
      {"a vertex index", [](std::vector<uint8_t>& b, int32_t&) { dtPolygon p = PolygonOf(b, 1); p.vertices[2] = 60; SetPolygon(b, 1, p); }},
      {"vertexCount 7", [](std::vector<uint8_t>& b, int32_t&) { dtPolygon p = PolygonOf(b, 0); p.vertexCount = 7; SetPolygon(b, 0, p); }},
      {"vertexCount 2 on the ground", [](std::vector<uint8_t>& b, int32_t&) { dtPolygon p = PolygonOf(b, 0); p.vertexCount = 2; SetPolygon(b, 0, p); }},
      {"area 40", [](std::vector<uint8_t>& b, int32_t&) { dtPolygon p = PolygonOf(b, 0); p.areaAndType = 40; SetPolygon(b, 0, p); }},
      {"an off-mesh polygon type on a ground slot", [](std::vector<uint8_t>& b, int32_t&) { dtPolygon p = PolygonOf(b, 0); p.areaAndType = 0x40; SetPolygon(b, 0, p); }},
      {"detail triangles", [](std::vector<uint8_t>& b, int32_t&) {
         dtTileLayout l; dtComputeTileLayout(HeaderOf(b), l);
         uint32_t base = 5; std::memcpy(b.data() + l.detailMeshes + 4, &base, 4);
       }},
      {"detail vertex", [](std::vector<uint8_t>& b, int32_t&) {
         dtTileLayout l; dtComputeTileLayout(HeaderOf(b), l);
         // A triangle without extra detail vertices has corners 0 to 2, so 3 is the first index
         // out of range.
         uint16_t index = 3; std::memcpy(b.data() + l.detailTris + 2, &index, 2);
       }},
      {"bounds escape", [](std::vector<uint8_t>& b, int32_t&) {
         dtTileLayout l; dtComputeTileLayout(HeaderOf(b), l);
         // The index sits 12 bytes into a 16-byte node. A negative one is a jump over nodes, and
         // this jump leads out of the tree.
         int32_t index = -9; std::memcpy(b.data() + l.boundsTree + 12, &index, 4);
       }},
      {"bounds leaf", [](std::vector<uint8_t>& b, int32_t&) {
         dtTileLayout l; dtComputeTileLayout(HeaderOf(b), l);
         // This is the second node, at offset 16. The tile has polygons 0 and 1, so 2 names none.
         int32_t index = 2; std::memcpy(b.data() + l.boundsTree + 16 + 12, &index, 4);
       }},
      {"tile magic", [](std::vector<uint8_t>& b, int32_t&) { b[0] ^= 0x10; }},
  };
  for (const Case& c : cases)
  {
    // Each case starts from a new valid block, so damage never adds up.
    std::vector<uint8_t> block = BuildNavTile(NavSquareTile());
    int32_t dataSize = int32_t(block.size());
    c.damage(block, dataSize);
    std::vector<uint8_t> set = OneTileSet(block, dataSize);
    dtTileMesh mesh;
    EXPECT_TRUE(dtFailed(mesh.loadTileSet(set.data(), set.size()))) << c.name;
    std::vector<uint8_t> swapped = set;
    // The result is ignored on purpose of the check: some of this damage may convert without
    // complaint, and what counts is that the conversion stays within the set's bytes.
    dtNavMeshSetSwapEndian(swapped.data(), swapped.size());
  }

  dtTileGridParams params = NavFixtureParams();
  std::vector<uint8_t> set = NavFixtureSet('a');
  // Overwrites the tile count at offset 8 of the head. The set has nowhere near the bytes for a
  // million entries, so it must be refused as a whole.
  int32_t count = 1000000;
  std::memcpy(set.data() + 8, &count, 4);
  dtTileMesh many;
  EXPECT_EQ(many.loadTileSet(set.data(), set.size()), kDtFailed | kDtInvalidParam);
  // Salt 0 would give the first polygon the id 0.
  set = NavFixtureSet('a');
  // Ids step by 0x40 from tile to tile and start at 0x100 with salt 1, so 0x40 carries a tile
  // number but no salt.
  uint32_t saltless = 0x40;
  std::memcpy(set.data() + kDtTileSetHeadSize, &saltless, 4);
  dtTileMesh unsalted;
  EXPECT_EQ(unsalted.loadTileSet(set.data(), set.size()), kDtFailed | kDtInvalidParam);
  // More slots than the id's tile field holds would alias ids.
  params.maxTiles = 1;
  dtTileMesh aliased;
  // Two slots are made while the id's tile field has room for one. The first tile fits; the second
  // would need slot 1 and is refused.
  ASSERT_EQ(aliased.init(params, 2), kDtSucceeded);
  std::vector<uint8_t> b0 = BuildNavTile(NavSquareTile()), b1 = BuildNavTile(NavHalfTile());
  EXPECT_EQ(aliased.insertTile(b0.data(), int(b0.size()), 0, 0, nullptr), kDtSucceeded);
  EXPECT_EQ(aliased.insertTile(b1.data(), int(b1.size()), 0, 0, nullptr), kDtFailed | kDtInvalidParam);
  // Off-mesh records must sit on off-mesh polygons.
  std::vector<uint8_t> linked = BuildNavTile(NavSquareTileWithLink());
  dtTileHeader h = HeaderOf(linked);
  // Polygons 0 and 1 are the ground, and the link's polygon follows at 2. Starting the off-mesh
  // range at 1 puts the link's record on a ground polygon.
  h.firstOffMeshPoly = 1;
  SetHeader(linked, h);
  set = OneTileSet(linked, int32_t(linked.size()));
  dtTileMesh misplaced;
  EXPECT_EQ(misplaced.loadTileSet(set.data(), set.size()), kDtFailed | kDtInvalidParam);
  std::vector<uint8_t> truncated = NavFixtureSet('b');
  // One missing byte cuts the last tile short of its stated size. Only failure is checked here,
  // not which status bits come with it.
  truncated.resize(truncated.size() - 1);
  dtTileMesh cut;
  EXPECT_TRUE(dtFailed(cut.loadTileSet(truncated.data(), truncated.size())));
}
