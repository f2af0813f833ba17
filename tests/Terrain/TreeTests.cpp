// A terrain's trees: validation and edits of the tree database, the wind of wind zones,
// the spatial index, billboard batches, the imposter sizes and angles, and the tree
// renderer's distances and cross-fade.
#include <cmath>
#include <limits>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Wind.h"
#include "Support/LogCapture.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// Positions are fractions of the terrain's size from 0 to 1, not world units. Fields not set here
// keep the defaults of TreeInstance.
TreeInstance Tree(float x, float y, float z, int index = 0)
{
  TreeInstance t;
  t.position = Vector3f(x, y, z);
  t.index = index;
  return t;
}

// Terrain data with one registered user, whose listener records the flags of each change message.
// Tests edit the trees and then read the latest flag or the number heard.
class TreeDatabaseTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    data = MakeTerrainData(33, Vector3f(100, 20, 100));
    user = MakeTransformObject("user");
    listener = AddTestComponent<TerrainUserTestComponent>(*user);
    data->AddUser(user);
  }
  void TearDown() override
  {
    // The user goes while the data it is registered with still exists.
    DestroyHierarchy(user);
    DestroyTerrainData(data);
  }
  TreeDatabase& Trees() { return data->GetTreeDatabase(); }
  TerrainData* data = nullptr;
  GameObject* user = nullptr;
  TerrainUserTestComponent* listener = nullptr;
};

TEST_F(TreeDatabaseTest, ValidationClampsPositionsAndPrototypeIndices)
{
  Trees().GetPrototypes().resize(3);
  // With three prototypes, index 7 falls to the last, 2, and index -2 rises to 0. Position 1.2
  // becomes 1 and -0.1 becomes 0.
  Trees().GetInstances() = {Tree(1.2f, -0.1f, 0.5f, 7), Tree(0.5f, 0.5f, 0.5f, -2)};
  Trees().ValidateTrees();
  EXPECT_EQ(Trees().GetInstances()[0].position, Vector3f(1, 0, 0.5f));
  EXPECT_EQ(Trees().GetInstances()[0].index, 2);
  EXPECT_EQ(Trees().GetInstances()[1].index, 0);
  Trees().GetPrototypes().clear();
  // Without prototypes the highest index is -1, and each index gets one correction: 0 is above it
  // and becomes -1, while -3 is below zero and becomes 0.
  Trees().GetInstances() = {Tree(0, 0, 0, 0), Tree(0, 0, 0, -3)};
  Trees().ValidateTrees();
  EXPECT_EQ(Trees().GetInstances()[0].index, -1);
  EXPECT_EQ(Trees().GetInstances()[1].index, 0);
}

TEST_F(TreeDatabaseTest, RemoveTreesTakesThoseWithinTheRadiusAndNotifiesOnlyWhenAnyWent)
{
  Trees().GetPrototypes().resize(2);
  Trees().GetInstances() = {Tree(0.75f, 0.3f, 0.5f, 0), Tree(0.75f, 0.3f, 0.51f, 0), Tree(0.25f, 0, 0.5f, 1)};
  // The first tree lies exactly 0.5 away and goes, as the radius is inclusive. The second is about
  // 0.5001 away and stays. The third is at the centre but of kind 1, while kind 0 was asked for.
  // The trees' height of 0.3 plays no part.
  EXPECT_EQ(Trees().RemoveTrees(Vector2f(0.25f, 0.5f), 0.5f, 0), 1);
  EXPECT_EQ(Trees().GetInstances().size(), 2u);
  EXPECT_EQ(listener->flags.back(), kTerrainTreeInstancesChanged);
  const size_t heard = listener->flags.size();
  // Kind -1 matches every kind, so here it is the distance alone that spares the trees.
  EXPECT_EQ(Trees().RemoveTrees(Vector2f(0.9f, 0.9f), 0.01f, -1), 0);
  EXPECT_EQ(listener->flags.size(), heard);
  // Both trees left, at distances 0 and about 0.5001, are within 0.6 and go whatever their kind.
  EXPECT_EQ(Trees().RemoveTrees(Vector2f(0.25f, 0.5f), 0.6f, -1), 2);
}

