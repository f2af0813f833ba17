// The renderer's draws on a device that keeps its dynamic chunks: chunk sizes, job
// fills, the corners of each mode, sorting and the draws it refuses.
#include "ParticleTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Support/LogCapture.h"

namespace
{
class ParticleRendererTest : public ParticleFixture
{
protected:
  // A system of n particles in a row at z = 10 before an identity view, size 1.
  ParticleSystem* Row(int n, int mode)
  {
    ParticleSystem* s = MakeSystem("row", Vector3f(0, 0, 0), true);
    s->SetPlayOnAwake(false);
    Activate(s);
    std::vector<ParticleSystemParticle> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
      p[size_t(i)] = {};
      // The x positions repeat every 100 particles, so thousands of them still fit within one
      // unit. Negative z is in front of the identity view.
      p[size_t(i)].position = Vector3f(float(i % 100) * 0.01f, 0, -10);
      p[size_t(i)].velocity = Vector3f(0, 0, 0);
      p[size_t(i)].size = 1.0f;
      p[size_t(i)].lifetime = p[size_t(i)].startLifetime = 1.0f;
      p[size_t(i)].color = ColorRGBA32(255, 128, 0, 255);
    }
    s->SetParticles(p.data(), size_t(n));
    // Draw uses this pointer, so Row has to be called first, and a later Row replaces the renderer
    // that Draw works on.
    renderer = s->GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
    renderer->m_RenderMode = mode;
    // Without a camera the limit at depth 10 is 100 * 10 / 1000 = 1, just enough for particles of
    // size 1. Nearer particles of that size would be cut.
    renderer->m_MaxParticleSize = 100.0f;
    return s;
  }
  void Draw(ParticleRecordingDevice& device)
  {
    device.SetViewMatrix(Matrix4x4f::Identity());
    renderer->Render(0, ChannelAssignments());
  }
  ParticleSystemRenderer* renderer = nullptr;
};
}

TEST_F(ParticleRendererTest, QuadChunksHoldAtMost5333Particles)
{
  // One particle more than a chunk holds, so the second chunk has a single quad of 4 vertices.
  ParticleSystem* s = Row(5334, kParticleRenderBillboard);
  ScopedCurrentDevice<ParticleRecordingDevice> scope;
  Draw(scope.device());
  const auto& chunks = scope.device().vbo.chunks;
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].maxVertices, 4u * 5333u);
  EXPECT_EQ(chunks[1].maxVertices, 4u);
  EXPECT_EQ(chunks[0].channelMask, kParticleVertexChannels);
  EXPECT_EQ(chunks[0].mode, kDrawQuads);
  // The draw argument counts triangles, two to a quad.
  EXPECT_EQ(chunks[0].drawArgument, 2u * 5333u);
  EXPECT_TRUE(chunks[1].drawn);
  s->Clear();
}

TEST_F(ParticleRendererTest, JobFilledChunksEqualTheInlineFill)
{
  for (int n : {1535, 1536, 3000})
  {
    ParticleSystem* s = Row(n, kParticleRenderBillboard);
    std::vector<ParticleVertex> inline_;
    {
      ScopedCurrentDevice<ParticleRecordingDevice> scope;
      Draw(scope.device());
      // The vertices are copied out, because the recording device goes away with its scope.
      inline_ = scope.device().vbo.chunks[0].vertices;
    }
    // A scheduler is created only when none exists, and only that one is destroyed again, so one
    // set up elsewhere is left alone.
    const bool own = GetJobSchedulerInstance() == nullptr;
    if (own)
      CreateJobScheduler(4);
    {
      ScopedCurrentDevice<ParticleRecordingDevice> scope;
      Draw(scope.device());
      const auto& jobbed = scope.device().vbo.chunks[0].vertices;
      ASSERT_EQ(jobbed.size(), inline_.size());
      // The comparison covers raw bytes, so the two fills must agree on each byte of a
      // ParticleVertex, not just within a tolerance.
      EXPECT_EQ(std::memcmp(jobbed.data(), inline_.data(), jobbed.size() * sizeof(ParticleVertex)), 0) << n;
    }
    if (own)
      DestroyJobScheduler();
    s->Clear();
    // The system is destroyed before the next size is tried, and its entry is removed so that
    // objects does not keep a dangling pointer.
    DestroyHierarchy(objects.back());
    objects.pop_back();
  }
}

