// The terrain collider on the physics manager's scene: the height field's shape under
// rays and falling crates, its pose rules, its re-creation on edits and destruction,
// and the tree capsules.
#include <cmath>
#include "Dynamics/PhysicsTestSupport.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Support/LogCapture.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// Casts rays and drops a crate onto a terrain collider, and inspects its shapes directly, to pin
// down when they are made, moved and released. Terrain attaches a collider to the shared terrain
// data, which creates the height field and the tree capsules; edits of the heightmap make them
// again, and destroying the data releases them. Down is the common probe for the surface. Samples
// lie one unit apart, so map coordinates and local positions agree.
class TerrainColliderTest : public PhysicsFixture
{
protected:
  void SetUp() override
  {
    PhysicsFixture::SetUp();
    data = MakeTerrainData(33, Vector3f(32, 8, 32));
    // A dome: every cell non-planar.
    FillHeights(*data, [](int x, int y) { return 0.5f - 0.0004f * float((x - 16) * (x - 16) + (y - 12) * (y - 12)); });
  }
  void TearDown() override
  {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (GameObject* go = dynamic_instanceID_cast<GameObject>(*it))
        DestroyHierarchy(go);
    objects.clear();
    DestroyTerrainData(data);
    PhysicsFixture::TearDown();
  }
  // The game object is not added to the terrain data's users; a test that needs that calls AddUser
  // itself.
  TerrainCollider* Terrain(const Vector3f& position)
  {
    GameObject* go = Make("Terrain", position);
    TerrainCollider* collider = Add<TerrainCollider>(go);
    collider->SetTerrainData(data);
    return collider;
  }
  bool Down(float x, float z, RaycastHit& hit)
  {
    // The ray runs from y = 50 to -50 on every layer, which keeps it clear of the tree prefabs
    // parked at -100.
    return manager->Raycast(Ray(Vector3f(x, 50, z), Vector3f(0, -1, 0)), 100, hit, -1);
  }
  TerrainData* data = nullptr;
};

TEST_F(TerrainColliderTest, WithoutTerrainDataThereIsNoShapeAndNothingIsSaid)
{
  LogCapture log;
  GameObject* go = Make("Bare", Vector3f(0, 0, 0));
  TerrainCollider* collider = Add<TerrainCollider>(go);
  EXPECT_EQ(collider->GetShape(), nullptr);
  EXPECT_EQ(log.Text(), "");
}

// The hit's uv is its place in the grid triangle (the texture coordinate is the
// script side's, from the point).
TEST_F(TerrainColliderTest, ARayHitsTheInterpolatedHeightAtItsPlaceInTheTriangle)
{
  TerrainCollider* collider = Terrain(Vector3f(10, 1, -5));
  ASSERT_NE(collider->GetShape(), nullptr);
  // In cell fractions these are (0.6, 0.4), (0.72, 0.04), (0.16, 0.16) and (0.2, 0.4): both
  // triangles of a cell and the diagonal between them.
  const struct { float u, v; } cases[] = {{0.3f, 0.7f}, {0.71f, 0.22f}, {0.505f, 0.38f}, {0.1f, 0.95f}};
  for (const auto& c : cases)
  {
    RaycastHit hit;
    ASSERT_TRUE(Down(10 + 32 * c.u, -5 + 32 * c.v, hit)) << c.u << "," << c.v;
    EXPECT_NEAR(hit.point.y, 1 + data->GetHeightmap().GetInterpolatedHeight(c.u, c.v), 1e-4f) << c.u << "," << c.v;
    EXPECT_EQ(hit.collider, collider);
    EXPECT_GE(hit.uv.x, -1e-5f);
    EXPECT_GE(hit.uv.y, -1e-5f);
    EXPECT_LE(hit.uv.x + hit.uv.y, 1 + 1e-5f);
    EXPECT_GT(hit.normal.y, 0.9f);
  }
  RaycastHit miss;
  // x = 5 is short of the terrain's edge at 10, while z = 0 is inside its range.
  EXPECT_FALSE(Down(5, 0, miss));
}

TEST_F(TerrainColliderTest, ACrateLandsOnTheTerrainAndRests)
{
  Terrain(Vector3f(-16, 0, -16));
  // The offset of -16 puts the map's centre under the origin, where the ground is near 3.95, so
  // the crate has room to fall.
  Rigidbody* crate = Crate("Crate", Vector3f(0, 8, 0));
  Steps(200);
  // The dome under (16, 16) of the map: the crate's bottom on it.
  EXPECT_NEAR(PositionOf(crate).y, 0.5f + data->GetHeightmap().GetInterpolatedHeight(0.5f, 0.5f), 0.1f);
}

TEST_F(TerrainColliderTest, OnlyThePositionPosesTheShapeAndEditsMakeItAgain)
{
  TerrainCollider* collider = Terrain(Vector3f(0, 0, 0));
  Transform* t = TransformOf(collider->GetGameObjectPtr());
  // Half a radian about z, then a scale of 3: either would shift the surface under the ray if the
  // shape followed it.
  t->SetRotation(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)));
  t->SetLocalScale(Vector3f(3, 3, 3));
  t->SetPosition(Vector3f(100, 0, 0));
  RaycastHit hit;
  ASSERT_TRUE(Down(116, 16, hit));
  EXPECT_NEAR(hit.point.y, data->GetHeightmap().GetInterpolatedHeight(0.5f, 0.5f), 1e-4f);
  EXPECT_EQ(collider->GetShape()->GetGlobalPose().q.w, 1.0f);
  // An edit of the heights: the new surface at once.
  FillHeights(*data, [](int, int) { return 0.25f; });
  ASSERT_TRUE(Down(116, 16, hit));
  // Compared with the stored height and not with 2: 0.25 is kept as 8192 of 32766, which is off by
  // more than the tolerance.
  EXPECT_NEAR(hit.point.y, data->GetHeightmap().GetHeight(16, 16), 1e-4f);
  // Making the shape again must not register the collider twice.
  EXPECT_EQ(data->GetHeightmap().GetColliders().size(), 1u);
}