TEST_F(TreeDatabaseTest, AddTreeStandsTheTreeOnTheGround)
{
  FillHeights(*data, [](int, int) { return 0.5f; });
  Trees().GetPrototypes().resize(1);
  // The given height of 0.9 is replaced by the ground's, which is 0.5 everywhere.
  Trees().AddTree(Tree(0.3f, 0.9f, 0.3f));
  ASSERT_EQ(Trees().GetInstances().size(), 1u);
  EXPECT_NEAR(Trees().GetInstances()[0].position.y, 0.5f, 1e-4f);
  EXPECT_EQ(listener->flags.back(), kTerrainTreeInstancesChanged);
}

TEST_F(TreeDatabaseTest, APrototypeWithoutAPrefabSaysSoAndHasNoMaterials)
{
  LogCapture log;
  Trees().SetTreePrototypes({TreePrototype()});
  EXPECT_EQ(log.Count("A tree couldn't be loaded because the prefab is missing"), 1u);
  // A prototype without a prefab still gets its run-time entry, so the tree indices keep matching
  // the list.
  ASSERT_EQ(Trees().GetRenderPrototypes().size(), 1u);
  EXPECT_TRUE(Trees().GetRenderPrototypes()[0]->materials.empty());
  EXPECT_EQ(listener->flags.back(), kTerrainPrototypesChanged);
  // An inert renderer: no prototype has materials.
  TreeRenderer renderer(Trees(), Vector3f(0, 0, 0), -1);
  EXPECT_TRUE(renderer.IsInert());
}

// Loaded data holds the stored prototypes only; its awake step builds the run-time ones
// a tree renderer draws with, and says so.
TEST_F(TreeDatabaseTest, LoadedDataGetsItsRunTimePrototypesWhenItAwakes)
{
  LogCapture log;
  // Resizing the stored list directly builds nothing, which is the state of data just loaded.
  Trees().GetPrototypes().resize(2);
  ASSERT_TRUE(Trees().GetRenderPrototypes().empty());
  // Messages from the setup are dropped, so the comparison below sees those of the awake step
  // alone.
  listener->flags.clear();
  data->Awake(AwakeReason(kAwakeDidLoad));
  EXPECT_EQ(Trees().GetRenderPrototypes().size(), 2u);
  EXPECT_EQ(log.Count("A tree couldn't be loaded because the prefab is missing"), 2u);
  EXPECT_EQ(listener->flags, (std::vector<int>{kTerrainPrototypesChanged, kTerrainPrototypesChanged}));
}

TEST(WindZone, DefaultsGiveThePulsedWindAndZonesAddUp)
{
  EnsureMessageSystemReady();
  GameObject* go = MakeTransformObject("wind");
  WindZone* zone = AddTestComponent<WindZone>(*go);
  go->Activate();
  const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
  Vector4f w = WindManager::ComputeWind(box, 0);
  // An unrotated zone blows along z: the strength is in z, nothing is in x, and w holds the
  // turbulence.
  EXPECT_NEAR(w.z, 1.4995f, 1e-5f);
  EXPECT_NEAR(w.w, 1.4995f, 1e-5f);
  EXPECT_NEAR(w.x, 0, 1e-6f);
  GameObject* go2 = MakeTransformObject("wind2");
  AddTestComponent<WindZone>(*go2);
  go2->Activate();
  w = WindManager::ComputeWind(box, 0);
  EXPECT_NEAR(w.z, 2 * 1.4995f, 1e-5f);
  // The second zone goes, so the spherical checks below see one zone again.
  DestroyHierarchy(go2);
  // Spherical: nothing from 25 units away with radius 20; a zone on the target point
  // has no direction but its turbulence.
  zone->m_Mode = 2;
  // The box reaches 1 unit from its centre, so a zone at 26 is 25 units from its nearest face.
  TransformOf(go)->SetPosition(Vector3f(26, 0, 0));
  w = WindManager::ComputeWind(box, 0);
  EXPECT_EQ(w.z, 0.0f);
  EXPECT_EQ(w.w, 0.0f);
  TransformOf(go)->SetPosition(Vector3f(0, 0.5f, 0));
  w = WindManager::ComputeWind(box, 0);
  // Normalising a direction of zero length would give values that are not finite.
  EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.z));
  EXPECT_NEAR(w.w, 1.4995f, 1e-5f);
  DestroyHierarchy(go);
  EXPECT_EQ(WindManager::GetZoneCount(), 0);
  w = WindManager::ComputeWind(box, 0);
  EXPECT_EQ(w.w, 0.0f);
}

