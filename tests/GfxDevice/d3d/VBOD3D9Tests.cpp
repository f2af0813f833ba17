// Meshes in Direct3D 9 buffers: uploads, draws from the mesh's own indices and from
// caller-supplied ones, mapping, loss. The picture runs through the layer's GL executor.
#include <cstring>
#include <string>
#include <vector>
#include "GfxDevice/d3d/D3D9PictureSupport.h"
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/d3d/VBOD3D9.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
struct ColoredVertex
{
  float x, y, z;
  uint32_t color;   // BGRA bytes, as Direct3D reads colours
};

// A quad a colour: vertices 4q..4q+3 span x from x0 to x1 over the lower or upper half.
std::vector<ColoredVertex> Quads(const std::vector<std::vector<float>>& rects, const std::vector<uint32_t>& colors)
{
  std::vector<ColoredVertex> out;
  for (size_t q = 0; q < rects.size(); ++q)
  {
    const auto& r = rects[q];
    out.push_back({r[0], r[1], 0.5f, colors[q]});
    out.push_back({r[0], r[3], 0.5f, colors[q]});
    out.push_back({r[2], r[3], 0.5f, colors[q]});
    out.push_back({r[2], r[1], 0.5f, colors[q]});
  }
  return out;
}

std::vector<uint16_t> QuadIndices(int quads, int first = 0)
{
  std::vector<uint16_t> out;
  for (int q = first; q < first + quads; ++q)
    for (int i : {0, 1, 2, 0, 2, 3})
      out.push_back(uint16_t(q * 4 + i));
  return out;
}

class D3D9VBOTest : public D3D9BackEndTest
{
protected:
  static constexpr int kWidth = 64, kHeight = 32;
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    if (HasFatalFailure())
      return;
    if (UseExecutor())
      control->UseGLExecutor(true, nullptr);
    ConsoleCapture console;
    MakeBackEnd("sm3", kWidth, kHeight);
    console.Text();
    ASSERT_NE(device, nullptr);
    device->BeginFrame();
  }
  void TearDown() override
  {
    for (VBO* vbo : m_VBOs)
      device->DeleteVBO(vbo);
    if (device != nullptr && device->IsInsideScene())
      device->EndFrame();
    D3D9BackEndTest::TearDown();
  }
  virtual bool UseExecutor() const { return false; }

  D3D9VBO* Upload(const std::vector<ColoredVertex>& vertices, const std::vector<uint16_t>& indices, int streamMode = 0)
  {
    VBO* vbo = device->CreateVBO();
    m_VBOs.push_back(vbo);
    vbo->SetVertexStreamMode(streamMode);
    VertexUploadData data;
    data.channelData[kShaderChannelVertex] = const_cast<float*>(&vertices[0].x);
    data.channelData[kShaderChannelColor] = const_cast<uint32_t*>(&vertices[0].color);
    data.commonStride = sizeof(ColoredVertex);
    data.vertexCount = int(vertices.size());
    vbo->UpdateVertexData(data);
    IndexUploadData index;
    index.indices = indices.empty() ? nullptr : indices.data();
    index.indexCount = int(indices.size());
    vbo->UpdateIndexData(index);
    return static_cast<D3D9VBO*>(vbo);
  }
  static ChannelAssignments PositionAndColor()
  {
    ChannelAssignments channels;
    channels.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    return channels;
  }
  std::vector<std::string> Draws()
  {
    std::vector<std::string> draws;
    for (const std::string& line : TakeCalls())
      if (line.rfind("Draw", 0) == 0 || line.find("::Lock") != std::string::npos || line.rfind("Create", 0) == 0)
        draws.push_back(line);
    return draws;
  }

  std::vector<VBO*> m_VBOs;
};

// The mesh's vertices interleaved in channel order: position then colour, 16 bytes.
TEST_F(D3D9VBOTest, UploadsInterleaveIntoAManagedBufferAndDrawTheSubmeshRange)
{
  control->SetCallLogging(true);
  control->ClearCallLog();
  const std::vector<ColoredVertex> vertices = Quads({{-1, -1, 0, 1}, {0, -1, 1, 1}}, {0xFFFF0000u, 0xFF00FF00u});
  D3D9VBO* vbo = Upload(vertices, QuadIndices(2));
  EXPECT_EQ(vbo->GetVertexStride(), 16);
  EXPECT_EQ(vbo->GetChannelMask(), 5u);
  EXPECT_EQ(vbo->GetRuntimeMemorySize(), 8 * 16 + 12 * 2);
  // Managed (pool 1), write-only (8); no DISCARD on a static buffer.
  EXPECT_EQ(Draws(), (std::vector<std::string>{"CreateVertexBuffer(128, 8, 1)", "VertexBuffer::Lock(0, 128, 0)", "CreateIndexBuffer(24, 8, 1)",
                                               "IndexBuffer::Lock(0, 24, 0)"}));
  // The second quad alone: its six indices from byte 12, vertices 4-7.
  vbo->DrawVBO(PositionAndColor(), 12, 6, kPrimitiveTriangles, 4, 4, 2, 0, 0);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 4, 4, 6, 2)"}));
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

