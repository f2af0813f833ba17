// The heightmap through the calls a terrain script makes: resolutions, stored values,
// interpolation along the cell diagonal, normals, patch errors and ranges, delayed LOD,
// and the change messages the terrain's users hear.
#include <cmath>
#include <limits>
#include "Support/LogCapture.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
class HeightmapTest : public ::testing::Test
{
protected:
  void SetUp() override { data = MakeTerrainData(33, Vector3f(32, 10, 32)); }
  void TearDown() override
  {
    for (GameObject* go : users)
      DestroyHierarchy(go);
    DestroyTerrainData(data);
  }
  TerrainUserTestComponent* User(const char* name)
  {
    GameObject* go = MakeTransformObject(name);
    users.push_back(go);
    TerrainUserTestComponent* user = AddTestComponent<TerrainUserTestComponent>(*go);
    data->AddUser(go);
    return user;
  }
  Heightmap& Map() { return data->GetHeightmap(); }
  TerrainData* data = nullptr;
  std::vector<GameObject*> users;
};

TEST(HeightmapResolution, IsTwoToTheLevelsTimesSixteenPlusOne)
{
  const struct { int asked, adjusted; } cases[] = {{-5, 33}, {0, 33}, {50, 33}, {51, 65}, {65, 65}, {84, 65}, {85, 129},
                                                     {152, 129}, {513, 513}, {1000, 1025}, {4097, 4097}, {32769, 32769}};
  for (const auto& c : cases)
    EXPECT_EQ(Heightmap::GetAdjustedSize(c.asked), c.adjusted) << c.asked;
}

TEST_F(HeightmapTest, ANewResolutionIsFlatWithEveryPatchAndNoError)
{
  ASSERT_TRUE(Map().SetResolution(65));
  EXPECT_EQ(Map().GetWidth(), 65);
  EXPECT_EQ(Map().GetLevels(), 2);
  EXPECT_EQ(Map().GetTotalPatchCount(), 16 + 4 + 1);
  EXPECT_EQ(Map().m_Heights.size(), size_t(65 * 65));
  EXPECT_EQ(Map().m_MinMaxPatchHeights.size(), size_t(42));
  for (float e : Map().m_PrecomputedError)
    EXPECT_EQ(e, 0.0f);
  EXPECT_EQ(Map().GetHeight(30, 30), 0.0f);
}

TEST_F(HeightmapTest, AResolutionPastTheSampleCountsRangeIsRefusedAndTheMapKept)
{
  LogCapture log;
  EXPECT_FALSE(Map().SetResolution(40000));
  EXPECT_EQ(Map().GetWidth(), 33);
  EXPECT_EQ(Map().m_Heights.size(), size_t(33 * 33));
  EXPECT_EQ(log.Count("Heightmap resolution 40000 is too large; the largest is 32769."), 1u);
}

TEST_F(HeightmapTest, SetHeightsStoresRoundedSamplesClampedToTheValidRange)
{
  // Values past the int's range and non-finite ones too: 32767 or more becomes 32766,
  // negative 0, and NaN is no height (0).
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct { float height; int stored; } cases[] = {{1.0f, 32766},  {1.5f, 32766}, {-0.2f, 0}, {0.5f, 16383}, {0.25f, 8192},
                                                         {1e6f, 32766},  {3e38f, 32766}, {inf, 32766}, {-1e30f, 0},  {-inf, 0},
                                                         {0.75f, 24575}, {nan, 0}};
  for (const auto& c : cases)
  {
    Map().SetHeights(3, 4, 1, 1, &c.height, false);
    EXPECT_EQ(Map().GetRawSample(3, 4), c.stored) << c.height;
  }
  float block[6];
  const float in[6] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  // Rows are y, columns x: (x 5..7, y 6..7).
  Map().SetHeights(5, 6, 3, 2, in, false);
  EXPECT_EQ(Map().GetRawSample(7, 6), int(0.2f * 32766 + 0.5f));
  EXPECT_EQ(Map().GetRawSample(5, 7), int(0.3f * 32766 + 0.5f));
  Map().GetHeights(5, 6, 3, 2, block);
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(block[i], in[i], 1.0f / 32766);
}

TEST_F(HeightmapTest, InterpolationFollowsTheDiagonalFromTheLowCornerToTheHighOne)
{
  // One non-planar cell at (2, 2): only the corner (3, 2) raised.
  const float one = 1.0f;
  Map().SetHeights(3, 2, 1, 1, &one, false);
  const float step = 1.0f / 32;
  // Below the diagonal (dx > dy) the raised corner counts; above it, not at all.
  EXPECT_NEAR(Map().GetInterpolatedHeight((2 + 0.75f) * step, (2 + 0.25f) * step), 10 * (0.75f - 0.25f), 1e-3f);
  EXPECT_NEAR(Map().GetInterpolatedHeight((2 + 0.25f) * step, (2 + 0.75f) * step), 0.0f, 1e-4f);
  // The far border: the last sample.
  const float half = 0.5f;
  Map().SetHeights(32, 32, 1, 1, &half, false);
  EXPECT_NEAR(Map().GetInterpolatedHeight(1, 1), Map().GetHeight(32, 32), 1e-6f);
  EXPECT_NEAR(Map().GetHeight(100, 100), Map().GetHeight(32, 32), 1e-6f);
}

