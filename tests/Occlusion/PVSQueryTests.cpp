#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include "OcclusionTestScenes.h"
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSQuery.h"

using namespace Occlusion;
using OcclusionTestScenes::PutWord;

namespace
{
// The identity as world-to-clip: the view volume is the cube [-1, 1]^3.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class PVSQueryTest : public ::testing::Test
{
protected:
  void Use(const PVSWriterScene& scene)
  {
    m_Bytes = WritePVSData(scene);
    m_Blob.reset(LoadPVSData(m_Bytes.data(), m_Bytes.size()));
    ASSERT_NE(m_Blob, nullptr);
    m_Query = std::make_unique<PVSQuery>(m_Blob.get());
  }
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

  struct Free
  {
    void operator()(uint8_t* blob) const { FreePVSData(blob); }
  };
  std::vector<uint8_t> m_Bytes;
  std::unique_ptr<uint8_t, Free> m_Blob;
  std::unique_ptr<PVSQuery> m_Query;
};

TEST_F(PVSQueryTest, RowsOfTheCamerasCellThenTheCamerasPlanes)
{
  Use(OcclusionTestScenes::TwoRooms());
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
  PutWord(bytes, ReadWord(bytes.data() + 12) + 4, 0);
  m_Blob.reset(LoadPVSData(bytes.data(), bytes.size()));
  ASSERT_NE(m_Blob, nullptr);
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
  Run(3, 0);
  EXPECT_TRUE(TestBoxWithScratch(scratch, inLo, inHi));
  EXPECT_FALSE(TestBoxWithScratch(scratch, outLo, outHi));
  m_Query->SetScratch(nullptr);
}

TEST_F(PVSQueryTest, ANullOrEmptyListWithoutScratchHasNothingToDo)
{
  Use(OcclusionTestScenes::TwoRooms());
  PVSCameraSetup setup;
  int items[1];
  PVSVisibleList empty(items, 0);
  EXPECT_EQ(m_Query->Run(setup, kQueryRows, &empty), kQueryNothingToDo);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(m_Query->Run(setup, kQueryRows, nullptr), kQueryNothingToDo);
}
}