struct DrawCase
{
  const char* name;
  int streamMode;
  bool withIndices;
  GfxPrimitiveType topology;
  uint32_t indexCount;
  std::vector<std::string> expected;
  std::string console;
};

// Which buffers and draws each kind of mesh upload and draw makes.
TEST_F(D3D9VBOTest, DrawsByModeTopologyAndIndices)
{
  const std::vector<ColoredVertex> vertices = Quads({{-1, -1, 0, 1}, {0, -1, 1, 1}}, {0xFFFF0000u, 0xFF00FF00u});
  const DrawCase cases[] = {
    // Dynamic vertices live in the default pool, written with DISCARD.
    {"dynamic", 1, true, kPrimitiveTriangles, 12, {"CreateVertexBuffer(128, 208, 0)", "VertexBuffer::Lock(0, 128, 2000)", "CreateIndexBuffer(24, 8, 1)",
                                                   "IndexBuffer::Lock(0, 24, 0)", "DrawIndexedPrimitive(4, 0, 0, 8, 0, 4)"}, ""},
    // A strip draws index count - 2 triangles whatever count it is given.
    {"strip", 0, true, kPrimitiveTriangleStripDeprecated, 8, {"CreateVertexBuffer(128, 8, 1)", "VertexBuffer::Lock(0, 128, 0)",
                                                              "CreateIndexBuffer(24, 8, 1)", "IndexBuffer::Lock(0, 24, 0)",
                                                              "DrawIndexedPrimitive(5, 0, 0, 8, 0, 6)"}, ""},
    // An index upload without data makes every later draw silent.
    {"no indices", 0, false, kPrimitiveTriangles, 12, {"CreateVertexBuffer(128, 8, 1)", "VertexBuffer::Lock(0, 128, 0)"}, ""},
  };
  for (const DrawCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    control->SetCallLogging(true);
    control->ClearCallLog();
    ConsoleCapture console;
    D3D9VBO* vbo = Upload(vertices, test.withIndices ? QuadIndices(2) : std::vector<uint16_t>(), test.streamMode);
    vbo->DrawVBO(PositionAndColor(), 0, test.indexCount, test.topology, 0, 8, 4, 0, 0);
    EXPECT_EQ(console.Text(), test.console);
    EXPECT_EQ(Draws(), test.expected);
  }
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// Caller-supplied indices go through one shared default-pool ring: appended with
// NOOVERWRITE, started again with DISCARD when full, at most 64000 indices a draw.
TEST_F(D3D9VBOTest, CustomIndicesShareOneRingOfAtMost64000Indices)
{
  std::vector<ColoredVertex> vertices = Quads({{-1, -1, 0, 1}, {0, -1, 1, 1}}, {0xFFFF0000u, 0xFF00FF00u});
  D3D9VBO* vbo = Upload(vertices, QuadIndices(2));
  control->SetCallLogging(true);
  control->ClearCallLog();
  const std::vector<uint16_t> second = QuadIndices(1, 1);
  vbo->DrawCustomIndexed(PositionAndColor(), second.data(), 6, kPrimitiveTriangles, 4, 8, 4, 0, 0, 0);
  vbo->DrawCustomIndexed(PositionAndColor(), second.data(), 6, kPrimitiveTriangles, 4, 8, 4, 0, 0, 0);
  // The ring: max(own index bytes 24, 6 x 4) = 24 bytes; the third draw no longer fits.
  vbo->DrawCustomIndexed(PositionAndColor(), second.data(), 6, kPrimitiveTriangles, 4, 8, 4, 0, 0, 0);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"CreateIndexBuffer(24, 208, 0)", "IndexBuffer::Lock(0, 12, 1000)", "DrawIndexedPrimitive(4, 0, 4, 4, 0, 2)",
                                               "IndexBuffer::Lock(12, 12, 1000)", "DrawIndexedPrimitive(4, 0, 4, 4, 6, 2)",
                                               "IndexBuffer::Lock(0, 12, 2000)", "DrawIndexedPrimitive(4, 0, 4, 4, 0, 2)"}));
  // 70000 indices: 64000 copied into a ring of at most 128000 bytes, 21333 triangles drawn.
  std::vector<uint16_t> many(70000);
  for (size_t i = 0; i < many.size(); ++i)
    many[i] = uint16_t(i % 8);
  vbo->DrawCustomIndexed(PositionAndColor(), many.data(), uint32_t(many.size()), kPrimitiveTriangles, 0, 8, 8, 0, 0, 0);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"CreateIndexBuffer(128000, 208, 0)", "IndexBuffer::Lock(0, 128000, 1000)",
                                               "DrawIndexedPrimitive(4, 0, 0, 8, 0, 21333)"}));
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// A reset needs the default pool empty: dynamic vertex buffers and the shared ring go,
// managed buffers stay; the owner sees the loss and uploads again.
TEST_F(D3D9VBOTest, ALostDeviceDropsDefaultPoolBuffersOnly)
{
  const std::vector<ColoredVertex> vertices = Quads({{-1, -1, 0, 1}}, {0xFFFF0000u});
  D3D9VBO* managed = Upload(vertices, QuadIndices(1));
  D3D9VBO* dynamic = Upload(vertices, QuadIndices(1), 1);
  const std::vector<uint16_t> indices = QuadIndices(1);
  managed->DrawCustomIndexed(PositionAndColor(), indices.data(), 6, kPrimitiveTriangles, 0, 4, 4, 0, 0, 0);
  device->EndFrame();
  control->LoseDeviceAtPresent(1, 0);
  {
    ConsoleCapture console;
    device->PresentFrame();
    EXPECT_FALSE(device->IsValidState());
    device->HandleInvalidState();
  }
  EXPECT_TRUE(device->IsValidState()) << "the reset found default-pool objects alive";
  EXPECT_FALSE(managed->IsVertexBufferLost());
  EXPECT_TRUE(dynamic->IsVertexBufferLost());
  EXPECT_EQ(dynamic->GetRuntimeMemorySize(), 12);
  ConsoleCapture console;
  device->BeginFrame();
  dynamic->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4, 2, 0, 0);
  EXPECT_EQ(console.Text(), "d3d: VB or IB is null\n");
}