TEST_F(ParticleRendererTest, ABillboardIsASquareOfItsSizeFacingTheCamera)
{
  ParticleSystem* s = Row(1, kParticleRenderBillboard);
  ScopedCurrentDevice<ParticleRecordingDevice> scope;
  Draw(scope.device());
  const auto& v = scope.device().vbo.chunks[0].vertices;
  ASSERT_EQ(v.size(), 4u);
  // Corners run from the top left clockwise, half the size away from the centre on each axis. The
  // texture's v is 1 at the top.
  EXPECT_EQ(v[0].position, Vector3f(-0.5f, 0.5f, -10));
  EXPECT_EQ(v[1].position, Vector3f(0.5f, 0.5f, -10));
  EXPECT_EQ(v[2].position, Vector3f(0.5f, -0.5f, -10));
  EXPECT_EQ(v[3].position, Vector3f(-0.5f, -0.5f, -10));
  EXPECT_EQ(v[0].uv, Vector2f(0, 1));
  EXPECT_EQ(v[2].uv, Vector2f(1, 0));
  EXPECT_EQ(v[0].normal, Vector3f(0, 0, 1));
  EXPECT_EQ(v[0].color.g, 128);
  s->Clear();
}

TEST_F(ParticleRendererTest, AStretchedParticleAtRestHasNoArea)
{
  ParticleSystem* s = Row(1, kParticleRenderStretched);
  ScopedCurrentDevice<ParticleRecordingDevice> scope;
  Draw(scope.device());
  const auto& v = scope.device().vbo.chunks[0].vertices;
  // The quad is still written with its 4 vertices; they merely coincide at the particle's
  // position, as a zero velocity gives no direction to stretch along.
  ASSERT_EQ(v.size(), 4u);
  for (const ParticleVertex& corner : v)
    EXPECT_EQ(corner.position, Vector3f(0, 0, -10));
  s->Clear();
}

TEST_F(ParticleRendererTest, TheSizeLimitHoldsAParticleToItsShareOfTheView)
{
  ParticleSystem* s = Row(1, kParticleRenderBillboard);
  renderer->m_MaxParticleSize = 0.5f;
  // The size is changed in the storage after Row has set the particles, and is far beyond what the
  // limit allows.
  s->GetParticlesStorage().size[0] = 100.0f;
  ScopedCurrentDevice<ParticleRecordingDevice> scope;
  Draw(scope.device());
  // No camera: a far plane 1 wide at distance 1000, so at depth 10 half of 0.01.
  const auto& v = scope.device().vbo.chunks[0].vertices;
  // This is 0.005: the width follows from depth and limit alone, and the particle's own size of
  // 100 no longer matters.
  EXPECT_NEAR(v[1].position.x - v[0].position.x, 10.0f * 1.0f * 0.5f / 1000.0f, 1e-6f);
  s->Clear();
}

