// The older bit stream, written by our own encoder, converted on load into a blob of
// one tile that answers as visibility data written directly does.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <random>
#include "OcclusionTestScenes.h"
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSDataWriter.h"
#include "Runtime/Occlusion/PVSOlderStream.h"
#include "Runtime/Occlusion/PVSQuery.h"

using namespace Occlusion;

namespace
{
struct Free
{
  void operator()(uint8_t* blob) const { FreePVSData(blob); }
};
using Blob = std::unique_ptr<uint8_t, Free>;

// Two view cells split at x = 0 (stored split), three groups, four objects in groups
// 0, 1, none, 2; the west cell sees groups 0 and 2, the east cell group 1.
OlderStreamDescription TwoCells()
{
  OlderStreamDescription d;
  d.groups = 3;
  d.viewCells = 2;
  d.leafValues = {0, 1};
  d.objectGroup = {0, 1, -1, 2};
  d.staticSources = {7, 8, 9, 10};
  d.matrix = {0, 0};
  // Each view cell owns three consecutive bits, one per group, lowest bit first. The three calls
  // set bits 0, 2 and 4, so the first byte becomes 0x15; the factor 3 must stay equal to d.groups.
  auto set = [&](uint32_t g, uint32_t v) { d.matrix[(g + v * 3) / 8] |= uint8_t(1u << ((g + v * 3) % 8)); };
  set(0, 0);
  set(2, 0);
  set(1, 1);
  for (int k = 0; k < 3; ++k)
  {
    d.minimum[k] = -10;
    d.maximum[k] = 10;
  }
  OlderStreamNode root;
  root.leaf = false;
  // Children are record indices. The lower child, west, is stored after the upper one, so taking
  // record order for child order would swap the two cells.
  root.lower = 2;
  root.upper = 1;
  root.axis = 0;
  root.split = 0.0f;
  OlderStreamNode east, west;
  east.leafValue = 1;
  west.leafValue = 0;
  d.nodes = {root, east, west};
  return d;
}

// Runs a rows-only query and returns the indices sorted, so comparisons do not depend on list
// order. The scale of 0.1 makes the view volume the cube [-10, 10]^3, the level's own box, and x
// moves the camera without moving that volume.
std::vector<int> Query(uint8_t* blob, float x)
{
  PVSQuery query(blob);
  PVSCameraSetup setup;
  const float m[16] = {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1};
  const float position[3] = {x, 0, 0};
  setup.SetMatrix(m, position);
  std::vector<int> items(16);
  PVSVisibleList list(items.data(), PVSDataView(blob).GetStaticObjectCount());
  query.Run(setup, kQueryRows, &list);
  items.resize(size_t(list.count));
  std::sort(items.begin(), items.end());
  return items;
}

TEST(PVSOlderStreamTest, AStreamConvertsIntoOneTileThatAnswersAsDataWrittenDirectly)
{
  const std::vector<uint8_t> stream = WriteOlderPVSStream(TwoCells());
  ASSERT_TRUE(IsOlderPVSStream(stream.data(), stream.size()));
  Blob blob(LoadPVSData(stream.data(), stream.size()));
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(GetPVSDataStatus(blob.get()), kPVSOk);
  EXPECT_EQ(ReadWord(blob.get()) & 0xFFFFu, 5u);
  const PVSDataView view(blob.get());
  const uint8_t* tile = view.FindTile(0);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(ReadWord(tile + kTileFlagsAndSize) & 0xFFu, 9u);
  EXPECT_EQ(view.GetStaticObjectCount(), 4);
  EXPECT_EQ(view.GetStaticObjectSourceIndex(3), 10);
  EXPECT_EQ(Query(blob.get(), -3), (std::vector<int>{0, 3}));
  EXPECT_EQ(Query(blob.get(), 3), (std::vector<int>{1})) << "object 2 has no group: never visible";
  EXPECT_EQ(Query(blob.get(), 0), (std::vector<int>{0, 3})) << "on the stored split: the lower side";

  // The same level written directly.
  PVSWriterScene direct = OcclusionTestScenes::TwoRoomLevel(10.0f, {0, 3}, {1});
  direct.tiles = {direct.tiles[0]};
  direct.tiles[0].maximum[0] = 10;
  direct.codes = {3};
  direct.tiles[0].codes = {0, 3, 3};
  // The splits are stored although they are all zero, because a point on a stored split goes to
  // the lower child and a point on a midpoint to the upper one. The comparison at x = 0 depends on
  // this.
  direct.tiles[0].splits = {0, 0, 0};
  direct.tiles[0].viewCellOfLeaf = {0, 1};
  direct.tiles[0].rows = {{0, 3}, {1}};
  for (uint32_t i = 0; i < 4; ++i)
    direct.objects.push_back(PVSWriterObject{{0, 0, 0}, {0, 0, 0}, 7 + i});
  // Bounds would bring the plane test into the answer; without them the row is listed as it
  // stands.
  direct.writeObjectBounds = false;
  const std::vector<uint8_t> bytes = WritePVSData(direct);
  Blob written(LoadPVSData(bytes.data(), bytes.size()));
  ASSERT_NE(written, nullptr);
  // The values cover both cells, the split itself and, with 11, a camera outside the level, where
  // the two fallbacks must agree as well.
  for (float x : {-9.0f, -3.0f, 0.0f, 3.0f, 9.0f, 11.0f})
    EXPECT_EQ(Query(blob.get(), x), Query(written.get(), x)) << x;
}

TEST(PVSOlderStreamTest, MatrixShapes)
{
  // 3 x 3 all set: the block size is 4 and the quadrant bits outside the matrix are ignored.
  OlderStreamDescription d = TwoCells();
  d.groups = 3;
  d.viewCells = 3;
  d.matrix = {0xFF, 0x01};
  d.leafValues = {0, 2};
  Blob blob(LoadPVSData(WriteOlderPVSStream(d).data(), WriteOlderPVSStream(d).size()));
  ASSERT_NE(blob, nullptr);
  // Object 2 stays out although all the matrix bits are set, because it belongs to no group.
  EXPECT_EQ(Query(blob.get(), 3), (std::vector<int>{0, 1, 3}));
  // No matrix (no groups): rows without a set bit.
  d.groups = 0;
  // The objects still name groups 0 to 2, none of which exists now; that must leave them invisible
  // and not make the load fail.
  d.matrix.clear();
  const std::vector<uint8_t> empty = WriteOlderPVSStream(d);
  blob.reset(LoadPVSData(empty.data(), empty.size()));
  ASSERT_NE(blob, nullptr);
  EXPECT_TRUE(Query(blob.get(), 3).empty());
}

TEST(PVSOlderStreamTest, BrokenStreamsAreRefused)
{
  const OlderStreamDescription good = TwoCells();
  struct Case
  {
    const char* name;
    void (*edit)(OlderStreamDescription&);
  };
  // In the good stream the root has lower = 2 and upper = 1 among three records, so setting lower
  // to 1 makes both children the same node.
  const Case cases[] = {
    {"a child that loops back to the root", [](OlderStreamDescription& d) { d.nodes[0].upper = 0; }},
    {"a child outside the records", [](OlderStreamDescription& d) { d.nodes[0].lower = 9; }},
    {"both children the same node", [](OlderStreamDescription& d) { d.nodes[0].lower = 1; }},
    {"an axis beyond z", [](OlderStreamDescription& d) { d.nodes[0].axis = 3; }},
    {"more than 65535 view cells", [](OlderStreamDescription& d) { d.viewCells = 70000; }},
  };
  for (const Case& k : cases)
  {
    OlderStreamDescription d = good;
    k.edit(d);
    const std::vector<uint8_t> stream = WriteOlderPVSStream(d);
    EXPECT_EQ(LoadPVSData(stream.data(), stream.size()), nullptr) << k.name;
  }
  const std::vector<uint8_t> stream = WriteOlderPVSStream(good);
  // Each cut is shorter than the whole stream, and 0 is how the converter refuses.
  for (size_t cut = 6; cut < stream.size(); cut += 3)
    EXPECT_EQ(ConvertOlderPVSStream(stream.data(), cut, nullptr), 0u) << "cut at " << cut;
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round)
  {
    std::vector<uint8_t> bytes = stream;
    // Flips start at byte 6, past the marker in the first four bytes, so the damaged bytes are
    // still taken for the older stream.
    for (int e = 0; e < 3; ++e)
      bytes[6 + random() % (bytes.size() - 6)] ^= uint8_t(1u << (random() % 8));
    Blob blob(LoadPVSData(bytes.data(), bytes.size()));
    if (blob == nullptr)
      continue;
    for (int i : Query(blob.get(), float(int(random() % 20) - 10)))
      ASSERT_LT(i, PVSDataView(blob.get()).GetStaticObjectCount());
  }
}
}
