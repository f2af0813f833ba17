/*
 * Checks that welding merges vertices whose positions compare equal, keeps the first of each in
 * order, and rewrites the 16-bit indices through a remap from old vertex to new. The return value
 * says whether anything was merged. When it is false the tests expect positions and indices
 * untouched, so a caller can go on using the mesh.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Geometry/VertexWelding.h"

TEST(Weld, MergesEqualPositionsAndRewritesIndices)
{
  const Vector3f p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0), p3(0, 0, 1);
  Vector3fArray positions{p0, p1, p2, p2, p1, p3};
  // Naming each vertex once in order makes the rewritten indices equal the remap. Vertex 5 becomes
  // 3 because two duplicates before it are gone.
  UInt16Array indices{0, 1, 2, 3, 4, 5};
  UInt16Array remap;
  ASSERT_TRUE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(std::vector<Vector3f>(positions.begin(), positions.end()), (std::vector<Vector3f>{p0, p1, p2, p3}));
  EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}

TEST(Weld, NothingToMergeLeavesTheMeshAlone)
{
  // The third x is the next float above 1: equality is exact, with no tolerance.
  Vector3fArray positions{{0, 0, 0}, {1, 0, 0}, {1.0000001f, 0, 0}};
  UInt16Array indices{2, 1, 0};
  UInt16Array remap;
  EXPECT_FALSE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[2], Vector3f(1.0000001f, 0, 0));
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{2, 1, 0}));
  EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2}));

  Vector3fArray empty;
  UInt16Array noIndices;
  // The remap still holds three entries from the previous call and must be emptied.
  EXPECT_FALSE(WeldVertices(empty, noIndices, remap));
  EXPECT_TRUE(remap.empty());
}

TEST(Weld, SignedZerosMergeAndNaNsNever)
{
  // -0 equals 0 though its bits differ, while NaN is unequal even to itself, so both NaN vertices
  // stay.
  Vector3fArray positions{{0, 0, 0}, {-0.0f, 0, -0.0f}, {NAN, 0, 0}, {NAN, 0, 0}};
  UInt16Array indices{0, 1, 2, 3};
  UInt16Array remap;
  ASSERT_TRUE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(positions.size(), 3u);
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 0, 1, 2}));
}

TEST(Weld, AnIndexPastTheVerticesIsRefused)
{
  Vector3fArray positions{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
  // Vertices 0 and 1 could merge, but index 3 has no vertex, so nothing is changed and the remap
  // is the identity.
  UInt16Array indices{0, 1, 3};
  UInt16Array remap;
  EXPECT_FALSE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(positions.size(), 3u);
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 3}));
  EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2}));
}

TEST(Weld, MoreVerticesThanSixteenBitIndicesReachAreRefused)
{
  // 16-bit indices reach 65536 vertices. One more is refused even though all would weld into one,
  // and here the remap comes back empty.
  Vector3fArray positions(65537, Vector3f(1, 2, 3));
  UInt16Array indices{0, 1, 2};
  UInt16Array remap{5};
  EXPECT_FALSE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(positions.size(), 65537u);
  EXPECT_TRUE(remap.empty());
  EXPECT_EQ(indices[2], 2);
}

TEST(Weld, ManyVerticesWeldInLinearOrder)
{
  // A 100x100 grid written twice over: the second copy maps onto the first.
  Vector3fArray positions;
  for (int copy = 0; copy < 2; ++copy)
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        positions.push_back(Vector3f(x * 0.1f, y * 0.37f, copy * 0.0f));
  UInt16Array indices;
  for (uint16_t i = 0; i < positions.size(); ++i)
    indices.push_back(i);
  UInt16Array remap;
  ASSERT_TRUE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(positions.size(), 10000u);
  // Vertex 10005, for example, must map to 5.
  for (size_t i = 0; i < 20000; ++i)
    ASSERT_EQ(indices[i], i % 10000) << i;
}
