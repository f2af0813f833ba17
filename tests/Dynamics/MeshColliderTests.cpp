// Mesh colliders stepped by the physics manager: the shared cooked mesh and the owned
// scaled copies, triangle meshes under convex bodies, convex hulls on bodies, hits that
// name the mesh's triangle, the mesh's deletion.
#include "Dynamics/PhysicsTestSupport.h"
#include "Filters/Mesh/MeshTestSupport.h"
#include <cmath>
#include "Runtime/Dynamics/MeshCollider.h"
#include "Support/LogCapture.h"

namespace
{
class MeshColliderFixture : public PhysicsFixture
{
protected:
  void TearDown() override
  {
    PhysicsFixture::TearDown();
    meshes.clear();
  }
  Mesh* Cube()
  {
    meshes.push_back(MakeMesh());
    MakeCube(*meshes.back());
    return meshes.back().get();
  }
  // A flat square of two triangles, 2 x half wide, facing up.
  Mesh* Floor(float half)
  {
    meshes.push_back(MakeMesh());
    Mesh& m = *meshes.back();
    const Vector3f v[] = {Vector3f(-half, 0, -half), Vector3f(half, 0, -half), Vector3f(half, 0, half), Vector3f(-half, 0, half)};
    m.SetVertices(v, 4);
    const uint32_t t[] = {0, 2, 1, 0, 3, 2};
    m.SetTrianglesOrStrip(t, 6, 0, false);
    return &m;
  }
  MeshCollider* MeshOn(GameObject* go, Mesh* mesh, bool convex = false)
  {
    MeshCollider* c = Add<MeshCollider>(go);
    c->SetConvex(convex);
    c->SetSharedMesh(PPtr<Mesh>(mesh));
    return c;
  }
  std::vector<MeshPtr> meshes;
};

TEST_F(MeshColliderFixture, UnscaledCollidersShareOneCookedMeshAndScaledOnesOwnACopy)
{
  Mesh* cube = Cube();
  MeshCollider* a = MeshOn(Make("A", Vector3f(0, 0, 0)), cube);
  MeshCollider* b = MeshOn(Make("B", Vector3f(5, 0, 0)), cube);
  ASSERT_NE(a->GetShape(), nullptr);
  ASSERT_NE(b->GetShape(), nullptr);
  EXPECT_TRUE(a->UsesSharedPhysicsMesh());
  EXPECT_EQ(a->GetKitMesh(), b->GetKitMesh());
  EXPECT_EQ(a->GetKitMesh(), static_cast<void*>(cube->GetSharedTriangleMesh()));
  // One gone, the other still answers rays.
  DestroyObjectImmediate(a);
  RaycastHit hit;
  ASSERT_TRUE(manager->Raycast(Ray(Vector3f(5, 10, 0), Vector3f(0, -1, 0)), 100, hit, -1));
  EXPECT_EQ(hit.collider, b);
  EXPECT_NEAR(hit.point.y, 1, 1e-3f);
  // Scaled: a copy of its own, cooked with the scale; back at 1 it shares again.
  Transform* t = TransformOf(b->GetGameObjectPtr());
  t->SetLocalScale(Vector3f(2, 2, 2));
  EXPECT_FALSE(b->UsesSharedPhysicsMesh());
  EXPECT_NE(b->GetKitMesh(), static_cast<void*>(cube->GetSharedTriangleMesh()));
  ASSERT_TRUE(manager->Raycast(Ray(Vector3f(5, 10, 0), Vector3f(0, -1, 0)), 100, hit, -1));
  EXPECT_NEAR(hit.point.y, 2, 1e-3f);
  t->SetLocalScale(Vector3f(1, 1, 1));
  EXPECT_TRUE(b->UsesSharedPhysicsMesh());
  EXPECT_EQ(b->GetKitMesh(), static_cast<void*>(cube->GetSharedTriangleMesh()));
}

TEST_F(MeshColliderFixture, ARayOnATriangleMeshNamesTheMeshsTriangle)
{
  MeshCollider* floor = MeshOn(Make("Floor", Vector3f(0, 0, 0)), Floor(5));
  RaycastHit hit;
  // Triangle 0 is (0, 2, 1): the half with z < x; triangle 1 the other.
  ASSERT_TRUE(manager->Raycast(Ray(Vector3f(2, 3, -2), Vector3f(0, -1, 0)), 10, hit, -1));
  EXPECT_EQ(hit.collider, floor);
  EXPECT_EQ(hit.faceID, 0u);
  ASSERT_TRUE(manager->Raycast(Ray(Vector3f(-2, 3, 2), Vector3f(0, -1, 0)), 10, hit, -1));
  EXPECT_EQ(hit.faceID, 1u);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
}

TEST_F(MeshColliderFixture, BodiesRestOnATriangleMeshAndConvexHullsFallOnTheGround)
{
  MeshCollider* floor = MeshOn(Make("Floor", Vector3f(0, 0, 0)), Floor(20));
  GameObject* ball = Make("Ball", Vector3f(0, 3, 0));
  Add<SphereCollider>(ball);
  Rigidbody* ballBody = Add<Rigidbody>(ball);
  // A convex cube (side 2) on a body, falling beside it.
  GameObject* crate = Make("Crate", Vector3f(6, 4, 0));
  MeshCollider* hull = MeshOn(crate, Cube(), true);
  Rigidbody* crateBody = Add<Rigidbody>(crate);
  ASSERT_NE(hull->GetShape(), nullptr);
  EXPECT_EQ(hull->GetShape()->GetDesc().kind, kPhysicsConvexMeshShape);
  EXPECT_EQ(hull->GetAttachedRigidbody(), crateBody);
  Steps(150);
  EXPECT_NEAR(PositionOf(ballBody).y, 0.5f, 0.03f);
  EXPECT_NEAR(PositionOf(crateBody).y, 1, 0.05f);
  EXPECT_NE(floor->GetShape(), nullptr);
}

TEST_F(MeshColliderFixture, AHullOfMoreThan256PolygonsIsRefusedWhileItsTrianglesStillCollide)
{
  // 400 points on a sphere: a hull of about 800 triangles.
  meshes.push_back(MakeMesh());
  Mesh& ball = *meshes.back();
  std::vector<Vector3f> v;
  std::vector<uint32_t> t;
  for (int i = 0; i < 400; ++i)
  {
    float y = 1 - 2 * (float(i) + 0.5f) / 400;
    float r = std::sqrt(1 - y * y), a = 2.3999632f * float(i);
    v.push_back(Vector3f(r * std::cos(a), y, r * std::sin(a)));
    if (i >= 2)
      t.insert(t.end(), {0u, uint32_t(i - 1), uint32_t(i)});
  }
  ball.SetVertices(v.data(), uint32_t(v.size()));
  ball.SetTrianglesOrStrip(t.data(), uint32_t(t.size()), 0, false);
  LogCapture log;
  MeshCollider* hull = MeshOn(Make("Hull", Vector3f(0, 0, 0)), &ball, true);
  EXPECT_EQ(hull->GetShape(), nullptr);
  EXPECT_EQ(log.Count("more than 256 polygons"), 1u);
  hull->SetConvex(false);
  hull->SetSharedMesh(PPtr<Mesh>());
  hull->SetSharedMesh(PPtr<Mesh>(&ball));
  EXPECT_NE(hull->GetShape(), nullptr);
}

TEST_F(MeshColliderFixture, SettersAndTheMeshsDeletion)
{
  Mesh* cube = Cube();
  GameObject* go = Make("Go", Vector3f(0, 0, 0));
  MeshCollider* c = Add<MeshCollider>(go);
  EXPECT_EQ(c->GetShape(), nullptr);
  // Without a shape the flag is only stored.
  c->SetConvex(true);
  EXPECT_EQ(c->GetShape(), nullptr);
  c->SetSharedMesh(PPtr<Mesh>(cube));
  ASSERT_NE(c->GetShape(), nullptr);
  EXPECT_EQ(c->GetShape()->GetDesc().kind, kPhysicsConvexMeshShape);
  PhysicsShape* before = c->GetShape();
  // The same mesh again does nothing; a flag re-creates even when unchanged.
  c->SetSharedMesh(PPtr<Mesh>(cube));
  EXPECT_EQ(c->GetShape(), before);
  c->SetConvex(false);
  EXPECT_EQ(c->GetShape()->GetDesc().kind, kPhysicsTriangleMeshShape);
  // On an inactive GameObject another mesh is only stored.
  Mesh* other = Cube();
  go->Deactivate(kNormalDeactivate);
  c->SetSharedMesh(PPtr<Mesh>(other));
  EXPECT_EQ(c->GetShape(), nullptr);
  EXPECT_EQ(c->GetSharedMesh().GetInstanceID(), other->GetInstanceID());
  go->Activate();
  ASSERT_NE(c->GetShape(), nullptr);
  // A deleted mesh takes the shape with it; no mesh, no shape.
  meshes.pop_back();
  EXPECT_EQ(c->GetShape(), nullptr);
  c->SetSharedMesh(PPtr<Mesh>());
  EXPECT_EQ(c->GetShape(), nullptr);
}
}
