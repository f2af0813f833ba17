/*
 * Draws small meshes through buffer objects, client memory and the dynamic chunk buffer, and
 * checks both the pixels and the array calls sent on the way. ColoredMesh supplies the vertex and
 * index pointers; a VBO takes them, and DrawVBO sets up the client arrays and issues the draw. The
 * buffer bindings and array pointers are cached across VBO objects, so many tests draw from two
 * buffers in turn or delete one in between. Recorders are created just before the step under test,
 * so that earlier set-up calls are not counted.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/opengl/ArbBufferVBO.h"
#include "Runtime/GfxDevice/opengl/ClientArraysGL.h"
#include "Runtime/GfxDevice/opengl/ClientMemoryDynamicVBO.h"
#include "Runtime/GfxDevice/opengl/ClientMemoryVBO.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"

#include <memory>

// Meshes drawn from buffer objects and from client memory, and the dynamic buffer.
namespace
{
// A quad over the whole view with a different colour at each corner. Vertices and Indices hand out
// pointers into this object, so it has to outlive whatever reads through them.
struct ColoredMesh
{
  float positions[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  float normals[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  uint16_t indices[6] = {0, 1, 2, 0, 2, 3};

  // Channels that are not filled in count as absent, which changes the layout of the buffer:
  // without normals a vertex takes 16 bytes, with them 28.
  VertexUploadData Vertices(bool withNormals = false)
  {
    VertexUploadData data;
    data.channelData[kShaderChannelVertex] = positions;
    data.channelData[kShaderChannelColor] = colors;
    if (withNormals)
      data.channelData[kShaderChannelNormal] = normals;
    data.vertexCount = 4;
    return data;
  }
  IndexUploadData Indices(int count = 6)
  {
    IndexUploadData data;
    data.indices = indices;
    data.indexCount = count;
    return data;
  }
};

ChannelAssignments PositionAndColor()
{
  ChannelAssignments channels;
  channels.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  return channels;
}

class VertexBuffersGL : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    if (IsSkipped() || m_Device == nullptr)
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
    PrepareFlatFrame(*m_Device);
  }

  std::vector<uint8_t> DrawMesh(bool bufferObjects)
  {
    // CreateVBO picks the implementation from this flag, so it has to be set before the call.
    gGraphicsCaps.gl.hasVBO = bufferObjects;
    std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
    // The mesh lives until after the draw, because a client memory VBO may still read from the
    // arrays it was given.
    ColoredMesh mesh;
    vbo->UpdateVertexData(mesh.Vertices());
    vbo->UpdateIndexData(mesh.Indices());
    PrepareFlatFrame(*m_Device);
    vbo->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
    return ReadPixels();
  }
};

TEST_F(VertexBuffersGL, BufferObjectsAndClientMemoryDrawTheSamePixels)
{
  std::vector<uint8_t> buffers = DrawMesh(true);
  std::vector<uint8_t> client = DrawMesh(false);
  EXPECT_EQ(buffers, client);
  // Corners keep their vertex colours.
  const uint8_t* corner = PixelAt(buffers, 64, 1, 1);
  EXPECT_GT(corner[0], 230);
  EXPECT_LT(corner[1], 25);
  ExpectMatchesReference("colored_quad", buffers, 64, 64);
}

TEST_F(VertexBuffersGL, CreateVBOFollowsTheBufferObjectCapability)
{
  const struct { bool hasVBO; bool arb; } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases)
  {
    gGraphicsCaps.gl.hasVBO = c.hasVBO;
    std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
    // Both casts are checked, so the test also fails if the device returns some third kind of VBO.
    EXPECT_EQ(dynamic_cast<ArbBufferVBO*>(vbo.get()) != nullptr, c.arb);
    EXPECT_EQ(dynamic_cast<ClientMemoryVBO*>(vbo.get()) != nullptr, !c.arb);
  }
}

// Expected split of one long draw, as pairs of index count and first index.
struct PieceCase
{
  bool strip;
  std::vector<std::pair<double, double>> pieces;   // count, first index
};

TEST_F(VertexBuffersGL, LongIndexRangesAreDrawnInPieces)
{
  // A triangle list is cut at 63000, a multiple of 3, so no triangle is split. A strip's next
  // piece goes back two indices to 62998, because its first triangle needs the two before it:
  // 62998 + 37002 = 100000. The even start also keeps the winding order.
  const PieceCase cases[] = {
    {false, {{63000, 0}, {37000, 63000}}},
    {true, {{63000, 0}, {37002, 62998}}},
  };
  // Each index refers to the one vertex there is, so the long draw needs no large vertex buffer.
  std::vector<uint16_t> indices(100000, 0);
  float position[3] = {0, 0, 0};
  for (const PieceCase& c : cases)
  {
    SCOPED_TRACE(c.strip ? "strip" : "triangles");
    std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
    VertexUploadData vertices;
    vertices.channelData[kShaderChannelVertex] = position;
    vertices.vertexCount = 1;
    vbo->UpdateVertexData(vertices);
    IndexUploadData index;
    index.indices = indices.data();
    index.indexCount = int(indices.size());
    vbo->UpdateIndexData(index);
    ChannelAssignments channels;
    channels.channelMask = 1u << kShaderChannelVertex;
    GLCallRecorder recorder;
    vbo->DrawVBO(channels, 0, 100000, c.strip ? kPrimitiveTriangleStripDeprecated : kPrimitiveTriangles, 0, 1, 0, 0, 0);
    std::vector<std::pair<double, double>> drawn;
    for (const GLCall& call : recorder.Calls())
      if (call.name == "glDrawElements")
      {
        ASSERT_EQ(call.args.size(), 4u);
        EXPECT_EQ(call.args[0], double(c.strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES));
        // The last argument is a byte offset into the index buffer; divided by the 2 bytes of an
        // index it gives the first index, so 126000 becomes 63000.
        drawn.emplace_back(call.args[1], call.args[3] / 2);
      }
    EXPECT_EQ(drawn, c.pieces);
  }
}

TEST_F(VertexBuffersGL, AbsentChannelsGetOffsetZeroAndTheirArraysGoOff)
{
  ColoredMesh mesh;
  ArbBufferVBO withNormals, without;
  withNormals.UpdateVertexData(mesh.Vertices(true));
  withNormals.UpdateIndexData(mesh.Indices());
  without.UpdateVertexData(mesh.Vertices(false));
  without.UpdateIndexData(mesh.Indices());
  // Data starts at byte 32; position 12 bytes, normal 12, colour 4.
  EXPECT_EQ(withNormals.GetChannelOffset(kShaderChannelVertex), 32);
  EXPECT_EQ(withNormals.GetChannelOffset(kShaderChannelNormal), 44);
  EXPECT_EQ(withNormals.GetChannelOffset(kShaderChannelColor), 56);
  // Since real data starts at byte 32, offset 0 cannot belong to a channel and can mean that the
  // channel is absent.
  EXPECT_EQ(without.GetChannelOffset(kShaderChannelNormal), 0);
  EXPECT_EQ(without.GetChannelOffset(kShaderChannelColor), 44);
  // 32 bytes in front, four vertices of 28 bytes and six 2-byte indices make 156.
  EXPECT_EQ(withNormals.GetRuntimeMemorySize(), 32 + 4 * 28 + 12);

  // The request includes normals for both draws, although the second buffer has none; the draw has
  // to go by what the buffer holds.
  ChannelAssignments all = PositionAndColor();
  all.channelMask |= 1u << kShaderChannelNormal;
  withNormals.DrawVBO(all, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  EXPECT_TRUE(gGL.glIsEnabled(GL_NORMAL_ARRAY));
  without.DrawVBO(all, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  // A normal array left enabled would still point into the first buffer.
  EXPECT_FALSE(gGL.glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_TRUE(gGL.glIsEnabled(GL_COLOR_ARRAY));

  // The same draw again changes nothing but the draw itself.
  GLCallRecorder recorder;
  without.DrawVBO(all, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  EXPECT_EQ(recorder.Count("glEnableClientState") + recorder.Count("glDisableClientState") + recorder.Count("glBindBufferARB"), 0u);
  EXPECT_EQ(recorder.Count("glDrawElements"), 1u);
}

TEST_F(VertexBuffersGL, TheUnspecifiedTexCoordTargetWarnsAndEnablesNothing)
{
  // Drops arrays wanted by earlier draws, so the apply below starts from an empty set.
  ClearWantedClientArraysGL();
  testing::internal::CaptureStdout();
  float coords[2] = {0, 0};
  // This call only notes the array as wanted, and the warning is printed here; ApplyClientArraysGL
  // is what sends the enables, so the recorder starts between the two.
  SetClientArrayGL(kShaderChannelTexCoord0, kClientTargetTexCoordUnspecified, coords, 8);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Warning: unspecified texcoord bound\n"), std::string::npos);
  GLCallRecorder recorder;
  ApplyClientArraysGL();
  for (const GLCall& call : recorder.Calls())
    if (call.name == "glEnableClientState")
    {
      EXPECT_NE(call.args[0], double(GL_TEXTURE_COORD_ARRAY));
    }
}

TEST_F(VertexBuffersGL, NoIndicesMeansNoDraw)
{
  for (bool bufferObjects : {true, false})
  {
    gGraphicsCaps.gl.hasVBO = bufferObjects;
    std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
    ColoredMesh mesh;
    vbo->UpdateVertexData(mesh.Vertices());
    // Size 0 (a null pointer) leaves the element buffer untouched, or was never given.
    if (bufferObjects)
      vbo->UpdateIndexData(IndexUploadData());
    GLCallRecorder recorder;
    // Six indices are asked for, but the VBO holds none: its own state has to stop the draw, not
    // the arguments.
    vbo->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
    EXPECT_EQ(recorder.Count("glDrawElements"), 0u) << bufferObjects;
    // The draw must not upload an element buffer on its own account either.
    EXPECT_EQ(recorder.Count("glBufferDataARB"), 0u);
  }
}

TEST_F(VertexBuffersGL, DeletingTheBoundBufferForgetsTheBinding)
{
  ColoredMesh mesh;
  auto first = std::make_unique<ArbBufferVBO>();
  first->UpdateVertexData(mesh.Vertices());
  const GLuint name = first->GetArrayBuffer();
  // Uploading leaves the buffer bound, which is the precondition for the deletion below to touch
  // the cached binding.
  ASSERT_EQ(GetClientArrayStateGL().arrayBuffer, name);
  // GL drops the binding of a deleted buffer back to 0, and the cache has to follow.
  first.reset();
  EXPECT_EQ(GetClientArrayStateGL().arrayBuffer, 0u);
  // The driver hands the freed name out again; its bind must still be sent.
  ArbBufferVBO second;
  GLCallRecorder recorder;
  second.UpdateVertexData(mesh.Vertices());
  // Had the cache kept the old name, a new buffer under that name would look bound already, the
  // bind would be skipped and the data would not reach it. The check holds whether or not the
  // driver reuses the name.
  bool bound = false;
  for (const GLCall& call : recorder.Calls())
    bound |= call.name == "glBindBufferARB" && call.args[0] == double(GL_ARRAY_BUFFER_ARB) && call.args[1] == double(second.GetArrayBuffer());
  EXPECT_TRUE(bound);
}

// Draws of an unchanged layout from the same buffer send no array calls; a draw from
// another buffer, or from a buffer made again under a freed name, sends them again
// (the arrays of a deleted buffer point at no buffer any more).
TEST_F(VertexBuffersGL, ArrayPointersAreSentAgainOnlyWhenTheirBufferOrLayoutChanges)
{
  ColoredMesh mesh;
  auto first = std::make_unique<ArbBufferVBO>();
  first->UpdateVertexData(mesh.Vertices());
  first->UpdateIndexData(mesh.Indices());
  // The first draw sets up the arrays; only the repeat below is measured.
  first->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  {
    GLCallRecorder recorder;
    first->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
    EXPECT_EQ(recorder.Count("glVertexPointer") + recorder.Count("glColorPointer") + recorder.Count("glEnableClientState"), 0u);
    EXPECT_EQ(recorder.Count("glDrawElements"), 1u);
  }
  const GLuint name = first->GetArrayBuffer();
  // Deletion has to forget the pointers as well as the binding. Otherwise a new buffer with the
  // same name and layout would match the cache and skip the set-up.
  first.reset();
  ArbBufferVBO second;
  // Opposite colours, so a draw through stale arrays would show.
  std::swap(mesh.colors[0], mesh.colors[2]);
  second.UpdateVertexData(mesh.Vertices());
  second.UpdateIndexData(mesh.Indices());
  // Done before the recorder starts, so its calls are not mixed into the counts.
  PrepareFlatFrame(*m_Device);
  {
    GLCallRecorder recorder;
    second.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
    EXPECT_EQ(recorder.Count("glVertexPointer"), 1u) << "name reused: " << (second.GetArrayBuffer() == name);
    EXPECT_EQ(recorder.Count("glColorPointer"), 1u);
  }
  const std::vector<uint8_t> pixels = ReadPixels();
  const uint8_t* corner = PixelAt(pixels, 64, 1, 1);
  // After the swap vertex 0 is blue, so red at this corner would mean that the first mesh's
  // colours were drawn.
  EXPECT_LT(corner[0], 25);
  EXPECT_GT(corner[2], 230);
}

// A draw that skips the array set-up must find the arrays as its own buffer and layout
// left them: after another buffer's draw, a re-upload in another layout, or a reset.
TEST_F(VertexBuffersGL, ArraysAreSetUpAgainAfterAnotherBufferALayoutChangeOrAReset)
{
  ColoredMesh mesh;
  // The two layouts differ in where the colours start: byte 56 after normals in the first, byte 44
  // in the second.
  ArbBufferVBO a, b;
  a.UpdateVertexData(mesh.Vertices(true));
  a.UpdateIndexData(mesh.Indices());
  b.UpdateVertexData(mesh.Vertices(false));
  b.UpdateIndexData(mesh.Indices());
  // Returns the offset of the last glColorPointer recorded, or -1 if there was none. Later calls
  // overwrite earlier ones, so with two draws it reports the second.
  auto colorPointer = [](const GLCallRecorder& recorder) {
    double at = -1;
    for (const GLCall& call : recorder.Calls())
      if (call.name == "glColorPointer")
        at = call.args.back();
    return at;
  };
  const ChannelAssignments channels = PositionAndColor();
  a.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  {
    GLCallRecorder recorder;
    b.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
    a.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
    // One pointer call for each draw, as each of them finds the arrays pointing into the other
    // buffer.
    EXPECT_EQ(recorder.Count("glColorPointer"), 2u);
    EXPECT_EQ(colorPointer(recorder), 56.0);   // a's colours follow its normals
  }
  {
    // a again in b's layout: same buffer object, the colours move to byte 44.
    GLCallRecorder recorder;
    // The buffer object keeps its name here, so a cache that compared names alone would leave the
    // colour pointer at 56.
    a.UpdateVertexData(mesh.Vertices(false));
    a.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
    EXPECT_EQ(colorPointer(recorder), 44.0);
  }
  {
    GLCallRecorder recorder;
    // After this the cached array state can no longer be relied on, so the same draw has to send
    // its pointers and both enables, position and colour, once more.
    m_Device->InvalidateState();
    a.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
    EXPECT_EQ(recorder.Count("glVertexPointer"), 1u);
    EXPECT_EQ(recorder.Count("glEnableClientState"), 2u);
  }
  {
    GLCallRecorder recorder;
    a.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
    // Whatever is left after taking away the draw and the program bind would be a redundant state
    // call.
    EXPECT_EQ(recorder.Calls().size() - recorder.Count("glDrawElements") - recorder.Count("glUseProgramObjectARB"), 0u);
  }
}

TEST_F(VertexBuffersGL, ReuploadsAreDynamicAndMappingWritesTheBuffer)
{
  ColoredMesh mesh;
  ArbBufferVBO vbo;
  GLCallRecorder recorder;
  vbo.UpdateVertexData(mesh.Vertices());
  vbo.UpdateVertexData(mesh.Vertices());
  std::vector<double> usages;
  // Index uploads use glBufferDataARB too, so the target is checked; argument 3 is the usage hint.
  // The first upload is static, and a second one marks the data as changing.
  for (const GLCall& call : recorder.Calls())
    if (call.name == "glBufferDataARB" && call.args[0] == double(GL_ARRAY_BUFFER_ARB))
      usages.push_back(call.args[3]);
  EXPECT_EQ(usages, (std::vector<double>{double(GL_STATIC_DRAW_ARB), double(GL_DYNAMIC_DRAW_ARB)}));

  // A mapped stream hands out pointers into the buffer at the channel offsets.
  vbo.UpdateIndexData(mesh.Indices());
  VertexUploadData mapped;
  ASSERT_TRUE(vbo.MapVertexStream(mapped));
  // 12 bytes of position and 4 of colour, interleaved. Channels the buffer lacks come back as
  // null, so a writer has to test a pointer before using it.
  EXPECT_EQ(mapped.commonStride, 16);
  EXPECT_EQ(mapped.channelData[kShaderChannelNormal], nullptr);
  float* positions = static_cast<float*>(mapped.channelData[kShaderChannelVertex]);
  uint8_t* colors = static_cast<uint8_t*>(mapped.channelData[kShaderChannelColor]);
  const float quad[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int v = 0; v < 4; ++v)
  {
    // The stride is in bytes, so the pointer is stepped as bytes; adding v * 16 to a float pointer
    // would move four times too far.
    float* p = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(positions) + v * 16);
    p[0] = quad[v][0];
    p[1] = quad[v][1];
    p[2] = 0;
    uint8_t* c = colors + v * 16;
    c[0] = 0, c[1] = 255, c[2] = 0, c[3] = 255;
  }
  // GL does not allow drawing from a buffer that is still mapped, so the unmap has to come before
  // the draw.
  vbo.UnmapVertexStream();
  EXPECT_FALSE(vbo.IsMapped());
  vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  const std::vector<uint8_t> pixels = ReadPixels();
  const uint8_t* center = PixelAt(pixels, 64, 32, 32);
  // The centre lies on the diagonal between the red and the blue vertex of the uploaded mesh,
  // where there is no green. Pure green therefore proves that the mapped writes were drawn.
  EXPECT_EQ(center[0], 0);
  EXPECT_EQ(center[1], 255);
}

TEST_F(VertexBuffersGL, DynamicChunks)
{
  DynamicVBO& dynamic = m_Device->GetDynamicVBO();
  // Checked before the static_cast, which would not notice another implementation.
  ASSERT_NE(dynamic_cast<ClientMemoryDynamicVBO*>(&dynamic), nullptr);
  ClientMemoryDynamicVBO& chunks = static_cast<ClientMemoryDynamicVBO&>(dynamic);
  const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  void* vertices = nullptr;
  void* indices = nullptr;
  // No vertices asked for still gives room for 8.
  ASSERT_TRUE(chunks.GetChunk(mask, 0, 0, kDrawQuads, &vertices, &indices));
  // Position and colour take 16 bytes a vertex, so room for 8 vertices is at least 128 bytes.
  EXPECT_GE(chunks.GetVertexCapacity(), 8u * 16u);
  // Each GetChunk is paired with a release before the next one. The release states how much was
  // really written, which may be less than was asked for.
  chunks.ReleaseChunk(0, 0);

  // An indexed chunk with vertices but no indices draws nothing.
  ASSERT_TRUE(chunks.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
  // Six indices were requested but none written, and DrawChunk goes by the released counts.
  chunks.ReleaseChunk(4, 0);
  {
    GLCallRecorder recorder;
    chunks.DrawChunk(PositionAndColor(), 2);
    EXPECT_TRUE(recorder.Calls().empty());
  }

  // A quad chunk (the GUI's) lands on the screen; the blocks only grow.
  ASSERT_TRUE(chunks.GetChunk(mask, 4, 0, kDrawQuads, &vertices, &indices));
  // Matches the interleaved layout of the mask: three floats and four colour bytes make 16 bytes.
  // Another member order or size would no longer fit the chunk.
  struct V
  {
    float x, y, z;
    uint8_t rgba[4];
  };
  V* v = static_cast<V*>(vertices);
  const float quad[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (int i = 0; i < 4; ++i)
    v[i] = V{quad[i][0], quad[i][1], 0, {255, 255, 0, 255}};
  chunks.ReleaseChunk(4, 0);
  chunks.DrawChunk(PositionAndColor(), 2);
  std::vector<uint8_t> pixels = ReadPixels();
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[0], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[1], 255);
  // The quad reaches from -0.5 to 0.5, pixels 16 to 47, so pixel (2, 2) keeps the background.
  EXPECT_EQ(PixelAt(pixels, 64, 2, 2)[0], 0);
  const size_t capacity = chunks.GetVertexCapacity();
  ASSERT_TRUE(chunks.GetChunk(mask, 1, 0, kDrawQuads, &vertices, &indices));
  // One vertex needs less than the block already has, and a smaller request must not shrink it.
  EXPECT_EQ(chunks.GetVertexCapacity(), capacity);
  chunks.ReleaseChunk(0, 0);
}

// A chunk drawn after a buffer object's draw reads client memory (both buffers unbound
// first); the next chunk, with nothing bound, binds nothing again.
TEST_F(VertexBuffersGL, ChunksAfterABufferDrawUnbindItOnceAndDrawFromClientMemory)
{
  gGraphicsCaps.gl.hasVBO = true;
  std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
  ColoredMesh mesh;
  vbo->UpdateVertexData(mesh.Vertices());
  vbo->UpdateIndexData(mesh.Indices());
  // Leaves both the array and the element buffer bound, the state the chunk has to undo.
  vbo->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  ClientMemoryDynamicVBO& chunks = static_cast<ClientMemoryDynamicVBO&>(m_Device->GetDynamicVBO());
  const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  struct V
  {
    float x, y, z;
    uint8_t rgba[4];
  };
  // Draws a magenta quad reaching from -size to size. The ASSERT inside returns from the lambda
  // only, so the test carries on after it.
  auto drawQuad = [&](float size) {
    void* vertices = nullptr;
    // A quad chunk uses no indices, so null is passed for the index pointer.
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 0, kDrawQuads, &vertices, nullptr));
    V* v = static_cast<V*>(vertices);
    const float quad[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
      v[i] = V{quad[i][0] * size, quad[i][1] * size, 0, {255, 0, 255, 255}};
    chunks.ReleaseChunk(4, 0);
    chunks.DrawChunk(PositionAndColor(), 2);
  };
  PrepareFlatFrame(*m_Device);
  {
    GLCallRecorder recorder;
    drawQuad(0.5f);
    // One unbind for the vertex buffer and one for the element buffer. With a buffer still bound,
    // GL would take the client pointers as offsets into it.
    EXPECT_EQ(recorder.Count("glBindBufferARB"), 2u);
  }
  GLint arrayBuffer = -1, elementBuffer = -1;
  // Asks the driver itself, so a cache that only believes the buffers are unbound would be caught.
  gGL.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  gGL.glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
  EXPECT_EQ(arrayBuffer, 0);
  EXPECT_EQ(elementBuffer, 0);
  std::vector<uint8_t> pixels = ReadPixels();
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[0], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[1], 0);
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[2], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 2, 2)[2], 0);
  {
    GLCallRecorder recorder;
    drawQuad(0.75f);
    EXPECT_EQ(recorder.Count("glBindBufferARB"), 0u);
    EXPECT_EQ(recorder.Count("glDrawArrays"), 1u);
  }
  pixels = ReadPixels();
  // At 0.75 the quad covers pixels 8 to 55, at 0.5 only 16 to 47, so pixel (10, 10) can only come
  // from the second chunk.
  EXPECT_EQ(PixelAt(pixels, 64, 10, 10)[0], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 10, 10)[2], 255);
}

TEST_F(VertexBuffersGL, SkinningDestinationInClientMemoryOwnsACopy)
{
  gGraphicsCaps.gl.hasVBO = false;
  std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
  ColoredMesh mesh;
  vbo->UpdateVertexData(mesh.Vertices());
  // Until it is marked, the client memory VBO only refers to the caller's arrays and has no memory
  // of its own to report.
  EXPECT_EQ(vbo->GetRuntimeMemorySize(), 0);
  // The mark comes before the next upload, and that upload makes the copy: four vertices of 16
  // bytes, 64 in total.
  vbo->MarkForMappedUpdates();
  vbo->UpdateVertexData(mesh.Vertices());
  EXPECT_EQ(vbo->GetRuntimeMemorySize(), 4 * 16);
  VertexUploadData mapped;
  ASSERT_TRUE(vbo->MapVertexStream(mapped));
  // Writes through the mapped pointer must land in the VBO's copy and leave the source mesh as it
  // was.
  EXPECT_NE(mapped.channelData[kShaderChannelVertex], static_cast<void*>(mesh.positions));
  EXPECT_EQ(mapped.commonStride, 16);
  vbo->UnmapVertexStream();
}
}
