// A mesh's collision data: extraction and welding, cooking through the physics
// layer, the shared meshes, staleness and loading-time preparation.
#include "MeshTestSupport.h"
#include "Platform/Bullet/CollisionCooking.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
// The indices form a triangle list unless strip is set.
struct Geometry
{
  std::vector<Vector3f> vertices;
  std::vector<uint32_t> indices;
  bool strip = false;
};

// ASSERT_TRUE returns from this helper alone, which is why it must be void; the calling test
// carries on after a failure here.
void Fill(Mesh& mesh, const Geometry& g)
{
  mesh.SetVertices(g.vertices.data(), uint32_t(g.vertices.size()));
  ASSERT_TRUE(mesh.SetTrianglesOrStrip(g.indices.data(), uint32_t(g.indices.size()), 0, g.strip));
}

// Takes three corners of three floats each. The result is not normalised, so callers should rely
// on its direction and not its length.
Vector3f Normal(const float c[9])
{
  const Vector3f a(c[0], c[1], c[2]), b(c[3], c[4], c[5]), d(c[6], c[7], c[8]);
  return Cross(b - a, d - a);
}

const Geometry kTriangle = {{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2}};
}

TEST(CollisionMeshData, ExtractionAndCookingCases)
{
  struct Case
  {
    const char* what;
    Geometry geometry;
    std::vector<uint16_t> triangles;   // after welding
    // For each source vertex, the index of the welded vertex that stands for it. In the twin case
    // vertex 3 repeats vertex 1, so entry 3 is 1, and vertex 4 moves down to 3.
    std::vector<uint16_t> remap;
    int cookedTriangles;
  };
  // The strip 0 1 2 3 3 4 4 5 has six windows of three. The first gives 0 1 2, the second is odd
  // and turns from 1 2 3 into 2 1 3, and the other four repeat an index and vanish. Vertices 4 and
  // 5 then belong to no triangle, yet they keep their places in the remap.
  const std::vector<Case> cases = {
    {"one triangle is cooked as two", kTriangle, {0, 1, 2}, {0, 1, 2}, 2},
    {"twin positions weld into one vertex",
     {{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0)}, {0, 1, 2, 3, 4, 2}},
     {0, 1, 2, 1, 3, 2}, {0, 1, 2, 1, 3}, 2},
    {"a strip's degenerate joins are dropped, odd triangles swapped",
     {{Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(2, 0, 0), Vector3f(2, 1, 0)},
      {0, 1, 2, 3, 3, 4, 4, 5},
      true},
     {0, 1, 2, 2, 1, 3}, {0, 1, 2, 3, 4, 5}, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    MeshPtr mesh = MakeMesh();
    Fill(*mesh, c.geometry);
    Vector3fArray positions(kMemDynamicArray);
    UInt16Array triangles(kMemDynamicArray), remap(kMemDynamicArray);
    ASSERT_TRUE(mesh->ExtractCollisionData(positions, triangles, remap));
    EXPECT_EQ(std::vector<uint16_t>(triangles.begin(), triangles.end()), c.triangles);
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), c.remap);
    if (c.geometry.strip)
      for (size_t t = 0; t < triangles.size(); t += 3)
      {
        // Both triangles come out with z = -1. Without the swap the second would run 1 2 3 and
        // give z = +1, facing away from its neighbour.
        const Vector3f n = Cross(positions[triangles[t + 1]] - positions[triangles[t]], positions[triangles[t + 2]] - positions[triangles[t]]);
        EXPECT_LT(n.z, 0.0f) << "the strip's one winding, triangle " << t / 3;
      }
    if (c.cookedTriangles > 0)
    {
      PhysicsTriangleMesh* cooked = static_cast<PhysicsTriangleMesh*>(mesh->CreateCollisionMesh(false, Matrix4x4f::Identity(), kNoScaleTransform));
      ASSERT_NE(cooked, nullptr);
      EXPECT_EQ(GetTriangleMeshTriangleCount(*cooked), c.cookedTriangles);
      // Cooking keeps the extracted positions as they are: four for the twin case after welding,
      // and all six for the strip, including the two no triangle uses.
      EXPECT_EQ(GetTriangleMeshVertexCount(*cooked), int(positions.size()));
      // A mesh from CreateCollisionMesh belongs to the caller and is released here, unlike the
      // shared ones.
      ReleaseTriangleMesh(cooked);
    }
  }
}