TEST(TreeBinaryTree, TheIndexSplitsAtTheLimitAlongTheLongerAxisAndNeverSplitsOnePoint)
{
  const Vector3f T(0, 0, 0), S(100, 10, 100);
  TreeBinaryTree::Prototypes none;
  std::vector<TreeInstance> trees;
  // 501 trees, one over the limit, spread evenly along x at a single z.
  for (int i = 0; i < 501; ++i)
    trees.push_back(Tree(float(i) / 500.0f, 0, 0.5f, -1));
  std::unique_ptr<TreeBinaryTree> root(TreeBinaryTree::Build(trees, none, T, S, 500));
  ASSERT_FALSE(root->IsLeaf());
  EXPECT_EQ(root->splitPlane.normal, Vector3f(1, 0, 0));
  // The plane is x = 50, midway between 0 and 100; its distance is negative because normal times
  // point plus distance is zero on the plane.
  EXPECT_NEAR(root->splitPlane.distance, -50, 1e-3f);
  // Exactly 500 trees are at the limit and must stay in one leaf.
  trees.pop_back();
  root.reset(TreeBinaryTree::Build(trees, none, T, S, 500));
  EXPECT_TRUE(root->IsLeaf());
  // A square spread splits along z.
  trees = {Tree(0, 0, 0, -1), Tree(0.1f, 0, 0.1f, -1), Tree(0.05f, 0, 0.02f, -1)};
  root.reset(TreeBinaryTree::Build(trees, none, T, S, 2));
  ASSERT_FALSE(root->IsLeaf());
  EXPECT_EQ(root->splitPlane.normal, Vector3f(0, 0, 1));
  // No plane can part trees on one point, so the build must accept an oversized leaf or it would
  // go on splitting without end.
  trees.assign(2000, Tree(0.3f, 0, 0.3f, -1));
  root.reset(TreeBinaryTree::Build(trees, none, T, S, 500));
  EXPECT_TRUE(root->IsLeaf());
  EXPECT_EQ(root->instances.size(), 2000u);
  // Injection fills a leaf up to twice the limit.
  trees.assign(999, Tree(0.3f, 0, 0.3f, -1));
  root.reset(TreeBinaryTree::Build(trees, none, T, S, 500));
  // The 1000th tree just fits, as twice the limit is 1000; the next is refused and the leaf keeps
  // its count.
  EXPECT_TRUE(TreeBinaryTree::Inject(*root, Tree(0.3f, 0, 0.3f, -1), none, T, S, 500));
  EXPECT_FALSE(TreeBinaryTree::Inject(*root, Tree(0.3f, 0, 0.3f, -1), none, T, S, 500));
  EXPECT_EQ(root->instances.size(), 1000u);
}

