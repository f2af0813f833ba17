// Combining meshes: strip joins, lists when any source is a list, the errors, and
// the 16-bit vertex limit.
#include <gtest/gtest.h>
#include <vector>
#include "MeshTestSupport.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"

namespace
{
// A strip (or list) of n vertices along x, indices 0..n-1 (lists: consecutive triples).
MeshPtr MakeSource(uint32_t n, bool strip)
{
  MeshPtr mesh = MakeMesh();
  mesh->Reset();
  std::vector<Vector3f> v = LineVertices(n);
  mesh->SetVertices(v.data(), n);
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i < n; ++i)
    indices.push_back(i);
  // Integer division drops an incomplete last triple: 10 vertices give 9 indices, while all 10
  // vertices stay in the mesh.
  if (!strip)
    indices.resize(n / 3 * 3);
  mesh->SetTrianglesOrStrip(indices.data(), uint32_t(indices.size()), 0, strip);
  return mesh;
}

// Picks submesh 0 of the mesh, with no transform unless one is given.
MeshCombineEntry Entry(Mesh* mesh, const Matrix4x4f& m = Matrix4x4f::Identity())
{
  return MeshCombineEntry{mesh, 0, m};
}
}

TEST(MeshCombiner, JoinsAndListMixing)
{
  struct Case
  {
    const char* what;
    std::vector<std::pair<uint32_t, bool> > sources;   // vertex count, strip
    uint32_t indexCount;
    bool strip;
  };
  // Joining strips repeats the last and the next first index, so 4 + 2 + 5 = 11. After an odd
  // length one more index keeps the winding: 5 + 3 + 4 = 12, then 12 + 2 + 4 = 18. A list among
  // the sources turns the strip of 4 into two triangles, 6 + 6 = 12.
  const std::vector<Case> cases = {
    {"strips of 4 and 5", {{4, true}, {5, true}}, 11, true},
    {"strips of 5, 4, 4", {{5, true}, {4, true}, {4, true}}, 18, true},
    {"a list makes every strip a list", {{4, true}, {6, false}}, 12, false},
  };
  for (const Case& c : cases)
  {
    // Keeps the source meshes alive, since the entries hold plain pointers to them.
    std::vector<MeshPtr> sources;
    std::vector<MeshCombineEntry> entries;
    for (const auto& s : c.sources)
    {
      sources.push_back(MakeSource(s.first, s.second));
      entries.push_back(Entry(sources.back().get()));
    }
    MeshPtr target = MakeMesh();
    target->Reset();
    // The first flag merges everything into one submesh, and the second leaves the matrices out of
    // use.
    ASSERT_TRUE(CombineMeshes(entries.data(), int(entries.size()), *target, true, false)) << c.what;
    ASSERT_EQ(target->GetSubMeshCount(), 1u) << c.what;
    EXPECT_EQ(target->GetSubMesh(0).indexCount, c.indexCount) << c.what;
    EXPECT_EQ(target->GetSubMesh(0).isTriStrip != 0, c.strip) << c.what;
  }
}

TEST(MeshCombiner, StripJoinRepeatsTheEndsAndOffsetsTheSecondSource)
{
  MeshPtr a = MakeSource(4, true);
  MeshPtr b = MakeSource(5, true);
  MeshPtr target = MakeMesh();
  target->Reset();
  MeshCombineEntry entries[] = {Entry(a.get()), Entry(b.get())};
  ASSERT_TRUE(CombineMeshes(entries, 2, *target, true, false));
  const uint16_t* p = target->GetSubMeshIndexPointer(0);
  // The first source ends in 3 and the second starts at 0 + 4 = 4; both are doubled, and the
  // triangles across the join have no area. Four indices and two repeats put the second strip at
  // an even position, so its winding is kept.
  EXPECT_EQ(std::vector<uint16_t>(p, p + 11), (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8}));
}

TEST(MeshCombiner, MatricesPlaceVerticesAndSeparateSubmeshesKeepTheirRanges)
{
  MeshPtr a = MakeSource(3, false);
  MeshPtr b = MakeSource(3, false);
  Matrix4x4f moved = Matrix4x4f::Identity();
  moved.SetPosition(Vector3f(10, 0, 0));
  MeshPtr target = MakeMesh();
  target->Reset();
  MeshCombineEntry entries[] = {Entry(a.get()), Entry(nullptr), Entry(b.get(), moved)};
  // The flags are the other way round here: separate submeshes, with the matrices applied.
  ASSERT_TRUE(CombineMeshes(entries, 3, *target, false, true));
  ASSERT_EQ(target->GetSubMeshCount(), 2u) << "the null entry is skipped";
  EXPECT_EQ(target->GetVertexCount(), 6u);
  // Vertex 4 is the second vertex of b, at x = 1 before the move by 10.
  EXPECT_FLOAT_EQ(target->GetVertexBegin()[4].x, 11.0f);
  EXPECT_EQ(target->GetSubMesh(1).firstVertex, 3u);
  const uint16_t* p = target->GetSubMeshIndexPointer(1);
  // Indices count from the start of the combined vertices, so b's 0, 1, 2 are raised by the three
  // vertices of a.
  EXPECT_EQ(std::vector<uint16_t>(p, p + 3), (std::vector<uint16_t>{3, 4, 5}));
}

