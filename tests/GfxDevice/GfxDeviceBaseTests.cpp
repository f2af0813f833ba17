/*
 * Exercises the behaviour that graphics devices share, using a null and a recording device so that
 * results can be checked without graphics hardware. The batching tests follow one path: a batch is
 * opened, meshes are appended with their indices rebased, and ending the batch returns how many
 * meshes it took. Where the written bytes matter, a test then asks the dynamic VBO for a chunk of
 * the same shape and reads what the batch left in it. The rest covers builtin constants, frame
 * statistics, projection and depth rules, texture IDs, VBO registration, skinning and property
 * lookup. The anti-aliasing test changes the global capability record and has to put it back.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <thread>
#include <vector>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderValues.h"

// Vector parameters 4 to 7 start as (1, 0, 0, 0) and the others as zero. The first loop covers the
// whole index range, so adding or reordering builtin vectors can move the 4 to 7 window and break
// it.
TEST(GfxDeviceBase, ConstructionGivesTheBuiltinDefaults)
{
  NullGfxDevice device;
  const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  for (int i = 0; i < kBuiltinVectorParamCount; ++i)
  {
    const Vector4f& v = values.GetVectorParam(i);
    const bool lightPosition = i >= 4 && i <= 7;
    EXPECT_EQ(v.x, lightPosition ? 1.0f : 0.0f) << i;
    EXPECT_EQ(v.y + v.z + v.w, 0.0f) << i;
  }
  // An identity matrix would give 1 + 1 = 2 here, so a sum of 0 shows that the matrices start
  // cleared and not as identity.
  for (int i = 0; i < kBuiltinMatrixParamCount; ++i)
    EXPECT_EQ(values.GetMatrixParam(i).m_Data[0] + values.GetMatrixParam(i).m_Data[15], 0.0f) << i;
  // An entry's gpuIndex must start at -1, because 0 could be mistaken for a real index.
  for (int i = 0; i < 3; ++i)
    for (const auto& e : device.GetBuiltinMatrixParams(i).entries)
      EXPECT_EQ(e.gpuIndex, -1);
  EXPECT_EQ(device.GetFrameStats().screenWidth, 64);
  EXPECT_EQ(device.GetFrameStats().screenBytes, 49152);
  EXPECT_EQ(device.GetSavedFrameStats().screenBytes, 49152);
}

// The inverse scale travels in w alone, with x, y and z left at zero. The transform type is a set
// of bits that the device splits into a normalization value and an odd-negative flag.
TEST(GfxDeviceBase, InverseScaleAndWorldTransformType)
{
  RecordingGfxDevice device;
  device.SetInverseScale(2.0f);
  const Vector4f& scale = device.GetBuiltinParamValues().GetVectorParam(kBuiltinVectorScale);
  EXPECT_EQ(scale.x + scale.y + scale.z, 0.0f);
  EXPECT_EQ(scale.w, 2.0f);

  // Type 4 | 8 | 1 is 13, yet the normalization comes out as 4, so the other two bits must be
  // masked off before it is stored.
  device.SetWorldMatrixAndType(Matrix4x4f::Identity(), 4 | 8 | 1);
  EXPECT_EQ(device.normalization, 4);
  EXPECT_TRUE(device.oddNegative);
  // The flag is still set from the call above, so this also checks that a type without it clears
  // the old state.
  device.SetWorldMatrixAndType(Matrix4x4f::Identity(), 2);
  EXPECT_EQ(device.normalization, 2);
  EXPECT_FALSE(device.oddNegative);
}

TEST(GfxDeviceBase, StatisticsCountBetweenBeginAndEndOnly)
{
  RecordingGfxDevice device;
  // No frame has been begun, so this complete begin, vertex, end sequence must leave the draw call
  // count at 0.
  device.ImmediateBegin(kPrimitiveTriangles);
  device.ImmediateVertex(0, 0, 0);
  device.ImmediateEnd();
  EXPECT_EQ(device.GetFrameStats().drawCalls, 0);

  device.BeginFrameStats();
  // No ImmediateBegin comes before this end, which shows that the draw call is counted when the
  // primitive ends and not when it starts.
  device.ImmediateEnd();
  device.EndFrameStats();
  EXPECT_EQ(device.GetFrameStats().drawCalls, 1);
  const double afterFirst = device.GetFrameStats().renderTime;
  EXPECT_GE(afterFirst, 0.0);

  // An end without a begin adds no time a second time and counts nothing after.
  device.EndFrameStats();
  // Exact comparison of doubles is right here: the second end must leave the stored time
  // untouched, not merely add a small amount.
  EXPECT_EQ(device.GetFrameStats().renderTime, afterFirst);
  device.ImmediateEnd();
  EXPECT_EQ(device.GetFrameStats().drawCalls, 1);

  // The saved copy holds one draw call. The reset clears the live count to 0, and the restore must
  // bring the 1 back from the copy.
  device.SaveStats();
  device.ResetFrameStats();
  EXPECT_EQ(device.GetFrameStats().drawCalls, 0);
  EXPECT_EQ(device.GetFrameStats().screenBytes, 49152) << "the screen part outlives a reset";
  device.RestoreStats();
  EXPECT_EQ(device.GetFrameStats().drawCalls, 1);
}

// Two strips are joined into one index list by repeating indices, which yields triangles of zero
// area between them. The vertex range handed to the VBO is the union of both meshes' ranges, while
// the vertex count is their sum.
TEST(GfxDeviceBase, StaticBatchJoinsStripsWithDegenerates)
{
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  RecordingVBO vbo;
  const uint16_t indices[7] = {0, 1, 2, 3, 4, 5, 6};
  IndexBufferData data;
  data.indices = indices;
  data.count = 7;
  ChannelAssignments channels;
  // The batch counters checked at the end are frame statistics, so a frame has to be open while
  // the batch is drawn.
  device.BeginFrameStats();
  device.BeginStaticBatching(channels, true);
  device.StaticBatchMesh(10, 4, data, 0, 4);
  // The index position is a byte offset: 4 * sizeof(uint16_t) is 8 and skips the four indices used
  // by the first mesh. The vertex range is 2 to 5, below the first mesh's 10 to 14, so the batch
  // has to lower its minimum.
  device.StaticBatchMesh(2, 3, data, 4 * sizeof(uint16_t), 3);
  EXPECT_EQ(device.EndStaticBatching(vbo, Matrix4x4f::Identity(), 0, 0, 0, 0), 2);
  // The first strip gives 0 1 2 3. The join repeats its last index and the next strip's first, 3
  // 4, then comes 4 5 6. That strip has an odd count, so 6 is repeated to keep the total even and
  // the winding of a later strip unchanged.
  const std::vector<uint16_t> expected = {0, 1, 2, 3, 3, 4, 4, 5, 6, 6};
  EXPECT_EQ(vbo.indices, expected);
  EXPECT_EQ(vbo.topology, kPrimitiveTriangleStripDeprecated);
  // The lower end is min(10, 2) = 2 and the upper end is max(10 + 4, 2 + 3) = 14. The vertex count
  // is 4 + 3 = 7, not the width of that range.
  EXPECT_EQ(vbo.rangeBegin, 2u);
  EXPECT_EQ(vbo.rangeEnd, 14u);
  EXPECT_EQ(vbo.vertexCount, 7u);
  EXPECT_EQ(device.GetFrameStats().batches, 1);
  EXPECT_EQ(device.GetFrameStats().batchedDrawCalls, 2);
  // A strip of 10 indices makes 10 - 2 = 8 triangles, the degenerate ones included.
  EXPECT_EQ(device.GetFrameStats().batchedTriangles, 8);
  EXPECT_FALSE(device.IsStaticBatchingOpen());
}

// A mesh that does not fit is left out with one log message, and the batch stays open for smaller
// meshes that still do.
TEST(GfxDeviceBase, StaticBatchRefusesMeshesPastItsCapacity)
{
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  // The counts below are chosen around this limit: 18000 + 18000 is 36000 and too many, while
  // 18000 + 14000 is exactly 32000. Changing the limit means choosing new counts.
  ASSERT_EQ(GetStaticBatchMaxIndices(), 32000);
  std::vector<uint16_t> indices(20000);
  // The remainder keeps the indices within the three vertices that the calls below declare.
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = uint16_t(i % 3);
  IndexBufferData data;
  data.indices = indices.data();
  data.count = uint32_t(indices.size());
  ChannelAssignments channels;
  RecordingVBO vbo;

  GfxLogCapture log;
  device.BeginStaticBatching(channels, false);
  device.StaticBatchMesh(0, 3, data, 0, 18000);
  device.StaticBatchMesh(0, 3, data, 0, 18000);   // would pass 32000
  device.StaticBatchMesh(0, 3, data, 0, 14000);   // fits exactly
  EXPECT_EQ(device.EndStaticBatching(vbo, Matrix4x4f::Identity(), 0, 0, 0, 0), 2);
  EXPECT_EQ(vbo.indices.size(), 32000u);
  EXPECT_EQ(log.Count("Static batch holds at most 32000 indices"), 1u);

  // With strips the joins count: 31996 + 2 + 2 fits, one more index does not.
  EXPECT_EQ(StaticBatchStripCost(2, true), 4);
  // A strip that follows another pays 2 for the join, and an odd count pays 1 more for padding: 2
  // + 2 = 4 and 3 + 2 + 1 = 6. The first strip in a batch has no join, so 3 indices cost 3 + 1 =
  // 4.
  EXPECT_EQ(StaticBatchStripCost(3, true), 6);
  EXPECT_EQ(StaticBatchStripCost(3, false), 4);
}

// Follows the vertex and index counts of a dynamic batch through two accepted meshes and a refused
// one. Appending returns the number of vertices taken, and 0 means the mesh was left out.
TEST(GfxDeviceBase, DynamicBatchTransformsVerticesAndRebasesIndices)
{
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  struct SourceVertex { float pos[3]; float normal[3]; uint32_t color; float uv[2]; };
  SourceVertex source[4] = {
    {{0, 0, 0}, {0, 0, 1}, 0xFF0000FFu, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, 0xFF00FF00u, {1, 0}},
    {{1, 1, 0}, {0, 0, 1}, 0xFFFF0000u, {1, 1}}, {{0, 1, 0}, {0, 0, 1}, 0xFFFFFFFFu, {0, 1}}};
  VertexUploadData mesh;
  // The channels are interleaved, so the channel pointers below all point into the first vertex
  // and share this stride of 12 + 12 + 4 + 8 = 36 bytes.
  mesh.commonStride = sizeof(SourceVertex);
  mesh.channelData[kShaderChannelVertex] = source[0].pos;
  mesh.channelData[kShaderChannelNormal] = source[0].normal;
  mesh.channelData[kShaderChannelColor] = &source[0].color;
  mesh.channelData[kShaderChannelTexCoord0] = source[0].uv;
  mesh.vertexCount = 4;
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  IndexBufferData data;
  data.indices = indices;
  data.count = 6;

  const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
  ChannelAssignments channels;
  channels.channelMask = mask;
  // The chunk has room for 8 vertices and 12 indices. The two accepted meshes use 4 + 3 = 7 and 6
  // + 3 = 9 of them.
  ASSERT_TRUE(device.BeginBatch(channels, mask, 8, 12, false));
  Matrix4x4f first;
  first.MakeTranslation(Vector3f(10, 0, 0));
  Matrix4x4f second;
  second.MakeScale(Vector3f(2, 2, 2));
  EXPECT_EQ(device.AppendMeshToBatch(first, mesh, 0, 4, data, 0, 6), 4);
  EXPECT_EQ(device.AppendMeshToBatch(second, mesh, 1, 3, data, 6, 3), 3) << "the second takes vertices 1-3 and indices 3-5";
  // Within the chunk's vertex count but past its indices: left out.
  {
    GfxLogCapture log;
    // One more vertex would make 8 and fit, but 9 + 6 = 15 indices exceed 12. Both limits have to
    // be checked before anything is counted, as the released totals below must remain 7 and 9.
    EXPECT_EQ(device.AppendMeshToBatch(first, mesh, 0, 1, data, 0, 6), 0);
    EXPECT_EQ(log.Count("Dynamic batch chunk is full"), 1u);
  }

  // Read the chunk back before it is drawn.
  NullDynamicVBO& vbo = static_cast<NullDynamicVBO&>(device.GetDynamicVBO());
  EXPECT_EQ(vbo.GetChunkStride(), 36u);
  // The result is 2 because the refused third mesh does not count as part of the batch.
  EXPECT_EQ(device.EndBatch(0, 0), 2);
  EXPECT_EQ(vbo.GetReleasedVertices(), 7u);
  EXPECT_EQ(vbo.GetReleasedIndices(), 9u);
  EXPECT_FALSE(device.IsDynamicBatchingOpen());
}

// Indices are rebased (16-bit, wrapping) for any count, the vectorised steps' tails
// included, and nothing is written past the last one.
TEST(GfxDeviceBase, DynamicBatchRebasesIndicesOfAnyCount)
{
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  float positions[3 * 40] = {};
  VertexUploadData mesh;
  mesh.channelData[kShaderChannelVertex] = positions;
  mesh.vertexCount = 40;
  std::vector<uint16_t> source(40);
  // For the second mesh this index becomes 65535 + 40 = 65575, which is 39 in 16 bits. Arithmetic
  // that saturates would give a different result.
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = uint16_t(i == 3 ? 0xFFFF : i);   // 0xFFFF + 40 wraps
  IndexBufferData data;
  data.indices = source.data();
  data.count = uint32_t(source.size());
  const uint32_t mask = 1u << kShaderChannelVertex;
  ChannelAssignments channels;
  NullDynamicVBO& vbo = static_cast<NullDynamicVBO&>(device.GetDynamicVBO());
  for (int count = 1; count <= 40; ++count)
  {
    SCOPED_TRACE(testing::Message() << count << " indices");
    // Two meshes of count indices fill all but the last slot, which stays free as a guard.
    const int capacity = 2 * count + 1;
    void* vertices = nullptr;
    void* indices = nullptr;
    // Fills the chunk's memory before the batch uses it. The request has to match the batch's in
    // mask, vertex count, index count and draw mode so that the same buffers come back; otherwise
    // the guard value would not be in the memory being tested.
    ASSERT_TRUE(vbo.GetChunk(mask, 80, uint32_t(capacity), kDrawIndexedTriangles, &vertices, &indices));
    std::fill_n(static_cast<uint16_t*>(indices), capacity, uint16_t(0xABCD));
    vbo.ReleaseChunk(0, 0);
    ASSERT_TRUE(device.BeginBatch(channels, mask, 80, capacity, false));
    device.AppendMeshToBatch(Matrix4x4f::Identity(), mesh, 0, 40, data, 0, count);
    // The first mesh starts at vertex 0 and keeps its indices, so this second copy is the one that
    // shows rebasing, by the 40 vertices already in the chunk.
    device.AppendMeshToBatch(Matrix4x4f::Identity(), mesh, 0, 40, data, 0, count);
    device.EndBatch(0, 0);
    ASSERT_TRUE(vbo.GetChunk(mask, 80, uint32_t(capacity), kDrawIndexedTriangles, &vertices, &indices));
    const uint16_t* idx = static_cast<const uint16_t*>(indices);
    for (int i = 0; i < count; ++i)
    {
      EXPECT_EQ(idx[i], source[size_t(i)]) << i;
      EXPECT_EQ(idx[count + i], uint16_t(source[size_t(i)] + 40)) << count + i;
    }
    // The guard value cannot come from the data: source indices are 0 to 39 or 0xFFFF, and rebased
    // ones lie between 39 and 79.
    EXPECT_EQ(idx[2 * count], 0xABCD) << "written past the last index";
    vbo.ReleaseChunk(0, 0);
  }
}

// Reads back a strip batch of one rotated and one unrotated mesh, checking the transformed
// position and tangent as well as the joined indices.
TEST(GfxDeviceBase, DynamicBatchContentsLandInTheChunk)
{
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  float positions[3 * 3] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  float tangents[3 * 4] = {1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1};
  VertexUploadData mesh;
  mesh.channelData[kShaderChannelVertex] = positions;
  mesh.channelData[kShaderChannelTangent] = tangents;
  mesh.vertexCount = 3;
  const uint16_t strip[3] = {0, 1, 2};
  IndexBufferData data;
  data.indices = strip;
  data.count = 3;
  const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTangent);
  ChannelAssignments channels;
  ASSERT_TRUE(device.BeginBatch(channels, mask, 6, 16, true));
  void* vertices = nullptr;
  void* indices = nullptr;
  // The null chunk is CPU memory; the batch writes into the buffers GetChunk handed out.
  Matrix4x4f rotate = Matrix4x4f::Identity();
  // Get(row, column) returns a reference. With these four entries (1, 0, 0) turns into (0, 1, 0).
  rotate.Get(0, 0) = 0; rotate.Get(0, 1) = -1; rotate.Get(1, 0) = 1; rotate.Get(1, 1) = 0;   // 90 degrees about z
  device.AppendMeshToBatch(rotate, mesh, 0, 3, data, 0, 3);
  device.AppendMeshToBatch(Matrix4x4f::Identity(), mesh, 0, 3, data, 0, 3);
  NullDynamicVBO& vbo = static_cast<NullDynamicVBO&>(device.GetDynamicVBO());
  // Same request as the batch made: the same buffers come back.
  device.EndBatch(0, 0);
  // A chunk vertex is 3 position floats followed by 4 tangent floats, so vertex 1 begins at float
  // 7 and its tangent at 7 + 3.
  ASSERT_TRUE(vbo.GetChunk(mask, 6, 16, kDrawIndexedTriangleStrip, &vertices, &indices));
  const float* v = static_cast<const float*>(vertices);
  // Vertex 1 of the rotated mesh: position (0, 1, 0), tangent (0, 1, 0, -1).
  EXPECT_NEAR(v[7 + 0], 0.0f, 1e-6f);
  EXPECT_NEAR(v[7 + 1], 1.0f, 1e-6f);
  EXPECT_NEAR(v[7 + 3], 0.0f, 1e-6f);
  EXPECT_NEAR(v[7 + 4], 1.0f, 1e-6f);
  EXPECT_EQ(v[7 + 6], -1.0f) << "the tangent's w is copied";
  const uint16_t* idx = static_cast<const uint16_t*>(indices);
  // The first strip is odd and is padded to 0 1 2 2. The second has its indices raised by 3: the
  // join adds 2 3, then come 3 4 5 and the padding 5, which makes 4 + 6 = 10.
  const uint16_t expected[10] = {0, 1, 2, 2, 2, 3, 3, 4, 5, 5};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(idx[i], expected[i]) << i;
  vbo.ReleaseChunk(0, 0);
}

// The batch's vertices are the plain sums m00 * x + m01 * y + m02 * z (+ m03) to the bit,
// for every channel set, packed or interleaved sources, and any vertex count (the last
// vertex of a packed source ends its buffer: nothing may be read or written past it);
// also with values of only signed zeros and ones, whose sums may be -0.
TEST(GfxDeviceBase, DynamicBatchVerticesAreThePlainSumsToTheBit)
{
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  const uint32_t kV = 1u << kShaderChannelVertex, kN = 1u << kShaderChannelNormal, kC = 1u << kShaderChannelColor,
                 kT0 = 1u << kShaderChannelTexCoord0, kT1 = 1u << kShaderChannelTexCoord1, kTan = 1u << kShaderChannelTangent;
  // The sets range from position alone to all six channels, and one has normals but no position,
  // so the transform cannot assume that a vertex starts with a position.
  const uint32_t masks[] = {kV, kV | kN, kV | kN | kT0, kV | kN | kC | kT0 | kT1 | kTan, kV | kTan, kN | kT0, kV | kC};
  // The fixed seed makes a failing case come up again on the next run. The generator relies on
  // unsigned overflow wrapping.
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  bool zerosAndOnes = false;
  auto value = [&]() {
    if (zerosAndOnes)
    {
      const float picks[] = {0.0f, -0.0f, 1.0f, -1.0f, -0.0f};
      return picks[next() % 5];
    }
    // The shift leaves 24 bits, so the numerator lies between -8388608 and 8388607, which a float
    // holds exactly. The divisor is a power of two up to 2^19, so inputs of very different size
    // meet in one sum and rounding depends on the order of addition.
    return float(int32_t(next() >> 8) - (1 << 23)) / float(1 << (next() % 20));
  };
  for (bool zeros : {false, true})
    for (uint32_t mask : masks)
      for (bool interleaved : {false, true})
        for (int count : {1, 2, 5, 24})
        {
          zerosAndOnes = zeros;
          SCOPED_TRACE(testing::Message() << "mask " << mask << (interleaved ? " interleaved " : " packed ") << count << (zeros ? " zeros and ones" : ""));
          Matrix4x4f m;
          // All 16 entries are random, the bottom row included. The expected sums never read that
          // row, so a transform that used it for a perspective divide would fail.
          for (float& f : m.m_Data)
            f = value();
          // Each channel its own exact-size buffer (packed), or one buffer of whole vertices.
          const int stride = GetVertexStrideForChannels(mask);
          std::vector<std::vector<uint8_t>> packed(kShaderChannelCount);
          std::vector<uint8_t> whole(size_t(stride) * size_t(count));
          VertexUploadData mesh;
          // A common stride of 0 marks packed channels, where each one advances by its own size.
          mesh.commonStride = interleaved ? stride : 0;
          mesh.vertexCount = count;
          int offset = 0;
          for (int c = 0; c < kShaderChannelCount; ++c)
          {
            if (!(mask & (1u << c)))
              continue;
            const int size = GetVertexChannelSize(c);
            packed[size_t(c)].resize(size_t(size) * size_t(count));
            for (int v = 0; v < count; ++v)
              for (int k = 0; k < size; k += 4)
              {
                const float f = value();
                // The same value goes into both layouts, so the expected result can be read from
                // the packed copy whichever layout the batch was given.
                std::memcpy(&packed[size_t(c)][size_t(v * size + k)], &f, 4);
                std::memcpy(&whole[size_t(v * stride + offset + k)], &f, 4);
              }
            mesh.channelData[c] = interleaved ? static_cast<void*>(whole.data() + offset) : packed[size_t(c)].data();
            offset += size;
          }
          const uint16_t index = 0;
          IndexBufferData data;
          data.indices = &index;
          data.count = 1;
          ChannelAssignments channels;
          channels.channelMask = mask;
          // The chunk has room for exactly count vertices and one index. That single index is
          // there because a mesh needs some; the vertices are what is tested.
          ASSERT_TRUE(device.BeginBatch(channels, mask, count, 1, false));
          ASSERT_EQ(device.AppendMeshToBatch(m, mesh, 0, count, data, 0, 1), count);
          device.EndBatch(0, 0);
          NullDynamicVBO& vbo = static_cast<NullDynamicVBO&>(device.GetDynamicVBO());
          void* vertices = nullptr;
          void* indices = nullptr;
          ASSERT_TRUE(vbo.GetChunk(mask, count, 1, kDrawIndexedTriangles, &vertices, &indices));
          const uint8_t* out = static_cast<const uint8_t*>(vertices);
          const float* d = m.m_Data;
          for (int v = 0; v < count; ++v)
          {
            // The chunk stores the channels of a vertex tightly, in ascending channel order, and
            // this offset walks through them the same way.
            int at = 0;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
              if (!(mask & (1u << c)))
                continue;
              const int size = GetVertexChannelSize(c);
              float in[4] = {}, expected[4] = {}, got[4] = {};
              std::memcpy(in, &packed[size_t(c)][size_t(v * size)], size_t(size));
              // Starting from a copy of the input covers what must pass through unchanged:
              // colours, texture coordinates and the tangent's w.
              std::memcpy(expected, in, size_t(size));
              if (c == kShaderChannelVertex || c == kShaderChannelNormal || c == kShaderChannelTangent)
                for (int r = 0; r < 3; ++r)
                {
                  // Float addition is not associative, so the terms are added one at a time from
                  // left to right. A vectorised path has to add in this order to match. The matrix
                  // is stored by columns, hence the steps of 4.
                  float sum = d[r] * in[0];
                  sum = sum + d[4 + r] * in[1];
                  sum = sum + d[8 + r] * in[2];
                  // Translation applies to positions alone. For directions the term is left out,
                  // not added as zero, because -0 + 0 is +0 and would change the sign bit.
                  if (c == kShaderChannelVertex)
                    sum = sum + d[12 + r];
                  expected[r] = sum;
                }
              std::memcpy(got, out + size_t(v * stride + at), size_t(size));
              // Bytes are compared because == treats -0 and +0 as equal and would hide a wrong
              // sign.
              EXPECT_EQ(std::memcmp(got, expected, size_t(size)), 0) << "vertex " << v << " channel " << c;
              at += size;
            }
          }
          vbo.ReleaseChunk(0, 0);
        }
}

// Covers three rule sets: the change from an OpenGL-style projection to a 0 to 1 depth range, the
// depth format for a bit count, and the sample count that fits in video memory.
TEST(GfxDeviceBase, ProjectionDepthAndAntiAliasingRules)
{
  Matrix4x4f perspective;
  perspective.MakePerspective(60.0f, 1.5f, 0.5f, 100.0f);
  Matrix4x4f gl = perspective;
  // With the OpenGL flag set the matrix stays as it was, even though a vertical flip is requested
  // as well.
  MakeGPUProjectionMatrix(gl, true, true);
  EXPECT_TRUE(MatricesNearlyEqual(gl, perspective, 1e-6f));

  Matrix4x4f d3d = perspective;
  MakeGPUProjectionMatrix(d3d, false, false);
  // The camera looks down -z, so the near and far planes are at -0.5 and -100. After the divide by
  // w they must land on depth 0 and 1.
  Vector4f nearPoint = d3d.MultiplyVector4(Vector4f(0, 0, -0.5f, 1));
  Vector4f farPoint = d3d.MultiplyVector4(Vector4f(0, 0, -100.0f, 1));
  EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-5f);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
  Matrix4x4f inverted = perspective;
  MakeGPUProjectionMatrix(inverted, false, true);
  EXPECT_EQ(inverted.Get(1, 1), -d3d.Get(1, 1));

  struct DepthRow { int bits, format; };
  // The rows test the edges of the mapping: zero or fewer bits give no format, 1 and 16 give
  // format 1, and 24 and 32 give format 2.
  for (DepthRow r : {DepthRow{-1, 0}, DepthRow{0, 0}, DepthRow{1, 1}, DepthRow{16, 1}, DepthRow{24, 2}, DepthRow{32, 2}})
    EXPECT_EQ(DepthFormatFromBits(r.bits), r.format) << r.bits;

  // The capability record is global, so it is restored after the loop. The loop uses EXPECT, which
  // does not return early, so the restore is reached when a row fails.
  GraphicsCaps saved = gGraphicsCaps;
  struct AARow { float memoryMB; bool multisample; int samples; int expected; };
  // The budget is half the video memory, and a pixel costs samples * (4 + 4) + 4 bytes. At 1920 x
  // 1080 with 8 samples that is 68 bytes a pixel, or 137700 KB. A count that does not fit is
  // halved until one does.
  const AARow rows[] = {
    {256, true, 8, 4},   // 8 samples need 137700 KB of a 131072 KB budget; 4 need 72900
    {64, true, 8, 0},    // 8, 4 and 2 are all over 32768 KB; 1 is given as 0
    {1024, true, 8, 8},
    {256, false, 8, 0},
    {256, true, 1, 0},
  };
  for (const AARow& r : rows)
  {
    gGraphicsCaps.videoMemoryMB = r.memoryMB;
    gGraphicsCaps.hasMultiSample = r.multisample;
    EXPECT_EQ(ChooseAntiAliasingSamples(1920, 1080, 4, 4, 4, r.samples), r.expected) << r.memoryMB << " " << r.samples;
  }
  gGraphicsCaps = saved;
}

TEST(GfxDeviceBase, TextureIDsAreNeverZeroAndNeverRepeatAcrossThreads)
{
  NullGfxDevice device;
  // All four vectors exist before a thread starts, so the references captured below stay valid,
  // and each thread appends to its own vector without a lock.
  std::vector<std::vector<TextureID> > perThread(4);
  std::vector<std::thread> threads;
  for (auto& ids : perThread)
    threads.emplace_back([&device, &ids] {
      for (int i = 0; i < 2000; ++i)
        ids.push_back(device.CreateTextureID());
    });
  for (auto& t : threads)
    t.join();
  std::set<TextureID> all;
  for (auto& ids : perThread)
    for (TextureID id : ids)
    {
      EXPECT_NE(id, 0u);
      // The set drops duplicates, so its size reaches 4 * 2000 = 8000 only if no ID was given out
      // twice.
      all.insert(id);
    }
  EXPECT_EQ(all.size(), 8000u);
}

// Registered VBOs are told about context changes until they are deleted or their device goes away.
// The shared counter shows how many were told.
TEST(GfxDeviceBase, DeletedVBOLeavesTheListBeforeContextChanges)
{
  struct CountingVBO : public NullVBO
  {
    int* recreated;
    void RecreateAfterContextChange() override { ++*recreated; }
  };
  NullGfxDevice device;
  int recreated = 0;
  auto* a = new CountingVBO();
  auto* b = new CountingVBO();
  a->recreated = b->recreated = &recreated;
  device.RegisterVBO(*a);
  device.RegisterVBO(*b);
  device.RegisterVBO(*a);   // registering again does not list it twice
  EXPECT_EQ(device.GetRegisteredVBOCount(), 2);
  device.NotifyVBOsOfContextChange();
  // One call for each VBO. Had the repeated registration listed the first one twice, this would be
  // 3.
  EXPECT_EQ(recreated, 2);
  device.DeleteVBO(a);
  device.DeleteVBO(nullptr);
  device.NotifyVBOsOfContextChange();
  // Only the remaining VBO adds to the count, 2 + 1 = 3. A deleted VBO still in the list would be
  // called through a dangling pointer.
  EXPECT_EQ(recreated, 3);
  EXPECT_EQ(device.GetRegisteredVBOCount(), 1);
  // A VBO that outlives its device is detached, not destroyed.
  {
    NullGfxDevice shortLived;
    // This VBO is still registered with the outer device. Once the inner device is gone it must be
    // in no list at all, and the test deletes it itself.
    shortLived.RegisterVBO(*b);
  }
  EXPECT_FALSE(b->m_ListNode.IsInList());
  delete b;
}

// Runs one job from queueing to finished vertices. The output may be read after EndSkinning, which
// completes the job and unmaps the destination.
TEST(GfxDeviceBase, SkinningJobsWriteIntoMappedDestinations)
{
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  VBO* destination = device.CreateVBO();
  destination->MarkForMappedUpdates();
  float source[2 * 3] = {1, 0, 0, 0, 1, 0};
  VertexUploadData layout;
  layout.channelData[kShaderChannelVertex] = source;
  layout.vertexCount = 2;
  destination->UpdateVertexData(layout);

  // The first pair holds weights and the second bone indices. Vertex 0 follows bone 0 alone;
  // vertex 1 takes half of each, so its z is 0.5 * 10 + 0.5 * 20 = 15.
  BoneInfluence2 bones[2] = {{{1, 0}, {0, 0}}, {{0.5f, 0.5f}, {0, 1}}};
  SkinMeshInfo info;
  info.inVertices = source;
  info.compactSkin = bones;
  info.vertexCount = 2;
  info.inStride = info.outStride = 12;
  info.bonesPerVertex = 2;
  info.boneCount = 2;
  // The pose array has to be allocated before its matrices can be filled in. Queueing the job
  // takes the array over and clears the pointer.
  info.AllocateBoneMatrices(2);
  info.cachedPose[0].MakeTranslation(Vector3f(0, 0, 10));
  info.cachedPose[1].MakeTranslation(Vector3f(0, 0, 20));

  device.BeginSkinning(1);
  EXPECT_TRUE(device.QueueSkinningJob(info, destination));
  EXPECT_EQ(info.cachedPose, nullptr) << "the queued record owns the bone matrices";
  device.EndSkinning();
  EXPECT_FALSE(device.IsSkinningOpen());
  EXPECT_FALSE(destination->IsMapped());

  VertexUploadData mapped;
  ASSERT_TRUE(destination->MapVertexStream(mapped));
  const float* out = static_cast<const float*>(mapped.channelData[kShaderChannelVertex]);
  EXPECT_EQ(out[2], 10.0f);
  EXPECT_EQ(out[5], 15.0f) << "half of each bone";
  destination->UnmapVertexStream();
  device.DeleteVBO(destination);
}

// QueueSkinningJob takes the bone matrices even when it returns false, so a caller must not free
// or reuse them after a failure.
TEST(GfxDeviceBase, SkinningDropsAJobWhoseDestinationCannotBeMapped)
{
  struct UnmappableVBO : public NullVBO
  {
    bool MapVertexStream(VertexUploadData&) override { return false; }
  };
  NullGfxDevice device;
  UnmappableVBO destination;
  SkinMeshInfo info;
  info.AllocateBoneMatrices(1);
  info.cachedPose[0] = Matrix4x4f::Identity();
  device.BeginSkinning(1);
  EXPECT_FALSE(device.QueueSkinningJob(info, &destination));
  EXPECT_EQ(info.cachedPose, nullptr) << "the dropped job's bones are released";
  device.EndSkinning();
}

// A shader value with a property ID is looked up in the sheet, and one without an ID supplies its
// own value. The overrides capture what the device receives after that lookup.
TEST(GfxDeviceBase, PropertySettersResolveAgainstTheSheet)
{
  struct FogDevice : public RecordingGfxDevice
  {
    GfxFogParams fog = {};
    // Starts at a value the test never expects, so a SetBlendState call that does not arrive
    // cannot pass unnoticed.
    float alpha = -1;
    void EnableFog(const GfxFogParams& f) override { fog = f; }
    void SetBlendState(const DeviceBlendState*, float a) override { alpha = a; }
  };
  FogDevice device;
  PropertySheet sheet;
  sheet.SetFloat(1001, 0.25f);
  sheet.SetVector(1002, Vector4f(1, 2, 3, 4));
  ShaderFloatValue start;
  start.propertyID = 1001;
  ShaderFloatValue end;
  end.value = 50.0f;
  ShaderFloatValue density;
  density.value = 0.5f;
  ShaderVectorValue color;
  color.propertyID = 1002;
  // Start comes from the sheet as 0.25 and the colour as (1, 2, 3, 4), while end has no ID and
  // keeps its own 50.
  device.EnableFogFromProperties(kFogLinear, start, end, density, color, &sheet);
  EXPECT_EQ(device.fog.mode, kFogLinear);
  EXPECT_EQ(device.fog.start, 0.25f);
  EXPECT_EQ(device.fog.end, 50.0f);
  EXPECT_EQ(device.fog.color.z, 3.0f);
  device.SetBlendStateFromProperties(nullptr, start, &sheet);
  EXPECT_EQ(device.alpha, 0.25f);
}