TEST_F(TerrainColliderTest, DestroyingTheTerrainDataReleasesTheShapeOfEveryCollider)
{
  TerrainCollider* user = Terrain(Vector3f(0, 0, 0));
  data->AddUser(user->GetGameObjectPtr());
  TerrainCollider* other = Terrain(Vector3f(40, 0, 0));
  ASSERT_NE(user->GetShape(), nullptr);
  ASSERT_NE(other->GetShape(), nullptr);
  DestroyTerrainData(data);
  // TearDown passes this pointer to DestroyTerrainData again, so it can't be left dangling.
  data = nullptr;
  EXPECT_EQ(user->GetShape(), nullptr);
  // Not a user: its shape would read a grid that is gone.
  EXPECT_EQ(other->GetShape(), nullptr);
  RaycastHit hit;
  EXPECT_FALSE(Down(50, 16, hit));
}

TEST_F(TerrainColliderTest, TreesWithACapsulePrefabGetStaticCapsulesAndBadIndicesAreSkipped)
{
  GameObject* prefab = Make("Tree", Vector3f(0, -100, 0));
  CapsuleCollider* capsule = Add<CapsuleCollider>(prefab);
  capsule->SetRadius(0.5f);
  capsule->SetHeight(4);
  capsule->SetCenter(Vector3f(0, 2, 0));
  prefab->SetLayer(3);
  GameObject* stump = Make("Stump", Vector3f(0, -100, 0));
  CapsuleCollider* flat = Add<CapsuleCollider>(stump);
  flat->SetRadius(1);
  flat->SetHeight(1);
  TreePrototype tp;
  tp.prefab = PPtr<GameObject>(prefab);
  TreePrototype sp;
  sp.prefab = PPtr<GameObject>(stump);
  data->GetTreeDatabase().m_Prototypes = {tp, sp, TreePrototype()};
  std::vector<TreeInstance> trees(5);
  trees[0].position = Vector3f(0.25f, 0.5f, 0.5f);
  trees[0].heightScale = 2;
  trees[1].index = -1;
  trees[2].index = 7;
  trees[3].index = 1;
  trees[4].index = 2;   // a prototype without a prefab
  // Prototypes and instances are in place before the collider exists, because trees are read when
  // its shape is made.
  data->GetTreeDatabase().m_Instances = trees;

  LogCapture log;
  TerrainCollider* collider = Terrain(Vector3f(10, 0, 0));
  ASSERT_EQ(collider->GetTreeShapes().size(), 2u);
  // Three trees are skipped but only two are reported.
  EXPECT_EQ(log.Count("Prototype for tree missing."), 2u);
  const PhysicsShape* tree = collider->GetTreeShapes()[0];
  EXPECT_EQ(tree->GetDesc().kind, kPhysicsCapsuleShape);
  EXPECT_FLOAT_EQ(tree->GetDesc().radius, 0.5f);
  // The prefab's height of 4 doubles to 8, less the two end caps of 0.5 each; the radius isn't
  // touched by heightScale.
  EXPECT_FLOAT_EQ(tree->GetDesc().height, 8 - 1);
  EXPECT_EQ(tree->GetDesc().group, 3);
  EXPECT_EQ(tree->GetUserData(), collider);
  PxVec3 p = tree->GetGlobalPose().p;
  // Tree positions are fractions of the terrain size: (0.25, 0.5, 0.5) gives (8, 4, 16). The
  // capsule's centre, 2 up, is doubled too.
  EXPECT_NEAR(p.x, 10 + 8, 1e-5f);
  EXPECT_NEAR(p.y, 4 + 4, 1e-5f);
  EXPECT_NEAR(p.z, 16, 1e-5f);
  // Shorter than its diameter: the least height.
  EXPECT_FLOAT_EQ(collider->GetTreeShapes()[1]->GetDesc().height, 0.00001f);
  // Trees stay where they were made when the terrain moves, until the next shape.
  TransformOf(collider->GetGameObjectPtr())->SetPosition(Vector3f(20, 0, 0));
  EXPECT_NEAR(collider->GetTreeShapes()[0]->GetGlobalPose().p.x, 18, 1e-5f);
  const float h = 0.5f;
  // Any height edit remakes the trees as well, now from x = 20: 20 + 8 = 28.
  data->GetHeightmap().SetHeights(0, 0, 1, 1, &h, false);
  ASSERT_EQ(collider->GetTreeShapes().size(), 2u);
  EXPECT_NEAR(collider->GetTreeShapes()[0]->GetGlobalPose().p.x, 28, 1e-5f);
  const int actors = GetDynamicsScene()->GetActorCount();
  collider->SetEnabled(false);
  // The height field and the two capsules each have an actor of their own.
  EXPECT_EQ(GetDynamicsScene()->GetActorCount(), actors - 3);
}
}