TEST(MeshCombiner, RefusalsLeaveTheTargetUnchanged)
{
  MeshPtr source = MakeSource(4, true);
  MeshPtr target = MakeSource(3, false);
  // Each copy fits 16-bit indices by itself; the two together do not.
  MeshPtr big = MakeSource(40000, true);
  LogCapture log;
  // The target comes second, so a comparison with the first entry alone would miss it.
  MeshCombineEntry itself[] = {Entry(source.get()), Entry(target.get())};
  EXPECT_FALSE(CombineMeshes(itself, 2, *target, true, false));
  EXPECT_EQ(log.Count("Output mesh can't be the same as one of the input meshes!"), 1u);
  // The source has a single submesh, so index 3 does not exist.
  MeshCombineEntry pastEnd[] = {MeshCombineEntry{source.get(), 3, Matrix4x4f::Identity()}};
  EXPECT_FALSE(CombineMeshes(pastEnd, 1, *target, true, false));
  EXPECT_EQ(log.Count("Submesh index out of range: 3!"), 1u);
  MeshCombineEntry tooMany[] = {Entry(big.get()), Entry(big.get())};
  EXPECT_FALSE(CombineMeshes(tooMany, 2, *target, true, false)) << "80000 vertices would wrap the indices";
  EXPECT_EQ(log.Count("16-bit indices"), 1u);
  // Checked after all three refusals: the target still has the three vertices and three indices it
  // was made with.
  EXPECT_EQ(target->GetVertexCount(), 3u);
  EXPECT_EQ(target->GetSubMesh(0).indexCount, 3u);
}

TEST(MeshCombiner, BatchingHelpersScaleLightmapUVsAndReverseWinding)
{
  MeshPtr lit = MakeSource(3, false);
  const Vector2f uv[3] = {Vector2f(1, 1), Vector2f(0, 0), Vector2f(0, 1)};
  lit->SetUv(1, uv, 3);
  MeshPtr bare = MakeSource(10, false);
  MeshPtr target = MakeMesh();
  target->Reset();
  // The four numbers are scale x, scale y, offset x and offset y for the lightmap UVs. For the lit
  // mesh (1, 1) becomes 1 x 0.5 + 0.5 = 1 and 1 x 0.5 + 0 = 0.5.
  BatchVertexSource vertexSources[] = {{bare.get(), nullptr, Matrix4x4f::Identity(), {1, 1, 0, 0}},
                                       {lit.get(), nullptr, Matrix4x4f::Identity(), {0.5f, 0.5f, 0.5f, 0}}};
  LogCapture log;
  ASSERT_TRUE(CombineVerticesForBatching(vertexSources, 2, "Combined", *target));
  EXPECT_EQ(log.Count("Mesh has no UV (texture coordinates) data."), 1u) << "the bare source has no uv for the lightmap set";
  EXPECT_STREQ(target->GetName(), "Combined");
  ASSERT_EQ(target->GetVertexCount(), 13u);
  // The bare mesh fills vertices 0 to 9, so 10 is the first lit vertex.
  EXPECT_FLOAT_EQ(target->GetUVChannel(1)[10].x, 1.0f);
  EXPECT_FLOAT_EQ(target->GetUVChannel(1)[10].y, 0.5f);

  // The second value is where each source's vertices begin in the target, so it must follow the
  // order used when the vertices were combined. The last one reverses the winding: 0, 1, 2 become
  // 10, 11, 12 and are written as 12, 11, 10.
  BatchSubMeshSource subSources[] = {{bare.get(), 0, nullptr, 0, false}, {lit.get(), 10, nullptr, 0, true}};
  CombineIndicesForBatching(subSources, 2, false, *target);
  ASSERT_EQ(target->GetSubMeshCount(), 2u);
  const uint16_t* p = target->GetSubMeshIndexPointer(1);
  EXPECT_EQ(std::vector<uint16_t>(p, p + 3), (std::vector<uint16_t>{12, 11, 10}));
}