TEST(CollisionMeshData, MirroredScaleFlipsTheCookedWindingAndScaleReachesThePositions)
{
  MeshPtr mesh = MakeMesh();
  Fill(*mesh, kTriangle);
  Matrix4x4f mirror = Matrix4x4f::Identity();
  // Scales x by -2, so the corner (1, 0, 0) lands on (-2, 0, 0) and the triangle's normal turns
  // from +z to -z.
  mirror.Get(0, 0) = -2.0f;
  struct Case
  {
    UInt8 flags;
    float normalZ;   // sign of the cooked normal
    float cornerX;   // x of the second corner
  };
  // The flags, not the matrix, decide what happens. With the odd-negative flag the winding is
  // swapped back and the normal is +z again; with the scale flag alone the corner moves but the
  // normal stays at -z; with no scale the matrix is ignored and the corner remains at x = 1.
  for (const Case& c : {Case{kNonUniformScaleTransform | kOddNegativeScaleTransform, 1.0f, -2.0f},
                        Case{kNonUniformScaleTransform, -1.0f, -2.0f}, Case{kNoScaleTransform, 1.0f, 1.0f}})
  {
    PhysicsTriangleMesh* cooked = static_cast<PhysicsTriangleMesh*>(mesh->CreateCollisionMesh(false, mirror, c.flags));
    ASSERT_NE(cooked, nullptr);
    float corners[9];
    GetTriangleMeshTriangle(*cooked, 0, corners);
    // The product is positive just when the normal has the expected sign, so a triangle without
    // area fails too.
    EXPECT_GT(Normal(corners).z * c.normalZ, 0.0f) << int(c.flags);
    // The corner is looked for in all three places, because a swapped winding changes where it
    // stands in the triangle.
    bool found = false;
    for (int k = 0; k < 3; ++k)
      found = found || (corners[3 * k] == c.cornerX && corners[3 * k + 1] == 0.0f);
    EXPECT_TRUE(found) << int(c.flags);
    ReleaseTriangleMesh(cooked);
  }
}

TEST(CollisionMeshData, ConvexHullsAndRefusals)
{
  MeshPtr cube = MakeMesh();
  MakeCube(*cube);
  // The shared meshes stay with the Mesh, so this test does not release them.
  PhysicsConvexMesh* hull = cube->GetSharedConvexMesh();
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(GetConvexMeshVertexCount(*hull), 8);
  EXPECT_EQ(cube->GetSharedConvexMesh(), hull) << "the shared mesh is made once";
  PhysicsTriangleMesh* triangles = cube->GetSharedTriangleMesh();
  ASSERT_NE(triangles, nullptr);
  float bounds[6];
  GetTriangleMeshBounds(*triangles, bounds);
  EXPECT_NEAR(bounds[0], -1.0f, 1e-4f);
  EXPECT_NEAR(bounds[5], 1.0f, 1e-4f);

  MeshPtr empty = MakeMesh();
  EXPECT_EQ(empty->GetSharedTriangleMesh(), nullptr);
  EXPECT_EQ(empty->GetSharedConvexMesh(), nullptr);
  EXPECT_EQ(empty->GetSharedTriangleMesh(), nullptr) << "a failed cooking leaves the slot empty";

  // Descriptions and streams the layer refuses.
  const float points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // With three vertices the valid indices are 0 to 2, so 3 is one too far.
  const uint16_t pastTheEnd[3] = {0, 1, 3};
  CookingTriangleMeshDesc desc;
  desc.numVertices = 3;
  desc.numTriangles = 1;
  // Twelve bytes are three floats a point and six are three 16-bit indices a triangle, matching
  // kCooking16BitIndices below.
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 6;
  desc.points = points;
  desc.triangles = pastTheEnd;
  desc.flags = kCooking16BitIndices;
  PhysicsMemoryStream refused;
  EXPECT_FALSE(CookTriangleMesh(desc, refused));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[9] = {0, 0, 0, nan, 0, 0, 0, 1, 0};
  const uint16_t fine[3] = {0, 1, 2};
  // The indices are valid from here on, so the NaN coordinate alone causes the second refusal.
  desc.points = bad;
  desc.triangles = fine;
  EXPECT_FALSE(CookTriangleMesh(desc, refused));
  // With good points again the cooking succeeds, which leaves the missing last byte as the reason
  // CreateTriangleMesh returns null.
  desc.points = points;
  PhysicsMemoryStream stream;
  ASSERT_TRUE(CookTriangleMesh(desc, stream));
  stream.GetDataForWriting().pop_back();
  EXPECT_EQ(CreateTriangleMesh(stream), nullptr) << "a short stream";
  EXPECT_EQ(CreateConvexMesh(stream), nullptr) << "a triangle stream is no convex one";
}