// Mapping hands out the locked vertices channel by channel at the buffer's stride.
TEST_F(D3D9VBOTest, MappingWritesStraightIntoTheBuffer)
{
  const std::vector<ColoredVertex> vertices = Quads({{-1, -1, 0, 1}}, {0xFFFF0000u});
  D3D9VBO* vbo = Upload(vertices, QuadIndices(1));
  VertexUploadData mapped;
  ASSERT_TRUE(vbo->MapVertexStream(mapped));
  EXPECT_TRUE(vbo->IsMapped());
  EXPECT_EQ(mapped.vertexCount, 4);
  EXPECT_EQ(mapped.commonStride, 16);
  ASSERT_NE(mapped.channelData[kShaderChannelColor], nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(mapped.channelData[kShaderChannelColor]) - static_cast<uint8_t*>(mapped.channelData[kShaderChannelVertex]), 12);
  EXPECT_EQ(mapped.channelData[kShaderChannelNormal], nullptr);
  uint32_t color;
  memcpy(&color, static_cast<uint8_t*>(mapped.channelData[kShaderChannelColor]) + 16, 4);
  EXPECT_EQ(color, 0xFFFF0000u);
  vbo->UnmapVertexStream();
  EXPECT_FALSE(vbo->IsMapped());
  // A second map works only after the unmap let the lock go.
  ASSERT_TRUE(vbo->MapVertexStream(mapped));
  vbo->UnmapVertexStream();
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// Units reading a mesh coordinate set take the set the pass assigns them; generated
// coordinates stay; the colour bit follows the pass's channels.
TEST_F(D3D9VBOTest, DrawsGiveMeshUnitsTheCoordinateSetsThePassAssigns)
{
  namespace Key = FixedFunctionKey;
  const Matrix4x4f identity = Matrix4x4f::Identity();
  device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, identity.GetPtr());
  device->SetTextureTransform(1, kTexDim2D, kTexGenDisabled, true, identity.GetPtr());
  device->SetTextureTransform(2, kTexDim2D, kTexGenSphereMap, true, identity.GetPtr());
  const std::vector<ColoredVertex> vertices = Quads({{-1, -1, 0, 1}}, {0xFFFF0000u});
  D3D9VBO* vbo = Upload(vertices, QuadIndices(1));
  ChannelAssignments channels = PositionAndColor();
  channels.texCoordSources[0] = kShaderChannelTexCoord1;
  channels.texCoordSources[1] = kShaderChannelTexCoord0;
  channels.texCoordSources[2] = kShaderChannelTexCoord1;
  vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 2, 0, 0);
  FixedFunctionKeyD3D9 key = device->GetFixedFunctionKey();
  EXPECT_EQ(Key::TexCoordSource(key, 0), 1);
  EXPECT_EQ(Key::TexCoordSource(key, 1), 0);
  EXPECT_EQ(Key::TexCoordSource(key, 2), kTexGenSphereMap + 1) << "a generated set is left";
  EXPECT_NE(key & Key::kVertexColor, 0u);
  channels.channelMask = 1u << kShaderChannelVertex;
  channels.texCoordSources[0] = kShaderChannelTexCoord0;
  vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 2, 0, 0);
  key = device->GetFixedFunctionKey();
  EXPECT_EQ(Key::TexCoordSource(key, 0), 0);
  EXPECT_EQ(key & Key::kVertexColor, 0u);
}

