/*
 * Stores meshes and reads them back in three ways: object to object, through byte buffers in the
 * direct form, and through files on disk. The direct-form tests patch chosen bytes between writing
 * and reading to see what the reader drops. The file tests for older versions fill small layout
 * classes that spell out the old fields, write them under class id 43 and load the result as a
 * Mesh, so the conversion of old data runs. The patched offsets hold for one mesh shape, and the
 * hand-written index bytes assume a little-endian host.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Filters/Mesh/MeshTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Serialize/SerializedFileTestSupport.h"

// TransferUtility.h and Remapper.h name different sets alike; only this is needed.
void CopyObjectData(Object& source, Object& destination);

namespace
{
  // A mesh with every channel, two submeshes (a list and a strip), skin and bind poses.
  void FillRichMesh(Mesh& mesh)
  {
    mesh.SetName("Rich");
    const uint32_t n = 6;
    std::vector<Vector3f> v, normals;
    std::vector<Vector2f> uv, uv2;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colours;
    std::vector<BoneInfluence> skin;
    for (uint32_t i = 0; i < n; ++i)
    {
      v.push_back(Vector3f(float(i), 0.5f * float(i), -float(i)));
      normals.push_back(Vector3f(0, 1, 0));
      uv.push_back(Vector2f(0.1f * float(i), 0.2f));
      uv2.push_back(Vector2f(0.3f, 0.05f * float(i)));
      // The sign in w alternates, -1 for even vertices and 1 for odd, so a lost or constant sign
      // fails the comparison.
      tangents.push_back(Vector4f(1, 0, 0, i % 2 ? 1.0f : -1.0f));
      colours.push_back(ColorRGBA32(uint8_t(10 * i), 20, 30, 255));
      // The weights add up to 1 and name bones 0 and 1, so two bind poses are needed below: a skin
      // whose bones lie past the bind poses is dropped on reading.
      skin.push_back(BoneInfluence{{0.75f, 0.25f, 0, 0}, {0, 1, 0, 0}});
    }
    mesh.SetVertices(v.data(), n);
    mesh.SetNormals(normals.data(), n);
    mesh.SetUv(0, uv.data(), n);
    mesh.SetUv(1, uv2.data(), n);
    mesh.SetTangents(tangents.data(), n);
    mesh.SetColors32(colours.data(), n);
    mesh.SetSubMeshCount(2);
    const uint32_t list[] = {0, 1, 2, 2, 1, 3};
    // A strip of 4 indices makes 4 - 2 = 2 triangles. The list reaches vertices 0 to 3 and the
    // strip 2 to 5, so no vertex is left unused.
    const uint32_t strip[] = {2, 3, 4, 5};
    mesh.SetTrianglesOrStrip(list, 6, 0, false);
    mesh.SetTrianglesOrStrip(strip, 4, 1, true);
    mesh.SetBoneWeights(skin.data(), n);
    Matrix4x4f poses[2] = {Matrix4x4f::Identity(), Matrix4x4f::Identity()};
    // Makes the second pose differ from the first; with two equal poses a reader that repeated or
    // swapped them would still pass.
    poses[1].m_Data[12] = 2.0f;
    mesh.SetBindposes(poses, 2);
  }

  // Compares bit for bit, so -0.0 and 0.0 count as different. Sizes are checked with ASSERT before
  // each memcmp, which keeps the comparison from running past the shorter buffer. A failed ASSERT
  // leaves this helper only; the calling test goes on.
  void ExpectSameMesh(Mesh& a, Mesh& b)
  {
    EXPECT_STREQ(a.GetName(), b.GetName());
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    // Equal counts and channel masks come first because vertex bytes can only be compared when
    // both meshes lay them out alike.
    ASSERT_EQ(a.GetChannelMask(), b.GetChannelMask());
    ASSERT_EQ(a.GetVertexData().GetDataSize(), b.GetVertexData().GetDataSize());
    EXPECT_EQ(0, std::memcmp(a.GetVertexData().GetDataPtr(), b.GetVertexData().GetDataPtr(), a.GetVertexData().GetDataSize()));
    ASSERT_EQ(a.GetIndexBuffer().size(), b.GetIndexBuffer().size());
    EXPECT_EQ(0, std::memcmp(a.GetIndexBuffer().data(), b.GetIndexBuffer().data(), a.GetIndexBuffer().size()));
    ASSERT_EQ(a.GetSubMeshCount(), b.GetSubMeshCount());
    for (uint32_t i = 0; i < a.GetSubMeshCount(); ++i)
      EXPECT_EQ(0, std::memcmp(&a.GetSubMesh(i), &b.GetSubMesh(i), sizeof(SubMesh))) << i;
    ASSERT_EQ(a.GetSkin().size(), b.GetSkin().size());
    EXPECT_EQ(0, std::memcmp(a.GetSkin().data(), b.GetSkin().data(), a.GetSkin().size() * sizeof(BoneInfluence)));
    ASSERT_EQ(a.GetBindposes().size(), b.GetBindposes().size());
    EXPECT_EQ(0, std::memcmp(a.GetBindposes().data(), b.GetBindposes().data(), a.GetBindposes().size() * sizeof(Matrix4x4f)));
    EXPECT_EQ(0, std::memcmp(&a.GetBounds(), &b.GetBounds(), sizeof(AABB)));
  }
}

// ---- Older stored layouts of class 43 ----

class MeshLayoutV5 : public NamedObject
{
  // Has an id of its own, 1143, so it can be registered beside the real Mesh class. The tests pass
  // 43 to the writer instead, and that is what lets Load<Mesh> pick the data up.
  DECLARE_ENGINE_CLASS(MeshLayoutV5, NamedObject, 1143)
  DECLARE_OBJECT_SERIALIZE()
public:
  MeshLayoutV5(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}
  // A member rather than a constant: the version 4 test sets it to 4 and reuses the same fields.
  int version = 5;
  std::vector<SubMesh> subMeshes;
  UInt8 compression = 0;
  // Held as plain bytes, not as 16-bit values, so a writer for the other byte order does not swap
  // them. The test has to supply them in the file's order.
  std::vector<UInt8> indexBuffer;
  std::vector<BoneInfluence> skin;
  std::vector<Matrix4x4f> bindPoses;
  // Each channel has its own vector, and lengths may differ: a vector can be empty or shorter than
  // vertices.
  std::vector<Vector3f> vertices, normals;
  std::vector<Vector2f> uv, uv1;
  std::vector<Vector4f> tangents;
  std::vector<ColorRGBA32> colors;
  AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};

struct OldFace
{
  // The tests fill this with braces, as in OldFace{0, 1, 2}, so it must stay an aggregate with v1,
  // v2, v3 in this order.
  UInt16 v1, v2, v3;
  static const char* GetTypeString() { return "Face"; }
  template<class T> void Transfer(T& t) { t.Transfer(v1, "v1"); t.Transfer(v2, "v2"); t.Transfer(v3, "v3"); }
};
struct OldMeshData
{
  std::vector<OldFace> faces;
  std::vector<UInt16> strips;
  // Stays 0 in the version 1 test, which still expects 1 and 2 triangles after loading. The counts
  // must therefore come from faces and strips.
  int triangleCount = 0;
  static const char* GetTypeString() { return "MeshData"; }
  // Strips are 2 bytes each, so an odd number of them would leave triangleCount off a 4-byte
  // boundary without the alignment step.
  template<class T> void Transfer(T& t) { t.Transfer(faces, "faces"); t.Transfer(strips, "strips"); t.AlignTo4(); t.Transfer(triangleCount, "triangleCount"); }
};
struct OldLOD
{
  std::vector<OldMeshData> meshData;
  static const char* GetTypeString() { return "LOD"; }
  template<class T> void Transfer(T& t) { t.Transfer(meshData, "m_MeshData"); }
};
struct OldTangent
{
  // Normal and tangent share one record here, while a loaded Mesh has them as two channels with
  // handedness in the tangent's w.
  Vector3f normal, tangent;
  float handedness;
  static const char* GetTypeString() { return "Tangent"; }
  template<class T> void Transfer(T& t) { t.Transfer(normal, "normal"); t.Transfer(tangent, "tangent"); t.Transfer(handedness, "handedness"); }
};

class MeshLayoutV1 : public NamedObject
{
  DECLARE_ENGINE_CLASS(MeshLayoutV1, NamedObject, 1144)
  DECLARE_OBJECT_SERIALIZE()
public:
  MeshLayoutV1(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}
  std::vector<Vector3f> vertices;
  std::vector<Vector2f> uv;
  std::vector<OldLOD> lods;
  std::vector<OldTangent> tangentSpace;
};

template<class TransferFunction>
void MeshLayoutV5::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // The declared version tells the reader which conversion to run, so the same fields load
  // differently for 4 and 5.
  transfer.DeclareVersion(version);
  transfer.Transfer(subMeshes, "m_SubMeshes");
  transfer.Transfer(compression, "m_MeshCompression");
  // Compression takes a single byte; this pads it to 4 so that the index buffer's length starts on
  // a 4-byte boundary.
  transfer.AlignTo4();
  transfer.Transfer(indexBuffer, "m_IndexBuffer");
  transfer.Transfer(skin, "m_Skin");
  transfer.Transfer(bindPoses, "m_BindPose");
  transfer.Transfer(vertices, "m_Vertices");
  transfer.Transfer(uv, "m_UV");
  transfer.Transfer(uv1, "m_UV1");
  transfer.Transfer(tangents, "m_Tangents");
  transfer.Transfer(normals, "m_Normals");
  transfer.Transfer(colors, "m_Colors");
  transfer.Transfer(bounds, "m_LocalAABB");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshLayoutV5)
IMPLEMENT_ENGINE_CLASS(MeshLayoutV5, nullptr, nullptr)

template<class TransferFunction>
void MeshLayoutV1::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(1);
  transfer.Transfer(vertices, "m_Vertices");
  transfer.Transfer(uv, "m_UV");
  transfer.Transfer(lods, "m_LODData");
  transfer.Transfer(tangentSpace, "m_TangentSpace");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshLayoutV1)
IMPLEMENT_ENGINE_CLASS(MeshLayoutV1, nullptr, nullptr)

// ---- Round trips ----

TEST(MeshTransfer, DirectCopyKeepsEverything)
{
  MeshPtr mesh = MakeMesh();
  FillRichMesh(*mesh);
  MeshPtr copy = MakeMesh();
  CopyObjectData(*mesh, *copy);
  ExpectSameMesh(*mesh, *copy);
}

namespace
{
  // Offsets in the direct form of a mesh named "" with one submesh of 12 indices,
  // no skin and no bind poses.
  const size_t kFirstByteAt = 8, kCompressionAt = 56, kIndexBytesAt = 64, kVertexCountAt = 100, kBlobCountAt = 168;

  // Builds the one shape the offsets above fit. The empty name takes 4 bytes and the submesh count
  // 4, so the submesh starts at 8 and its 48 bytes end at 56. Twelve 16-bit indices fill 64 to 88
  // with no padding, two empty counts follow, and the vertex data begins at 96. A name, more
  // submeshes, a skin or a bind pose shifts what comes after it.
  MeshPtr TwelveIndexMesh()
  {
    MeshPtr mesh = MakeMesh();
    MakeCube(*mesh);
    mesh->SetSubMeshCount(1);
    const uint32_t t[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6};
    mesh->SetTrianglesOrStrip(t, 12, 0, false);
    return mesh;
  }
  // Writes 4 bytes in host order; at + 4 must not pass the end of the buffer. Copying bytes avoids
  // any need for alignment.
  void Poke32(MemoryStreamBuffer& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
}

TEST(MeshTransfer, CompressedMeshesStoreOnlyTheCompressedForm)
{
  MeshPtr mesh = TwelveIndexMesh();
  Matrix4x4f pose = Matrix4x4f::Identity();
  mesh->SetBindposes(&pose, 1);
  mesh->SetMeshCompression(1);
  MemoryStreamBuffer bytes = WriteDirect(*mesh);
  uint32_t indexBytes;
  // The length of the index buffer sits at 60, after the compression byte at 56 and its 3 bytes of
  // padding.
  std::memcpy(&indexBytes, &bytes[60], 4);
  EXPECT_EQ(indexBytes, 0u) << "no raw index buffer";
  MeshPtr read = MakeMesh();
  ReadDirect<DirectBinaryRead>(*read, bytes);
  EXPECT_EQ(read->GetVertexCount(), 8u);
  EXPECT_EQ(read->GetIndexCount(), 12u);
  EXPECT_EQ(read->GetBindposes().size(), 1u);
  // The cube spans 2 units in y, and 20 bits give 2^20 - 1 = 1048575 steps. The error may
  // therefore reach one step, about 0.0000019, with 1% added for float rounding.
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_NEAR(read->GetVertexBegin()[i].y, mesh->GetVertexBegin()[i].y, 2.0f / 1048575.0f * 1.01f) << i;

  // Raw fields stored beside a compression level are ignored: the data comes
  // from the (here empty) compressed form.
  MeshPtr plain = TwelveIndexMesh();
  // A bind pose moves the vertex data, but the compression byte patched below comes before it and
  // keeps its offset.
  plain->SetBindposes(&pose, 1);
  MemoryStreamBuffer raw = WriteDirect(*plain);
  raw[kCompressionAt] = 1;
  MeshPtr ignored = MakeMesh();
  ReadDirect<DirectBinaryRead>(*ignored, raw);
  EXPECT_EQ(ignored->GetVertexCount(), 0u);
  EXPECT_EQ(ignored->GetIndexCount(), 0u);
  // Bind poses are not part of the compressed form, so they still arrive from the raw fields.
  EXPECT_EQ(ignored->GetBindposes().size(), 1u);
}

TEST(MeshTransfer, WritingSwizzledColoursStoresRGBA)
{
  MeshPtr mesh = MakeMesh();
  FillRichMesh(*mesh);
  // The flag is global to the process. It is put back straight after use and before the ASSERT,
  // which could leave the test early and pass the changed value on to other tests.
  const bool previous = gGraphicsCaps.usesBGRAVertexColors;
  gGraphicsCaps.usesBGRAVertexColors = true;
  mesh->PrepareChannelsForDevice(kVertexChannelMaskColor);
  gGraphicsCaps.usesBGRAVertexColors = previous;
  ASSERT_TRUE(mesh->AreColorsSwizzled());
  MeshPtr copy = MakeMesh();
  CopyObjectData(*mesh, *copy);
  // Writing turns the colours back to RGBA in the source mesh itself, so the source is changed by
  // being copied.
  EXPECT_FALSE(mesh->AreColorsSwizzled());
  // Vertex 2 was filled with red 10 * 2 = 20 and blue 30. Had the swizzled bytes been stored,
  // these two would come back exchanged.
  EXPECT_EQ(copy->GetColorChannel()[2].r, 20);
  EXPECT_EQ(copy->GetColorChannel()[2].b, 30);
}

TEST(MeshTransfer, HostileStreamsDropTheBadPart)
{
  // One damaged word per case: at is its byte offset in the direct form, value what is written
  // there, and expect a part of the message the reader must log.
  struct Case { const char* name; size_t at; uint32_t value; bool indices16; const char* expect; };
  const Case cases[] = {
    {"submesh past the index buffer", kFirstByteAt, 1000, false, "a submesh outside"},
    {"index at the vertex count", kIndexBytesAt, 8, true, "a submesh outside"},
    {"vertex blob shorter than its layout", kBlobCountAt, 40, false, "stream layout does not fit"},
    {"vertex count past the blob", kVertexCountAt, 5000, false, "stream layout does not fit"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MeshPtr mesh = TwelveIndexMesh();
    MemoryStreamBuffer bytes = WriteDirect(*mesh);
    // Indices are 16 bits wide; a 4-byte write would also overwrite the second index. The value 8
    // is the smallest bad one, as the cube has vertices 0 to 7.
    if (c.indices16)
    {
      const uint16_t v = uint16_t(c.value);
      std::memcpy(&bytes[c.at], &v, 2);
    }
    else
      Poke32(bytes, c.at, c.value);
    // Starts after the mesh is built and written, so the text holds messages from the reading
    // only.
    LogCapture log;
    MeshPtr read = MakeMesh();
    ReadDirect<DirectBinaryRead>(*read, bytes);
    EXPECT_NE(log.Text().find(c.expect), std::string::npos) << log.Text();
    // Whatever is left never points outside the mesh.
    MeshIndexList t;
    read->GetTriangles(t);
    for (uint32_t i : t)
      EXPECT_LT(i, read->GetVertexCount());
    // Each index takes 2 bytes, so a submesh must end within the buffer: the undamaged one starts
    // at 0 and ends at 12 * 2 = 24.
    for (uint32_t s = 0; s < read->GetSubMeshCount(); ++s)
      EXPECT_LE(uint64_t(read->GetSubMesh(s).firstByte) + read->GetSubMesh(s).indexCount * 2u, read->GetIndexBuffer().size());
  }
  // A skin that does not match the vertices, or bones past the bind poses, is dropped.
  MeshPtr skinned = TwelveIndexMesh();
  // The 8 entries match the 8 vertices, so the count is fine; what gets the skin dropped is bone
  // 3, as this mesh has no bind poses.
  std::vector<BoneInfluence> skin(8, BoneInfluence{{1, 0, 0, 0}, {3, 0, 0, 0}});
  skinned->SetBoneWeights(skin.data(), 8);
  LogCapture log;
  MeshPtr read = MakeMesh();
  CopyObjectData(*skinned, *read);
  EXPECT_TRUE(read->GetSkin().empty());
  EXPECT_NE(log.Text().find("skin weights"), std::string::npos);
}

// ---- Files: the current version in both byte orders, and older versions ----

class MeshFileTest : public SerializedFileTest
{
};

TEST_F(MeshFileTest, Version6LittleAndBigEndianTwinsReadAlike)
{
  Mesh* mesh = Keep(MakeStored<Mesh>(43));
  FillRichMesh(*mesh);
  SerializedFileWriter little;
  little.AddObject(1, *mesh);
  ASSERT_TRUE(little.WriteToFile(Path("little.asset")));
  // The big-endian file stores the raw index and vertex bytes in its own order too.
  mesh->SwapRawDataEndianness();
  SerializedFileWriter big(9, true);
  big.AddObject(1, *mesh);
  // Swapped back before the file is written, so the test relies on AddObject having taken the
  // bytes already. The mesh must be in host order again for the comparison below.
  mesh->SwapRawDataEndianness();
  ASSERT_TRUE(big.WriteToFile(Path("big.asset")));

  Mesh* fromLittle = Load<Mesh>("little.asset", 1);
  Mesh* fromBig = Load<Mesh>("big.asset", 1);
  ASSERT_NE(fromLittle, nullptr);
  ASSERT_NE(fromBig, nullptr);
  ExpectSameMesh(*mesh, *fromLittle);
  ExpectSameMesh(*fromLittle, *fromBig);
}

TEST_F(MeshFileTest, Version5PerChannelVectorsAndShortNormals)
{
  MeshLayoutV5* old = Keep(MakeStored<MeshLayoutV5>(1143));
  old->SetName("Old");
  old->vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
  // Two normals for four vertices: the first two come from the file and the rest must read as
  // zero, not as leftover memory.
  old->normals = {Vector3f(0, 0, 1), Vector3f(0, 1, 0)};
  old->uv = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
  old->colors = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12), ColorRGBA32(13, 14, 15, 16)};
  SubMesh sm;
  sm.indexCount = 3;
  sm.triangleCount = 1;
  sm.firstVertex = 1;
  sm.vertexCount = 3;
  old->subMeshes = {sm};
  for (bool bigEndian : {false, true})
  {
  SCOPED_TRACE(bigEndian ? "big-endian, read by the swapping safe reader" : "little-endian");
  // Raw index bytes are stored in the file's own byte order.
  const uint16_t indices[] = {uint16_t(bigEndian ? 0x0100 : 1), uint16_t(bigEndian ? 0x0200 : 2), uint16_t(bigEndian ? 0x0300 : 3)};
  // The buffer is rebuilt for each pass. On a little-endian host 0x0100 lies in memory as 00 01,
  // which is index 1 in a big-endian file.
  old->indexBuffer.assign(reinterpret_cast<const UInt8*>(indices), reinterpret_cast<const UInt8*>(indices) + 6);
  SerializedFileWriter writer(9, bigEndian);
  writer.AddObjectWithLayout(1, *old, 43);
  const std::string name = bigEndian ? "v5big.asset" : "v5.asset";
  ASSERT_TRUE(writer.WriteToFile(Path(name)));

  Mesh* mesh = Load<Mesh>(name, 1);
  ASSERT_NE(mesh, nullptr);
  EXPECT_STREQ(mesh->GetName(), "Old");
  EXPECT_EQ(mesh->GetVertexCount(), 4u);
  // Tangents and the second uv were left empty, and an empty vector must not create a channel.
  EXPECT_EQ(mesh->GetChannelMask(), kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskTexCoord0 | kVertexChannelMaskColor);
  EXPECT_EQ(mesh->GetVertexBegin()[3].z, 1.0f);
  EXPECT_EQ(mesh->GetNormalChannel()[1].y, 1.0f) << "entries from the file";
  EXPECT_EQ(mesh->GetNormalChannel()[3].y, 0.0f) << "entries past the short vector";
  EXPECT_EQ(mesh->GetUVChannel(0)[3].y, 1.0f);
  EXPECT_EQ(mesh->GetColorChannel()[2].g, 10);
  EXPECT_EQ(mesh->GetTotalTriangleCount(), 1u);
  EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 1u);
  }
}

// Stores a submesh range that disagrees with its indices. For version 4 the reader must ignore it
// and go by indices 1 to 3, giving first vertex 1 and count 3 - 1 + 1 = 3.
TEST_F(MeshFileTest, Version4RecomputesSubmeshRanges)
{
  MeshLayoutV5* old = Keep(MakeStored<MeshLayoutV5>(1143));
  old->version = 4;
  old->vertices = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 6)};
  SubMesh sm;
  sm.indexCount = 3;
  sm.triangleCount = 1;
  sm.firstVertex = 0;      // wrong: the indices use 1..3
  sm.vertexCount = 4;
  old->subMeshes = {sm};
  const uint16_t indices[] = {1, 2, 3};
  old->indexBuffer.assign(reinterpret_cast<const UInt8*>(indices), reinterpret_cast<const UInt8*>(indices) + 6);
  SerializedFileWriter writer;
  writer.AddObjectWithLayout(1, *old, 43);
  ASSERT_TRUE(writer.WriteToFile(Path("v4.asset")));
  Mesh* mesh = Load<Mesh>("v4.asset", 1);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 1u);
  EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 3u);
  // Extents are half sizes: the used vertices span 0 to 4 in x and 0 to 6 in z, giving 2 and 3.
  EXPECT_EQ(mesh->GetSubMesh(0).localAABB.extent.x, 2.0f);
  EXPECT_EQ(mesh->GetSubMesh(0).localAABB.extent.z, 3.0f);
}

TEST_F(MeshFileTest, Version1LODDataAndTangentSpace)
{
  MeshLayoutV1* old = Keep(MakeStored<MeshLayoutV1>(1144));
  old->vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
  old->uv = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
  OldMeshData faces;
  // Each mesh data entry of the first LOD becomes a submesh: this one a triangle list, the next a
  // strip.
  faces.faces = {OldFace{0, 1, 2}};
  OldMeshData strip;
  strip.strips = {0, 1, 2, 3};
  OldLOD first;
  first.meshData = {faces, strip};
  OldLOD second;
  OldMeshData other;
  // This LOD must be skipped; reading it as well would bring the submesh count to 3.
  other.faces = {OldFace{3, 2, 1}, OldFace{0, 1, 2}};
  second.meshData = {other};
  old->lods = {first, second};
  for (int i = 0; i < 4; ++i)
    old->tangentSpace.push_back(OldTangent{Vector3f(0, 0, 1), Vector3f(1, 0, 0), i == 0 ? -1.0f : 1.0f});
  SerializedFileWriter writer;
  writer.AddObjectWithLayout(1, *old, 43);
  ASSERT_TRUE(writer.WriteToFile(Path("v1.asset")));
  Mesh* mesh = Load<Mesh>("v1.asset", 1);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetSubMeshCount(), 2u) << "only the first LOD";
  EXPECT_EQ(mesh->GetSubMesh(0).isTriStrip, 0u);
  EXPECT_EQ(mesh->GetSubMesh(0).triangleCount, 1u);
  // Tested against 0 and not for equality with 1, so whichever non-zero value marks a strip
  // passes.
  EXPECT_NE(mesh->GetSubMesh(1).isTriStrip, 0u);
  EXPECT_EQ(mesh->GetSubMesh(1).triangleCount, 2u);
  EXPECT_TRUE(mesh->HasChannel(kShaderChannelNormal));
  EXPECT_TRUE(mesh->HasChannel(kShaderChannelTangent));
  EXPECT_EQ(mesh->GetNormalChannel()[2].z, 1.0f);
  // Vertex 0 was given handedness -1 and the others 1, so this shows that the sign is taken per
  // vertex.
  EXPECT_EQ(mesh->GetTangentChannel()[0].w, -1.0f);
  EXPECT_EQ(mesh->GetTangentChannel()[1].x, 1.0f);
  EXPECT_EQ(mesh->GetUVChannel(0)[3].x, 1.0f);
}