TEST(CollisionMeshData, ChangesAfterSharedMeshesExistMarkThemStale)
{
  MeshPtr mesh = MakeMesh();
  Fill(*mesh, kTriangle);
  mesh->SetVertices(kTriangle.vertices.data(), 3);
  EXPECT_FALSE(mesh->IsCollisionDataStale()) << "nothing shared yet";
  // From this call on there is a cooked mesh that can fall out of step with the vertices, so the
  // next SetVertices marks the data stale.
  PhysicsTriangleMesh* shared = mesh->GetSharedTriangleMesh();
  ASSERT_NE(shared, nullptr);
  const Vector3f moved[3] = {Vector3f(0, 0, 0), Vector3f(5, 0, 0), Vector3f(0, 5, 0)};
  mesh->SetVertices(moved, 3);
  EXPECT_TRUE(mesh->IsCollisionDataStale());
  EXPECT_EQ(mesh->GetSharedTriangleMesh(), shared) << "the shared mesh stays";
}

TEST(CollisionMeshData, UsageFlagsPrepareBothMeshesWhileLoading)
{
  struct Case
  {
    int usage;
    AwakeReason reason;
    bool triangles, convex, stale;
  };
  // Usage 0x4 prepares the triangle mesh alone and 0x6 the convex one as well. The same 0x6 with
  // kAwakeInstantiateOrCreate prepares neither and marks the data stale instead, while usage 0
  // leaves everything empty and not stale.
  for (const Case& c : {Case{0x6, kAwakeDidLoadAndIntegrated, true, true, false}, Case{0x4, kAwakeDidLoadAndIntegrated, true, false, false},
                        Case{0x6, kAwakeInstantiateOrCreate, false, false, true}, Case{0x0, kAwakeDidLoadAndIntegrated, false, false, false}})
  {
    MeshPtr mesh = MakeMesh();
    MakeCube(*mesh);
    // The flags have to be set before the two awake calls, as the outcome depends on them.
    mesh->SetMeshUsageFlags(c.usage);
    mesh->ThreadAwake();
    mesh->Awake(c.reason);
    // Reads the slots directly. GetSharedTriangleMesh and GetSharedConvexMesh would cook a missing
    // mesh on demand and so hide whether loading had prepared it.
    CollisionMeshData& data = mesh->GetCollisionMeshData();
    EXPECT_EQ(data.triangleMesh != nullptr, c.triangles) << c.usage << " " << int(c.reason);
    EXPECT_EQ(data.convexMesh != nullptr, c.convex) << c.usage << " " << int(c.reason);
    EXPECT_EQ(mesh->IsCollisionDataStale(), c.stale) << c.usage << " " << int(c.reason);
    if (c.reason == kAwakeDidLoadAndIntegrated)
    {
      EXPECT_TRUE(data.triangleStream == nullptr && data.convexStream == nullptr) << "streams are dropped once made into meshes";
    }
  }
}