class D3D9VBOPictures : public D3D9VBOTest
{
protected:
  bool UseExecutor() const override { return true; }
  void SetUp() override
  {
    D3D9VBOTest::SetUp();
    if (HasFatalFailure())
      return;
    for (size_t i = 0; i < control->GetMessageCount(); ++i)
      if (std::string(control->GetMessage(i)).find("no GL executor") != std::string::npos)
        GTEST_SKIP() << control->GetMessage(i);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(1 | 2 | 4, black, 1.0f, 0);
    device->SetViewport(0, 0, kWidth, kHeight);
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device->SetRasterState(device->CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthFunc = kFuncAlways;
    depth.depthWrite = false;
    device->SetDepthState(device->CreateDepthState(depth));
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    device->SetViewMatrix(Matrix4x4f::Identity());
    device->SetWorldMatrix(Matrix4x4f::Identity());
    device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
    device->SetFixedFunctionLighting(false, false, 0);
    m_Combiners = device->CreateTextureCombiners(0, nullptr, nullptr, true, false);
    device->SetTextureCombiners(m_Combiners, nullptr);
  }
  void TearDown() override
  {
    if (m_Combiners != nullptr)
      device->DeleteTextureCombiners(m_Combiners);
    D3D9VBOTest::TearDown();
  }
  std::vector<uint8_t> Capture()
  {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    ImageView image(kWidth, kHeight, kWidth * 4, kTexFormatARGB32, pixels.data());
    EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kWidth, kHeight, 0, 0));
    return pixels;
  }
  TextureCombinersHandle m_Combiners = nullptr;
};

// Four quads of one static mesh: red and green from its own indices (the green one
// as a sub-range), blue from caller indices, and a dynamic mesh's yellow strip; the
// fourth quad of the static mesh is never drawn.
TEST_F(D3D9VBOPictures, MeshesDrawTheirOwnAndCallerIndices)
{
  // Through Direct3D's own vertex pipeline: the layer draws no generated
  // fixed-function shaders yet.
  gGraphicsCaps.d3d.shadersForFixedFunction = false;
  {
    const std::vector<ColoredVertex> quads = Quads({{-1, -1, -0.5f, 0}, {-0.5f, -1, 0, 0}, {0, -1, 0.5f, 0}, {0.5f, -1, 1, 0}},
                                                   {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    D3D9VBO* mesh = Upload(quads, QuadIndices(4));
    mesh->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4, 2, 0, 0);
    mesh->DrawVBO(PositionAndColor(), 12, 6, kPrimitiveTriangles, 4, 4, 2, 0, 0);
    const std::vector<uint16_t> blue = QuadIndices(1, 2);
    mesh->DrawCustomIndexed(PositionAndColor(), blue.data(), 6, kPrimitiveTriangles, 8, 12, 4, 0, 0, 0);
    // A strip over the upper half, from a dynamic buffer.
    std::vector<ColoredVertex> strip;
    for (int column = 0; column < 4; ++column)
    {
      const float x = -1.0f + float(column) * 2.0f / 3.0f;
      strip.push_back({x, 0.25f, 0.5f, 0xFFFFFF00u});
      strip.push_back({x, 0.75f, 0.5f, 0xFFFFFF00u});
    }
    const std::vector<uint16_t> order = {0, 1, 2, 3, 4, 5, 6, 7};
    D3D9VBO* dynamic = Upload(strip, order, 1);
    dynamic->DrawVBO(PositionAndColor(), 0, 8, kPrimitiveTriangleStripDeprecated, 0, 8, 0, 0, 0);
    ExpectD3D9PictureMatches("vbo_meshes", Capture(), kWidth, kHeight);
    EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
  }
}
}