TEST_F(ParticleRendererTest, AnUnknownModeAndAnUnusableMeshDrawNothingAndLogOnce)
{
  ParticleSystem* s = Row(3, 7);
  ScopedCurrentDevice<ParticleRecordingDevice> scope;
  {
    // Both draws fall within one capture, so a message logged for each draw would count 2.
    LogCapture log;
    Draw(scope.device());
    Draw(scope.device());
    EXPECT_EQ(log.Count("unknown render mode"), 1u);
  }
  EXPECT_TRUE(scope.device().vbo.chunks.empty()) << "no chunk is reserved for a mode without a kernel";
  renderer->m_RenderMode = kParticleRenderMesh;
  Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
  mesh->Reset();
  const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
  // Only positions and indices are given, which makes the mesh valid but short of the channels
  // that mesh particles need.
  mesh->SetVertices(vertices, 3);
  const uint16_t indices[3] = {0, 1, 2};
  mesh->SetSubMeshIndices(indices, 3, 0, kSubMeshIndices16);
  renderer->m_Mesh = PPtr<Mesh>(mesh);
  // The renderer keeps its own cached mesh pointer, which has to be refreshed after m_Mesh is
  // assigned.
  renderer->UpdateCachedMesh();
  ASSERT_EQ(renderer->GetCachedMesh(), mesh);
  Draw(scope.device());
  EXPECT_TRUE(scope.device().vbo.chunks.empty()) << "the mesh lacks normals, colours, uvs and tangents";
  EXPECT_TRUE(s->GetParticlesStorage().hasAxisOfRotation);
  EXPECT_EQ(ParticleMeshChunkSize(3, 4), 10665);
  // A chunk size of 0 stands for a mesh too large to batch; either argument alone can bring it
  // about.
  EXPECT_EQ(ParticleMeshChunkSize(16001, 3), 0);
  EXPECT_EQ(ParticleMeshChunkSize(3, 32769), 0);
  DeleteObject(mesh);
  s->Clear();
}

TEST_F(ParticleRendererTest, SortingByDepthDrawsTheFarthestFirstAndKeepsTheOrder)
{
  ParticleSystem* s = Row(4, kParticleRenderBillboard);
  ParticleSystemParticles& ps = s->GetParticlesStorage();
  const float depths[4] = {-3, -9, -1, -5};
  for (size_t i = 0; i < 4; ++i)
  {
    ps.position[i].z = depths[i];
    // The size doubles as a label holding the original index, so the test can tell which particle
    // ended up where.
    ps.size[i] = float(i);
  }
  renderer->m_SortMode = 1;
  ScopedCurrentDevice<ParticleRecordingDevice> scope;
  Draw(scope.device());
  // Drawing sorts the storage itself: depths -3, -9, -1, -5 become -9, -5, -3, -1, and the first
  // particle is then the one that was at index 1.
  EXPECT_EQ(ps.position[0].z, -9.0f);
  EXPECT_EQ(ps.position[3].z, -1.0f);
  EXPECT_EQ(ps.size[0], 1.0f) << "every array moves with the particle";
  // The two other sort modes are only run here; their resulting order is not checked.
  SortParticles(ps, 3, Matrix4x4f::Identity());
  SortParticles(ps, 2, Matrix4x4f::Identity());
  s->Clear();
}