TEST_F(HeightmapTest, AFlatMapLooksUpAndASlopeLeansAway)
{
  EXPECT_EQ(Map().ComputeNormal(10, 10), Vector3f(0, 1, 0));
  EXPECT_EQ(Map().GetSteepness(0.5f, 0.5f), 0.0f);
  // Heights rising along x: the normal tilts towards -x.
  FillHeights(*data, [](int x, int) { return float(x) / 32; });
  Vector3f n = Map().GetInterpolatedNormal(0.5f, 0.5f);
  EXPECT_LT(n.x, -0.1f);
  EXPECT_NEAR(n.z, 0.0f, 1e-5f);
  EXPECT_NEAR(Magnitude(n), 1.0f, 1e-5f);
  // Rise 10 over 32 per sample: the Sobel sum 8 x 10/32 against the vertical 5.
  EXPECT_NEAR(Map().GetSteepness(0.5f, 0.5f), std::atan(8 * (10.0f / 32.0f) / 5) * 180 / 3.14159265f, 0.01f);
}

TEST_F(HeightmapTest, PatchErrorIsTheWorstDistanceFromTheCoarseGridAndRangesAreNormalised)
{
  // A spike at an odd sample: invisible to the level-1 grid of the patch over it.
  const float one = 1.0f;
  Map().SetHeights(7, 9, 1, 1, &one, false);
  EXPECT_EQ(Map().GetPatchError(0, 0, 0), 0.0f);
  EXPECT_NEAR(Map().GetPatchError(0, 0, 1), 10.0f, 1e-4f);
  const int index = Map().GetPatchIndex(0, 0, 1);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(Map().m_MinMaxPatchHeights[2 * index + 1], 0.0f);   // the coarse grid misses it
  const int fine = Map().GetPatchIndex(0, 0, 0);
  EXPECT_NEAR(Map().m_MinMaxPatchHeights[2 * fine + 1], 1.0f, 1e-6f);
  AABB b = Map().GetPatchBounds(0, 0, 0);
  EXPECT_EQ(b.GetMin(), Vector3f(0, 0, 0));
  EXPECT_NEAR(b.GetMax().y, 10, 1e-5f);
  EXPECT_EQ(b.GetMax().x, 16);
}

TEST_F(HeightmapTest, ADelayedEditMarksEveryTouchedPatchUntilTheDelayedLodIsComputed)
{
  const float h = 0.5f;
  Map().SetHeights(3, 3, 1, 1, &h, true);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<int> pending;
  for (size_t i = 0; i < Map().m_PrecomputedError.size(); ++i)
    if (Map().m_PrecomputedError[i] == inf)
      pending.push_back(int(i));
  // Patch (0, 0) of level 0 and the root; the level-0 patch (1, 0) starts at 16, past 3 + 1.
  EXPECT_EQ(pending, (std::vector<int>{0, 4}));
  EXPECT_EQ(Map().ComputeDelayedLod(), pending);
  EXPECT_TRUE(Map().ComputeDelayedLod().empty());
  EXPECT_GT(Map().GetPatchError(0, 0, 1), 0.0f);
}

TEST_F(HeightmapTest, ABorderSampleRefreshesThePatchesOnBothSidesAtEveryLevel)
{
  const float h = 1.0f;
  Map().SetHeights(16, 5, 1, 1, &h, true);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Map().GetPatchError(0, 0, 0), inf);
  EXPECT_EQ(Map().GetPatchError(1, 0, 0), inf);
  EXPECT_EQ(Map().GetPatchError(0, 1, 0), 0.0f);
  EXPECT_EQ(Map().GetPatchError(0, 0, 1), inf);
  // Both patches' ranges reach the new sample.
  EXPECT_NEAR(Map().m_MinMaxPatchHeights[2 * Map().GetPatchIndex(0, 0, 0) + 1], 1.0f, 1e-6f);
  EXPECT_NEAR(Map().m_MinMaxPatchHeights[2 * Map().GetPatchIndex(1, 0, 0) + 1], 1.0f, 1e-6f);
}

TEST_F(HeightmapTest, UsersHearEachEditWithItsFlagAndTheDestructionFirst)
{
  TerrainUserTestComponent* user = User("User");
  TerrainUserTestComponent* second = User("Second");
  data->AddUser(user->GetGameObjectPtr());
  EXPECT_EQ(data->GetUsers().size(), 2u);
  const float h = 0.5f;
  Map().SetHeights(1, 1, 1, 1, &h, false);
  Map().SetHeights(1, 1, 1, 1, &h, true);
  Map().SetSize(Vector3f(64, 20, 64));
  data->GetTreeDatabase().SetInstances(std::vector<TreeInstance>(1));
  // The awake step refreshes the tree prototypes (8), then tells the users itself (8).
  data->Awake(kAwakeInstantiateOrCreate);
  EXPECT_EQ(user->flags, (std::vector<int>{1, 4, 1, 2, 8, 8}));
  EXPECT_EQ(second->flags, user->flags);
  EXPECT_EQ(data->RemoveUser(second->GetGameObjectPtr()), 1);
  EXPECT_EQ(data->RemoveUser(second->GetGameObjectPtr()), 0);
  EXPECT_FALSE(data->HasUser(second->GetGameObjectPtr()));
  // A user destroyed without being removed is skipped quietly.
  GameObject* gone = users.back();
  users.pop_back();
  data->AddUser(gone);
  DestroyHierarchy(gone);
  user->flags.clear();
  DestroyTerrainData(data);
  data = nullptr;
  EXPECT_EQ(user->flags, (std::vector<int>{256}));
}
}
