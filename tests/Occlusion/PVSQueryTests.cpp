/*
 * Checks which objects a query lists and which status it returns, for complete, reduced and
 * compressed two-room scenes. Use prepares the fixture's blob and query; Run places a camera, runs
 * one mode and returns the sorted indices. When the row of the camera's cell cannot be used, the
 * query falls back to the objects inside the view planes and the status tells why. For dynamic
 * boxes the order is Init, SetScratch, Run, then TestBoxWithScratch, because the run fills the
 * scratch.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include "OcclusionQueryFixture.h"
#include "OcclusionTestScenes.h"
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSQuery.h"

using namespace Occlusion;
using OcclusionTestScenes::PutWord;

namespace
{
// Writes the lowest byte first whatever the host's order, through a raw pointer so that a blob
// already loaded can be changed in place.
void PutWordAt(uint8_t* p, uint32_t value)
{
  for (int k = 0; k < 4; ++k)
    p[k] = uint8_t(value >> (8 * k));
}
}

namespace
{
// The identity as world-to-clip: the view volume is the cube [-1, 1]^3.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class PVSQueryTest : public OcclusionQueryFixture
{
protected:
  // The matrix stays the identity, so x and y choose the camera's cell while the view volume stays
  // put. The list's capacity is the scene's object count, which must not exceed the 16 slots.
  std::vector<int> Run(float x, uint32_t mode, int* status = nullptr, float y = 0.0f)
  {
    PVSCameraSetup setup;
    const float position[3] = {x, y, 0};
    setup.SetMatrix(kIdentity, position);
    int items[16];
    PVSVisibleList list(items, PVSDataView(m_Blob.get()).GetStaticObjectCount());
    const int result = m_Query->Run(setup, mode, &list);
    if (status != nullptr)
      *status = result;
    std::vector<int> listed(items, items + list.count);
    std::sort(listed.begin(), listed.end());
    return listed;
  }

};

TEST_F(PVSQueryTest, RowsOfTheCamerasCellThenTheCamerasPlanes)
{
  Use(OcclusionTestScenes::TwoRooms());
  // The fallback lists the same {0, 1, 2} as mode 0, so the status is what tells them apart.
  struct Case
  {
    const char* name;
    float x;
    uint32_t mode;
    int status;
    std::vector<int> listed;
  };
  // Object 3 is in every row but outside the view volume; 2 is in no row.
  const Case cases[] = {
    {"west cell", -3, kQueryRows, kQueryOk, {0}},
    {"east cell", 3, kQueryRows, kQueryOk, {1}},
    {"on the split: the upper half", 0, kQueryRows, kQueryOk, {1}},
    {"on the level's boundary: inside", 10, kQueryRows, kQueryOk, {1}},
    {"outside the level: the fallback", 10.5f, kQueryRows, kQueryOutside, {0, 1, 2}},
    {"mode 0: every object in the planes", 3, 0, kQueryOk, {0, 1, 2}},
    {"a traversal over data without portal cells: the fallback", 3, kQueryPortalTraversal, kQueryOutside, {0, 1, 2}},
    {"rows and a traversal that fails: the fallback, not the rows", -3, kQueryRows | kQueryPortalTraversal, kQueryOutside, {0, 1, 2}},
    {"ray-sampled without portal cells: the fallback", -3, kQueryRaySampled, kQueryOutside, {0, 1, 2}},
  };
  for (const Case& k : cases)
  {
    int status = -1;
    EXPECT_EQ(Run(k.x, k.mode, &status), k.listed) << k.name;
    EXPECT_EQ(status, k.status) << k.name;
  }
}

TEST_F(PVSQueryTest, MissingPiecesGiveTheirStatusAndTheFallback)
{
  struct Case
  {
    const char* name;
    void (*edit)(PVSWriterScene&);
    int status;
    std::vector<int> listed;
  };
  // The camera at x = 3 stands in tiles[1], the east tile, which has one row; view cell 1 is
  // therefore past the end. Without bounds the row comes back untested by the planes, so object 3
  // appears.
  const Case cases[] = {
    {"no view-cell map", [](PVSWriterScene& s) { s.tiles[1].viewCellOfLeaf.clear(); }, kQueryNoViewCellMap, {0, 1, 2}},
    {"a leaf with no view cell", [](PVSWriterScene& s) { s.tiles[1].viewCellOfLeaf = {0xFFFFFFFFu}; }, kQueryNoViewCell, {0, 1, 2}},
    {"a view cell past the rows", [](PVSWriterScene& s) { s.tiles[1].viewCellOfLeaf = {1}; }, kQueryNoViewCell, {0, 1, 2}},
    {"rows without objects list all of them", [](PVSWriterScene& s) { s.tiles[1].rowsHaveObjects = false; }, kQueryOk, {0, 1, 2}},
    {"no bounds: the scene tests the list", [](PVSWriterScene& s) { s.writeObjectBounds = false; }, kQueryOk, {1, 3}},
  };
  for (const Case& k : cases)
  {
    PVSWriterScene scene = OcclusionTestScenes::TwoRooms();
    k.edit(scene);
    Use(scene);
    int status = -1;
    EXPECT_EQ(Run(3, kQueryRows, &status), k.listed) << k.name;
    EXPECT_EQ(status, k.status) << k.name;
  }
  // A tile missing from the table.
  Use(OcclusionTestScenes::TwoRooms());
  std::vector<uint8_t> bytes = m_Bytes;
  // The second entry of the tile table, 4 bytes in, is the east tile; 0 there means no tile, which
  // the loader accepts.
  PutWord(bytes, ReadWord(bytes.data() + 12) + 4, 0);
  m_Blob.reset(LoadPVSData(bytes.data(), bytes.size()));
  ASSERT_NE(m_Blob, nullptr);
  // A query is bound to the blob it was built with, so replacing the blob calls for a new query.
  m_Query = std::make_unique<PVSQuery>(m_Blob.get());
  int status = -1;
  EXPECT_EQ(Run(3, kQueryRows, &status), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(status, kQueryNoTile);
  EXPECT_EQ(Run(-3, kQueryRows, &status), (std::vector<int>{0}));
}

TEST_F(PVSQueryTest, ANonFiniteCameraSeesEverything)
{
  Use(OcclusionTestScenes::TwoRooms());
  alignas(16) static uint8_t scratch[kQueryScratchSize];
  PVSQueryScratch::Init(scratch);
  m_Query->SetScratch(scratch);
  // Object 3, which the planes otherwise drop, is listed too: with a NaN position nothing is
  // culled, and the scratch likewise accepts a box at 50.
  EXPECT_EQ(Run(std::nanf(""), kQueryRows), (std::vector<int>{0, 1, 2, 3}));
  const float far[3] = {50, 50, 50}, far2[3] = {51, 51, 51};
  EXPECT_TRUE(TestBoxWithScratch(scratch, far, far2));
  m_Query->SetScratch(nullptr);
}

TEST_F(PVSQueryTest, TheScratchTestsDynamicBoxesAgainstTheQuerysPlanes)
{
  Use(OcclusionTestScenes::TwoRooms());
  alignas(16) static uint8_t scratch[kQueryScratchSize];
  const float inLo[3] = {-0.2f, -0.2f, -0.2f}, inHi[3] = {0.2f, 0.2f, 0.2f};
  const float outLo[3] = {4, 4, 4}, outHi[3] = {5, 5, 5};
  PVSQueryScratch::Init(scratch);
  EXPECT_TRUE(TestBoxWithScratch(scratch, outLo, outHi)) << "an unarmed scratch sees everything";
  m_Query->SetScratch(scratch);
  // This run stores its planes in the scratch; until then the outside box counts as visible.
  Run(3, 0);
  EXPECT_TRUE(TestBoxWithScratch(scratch, inLo, inHi));
  EXPECT_FALSE(TestBoxWithScratch(scratch, outLo, outHi));
  m_Query->SetScratch(nullptr);
}

TEST_F(PVSQueryTest, ANullOrEmptyListWithoutScratchHasNothingToDo)
{
  Use(OcclusionTestScenes::TwoRooms());
  PVSCameraSetup setup;
  // C++ has no arrays of length zero, so one slot stands behind a list of capacity 0.
  int items[1];
  PVSVisibleList empty(items, 0);
  EXPECT_EQ(m_Query->Run(setup, kQueryRows, &empty), kQueryNothingToDo);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(m_Query->Run(setup, kQueryRows, nullptr), kQueryNothingToDo);
}

TEST_F(PVSQueryTest, RowsOnlyQueriesKeepDecodedRowsInTheRingCache)
{
  PVSWriterScene scene = OcclusionTestScenes::TwoRooms();
  for (PVSWriterTile& tile : scene.tiles)
    tile.compressed = true;
  Use(scene);
  // The capacity is 0 until the first rows-only query sets the cache up.
  EXPECT_EQ(m_Query->CachedRowCapacity(), 0u);
  EXPECT_EQ(Run(3, kQueryRows), (std::vector<int>{1}));
  // Entries of 36 + 4 (1 + 2000) bytes: two fit in 16 KB.
  EXPECT_EQ(m_Query->CachedRowCapacity(), 2u);
  // The east tile's stream loses its data: the cached row still answers.
  const uint32_t east = ReadWord(m_Blob.get() + ReadWord(m_Blob.get() + 12) + 4);
  uint8_t* stream = m_Blob.get() + east + ReadWord(m_Blob.get() + east + 76);
  // Zeroes the stream's count of data words after the load checks have passed. From here on
  // decoding this row fails, so a right answer must come from the cache.
  PutWordAt(stream + 4, 0);
  int status = -1;
  EXPECT_EQ(Run(3, kQueryRows, &status), (std::vector<int>{1}));
  EXPECT_EQ(status, kQueryOk);
  EXPECT_EQ(Run(-3, kQueryRows), (std::vector<int>{0}));
  // Another mode drops the cache; the row is decoded again and fails: the fallback.
  Run(3, 0);
  EXPECT_EQ(m_Query->CachedRowCapacity(), 0u);
  EXPECT_EQ(Run(3, kQueryRows, &status), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(status, kQueryNoRow);
}

TEST_F(PVSQueryTest, MaskedCompressedRowsAnswerAsPlainOnes)
{
  PVSWriterScene scene = OcclusionTestScenes::TwoRooms();
  for (PVSWriterTile& tile : scene.tiles)
  {
    tile.compressed = true;
    tile.maskRows = true;
  }
  Use(scene);
  for (uint32_t mode : {kQueryRows, kQueryRows})  // decoded, then from the cache
  {
    EXPECT_EQ(Run(3, mode), (std::vector<int>{1}));
    EXPECT_EQ(Run(-3, mode), (std::vector<int>{0}));
  }
  int status = -1;
  // With the traversal added this is no longer a rows-only query, so the ring cache is not used;
  // the data has no portal cells, the traversal fails and that sets the status.
  Run(3, kQueryRows | kQueryPortalTraversal, &status);
  EXPECT_EQ(status, kQueryOutside) << "without the cache too";
}

TEST_F(PVSQueryTest, TheVoxelPartOfTheRowTestsDynamicBoxes)
{
  PVSWriterScene scene = OcclusionTestScenes::TwoRooms();
  for (PVSWriterTile& tile : scene.tiles)
  {
    tile.compressed = true;
    // Two voxels over the view volume, split at x = 0; the east cell sees voxel 1.
    tile.voxelDimensions[0] = 2;
    tile.voxelDimensions[1] = tile.voxelDimensions[2] = 1;
    for (int k = 0; k < 3; ++k)
    {
      tile.voxelMinimum[k] = -1;
      tile.voxelMaximum[k] = 1;
    }
    tile.litVoxels = {{1}};
  }
  Use(scene);
  alignas(16) static uint8_t scratch[kQueryScratchSize];
  PVSQueryScratch::Init(scratch);
  m_Query->SetScratch(scratch);
  Run(3, kQueryRows);
  struct Case
  {
    const char* name;
    float lo[3], hi[3];
    bool visible;
  };
  // The grid spans [-1, 1] with two voxels along x, so x = 0.2 maps to (0.2 + 1) / 2 * 2 = 1.2,
  // voxel 1, and -0.6 maps to 0.4, voxel 0. x = 1.0 maps to 2, one past the last voxel, and must
  // still count as inside.
  const Case cases[] = {
    {"in the lit voxel", {0.2f, 0, 0}, {0.4f, 0.1f, 0.1f}, true},
    {"in the dark voxel", {-0.6f, 0, 0}, {-0.4f, 0.1f, 0.1f}, false},
    {"across both", {-0.1f, 0, 0}, {0.1f, 0.1f, 0.1f}, true},
    {"touching the grid's maximum: inside", {0.5f, 0, 0}, {1.0f, 1.0f, 0.1f}, true},
    {"outside the planes", {3, 0, 0}, {4, 0.1f, 0.1f}, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(TestBoxWithScratch(scratch, k.lo, k.hi), k.visible) << k.name;

  // A grid larger than the test holds is no grid: boxes in the planes are visible.
  for (PVSWriterTile& tile : scene.tiles)
  {
    tile.voxelDimensions[0] = tile.voxelDimensions[1] = 255;
    tile.voxelDimensions[2] = 2;
    // No voxel is lit, so a visible box shows that the grid of 255 * 255 * 2 = 130050 voxels was
    // left out of the test.
    tile.litVoxels = {{}};
  }
  Use(scene);
  m_Query->SetScratch(scratch);
  Run(3, kQueryRows);
  EXPECT_TRUE(TestBoxWithScratch(scratch, cases[1].lo, cases[1].hi));
  // A flat grid: every point is in voxel 0 on that axis, nothing divides by zero.
  for (PVSWriterTile& tile : scene.tiles)
  {
    tile.voxelDimensions[0] = 2;
    tile.voxelDimensions[1] = tile.voxelDimensions[2] = 1;
    // Minimum and maximum are equal on y, so the grid's extent on that axis is 0. Voxel 0 is the
    // lit one this time, which swaps the answers for the first two boxes.
    tile.voxelMaximum[1] = tile.voxelMinimum[1] = 0;
    tile.litVoxels = {{0}};
  }
  Use(scene);
  m_Query->SetScratch(scratch);
  Run(3, kQueryRows);
  EXPECT_TRUE(TestBoxWithScratch(scratch, cases[1].lo, cases[1].hi));
  EXPECT_FALSE(TestBoxWithScratch(scratch, cases[0].lo, cases[0].hi));
  m_Query->SetScratch(nullptr);
}
}