TEST_F(ParticleRendererTest, MeshParticlesCopyTheMeshPerParticleScaledAndTurned)
{
  ParticleSystem* s = Row(2, kParticleRenderMesh);
  ParticleSystemParticles& ps = s->GetParticlesStorage();
  ps.position[0] = Vector3f(0, 0, 0);
  ps.position[1] = Vector3f(5, 0, 0);
  ps.size[1] = 2.0f;
  Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
  mesh->Reset();
  const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
  const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
  const Vector4f tangents[3] = {Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, -1)};
  const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
  const ColorRGBA32 colors[3] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(128, 128, 128, 128)};
  mesh->SetVertices(vertices, 3);
  mesh->SetNormals(normals, 3);
  mesh->SetTangents(tangents, 3);
  mesh->SetUv(0, uvs, 3);
  mesh->SetColors32(colors, 3);
  const uint16_t indices[3] = {0, 1, 2};
  mesh->SetSubMeshIndices(indices, 3, 0, kSubMeshIndices16);
  renderer->m_Mesh = PPtr<Mesh>(mesh);
  renderer->UpdateCachedMesh();
  ScopedCurrentDevice<ParticleRecordingDevice> scope;
  Draw(scope.device());
  const auto& chunks = scope.device().vbo.chunks;
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].mode, kDrawIndexedTriangles);
  ASSERT_EQ(chunks[0].vertices.size(), 6u);
  // Vertex 4 is vertex 1 of the second copy: (1, 0, 0) scaled by 2 and moved by 5 gives x = 7.
  EXPECT_EQ(chunks[0].vertices[4].position, Vector3f(7, 0, 0)) << "the second copy at 5, twice the size";
  // Mesh and particle colours are multiplied: green is 128 * 128 / 255, about 64, and alpha is 128
  // * 255 / 255 = 128.
  EXPECT_EQ(chunks[0].vertices[2].color, ColorRGBA32(128, 64, 0, 128));
  // The tangent's w holds a sign, not a length or direction, so turning and scaling must leave it
  // at -1.
  EXPECT_EQ(chunks[0].vertices[1].tangent.w, -1.0f);
  // The indices of the second copy are raised by 3, the number of vertices in the first.
  const std::vector<uint16_t> expected = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(chunks[0].indices, expected);
  EXPECT_EQ(chunks[0].drawArgument, 2u);
  DeleteObject(mesh);
  s->Clear();
}

TEST_F(ParticleRendererTest, TheSheetsLastFrameBlendsTowardARowBelowIt)
{
  ParticleSystem* s = Row(1, kParticleRenderBillboard);
  s->m_UV.m_Enabled = true;
  s->m_UV.tilesX = 2;
  s->m_UV.tilesY = 2;
  s->m_UV.frameOverTime.SetScalar(0.875f);   // frame 3.5 of 4: the bottom-right tile
  s->m_UV.CheckConsistency();
  // No update step runs in this test, so the tile counts in the runtime state are set by hand to
  // match the module's.
  s->GetState().tilesX = s->GetState().tilesY = 2;
  ScopedCurrentDevice<ParticleRecordingDevice> scope;
  Draw(scope.device());
  const auto& v = scope.device().vbo.chunks[0].vertices;
  // Vertex 3 is the bottom left corner. Tile 3 of the 2 by 2 sheet is at the right of the bottom
  // row, so that corner lies at (0.5, 0).
  EXPECT_EQ(v[3].uv, Vector2f(0.5f, 0.0f));
  // The tangent carries the blend: z is the fraction 0.5 of frame 3.5, and x and y are the same
  // corner in the following frame.
  EXPECT_FLOAT_EQ(v[3].tangent.z, 0.5f);
  EXPECT_FLOAT_EQ(v[3].tangent.x, 0.0f);
  EXPECT_FLOAT_EQ(v[3].tangent.y, -0.5f) << "frame 4 lies one row below the sheet";
  s->Clear();
}

TEST_F(ParticleRendererTest, HorizontalAndVerticalCornersLieOnTheTurnedAxes)
{
  for (int mode : {kParticleRenderHorizontal, kParticleRenderVertical})
  {
    ParticleSystem* s = Row(1, mode);
    ScopedCurrentDevice<ParticleRecordingDevice> scope;
    Draw(scope.device());
    const auto& v = scope.device().vbo.chunks[0].vertices;
    // Each corner is half a size from the centre. A square of size 1 with its sides along the axes
    // would have them at 0.707, so this tells the turned axes apart.
    for (const ParticleVertex& corner : v)
      EXPECT_NEAR(Magnitude(corner.position - Vector3f(0, 0, -10)), 0.5f, 1e-5f) << mode;
    // A horizontal quad keeps the particle's height, and a vertical one keeps its depth.
    if (mode == kParticleRenderHorizontal)
      EXPECT_EQ(v[0].position.y, 0.0f);
    else
      EXPECT_EQ(v[0].position.z, -10.0f);
    s->Clear();
    DestroyHierarchy(objects.back());
    objects.pop_back();
  }
}
