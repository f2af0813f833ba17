/*
 * Packs meshes into the integer vectors of a CompressedMesh, unpacks them into a fresh mesh and
 * compares the two. Compress fills the vectors and Decompress reads them, and several tests
 * inspect the vectors in between. Two tests also alter them there, to pin down how counts, bit
 * sizes and data that disagree are handled: damaged positions give no vertices at all, damage
 * elsewhere keeps the vertices, and surplus items are left unread. Expected values are exact where
 * the packing loses nothing and carry a tolerance where it rounds.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Filters/Mesh/MeshTestSupport.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"

namespace
{
  // The output is sized from the vector's own item count, so use this on vectors whose count
  // matches their data, not on damaged ones.
  std::vector<uint32_t> Unpacked(const PackedIntVector& v)
  {
    std::vector<uint32_t> out(v.Count());
    v.UnpackInts(out.data());
    return out;
  }

  // Builds three vertices on a line without triangles. All of them share one influence, so the
  // first vertex's packed items stand for the others.
  MeshPtr SkinnedQuad(const BoneInfluence& influence)
  {
    MeshPtr mesh = MakeMesh();
    std::vector<Vector3f> v = LineVertices(3);
    mesh->SetVertices(v.data(), 3);
    std::vector<BoneInfluence> skin(3, influence);
    mesh->SetBoneWeights(skin.data(), 3);
    return mesh;
  }
}

TEST(CompressedMesh, RoundTripWithinQuantisation)
{
  MeshPtr mesh = MakeMesh();
  const uint32_t n = 50;
  std::vector<Vector3f> v, normals;
  std::vector<Vector2f> uv, uv2;
  std::vector<Vector4f> tangents;
  std::vector<ColorRGBA32> colours;
  for (uint32_t i = 0; i < n; ++i)
  {
    const float a = float(i) * 0.37f;
    v.push_back(Vector3f(std::sin(a) * 5.0f, std::cos(a) * 3.0f, float(i) * 0.1f));
    // The sign of z alternates so that the stored signs matter. The vector is then brought to unit
    // length, because z is not stored and can be recovered from x and y for unit normals alone.
    Vector3f nn(std::sin(a), std::cos(a) * 0.5f, (i % 2) ? 0.6f : -0.6f);
    const float len = std::sqrt(nn.x * nn.x + nn.y * nn.y + nn.z * nn.z);
    normals.push_back(Vector3f(nn.x / len, nn.y / len, nn.z / len));
    // Reordering and negating components of a unit normal keeps its length, and w changes between
    // 1 and -1 to exercise its sign.
    tangents.push_back(Vector4f(normals.back().y, -normals.back().x, normals.back().z, (i % 3) ? 1.0f : -1.0f));
    uv.push_back(Vector2f(float(i) / n, 1.0f - float(i) / n));
    // x is the same for all vertices and so has a range of zero, while y runs up to 49 / 50 x 4 =
    // 3.92, beyond the usual 0 to 1.
    uv2.push_back(Vector2f(0.5f, float(i) / n * 4.0f));
    colours.push_back(ColorRGBA32(uint8_t(i), uint8_t(2 * i), uint8_t(255 - i), 200));
  }
  mesh->SetVertices(v.data(), n);
  mesh->SetNormals(normals.data(), n);
  mesh->SetTangents(tangents.data(), n);
  mesh->SetUv(0, uv.data(), n);
  mesh->SetUv(1, uv2.data(), n);
  mesh->SetColors32(colours.data(), n);
  std::vector<uint32_t> t;
  // Writing i + 2 < n avoids an unsigned underflow for small n. For 50 vertices it gives 48
  // overlapping triangles, 144 indices.
  for (uint32_t i = 0; i + 2 < n; ++i)
    t.insert(t.end(), {i, i + 1, i + 2});
  mesh->SetTrianglesOrStrip(t.data(), uint32_t(t.size()), 0, false);

  CompressedMesh packed;
  packed.Compress(*mesh, 2);
  EXPECT_EQ(packed.m_Vertices.BitSize(), 20);
  // Two sets of two components for each vertex make four items a vertex.
  EXPECT_EQ(packed.m_UV.Count(), 4 * n) << "both sets, set 0 first";
  MeshPtr out = MakeMesh();
  packed.Decompress(*out);
  ASSERT_EQ(out->GetVertexCount(), n);
  EXPECT_EQ(out->GetChannelMask(), mesh->GetChannelMask());
  EXPECT_EQ(out->GetIndexCount(), uint32_t(t.size()));
  // Twenty bits hold values up to 1048575, and the widest axis, x, spans nearly 10 units, so one
  // step is about 0.0000095. The factor 1.01 below leaves room for float rounding.
  const float positionStep = 10.0f / 1048575.0f;
  for (uint32_t i = 0; i < n; ++i)
  {
    EXPECT_NEAR(out->GetVertexBegin()[i].x, v[i].x, positionStep * 1.01f) << i;
    EXPECT_NEAR(out->GetVertexBegin()[i].z, v[i].z, positionStep * 1.01f) << i;
    // Normals keep x and y in 8 bits over [-1, 1]; z comes back from the sign.
    EXPECT_NEAR(out->GetNormalChannel()[i].x, normals[i].x, 0.02f) << i;
    // The tolerance is wider than for x because z = sqrt(1 - x² - y²) magnifies errors as z nears
    // 0. The source normals keep z at about 0.51 or more in size, which bounds this.
    EXPECT_NEAR(out->GetNormalChannel()[i].z, normals[i].z, 0.05f) << i;
    EXPECT_EQ(out->GetTangentChannel()[i].w, tangents[i].w) << i;
    EXPECT_NEAR(out->GetUVChannel(0)[i].x, uv[i].x, 0.0001f) << i;
    EXPECT_NEAR(out->GetUVChannel(1)[i].y, uv2[i].y, 0.0001f) << i;
    EXPECT_EQ(out->GetColorChannel()[i].GetUInt32(), colours[i].GetUInt32()) << i;
  }
}

TEST(CompressedMesh, SkinWeightsInThirtyFirsts)
{
  // weights and bones list the packed items of one vertex; w holds the four weights expected after
  // decoding.
  struct Case { const char* name; BoneInfluence in; std::vector<uint32_t> weights; std::vector<uint32_t> bones; float w[4]; };
  // Weights are whole numbers of 31sts that add up to 31 for a vertex, and storing stops once the
  // sum is reached: 15 + 16 after two items, 31 after one. Three quarters stored as 7 make 21, so
  // the fourth is implied as 10 and is not stored, though its bone index is.
  const Case cases[] = {
    {"two halves", {{0.5f, 0.5f, 0, 0}, {4, 7, 0, 0}}, {15, 16}, {4, 7}, {15 / 31.0f, 16 / 31.0f, 0, 0}},
    {"four quarters", {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}}, {7, 7, 7}, {1, 2, 3, 4}, {7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f}},
    {"one bone", {{1, 0, 0, 0}, {9, 0, 0, 0}}, {31}, {9}, {1, 0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MeshPtr mesh = SkinnedQuad(c.in);
    CompressedMesh packed;
    packed.Compress(*mesh, 1);
    std::vector<uint32_t> weights = Unpacked(packed.m_Weights), bones = Unpacked(packed.m_BoneIndices);
    ASSERT_EQ(weights.size(), c.weights.size() * 3);
    EXPECT_EQ(std::vector<uint32_t>(weights.begin(), weights.begin() + c.weights.size()), c.weights);
    EXPECT_EQ(std::vector<uint32_t>(bones.begin(), bones.begin() + c.bones.size()), c.bones);
    MeshPtr out = MakeMesh();
    packed.Decompress(*out);
    // Vertices take a varying number of items, so the last vertex decodes correctly just when the
    // two before it consumed exactly their own.
    ASSERT_EQ(out->GetSkin().size(), 3u);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(out->GetSkin()[2].weight[k], c.w[k], 1e-6f) << k;
    EXPECT_EQ(out->GetSkin()[2].boneIndex[0], c.in.boneIndex[0]);
  }
}

TEST(CompressedMesh, UVSetsAndTheUV1OnlyWarning)
{
  MeshPtr mesh = MakeMesh();
  std::vector<Vector3f> v = LineVertices(10);
  std::vector<Vector2f> uv(10, Vector2f(0.25f, 0.75f));
  mesh->SetVertices(v.data(), 10);
  // Set 1 is filled while set 0 is missing, which is the combination that drops the UVs and warns.
  mesh->SetUv(1, uv.data(), 10);
  LogCapture log;
  CompressedMesh packed;
  packed.Compress(*mesh, 1);
  EXPECT_EQ(packed.m_UV.Count(), 0u);
  EXPECT_EQ(log.Count("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped."), 1u);

  // 10 vertices with 40 UV items decode both sets.
  mesh->SetUv(0, uv.data(), 10);
  // The same CompressedMesh is filled again, and the UV vector that was empty now holds both sets.
  packed.Compress(*mesh, 1);
  ASSERT_EQ(packed.m_UV.Count(), 40u);
  MeshPtr out = MakeMesh();
  packed.Decompress(*out);
  EXPECT_TRUE(out->HasChannel(kShaderChannelTexCoord0));
  EXPECT_TRUE(out->HasChannel(kShaderChannelTexCoord1));
  EXPECT_FLOAT_EQ(out->GetUVChannel(1)[9].y, 0.75f) << "equal values decode to their start";
}

TEST(CompressedMesh, HostileVectorsDecodeWithinTheirData)
{
  MeshPtr source = MakeMesh();
  MakeCube(*source);
  std::vector<Vector3f> normals(8, Vector3f(0, 0, 1));
  source->SetNormals(normals.data(), 8);
  // damage changes one packed mesh after compression, and vertices is the count expected after
  // decoding it.
  struct Case { const char* name; void (*damage)(CompressedMesh&); uint32_t vertices; };
  // Damage to the positions leaves nothing to build on, so 0 vertices come back: 40 bits do not
  // fit a 32-bit item, and 3000 items far exceed the 24 that eight vertices pack. Damage to the
  // other vectors keeps all 8 vertices.
  const Case cases[] = {
    {"vertex bit size 40", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 40; }, 0},
    {"vertex items beyond the data", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 3000; }, 0},
    {"normals beyond their data", [](CompressedMesh& c) { c.m_Normals.m_NumItems = 1u << 30; }, 8},
    {"no normal signs", [](CompressedMesh& c) { c.m_NormalSigns.Clear(); }, 8},
    {"triangles beyond their data", [](CompressedMesh& c) { c.m_Triangles.m_NumItems = 1u << 28; }, 8},
    {"weights without bone indices", [](CompressedMesh& c) {
       // A weight of 31 completes a vertex by itself and calls for a bone index, but the source
       // has no skin and so supplies none.
       const uint32_t w[] = {31, 31, 31};
       c.m_Weights.PackInts(w, 3);
     }, 8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CompressedMesh packed;
    packed.Compress(*source, 1);
    c.damage(packed);
    LogCapture log;
    MeshPtr out = MakeMesh();
    packed.Decompress(*out);
    EXPECT_EQ(out->GetVertexCount(), c.vertices);
    // The cube has 12 triangles, 36 indices, so damaged data must not yield more than that.
    EXPECT_LE(out->GetIndexCount(), 36u);
    // The channel is tested in the loop condition, so a mesh decoded without normals passes this
    // check without reading them.
    for (uint32_t i = 0; i < out->GetVertexCount() && out->HasChannel(kShaderChannelNormal); ++i)
      EXPECT_TRUE(std::isfinite(out->GetNormalChannel()[i].z)) << i;
  }
}

TEST(CompressedMesh, VectorsLongerThanTheVerticesDecodeTheirFirstItems)
{
  // Colours, weights and bone indices past what n vertices read: the same mesh comes
  // back as from the exact vectors, with the tails (0-bit ones of any length too) unread.
  MeshPtr source = SkinnedQuad(BoneInfluence{{0.5f, 0.25f, 0.25f, 0.0f}, {1, 2, 3, 0}});
  const ColorRGBA32 colours[3] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12)};
  source->SetColors32(colours, 3);
  CompressedMesh exact;
  exact.Compress(*source, 1);
  MeshPtr expected = MakeMesh();
  exact.Decompress(*expected);
  ASSERT_EQ(expected->GetVertexCount(), 3u);

  // Unpacks, appends small values and packs everything anew. The bit size may change with the
  // added values, but the leading items keep their values, which is what the decoder is expected
  // to read.
  auto extended = [](const PackedIntVector& v, uint32_t extra) {
    std::vector<uint32_t> values = Unpacked(v);
    for (uint32_t i = 0; i < extra; ++i)
      values.push_back(i % 7);
    PackedIntVector out;
    out.PackInts(values.data(), uint32_t(values.size()));
    return out;
  };
  // The lambdas below capture nothing so that they convert to plain function pointers; the helper
  // therefore has to be passed in as an argument.
  struct Case { const char* name; void (*lengthen)(CompressedMesh&, decltype(extended)&); };
  const Case cases[] = {
    {"colours", [](CompressedMesh& c, decltype(extended)& e) { c.m_Colors = e(c.m_Colors, 100); }},
    {"weights", [](CompressedMesh& c, decltype(extended)& e) { c.m_Weights = e(c.m_Weights, 100); }},
    {"bone indices", [](CompressedMesh& c, decltype(extended)& e) { c.m_BoneIndices = e(c.m_BoneIndices, 100); }},
    {"16M 0-bit colours", [](CompressedMesh& c, decltype(extended)&) { c.m_Colors = PackedIntVector(); c.m_Colors.m_NumItems = 1u << 24; }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case lengthens its own copy, which keeps exact intact for the next one.
    CompressedMesh packed = exact;
    c.lengthen(packed, extended);
    MeshPtr out = MakeMesh();
    packed.Decompress(*out);
    ASSERT_EQ(out->GetVertexCount(), 3u);
    ASSERT_EQ(out->GetSkin().size(), expected->GetSkin().size());
    for (uint32_t i = 0; i < 3; ++i)
    {
      // Items of 0 bits decode to 0, so that case expects colour 0. It is recognised by "0-bit" in
      // its name, and renaming it would change the expected value.
      const uint32_t colour = std::string(c.name).find("0-bit") == std::string::npos ? expected->GetColorChannel()[i].GetUInt32() : 0u;
      EXPECT_EQ(out->GetColorChannel()[i].GetUInt32(), colour) << i;
      for (int k = 0; k < 4; ++k)
      {
        // Compared exactly, without a tolerance: the leading integers are the same and must decode
        // to the same floats.
        EXPECT_EQ(out->GetSkin()[i].weight[k], expected->GetSkin()[i].weight[k]) << i << " " << k;
        EXPECT_EQ(out->GetSkin()[i].boneIndex[k], expected->GetSkin()[i].boneIndex[k]) << i << " " << k;
      }
    }
  }
}