TEST(TreeBillboards, DirectionCodesAroundABox)
{
  const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
  // The code is a column plus three times a row. The column is 0, 1 or 2 for x below, within or
  // above the box, and the row is 0, 1 or 2 for z above, within or below it, so (2, 0) gives 2 + 3
  // = 5. The camera's height of 50 has no effect.
  const struct { float x, z; int code; } cases[] = {
    {-2, 2, 0}, {0, 2, 1}, {2, 2, 2}, {-2, 0, 3}, {0, 0, 4}, {2, 0, 5}, {-2, -2, 6}, {0, -2, 7}, {2, -2, 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetBillboardDirectionCode(box, Vector3f(c.x, 50, c.z)), c.code) << c.x << " " << c.z;
}

TEST(TreeImposters, TextureWidthsAreTheNearestPowerOfTwoUpTo2048)
{
  std::vector<Rectf> areas;
  // The strips are 256, 128 and 256 wide, the ratio 2 being held to 256, and one more each makes
  // 643. That is 131 from 512 and 381 from 1024, so 512 is taken.
  EXPECT_EQ(ImposterRenderTexture::ComputeTextureWidth({1, 0.5f, 2}, &areas), 512);
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_NEAR(areas[0].x, 1.0f / 512, 1e-6f);
  // The strip's share of 643 is narrowed by one texel of 512 at each side, so neighbouring strips
  // do not bleed into each other.
  EXPECT_NEAR(areas[1].width, 128.0f / 643 - 2.0f / 512, 1e-6f);
  // 3 strips of 256: 771 is nearer 1024; 2 strips: 514 is nearer 512.
  EXPECT_EQ(ImposterRenderTexture::ComputeTextureWidth({1, 1, 1}, nullptr), 1024);
  EXPECT_EQ(ImposterRenderTexture::ComputeTextureWidth({1, 1}, nullptr), 512);
  // Twelve strips need 12 * 257 = 3084, which is slightly nearer 4096, so this result comes from
  // the upper limit.
  EXPECT_EQ(ImposterRenderTexture::ComputeTextureWidth(std::vector<float>(12, 1.0f), nullptr), 2048);
}

TEST(TreeImposters, AnglesWrapAndTheBillboardFadeFollowsThePitch)
{
  const float deg = 0.017453292f;
  // The short way across the full circle: 0.05 degrees up to 360 and 0.02 beyond.
  EXPECT_NEAR(DeltaAngleRad(359.95f * deg, 0.02f * deg), 0.07f * deg, 1e-6f);
  // A half turn could be read either way round; it keeps its positive sign.
  EXPECT_NEAR(DeltaAngleRad(0, 3.1415927f), 3.1415927f, 1e-6f);
  TerrainData* data = MakeTerrainData(33, Vector3f(10, 10, 10));
  ImposterRenderTexture imposter(data->GetTreeDatabase());
  // The last two cases show the fade held at 1 from straight down onwards.
  const struct { float pitch, fade; } cases[] = {{30, 0.1f}, {65, 0.5f}, {90, 1.0f}, {100, 1.0f}};
  for (const auto& c : cases)
  {
    imposter.SetLastAngles(c.pitch * deg, 0);
    float out1 = 0, out2 = 0;
    imposter.GetBillboardParams(&out1, &out2);
    EXPECT_NEAR(out2, c.fade, 1e-4f) << c.pitch;
  }
  imposter.SetLastAngles(0.3f, 0.2f);
  EXPECT_TRUE(imposter.NeedsRender(0.3f, 0.2f)) << "no surfaces yet";
  imposter.Invalidate();
  // An infinite last pitch cannot match any real angle, so the next comparison asks for a new
  // picture.
  EXPECT_TRUE(std::isinf(imposter.GetLastPitch()));
  DestroyTerrainData(data);
}

TEST(TreeRenderer, TheCrossFadeEasesAcrossTheBand)
{
  // The band runs from 50 to 50 + 20 = 70, so 60 is its middle, and the two checks after it take
  // its ends.
  EXPECT_NEAR(ComputeTreeCrossFade(50, 20, 60), 0.5f, 1e-6f);
  EXPECT_NEAR(ComputeTreeCrossFade(50, 20, 50), 1.0f, 1e-6f);
  EXPECT_NEAR(ComputeTreeCrossFade(50, 20, 70), 0.0f, 1e-6f);
  // A band of no width gives the full value even past the start, with no division by the zero
  // width.
  EXPECT_NEAR(ComputeTreeCrossFade(50, 0, 65), 1.0f, 1e-6f);
  const float F = ComputeTreeCrossFade(50, 20, 60);
  // At the middle, 0.5 + 0.5 * 0.04 = 0.52.
  EXPECT_NEAR(F + (1 - F) * 0.04f, 0.52f, 1e-6f);
}

TEST(TreeRenderer, WithoutWindTheBendIsTheIdentity)
{
  EnsureMessageSystemReady();
  Vector4f wind;
  // The wind is handed back through the last argument. It is zero as long as no wind zone is
  // alive, so tests that make zones must destroy them.
  const Matrix4x4f m = ComputeTreeBendMatrix(AABB(Vector3f(3, 0, 4), Vector3f(1, 2, 1)), 1, 0.5f, wind);
  EXPECT_EQ(wind.w, 0.0f);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m.m_Data[i], Matrix4x4f::Identity().m_Data[i], 1e-6f) << i;
}
}
