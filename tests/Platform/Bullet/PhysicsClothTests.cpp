// The layer's cloth cooking and its checks: what cooking refuses, what creation
// refuses, and a scene that refuses descriptions whose buffers cannot hold the cloth.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Platform/Bullet/PhysicsCloth.h"
#include "tests/Platform/Bullet/PhysicsKitScope.h"

namespace
{
// The description borrows the vectors' memory, so both must outlive its use. Twelve floats give 4
// vertices and six indices give 2 triangles; the strides are three packed floats and three 16-bit
// indices.
CookingClothMeshDesc QuadDesc(const std::vector<float>& points, const std::vector<uint16_t>& triangles)
{
  CookingClothMeshDesc d;
  d.numVertices = uint32_t(points.size() / 3);
  d.numTriangles = uint32_t(triangles.size() / 3);
  d.pointStrideBytes = 12;
  d.triangleStrideBytes = 6;
  d.points = points.data();
  d.triangles = triangles.data();
  d.flags = kCookingCloth16BitIndices;
  return d;
}

// The quad lies flat at y = 0, which lets the scene test below read any negative y as falling.
const std::vector<float> kQuad = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
const std::vector<uint16_t> kQuadTriangles = {0, 2, 1, 0, 3, 2};

TEST(PhysicsClothCooking, AQuadCooksAndComesBack)
{
  PhysicsMemoryStream stream;
  ASSERT_TRUE(CookClothMesh(QuadDesc(kQuad, kQuadTriangles), stream));
  PhysicsClothMesh* mesh = CreateClothMesh(stream);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(GetClothMeshVertexCount(*mesh), 4);
  EXPECT_EQ(GetClothMeshTriangleCount(*mesh), 2);
  ReleaseClothMesh(mesh);
}

TEST(PhysicsClothCooking, CookingRefusesWhatTheKitCannotTake)
{
  struct Case
  {
    const char* what;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    void (*spoil)(CookingClothMeshDesc&);
  };
  // Each case spoils one field of a description that otherwise cooks, so a refusal can only come
  // from that field. The 65537 case still points at four vertices, so the count has to be refused
  // before the points are read.
  const Case cases[] = {
    {"no triangles", [](CookingClothMeshDesc& d) { d.numTriangles = 0; }},
    {"more than 65536 vertices", [](CookingClothMeshDesc& d) { d.numVertices = 65537; }},
    {"32-bit indices", [](CookingClothMeshDesc& d) { d.flags = 0; }},
    {"a short stride", [](CookingClothMeshDesc& d) { d.pointStrideBytes = 8; }},
  };
  for (const Case& c : cases)
  {
    CookingClothMeshDesc d = QuadDesc(kQuad, kQuadTriangles);
    c.spoil(d);
    PhysicsMemoryStream stream;
    EXPECT_FALSE(CookClothMesh(d, stream)) << c.what;
    // A refused cook must leave nothing behind in the stream that a later creation could pick up.
    EXPECT_TRUE(stream.GetData().empty()) << c.what;
  }
  // Index 4 is the first one past the quad's vertices 0 to 3.
  std::vector<uint16_t> outOfRange = {0, 2, 4, 0, 3, 2};
  PhysicsMemoryStream stream;
  EXPECT_FALSE(CookClothMesh(QuadDesc(kQuad, outOfRange), stream));
  std::vector<float> notFinite = kQuad;
  // Element 4 is the y of vertex 1, whose floats are elements 3 to 5.
  notFinite[4] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(CookClothMesh(QuadDesc(notFinite, kQuadTriangles), stream));
}

TEST(PhysicsClothCooking, CreationRefusesAStreamCookingDidNotWrite)
{
  PhysicsMemoryStream good;
  ASSERT_TRUE(CookClothMesh(QuadDesc(kQuad, kQuadTriangles), good));
  PhysicsMemoryStream cut;
  cut.Write(good.GetData().data(), good.GetData().size() - 2);
  EXPECT_EQ(CreateClothMesh(cut), nullptr);
  // Only one byte of the copy changes and the length stays right, so this reaches the index check
  // rather than the length check exercised above.
  PhysicsMemoryStream badIndex = good;
  badIndex.GetDataForWriting().back() = 0x7f;   // the last index far past the vertices
  EXPECT_EQ(CreateClothMesh(badIndex), nullptr);
  PhysicsMemoryStream empty;
  EXPECT_EQ(CreateClothMesh(empty), nullptr);
}

TEST(PhysicsClothScene, ADescriptionWhoseBuffersCannotHoldTheClothIsRefused)
{
  PhysicsMemoryStream stream;
  ASSERT_TRUE(CookClothMesh(QuadDesc(kQuad, kQuadTriangles), stream));
  PhysicsClothMesh* mesh = CreateClothMesh(stream);
  PhysicsKitScope kit;
  PhysicsScene scene;
  // The cloth writes its vertices and counts into these caller-owned arrays, also during Simulate,
  // so they have to stay alive as long as the cloth does.
  PxVec3 positions[4];
  uint16_t indices[6];
  uint32_t vertexCount = 0, indexCount = 0;
  PhysicsClothDesc desc;
  desc.mesh = mesh;
  desc.buffers.positions = positions;
  desc.buffers.maxVertices = 3;   // one short
  desc.buffers.vertexCount = &vertexCount;
  desc.buffers.indices = indices;
  desc.buffers.maxIndices = 6;
  desc.buffers.indexCount = &indexCount;
  // The output function is swapped out only around the two expected refusals, and put back before
  // the creation that must succeed.
  PhysicsOutputFunction old = SetPhysicsOutputFunction(nullptr);
  EXPECT_EQ(scene.CreateCloth(desc), nullptr);
  // The room is now exact, which leaves the zero density as the only reason to refuse.
  desc.buffers.maxVertices = 4;
  desc.density = 0;
  EXPECT_EQ(scene.CreateCloth(desc), nullptr);
  SetPhysicsOutputFunction(old);
  desc.density = 1;
  PhysicsCloth* cloth = scene.CreateCloth(desc);
  ASSERT_NE(cloth, nullptr);
  EXPECT_EQ(vertexCount, 4u);   // the rest shape is written at once
  EXPECT_EQ(indexCount, 6u);
  scene.Simulate(0.02f);
  // Vertex 0 started at y = 0, so one step under the scene's own gravity must put it below.
  EXPECT_LT(positions[0].y, 0.0f);
  scene.ReleaseCloth(cloth);
  EXPECT_EQ(scene.GetClothCount(), 0);
  // The mesh goes last, after the cloth made from it has been released.
  ReleaseClothMesh(mesh);
}
}
