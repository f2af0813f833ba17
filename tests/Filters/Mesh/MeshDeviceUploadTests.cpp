/*
 * Checks when a mesh sends its vertex and index data to the graphics device, by making a recording
 * device the current one. The fixture installs it before each test and puts the previous device
 * back afterwards, so a mesh awoken in a test gets a RecordingVBO whose counters the test reads.
 * GetSharedVBO is the usual trigger: it takes the channels a pass wants, reports those it can't
 * supply through its second argument and returns the buffer, or null when there is nothing to
 * draw. The last tests leave uploads aside and check skin caches, bone bounds and transformed
 * copies.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Filters/Mesh/MeshTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/null/NullVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
  class RecordingVBO : public NullVBO
  {
  public:
    struct VertexUpload { uint32_t channels; int count; int stride; };
    std::vector<VertexUpload> vertexUploads;
    int indexUploads = 0;
    int lastIndexCount = -1;
    // Set by a test to feign a loss; the next vertex upload clears it, so one loss accounts for
    // one extra upload.
    bool lost = false;

    void UpdateVertexData(const VertexUploadData& data) override
    {
      vertexUploads.push_back({data.GetChannelMask(), data.vertexCount, data.commonStride});
      lost = false;
      NullVBO::UpdateVertexData(data);
    }
    // Only counts and is not passed on to NullVBO, unlike the vertex path. lastIndexCount stays -1
    // until the first call.
    void UpdateIndexData(const IndexUploadData& data) override
    {
      ++indexUploads;
      lastIndexCount = data.indexCount;
    }
    bool IsVertexBufferLost() const override { return lost; }
  };

  class RecordingDevice : public NullGfxDevice
  {
  public:
    // Pointers are not removed here when DeleteVBO runs, so after a deletion only the size is
    // meaningful.
    std::vector<RecordingVBO*> made;
    std::vector<uint32_t> waits;
    int deleted = 0;
    VBO* CreateVBO() override
    {
      RecordingVBO* vbo = new RecordingVBO();
      RegisterVBO(*vbo);
      made.push_back(vbo);
      return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
      ++deleted;
      NullGfxDevice::DeleteVBO(vbo);
    }
    void WaitOnCPUFence(uint32_t fence) override { waits.push_back(fence); }
  };

  class MeshUploadTest : public testing::Test
  {
  protected:
    // The caps flag is a global that the BGRA test changes, so its value is kept here for
    // TearDown.
    void SetUp() override
    {
      m_Previous = GetGfxDevicePointer();
      SetGfxDevice(&device);
      m_Caps = gGraphicsCaps.usesBGRAVertexColors;
    }
    // Runs after the test body, so meshes local to a test are destroyed while the recording device
    // is still current and their deletions are counted.
    void TearDown() override
    {
      gGraphicsCaps.usesBGRAVertexColors = m_Caps;
      SetGfxDevice(m_Previous);
    }
    // A cube made by script and awoken: uploaded at once with its own channels.
    MeshPtr AwokenCube()
    {
      MeshPtr mesh = MakeMesh();
      MakeCube(*mesh);
      // Awake makes the first upload, which is why tests find one vertex and one index upload
      // before they request anything.
      mesh->Awake(kAwakeInstantiateOrCreate);
      return mesh;
    }
    // The cast holds only for buffers made by RecordingDevice, so the mesh must have got its
    // buffer under this fixture.
    RecordingVBO& Buffer(const Mesh& mesh) { return *static_cast<RecordingVBO*>(mesh.GetVBO()); }

    RecordingDevice device;
    GfxDevice* m_Previous = nullptr;
    bool m_Caps = false;
  };
}

TEST_F(MeshUploadTest, ChannelsOnlyGrowAndUnchangedMeshesUploadNothing)
{
  MeshPtr mesh = AwokenCube();
  ASSERT_EQ(device.made.size(), 1u);
  RecordingVBO& vbo = Buffer(*mesh);
  ASSERT_EQ(vbo.vertexUploads.size(), 1u);
  EXPECT_EQ(vbo.vertexUploads[0].channels, kVertexChannelMaskVertex);
  EXPECT_EQ(vbo.vertexUploads[0].count, 8);
  // 6 faces of 2 triangles with 3 indices each give 36.
  EXPECT_EQ(vbo.lastIndexCount, 36);

  uint32_t missing = 0;
  EXPECT_EQ(mesh->GetSharedVBO(kVertexChannelMaskVertex, missing), &vbo);
  EXPECT_EQ(vbo.vertexUploads.size(), 1u) << "nothing changed";
  EXPECT_EQ(vbo.indexUploads, 1);

  // A pass wanting normals: reported missing (not made up), the union uploaded once.
  mesh->GetSharedVBO(kVertexChannelMaskVertex | kVertexChannelMaskNormal, missing);
  EXPECT_EQ(missing, kVertexChannelMaskNormal);
  ASSERT_EQ(vbo.vertexUploads.size(), 2u);
  // missing still holds the normal bit from the call before; the 0 expected next shows that each
  // request writes it afresh.
  mesh->GetSharedVBO(kVertexChannelMaskVertex, missing);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(vbo.vertexUploads.size(), 2u) << "the union does not shrink, so no new upload";

  // An edit marks the mesh dirty; the next request uploads again, indices only when they changed.
  std::vector<Vector3f> v(8, Vector3f(1, 2, 3));
  // The vertex count stays 8 and the indices are untouched, so only the vertex side becomes dirty.
  mesh->SetVertices(v.data(), 8);
  mesh->GetSharedVBO(kVertexChannelMaskVertex, missing);
  EXPECT_EQ(vbo.vertexUploads.size(), 3u);
  EXPECT_EQ(vbo.indexUploads, 1);
}

TEST_F(MeshUploadTest, ColoursAndUV2AreAddedOnceWhenAPassAsks)
{
  MeshPtr mesh = AwokenCube();
  std::vector<Vector2f> uv(8, Vector2f(0.25f, 0.5f));
  mesh->SetUv(0, uv.data(), 8);
  RecordingVBO& vbo = Buffer(*mesh);
  uint32_t missing = 0;
  const uint32_t wanted = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord1;
  mesh->GetSharedVBO(wanted, missing);
  EXPECT_EQ(missing, 0u) << "colour and uv2 are created, not missing";
  EXPECT_TRUE(mesh->HasChannel(kShaderChannelColor));
  EXPECT_EQ(mesh->GetColorChannel()[7].GetUInt32(), 0xFFFFFFFFu);
  EXPECT_EQ(mesh->GetUVChannel(1)[3].y, 0.5f) << "uv2 copied from uv";
  const size_t uploads = vbo.vertexUploads.size();
  // The mesh also has the first uv set, but no request named it: a channel is uploaded when asked
  // for, not merely because it exists.
  EXPECT_EQ(vbo.vertexUploads.back().channels, wanted);
  // A later pass without colours still gets them, with no new upload.
  mesh->GetSharedVBO(kVertexChannelMaskVertex, missing);
  EXPECT_EQ(vbo.vertexUploads.size(), uploads);
  // Forces a new upload. The request after it names positions only, so a colour bit in the mask
  // can come only from the earlier request.
  mesh->SetVertices(std::vector<Vector3f>(8, Vector3f(0, 0, 0)).data(), 8);
  mesh->GetSharedVBO(kVertexChannelMaskVertex, missing);
  EXPECT_EQ(vbo.vertexUploads.back().channels & kVertexChannelMaskColor, kVertexChannelMaskColor);
}

TEST_F(MeshUploadTest, ALostBufferUploadsAgain)
{
  MeshPtr mesh = AwokenCube();
  RecordingVBO& vbo = Buffer(*mesh);
  // The mesh itself is not dirty here, so the loss alone has to cause the second upload.
  vbo.lost = true;
  uint32_t missing = 0;
  mesh->GetSharedVBO(kVertexChannelMaskVertex, missing);
  EXPECT_EQ(vbo.vertexUploads.size(), 2u);
  EXPECT_EQ(vbo.indexUploads, 1) << "only the vertex buffer was lost";
}

TEST_F(MeshUploadTest, NothingToDrawWithoutIndicesOrPositions)
{
  MeshPtr empty = MakeMesh();
  empty->Awake(kAwakeInstantiateOrCreate);
  uint32_t missing = 0;
  EXPECT_EQ(empty->GetSharedVBO(kVertexChannelMaskVertex, missing), nullptr);

  // Indices but no positions (as a damaged file could leave it): no buffer, no read.
  MeshPtr normalsOnly = MakeMesh();
  // Gives the mesh 3 vertices without positions, so the indices 0 to 2 pass the range check and
  // the mesh has something to draw but nowhere to draw it.
  normalsOnly->ResizeVertices(3, kVertexChannelMaskNormal);
  const uint16_t t[] = {0, 1, 2};
  ASSERT_TRUE(normalsOnly->SetTrianglesOrStrip16(t, 3, 0, false));
  normalsOnly->Awake(kAwakeInstantiateOrCreate);
  // Counted after Awake, so whatever Awake sent does not matter; only an upload by the refused
  // request would change the number.
  const size_t uploads = Buffer(*normalsOnly).vertexUploads.size();
  EXPECT_EQ(normalsOnly->GetSharedVBO(kVertexChannelMaskVertex | kVertexChannelMaskNormal, missing), nullptr);
  EXPECT_EQ(missing, kVertexChannelMaskVertex);
  EXPECT_EQ(Buffer(*normalsOnly).vertexUploads.size(), uploads);
}

TEST_F(MeshUploadTest, BGRAColoursStayInvisibleToScripts)
{
  gGraphicsCaps.usesBGRAVertexColors = true;
  MeshPtr mesh = AwokenCube();
  std::vector<ColorRGBA32> c(8, ColorRGBA32(10, 20, 30, 40));
  mesh->SetColors32(c.data(), 8);
  uint32_t missing = 0;
  mesh->GetSharedVBO(kVertexChannelMaskVertex | kVertexChannelMaskColor, missing);
  ASSERT_TRUE(mesh->AreColorsSwizzled());
  // Red was written as 10 and blue as 30; the upload swapped the two in place, so the r field now
  // holds 30. GetColors has to swap them back.
  EXPECT_EQ(mesh->GetColorChannel()[0].r, 30) << "memory holds BGRA";
  std::vector<ColorRGBAf> out(8);
  mesh->GetColors(out.data());
  EXPECT_FLOAT_EQ(out[0].r, 10 / 255.0f);
  EXPECT_FLOAT_EQ(out[0].b, 30 / 255.0f);
  // Writing while swizzled stores BGRA too, and reads back as written.
  std::vector<ColorRGBA32> d(8, ColorRGBA32(1, 2, 3, 4));
  mesh->SetColors32(d.data(), 8);
  EXPECT_EQ(mesh->GetColorChannel()[0].r, 3);
  mesh->GetColors(out.data());
  EXPECT_FLOAT_EQ(out[0].r, 1 / 255.0f);
}

TEST_F(MeshUploadTest, FenceWaitsAndBufferDeletion)
{
  {
    MeshPtr mesh = AwokenCube();
    mesh->SetCPUFence(5);
    mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_TRUE(device.waits.empty()) << "bounds do not wait";
    std::vector<Vector3f> v(8, Vector3f(0, 0, 0));
    mesh->SetVertices(v.data(), 8);
    ASSERT_EQ(device.waits.size(), 1u);
    EXPECT_EQ(device.waits[0], 5u);
    // The first write used up fence 5, so this one has nothing left to wait for.
    mesh->SetVertices(v.data(), 8);
    EXPECT_EQ(device.waits.size(), 1u) << "waited once per fence";
    // No write follows this fence, so the second wait can come only from the mesh being destroyed
    // at the end of the block.
    mesh->SetCPUFence(6);
  }
  EXPECT_EQ(device.waits.size(), 2u) << "the destructor waits";
  EXPECT_EQ(device.deleted, 1);
}

TEST_F(MeshUploadTest, UploadToAnOwnBufferLeavesTheMeshDirtyState)
{
  MeshPtr mesh = AwokenCube();
  std::vector<Vector3f> v(8, Vector3f(0, 0, 0));
  mesh->SetVertices(v.data(), 8);
  RecordingVBO own;
  uint32_t missing = 0;
  EXPECT_TRUE(mesh->UploadToVBO(kVertexChannelMaskVertex | kVertexChannelMaskTangent, missing, own));
  // Tangents are reported as missing, yet the upload still succeeds with what the mesh has.
  EXPECT_EQ(missing, kVertexChannelMaskTangent);
  EXPECT_EQ(own.vertexUploads.size(), 1u);
  EXPECT_EQ(own.indexUploads, 1);
  // The flag must survive, or the shared buffer would miss the edit: its next request would see a
  // clean mesh and send nothing.
  EXPECT_TRUE(mesh->AreVerticesDirty());
}

TEST_F(MeshUploadTest, SkinCachesAndBoneBounds)
{
  MeshPtr mesh = MakeMesh();
  std::vector<Vector3f> v = {Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3)};
  mesh->SetVertices(v.data(), 3);
  std::vector<BoneInfluence> skin = {
    BoneInfluence{{0.75f, 0.25f, 0, 0}, {0, 1, 0, 0}},
    BoneInfluence{{0, 0, 1, 0}, {1, 0, 2, 0}},   // first two weights sum to 0
    BoneInfluence{{1, 0, 0, 0}, {2, 0, 0, 0}},
  };
  EXPECT_EQ(mesh->GetSkinInfluence(4), nullptr) << "no skin yet";
  mesh->SetBoneWeights(skin.data(), 3);
  Matrix4x4f poses[3] = {Matrix4x4f::Identity(), Matrix4x4f::Identity(), Matrix4x4f::Identity()};
  // Element 12 is the x translation, so bone 2 moves its vertices by 10 along x.
  poses[2].m_Data[12] = 10.0f;
  mesh->SetBindposes(poses, 3);

  EXPECT_EQ(mesh->GetSkinInfluence(3), nullptr);
  EXPECT_EQ(mesh->GetMaxBoneIndex(), 2);
  const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluence(2));
  ASSERT_NE(two, nullptr);
  EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
  // Dividing by the sum would give 0 / 0 for vertex 1, so the pair becomes 1 and 0 instead.
  EXPECT_EQ(two[1].weight[0], 1.0f) << "a zero sum follows the first bone, never NaN";
  EXPECT_EQ(two[1].weight[1], 0.0f);
  const int32_t* one = static_cast<const int32_t*>(mesh->GetSkinInfluence(1));
  // The one-bone form takes the first index of each vertex, not the heaviest: vertex 1 gives bone
  // 1 although its whole weight is on bone 2.
  EXPECT_EQ(one[1], 1);

  const auto& bounds = mesh->GetCachedBonesBounds();
  ASSERT_EQ(bounds.size(), 3u);
  EXPECT_EQ(bounds[0].max.x, 1.0f);
  EXPECT_EQ(bounds[1].min.x, 1.0f) << "only vertex 0, through its 0.25 weight";
  EXPECT_EQ(bounds[1].max.y, 0.0f) << "vertex 1's zero weight for bone 1 does not count";
  // Vertex 1 at (0, 2, 0) and vertex 2 at (0, 0, 3) belong to bone 2 and move to (10, 2, 0) and
  // (10, 0, 3).
  EXPECT_EQ(bounds[2].min.x, 10.0f) << "transformed by the bind pose";
  EXPECT_EQ(bounds[2].max.z, 3.0f);
  // A bone no positive weight reaches keeps an empty box.
  Matrix4x4f four[4] = {poses[0], poses[1], poses[2], Matrix4x4f::Identity()};
  // The box at index 3 also shows that new bind poses rebuild the cached bounds, which had 3
  // entries until now.
  mesh->SetBindposes(four, 4);
  EXPECT_TRUE(std::isinf(mesh->GetCachedBonesBounds()[3].min.x));
}

TEST_F(MeshUploadTest, CopyTransformedKeepsNormalsUnitAndTheBoxUntransformed)
{
  MeshPtr source = MakeMesh();
  MakeCube(*source);
  source->RecalculateNormals();
  std::vector<Vector4f> tangents(8, Vector4f(1, 0, 0, -1));
  source->SetTangents(tangents.data(), 8);
  Matrix4x4f mirror = Matrix4x4f::Identity();
  // Scales by (-2, 0.5, 1). The uneven factors would leave normals at other lengths unless they
  // are normalised again, and the negative one mirrors the mesh while the tangent w stays -1.
  mirror.m_Data[0] = -2.0f;
  mirror.m_Data[5] = 0.5f;
  MeshPtr copy = MakeMesh();
  copy->CopyTransformed(*source, mirror);
  ASSERT_EQ(copy->GetVertexCount(), 8u);
  EXPECT_EQ(copy->GetVertexBegin()[1].x, -2.0f);
  for (uint32_t i = 0; i < 8; ++i)
  {
    const Vector3f n = copy->GetNormalChannel()[i];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f) << i;
    EXPECT_EQ(copy->GetTangentChannel()[i].w, -1.0f) << i;
  }
  // Vertex 1 went from x = 1 to x = -2, but the box is taken over from the source as it was.
  EXPECT_EQ(copy->GetBounds().extent.x, source->GetBounds().extent.x);
  EXPECT_EQ(copy->GetTotalTriangleCount(), 12u);
}
