/*
 * Checks what scripts can do to a mesh: assign channels, recalculate normals, optimise into strips
 * and set bind poses. Most setter rules sit in one table, where each case gets a fresh mesh of
 * four vertices, runs its setters, checks the mesh and compares the log with the one message
 * expected, or with silence. The other tests use shapes whose result can be worked out by hand,
 * or, for strips, built a second time with GenerateSingleStrip from the same triangles.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "Filters/Mesh/MeshTestSupport.h"
#include "Runtime/Geometry/TriangleStrips.h"

namespace
{
  const char* kNormalsMessage = "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";

  // The vertices lie at x = 0 to n - 1, so four of them give a box with an x extent of 1.5. The
  // cases below count on these numbers.
  MeshPtr MeshWithVertices(uint32_t n)
  {
    MeshPtr mesh = MakeMesh();
    std::vector<Vector3f> v = LineVertices(n);
    mesh->SetVertices(v.data(), n);
    return mesh;
  }
}

TEST(MeshScriptOperations, ChannelSetterEdges)
{
  // run and check are plain function pointers, so their lambdas can't capture anything; whatever a
  // case does has to show in the mesh or in the log.
  struct Case
  {
    const char* name;
    void (*run)(Mesh&);
    bool (*check)(Mesh&);
    const char* message;   // null: none
  };
  const Case cases[] = {
    {"normals of another length keep the old normals",
     [](Mesh& m) {
       // The two arrays point along different axes, so y == 1 afterwards proves that the old
       // normals are still there.
       std::vector<Vector3f> n(4, Vector3f(0, 1, 0)), wrong(3, Vector3f(1, 0, 0));
       m.SetNormals(n.data(), 4);
       m.SetNormals(wrong.data(), 3);
     },
     [](Mesh& m) { return m.GetNormalChannel()[2].y == 1.0f; }, kNormalsMessage},
    {"an empty array keeps the channel",
     [](Mesh& m) {
       std::vector<Vector3f> n(4, Vector3f(0, 1, 0));
       m.SetNormals(n.data(), 4);
       // Length 0 is neither an error nor a removal for this channel, whereas for bone weights it
       // removes the skin.
       m.SetNormals(nullptr, 0);
     },
     [](Mesh& m) { return m.HasChannel(kShaderChannelNormal) && m.GetNormalChannel()[0].y == 1.0f; }, nullptr},
    {"the first uv adds TexCoord0",
     [](Mesh& m) {
       // Adding a channel changes the vertex layout, so the check also reads the position of
       // vertex 3 to see that it came through.
       std::vector<Vector2f> uv(4, Vector2f(0.5f, 0.25f));
       m.SetUv(0, uv.data(), 4);
     },
     [](Mesh& m) { return m.HasChannel(kShaderChannelTexCoord0) && m.GetUVChannel(0)[3].y == 0.25f && m.GetVertexBegin()[3].x == 3.0f; }, nullptr},
    {"uv2 of another length",
     [](Mesh& m) {
       std::vector<Vector2f> uv(5);
       m.SetUv(1, uv.data(), 5);
     },
     [](Mesh& m) { return !m.HasChannel(kShaderChannelTexCoord1); },
     "Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
    {"colours clamp and round",
     [](Mesh& m) {
       // 1.2 is clamped to 255 and -0.5 to 0, while 0.5 * 255 = 127.5 rounds up to 128.
       std::vector<ColorRGBAf> c(4, ColorRGBAf(1.2f, -0.5f, 0.5f, 1.0f));
       m.SetColors(c.data(), 4);
     },
     [](Mesh& m) {
       const ColorRGBA32 c = m.GetColorChannel()[1];
       return c.r == 255 && c.g == 0 && c.b == 128 && c.a == 255;
     }, nullptr},
    {"colours of another length",
     [](Mesh& m) {
       std::vector<ColorRGBAf> c(2);
       m.SetColors(c.data(), 2);
     },
     [](Mesh& m) { return !m.HasChannel(kShaderChannelColor); },
     "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
    {"growing gives new vertices white colours",
     [](Mesh& m) {
       std::vector<ColorRGBA32> c(4, ColorRGBA32(1, 2, 3, 4));
       m.SetColors32(c.data(), 4);
       // Going from 4 to 6 vertices keeps the colours of the first four, fills the new ones with
       // white and recomputes the box: x from 0 to 5 gives an extent of 2.5.
       std::vector<Vector3f> v = LineVertices(6);
       m.SetVertices(v.data(), 6);
     },
     [](Mesh& m) { return m.GetColorChannel()[5].GetUInt32() == 0xFFFFFFFFu && m.GetColorChannel()[3].r == 1 && m.GetBounds().extent.x == 2.5f; }, nullptr},
    {"an equal-length assignment keeps the bounds",
     [](Mesh& m) {
       // With the count unchanged the box is not recomputed: it keeps the extent 1.5 of the old
       // positions although every vertex is now at 100.
       std::vector<Vector3f> v(4, Vector3f(100, 100, 100));
       m.SetVertices(v.data(), 4);
     },
     [](Mesh& m) { return m.GetBounds().extent.x == 1.5f && m.GetVertexBegin()[0].x == 100.0f; }, nullptr},
    {"an interleaved mesh takes every vertex and keeps its other channels",
     [](Mesh& m) {
       std::vector<Vector3f> n(4, Vector3f(0, 1, 0)), v(4);
       std::vector<Vector2f> uv(4, Vector2f(0.5f, 0.25f));
       m.SetNormals(n.data(), 4);
       m.SetUv(0, uv.data(), 4);
       // Each vertex and axis gets its own value, so a vertex written at a wrong offset can't pass
       // by chance.
       for (int i = 0; i < 4; ++i)
         v[size_t(i)] = Vector3f(float(i), float(10 + i), float(20 + i));
       m.SetVertices(v.data(), 4);
     },
     [](Mesh& m) {
       // Makes sure the layout really is interleaved: a step larger than one position means other
       // channels lie in between. With tightly packed positions a plain block copy would pass too.
       bool same = m.GetVertexData().GetChannel(kShaderChannelVertex).stride > sizeof(Vector3f);
       for (uint32_t i = 0; i < 4; ++i)
         same = same && m.GetVertexBegin()[i] == Vector3f(float(i), float(10 + i), float(20 + i)) &&
                m.GetNormalChannel()[i] == Vector3f(0, 1, 0) && m.GetUVChannel(0)[i] == Vector2f(0.5f, 0.25f);
       return same;
     }, nullptr},
    {"65536 vertices are taken (scripts are refused them by the binding)",
     [](Mesh& m) {
       // The highest index into 65536 vertices is 65535, which still fits in 16 bits.
       std::vector<Vector3f> v(65536, Vector3f(1, 1, 1));
       m.SetVertices(v.data(), 65536);
     },
     [](Mesh& m) { return m.GetVertexCount() == 65536; }, nullptr},
    {"65535 vertices are accepted",
     [](Mesh& m) {
       std::vector<Vector3f> v(65535, Vector3f(1, 1, 1));
       m.SetVertices(v.data(), 65535);
     },
     [](Mesh& m) { return m.GetVertexCount() == 65535; }, nullptr},
    {"bone weights of length 0 remove the skin",
     [](Mesh& m) {
       std::vector<BoneInfluence> b(4, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
       m.SetBoneWeights(b.data(), 4);
       // Here length 0 means removal, and it is not reported as a wrong length.
       m.SetBoneWeights(nullptr, 0);
     },
     [](Mesh& m) { return m.GetSkin().empty(); }, nullptr},
    {"bone weights of another length",
     [](Mesh& m) {
       std::vector<BoneInfluence> b(3);
       m.SetBoneWeights(b.data(), 3);
     },
     [](Mesh& m) { return m.GetSkin().empty(); },
     "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
    {"set_triangles leaves one submesh",
     [](Mesh& m) {
       // Raised to 3 first, so that going back to 1 has submeshes to drop.
       m.SetSubMeshCount(3);
       m.SetSubMeshCount(1);
       const uint32_t t[] = {0, 1, 2};
       m.SetTrianglesOrStrip(t, 3, 0, false);
     },
     [](Mesh& m) { return m.GetSubMeshCount() == 1 && m.GetTotalTriangleCount() == 1; }, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MeshPtr mesh = MeshWithVertices(4);
    // Started after the mesh is made, so only messages from the case itself are captured.
    LogCapture log;
    c.run(*mesh);
    EXPECT_TRUE(c.check(*mesh));
    if (c.message != nullptr)
      EXPECT_EQ(log.Count(c.message), 1u) << log.Text();
    else
      EXPECT_EQ(log.Text(), "");
  }
}

TEST(MeshScriptOperations, ColoursReadBackAsMultiplesOf255)
{
  MeshPtr mesh = MeshWithVertices(2);
  std::vector<ColorRGBAf> c = {ColorRGBAf(0.3f, 0.6f, 0.9f, 0.1f), ColorRGBAf(1, 1, 1, 1)};
  mesh->SetColors(c.data(), 2);
  std::vector<ColorRGBAf> out(2);
  mesh->GetColors(out.data());
  // 0.3 * 255 = 76.5 is stored as 77, and 0.1 * 255 = 25.5 as 26. Reading gives the stored byte
  // divided by 255, so 0.3 comes back as about 0.302.
  EXPECT_FLOAT_EQ(out[0].r, 77 / 255.0f);
  EXPECT_FLOAT_EQ(out[0].a, 26 / 255.0f);
  EXPECT_FLOAT_EQ(out[1].g, 1.0f);
}

TEST(MeshScriptOperations, RecalculateNormalsWeighsByArea)
{
  MeshPtr mesh = MakeMesh();
  MakeCube(*mesh);
  mesh->RecalculateNormals();
  ASSERT_TRUE(mesh->HasChannel(kShaderChannelNormal));
  for (uint32_t i = 0; i < 8; ++i)
  {
    const Vector3f p = mesh->GetVertexBegin()[i];
    const Vector3f n = mesh->GetNormalChannel()[i];
    // Unit length, pointing out of the corner along all three of its faces. A face
    // whose diagonal meets the corner counts twice (two triangles of its area).
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f) << i;
    // The cube is centred on the origin, so a normal pointing out of a corner has the same sign as
    // the corner's position on each axis.
    EXPECT_GT(n.x * p.x, 0.0f) << i;
    EXPECT_GT(n.y * p.y, 0.0f) << i;
    EXPECT_GT(n.z * p.z, 0.0f) << i;
  }
  // Corner 1 lies on both triangles of the -y and -z faces and one of the +x face.
  EXPECT_NEAR(mesh->GetNormalChannel()[1].x, 1.0f / 3.0f, 1e-5f);
  // Adding two -y, two -z and one +x gives (1, -2, -2), whose length is 3, hence 1/3 and -2/3.
  EXPECT_NEAR(mesh->GetNormalChannel()[1].z, -2.0f / 3.0f, 1e-5f);
  // Corner 0 lies on one triangle of each of its faces.
  EXPECT_NEAR(mesh->GetNormalChannel()[0].z, -1.0f / std::sqrt(3.0f), 1e-5f);
  // A larger triangle pulls a shared vertex's normal towards its own.
  MeshPtr two = MakeMesh();
  std::vector<Vector3f> v = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 10), Vector3f(5, 5, 5)};
  two->SetVertices(v.data(), 5);
  // The first triangle's cross product is (0, 0, 1) and the second's is (0, 10, 0). Their sum (0,
  // 10, 1) is normalised only at the end, so the larger triangle counts for more.
  const uint32_t t[] = {0, 1, 2, 0, 3, 1};
  two->SetTrianglesOrStrip(t, 6, 0, false);
  two->RecalculateNormals();
  const Vector3f n0 = two->GetNormalChannel()[0];
  EXPECT_GT(std::fabs(n0.y), std::fabs(n0.z)) << "the 10x larger xz triangle dominates";
  // No triangle uses vertex 4, so its sum has length zero; the normal must stay zero and not turn
  // into NaN.
  EXPECT_EQ(two->GetNormalChannel()[4].x, 0.0f) << "unused vertex";
  EXPECT_EQ(two->GetNormalChannel()[4].y, 0.0f);
}

TEST(MeshScriptOperations, OptimizeMakesOneStripOrLeavesAList)
{
  MeshPtr mesh = MakeMesh();
  std::vector<Vector3f> v = LineVertices(6);
  mesh->SetVertices(v.data(), 6);
  // Four triangles in a row, each sharing an edge with the next, so the six vertices can be walked
  // as one strip of 6 - 2 = 4 triangles.
  const uint32_t band[] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
  mesh->SetTrianglesOrStrip(band, 12, 0, false);
  MeshIndexList before;
  mesh->GetTriangles(before);
  mesh->Optimize();
  EXPECT_NE(mesh->GetSubMesh(0).isTriStrip, 0u);
  EXPECT_EQ(mesh->GetSubMesh(0).triangleCount, 4u);
  MeshIndexList after;
  mesh->GetTriangles(after);
  // Only the number of indices is compared, since a strip may list the same triangles in another
  // order.
  EXPECT_EQ(after.size(), before.size());

  // Three triangles on one edge cannot form one strip.
  MeshPtr fan = MakeMesh();
  fan->SetVertices(v.data(), 6);
  const uint32_t fin[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
  fan->SetTrianglesOrStrip(fin, 9, 0, false);
  fan->Optimize();
  EXPECT_EQ(fan->GetSubMesh(0).isTriStrip, 0u);
  // When no single strip exists, the submesh keeps its list with all 9 indices.
  EXPECT_EQ(fan->GetSubMesh(0).indexCount, 9u);
}

TEST(MeshScriptOperations, OptimizeStripsEachSubmeshFromItsOwnIndices)
{
  // Three submeshes in one index buffer: a grid, a strip already, then another grid.
  // Each list submesh becomes the strip the builder gives for its own triangles, with
  // the box of the vertices it reaches; the strip in between is left as it was.
  const uint32_t w = 5, h = 4;
  std::vector<Vector3f> v;
  for (uint32_t y = 0; y <= h; ++y)
    for (uint32_t x = 0; x <= w; ++x)
      v.push_back(Vector3f(float(x), float(y) * (y == 2 ? -1.0f : 1.0f), float(x * y)));
  // Builds the cells in columns x0 up to but not including x1, over all rows, as two triangles
  // each. The first cell has a = 0, b = 1, c = 6 and d = 7, which gives 0 1 6 and 6 1 7.
  auto grid = [&](uint32_t x0, uint32_t x1) {
    std::vector<uint32_t> t;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = x0; x < x1; ++x)
      {
        const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
        t.insert(t.end(), {a, b, c, c, b, d});
      }
    return t;
  };
  const std::vector<uint32_t> left = grid(0, 2), right = grid(3, 5);
  const uint32_t strip[] = {2, 3, 8, 9, 14};
  MeshPtr mesh = MakeMesh();
  mesh->SetVertices(v.data(), uint32_t(v.size()));
  mesh->SetSubMeshCount(3);
  mesh->SetTrianglesOrStrip(left.data(), uint32_t(left.size()), 0, false);
  mesh->SetTrianglesOrStrip(strip, 5, 1, true);
  mesh->SetTrianglesOrStrip(right.data(), uint32_t(right.size()), 2, false);
  mesh->Optimize();

  // The null entry marks the submesh that was a strip already and is expected back index for
  // index.
  const std::vector<uint32_t>* lists[] = {&left, nullptr, &right};
  for (uint32_t i = 0; i < 3; ++i)
  {
    MeshIndexList got;
    mesh->GetTriangleStrip(got, i);
    std::vector<uint32_t> expected(strip, strip + 5);
    if (lists[i] != nullptr)
    {
      UInt32Array built;
      // Built from this submesh's own list alone, so reading from a neighbour's place in the
      // shared index buffer would show as a difference.
      ASSERT_TRUE(GenerateSingleStrip(lists[i]->data(), uint32_t(lists[i]->size()), built));
      expected.assign(built.begin(), built.end());
    }
    EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.end()), expected) << "submesh " << i;
    const SubMesh& sm = mesh->GetSubMesh(i);
    EXPECT_NE(sm.isTriStrip, 0u);
    // Grown from the vertices the strip names, not from the whole mesh, and used as the reference
    // for the submesh's box.
    MinMaxBox box;
    for (uint32_t index : expected)
      box.ExtendToPoint(v[index]);
    EXPECT_EQ(sm.localAABB.center, box.GetCenter()) << "submesh " << i;
    EXPECT_EQ(sm.localAABB.extent, box.GetExtent()) << "submesh " << i;
    // The vertex range is the strip's own (the right grid starts past vertex 0).
    const uint32_t lo = *std::min_element(expected.begin(), expected.end()), hi = *std::max_element(expected.begin(), expected.end());
    EXPECT_EQ(sm.firstVertex, lo) << "submesh " << i;
    // The range spans everything between the lowest and the highest index, used or not. The right
    // grid runs from vertex 3 to vertex 29, so it counts 27.
    EXPECT_EQ(sm.vertexCount, hi - lo + 1) << "submesh " << i;
  }
}

TEST(MeshScriptOperations, BindPosesAreStoredAsGiven)
{
  MeshPtr mesh = MeshWithVertices(3);
  Matrix4x4f poses[3] = {Matrix4x4f::Identity(), Matrix4x4f::Identity(), Matrix4x4f::Identity()};
  poses[2].m_Data[13] = 4.0f;
  // The mesh has no skin here: bind poses are accepted without bone weights.
  mesh->SetBindposes(poses, 3);
  ASSERT_EQ(mesh->GetBindposes().size(), 3u);
  EXPECT_EQ(mesh->GetBindposes()[2].m_Data[13], 4.0f);
  // Null with a count of 0 removes the bind poses.
  mesh->SetBindposes(nullptr, 0);
  EXPECT_TRUE(mesh->GetBindposes().empty());
}
