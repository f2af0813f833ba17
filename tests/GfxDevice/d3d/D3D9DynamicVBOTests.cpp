#include <cstring>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/d3d/D3D9DynamicVBO.h"

namespace
{
class D3D9DynamicVBOTest : public D3D9BackEndTest
{
protected:
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
    device->BeginFrame();
  }
  void TearDown() override
  {
    if (device != nullptr)
      device->EndFrame();
    D3D9BackEndTest::TearDown();
  }
  // A chunk of positions only (12 bytes a vertex), filled and drawn.
  void Draw(DynamicVBORenderMode mode, uint32_t vertices, uint32_t indices = 0)
  {
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertexData = nullptr;
    void* indexData = nullptr;
    ASSERT_TRUE(vbo.GetChunk(1, vertices, indices, mode, &vertexData, &indexData));
    memset(vertexData, 0, size_t(vertices) * 12);
    if (indices > 0)
    {
      uint16_t* out = static_cast<uint16_t*>(indexData);
      for (uint32_t i = 0; i < indices; ++i)
        out[i] = uint16_t(i % vertices);
    }
    vbo.ReleaseChunk(vertices, indices);
    vbo.DrawChunk(ChannelAssignments(), 0);
  }
  std::vector<std::string> Draws()
  {
    std::vector<std::string> draws;
    for (const std::string& line : TakeCalls())
      if (line.rfind("Draw", 0) == 0 || line.find("::Lock") != std::string::npos)
        draws.push_back(line);
    return draws;
  }
};

TEST_F(D3D9DynamicVBOTest, ChunksAppendWithNoOverwriteAndDiscardWhenFull)
{
  control->SetCallLogging(true);
  control->ClearCallLog();
  Draw(kDrawTriangleStrip, 4);
  Draw(kDrawIndexedTriangles, 6, 6);
  std::vector<std::string> draws = Draws();
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[0], "VertexBuffer::Lock(0, 48, 1000)");
  EXPECT_EQ(draws[1], "DrawPrimitive(5, 0, 2)");
  EXPECT_EQ(draws[2], "VertexBuffer::Lock(48, 72, 1000)");   // behind the first chunk
  EXPECT_EQ(draws[3], "IndexBuffer::Lock(0, 12, 1000)");
  EXPECT_EQ(draws[4], "DrawIndexedPrimitive(4, 4, 0, 6, 0, 2)");
  // A chunk that does not fit behind the others starts the ring again.
  auto& vbo = static_cast<D3D9DynamicVBO&>(device->GetDynamicVBO());
  uint32_t fits = (vbo.GetVertexCapacity() - vbo.GetVertexWriteOffset()) / 12;
  Draw(kDrawTriangleStrip, fits + 1);
  draws = Draws();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0], "VertexBuffer::Lock(0, 1048576, 2000)");   // the whole buffer, discarded
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

TEST_F(D3D9DynamicVBOTest, LargeQuadChunksAreDrawnInPiecesTheQuadIndicesCover)
{
  control->SetCallLogging(true);
  Draw(kDrawQuads, 8);
  control->ClearCallLog();
  Draw(kDrawQuads, 8);
  std::vector<std::string> draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1], "DrawIndexedPrimitive(4, 8, 0, 8, 0, 4)");
  // 17500 quads after the 16 vertices drawn: 16380 and 1120, the second based past
  // the first's vertices.
  control->ClearCallLog();
  Draw(kDrawQuads, 70000);
  draws = Draws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1], "DrawIndexedPrimitive(4, 16, 0, 65520, 0, 32760)");
  EXPECT_EQ(draws[2], "DrawIndexedPrimitive(4, 65536, 0, 4480, 0, 2240)");
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// No maximum vertex count reserves room for 8; a strip or quad chunk locks no index
// buffer whatever index count it names.
TEST_F(D3D9DynamicVBOTest, ChunksWithoutAVertexCountOrIndexedModeLockWhatTheyNeed)
{
  DynamicVBO& vbo = device->GetDynamicVBO();
  control->SetCallLogging(true);
  control->ClearCallLog();
  void* vertices = nullptr;
  void* indices = nullptr;
  ASSERT_TRUE(vbo.GetChunk(1, 0, 0, kDrawTriangleStrip, &vertices, &indices));
  vbo.ReleaseChunk(0, 0);
  ASSERT_TRUE(vbo.GetChunk(1, 4, 6, kDrawQuads, &vertices, &indices));
  EXPECT_EQ(indices, nullptr);
  vbo.ReleaseChunk(4, 0);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"VertexBuffer::Lock(0, 96, 1000)", "VertexBuffer::Lock(0, 48, 1000)"}));
  // Released with no vertices, the first chunk advanced nothing; so the second starts at 0.
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

TEST_F(D3D9DynamicVBOTest, ALossDropsTheRingSoTheResetWorks)
{
  Draw(kDrawTriangleStrip, 4);
  device->EndFrame();
  control->LoseDeviceAtPresent(1, 0);
  device->PresentFrame();
  ASSERT_FALSE(device->IsValidState());
  EXPECT_TRUE(device->HandleInvalidState());
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
  device->BeginFrame();
  Draw(kDrawTriangleStrip, 4);   // a fresh ring
}
}

namespace
{
// Per-frame geometry counts in the frame statistics as mesh and immediate draws do: a
// quad chunk larger than one index buffer is still one draw.
TEST_F(D3D9DynamicVBOTest, ChunkDrawsCountInTheFrameStatistics)
{
  GfxFrameStats& stats = device->GetFrameStats();
  stats = GfxFrameStats{};
  stats.collecting = true;
  Draw(kDrawIndexedTriangles, 6, 6);
  Draw(kDrawTriangleStrip, 5);
  Draw(kDrawQuads, 4 * 16384);
  const GfxFrameStats counted = stats;
  stats.collecting = false;
  Draw(kDrawTriangleStrip, 5);
  EXPECT_EQ(counted.drawCalls, 3);
  EXPECT_EQ(counted.triangles, 2 + 3 + 2 * 16384);
  EXPECT_EQ(counted.vertices, 6 + 5 + 4 * 16384);
  EXPECT_EQ(stats.drawCalls, 3);
}
}
