/*
 * Checks plain value types of the graphics layer with no device present: render state
 * descriptions, draw statistics, and the vertex and index upload records. State tests start from a
 * default object and change one field at a time, so each result traces to one cause. The upload
 * tests copy vertices into an interleaved block and also describe such a block back, which ties
 * channel order, offsets and stride together.
 */
#include <cstddef>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"

TEST(GfxDeviceTypes, DefaultDescriptionsDrawOpaqueWithDepthAndNoStencil)
{
  GfxBlendState blend;
  EXPECT_FALSE(blend.IsBlendingEnabled());
  EXPECT_EQ(blend.renderTargetWriteMask, kColorWriteAll);
  // One factor away from its default is enough to turn blending on.
  blend.dstBlend = kBlendOneMinusSrcAlpha;
  EXPECT_TRUE(blend.IsBlendingEnabled());
  GfxBlendState alphaOnly;
  alphaOnly.srcBlendAlpha = kBlendZero;
  EXPECT_TRUE(alphaOnly.IsBlendingEnabled()) << "a differing alpha factor turns blending on";

  GfxStencilState stencil;
  EXPECT_FALSE(stencil.stencilEnable);
  EXPECT_EQ(stencil.readMask, 255);
  EXPECT_EQ(stencil.writeMask, 255);
  EXPECT_EQ(stencil.stencilFuncFront, kFuncAlways);
  EXPECT_EQ(stencil.stencilFuncBack, kFuncAlways);

  GfxRasterState raster;
  EXPECT_EQ(raster.cullMode, kCullBack);
}

TEST(GfxDeviceTypes, DepthFunctionZeroDisablesTestAndWrites)
{
  GfxDepthState depth;
  EXPECT_TRUE(depth.IsDepthTestEnabled());
  EXPECT_TRUE(depth.WritesDepth());
  // depthWrite is left alone here, so the change in WritesDepth comes from the function alone.
  depth.depthFunc = kFuncDisabled;
  EXPECT_FALSE(depth.IsDepthTestEnabled());
  EXPECT_FALSE(depth.WritesDepth()) << "function 0 means no depth work at all, whatever depthWrite says";
  depth.depthFunc = kFuncAlways;
  EXPECT_TRUE(depth.WritesDepth());
}

TEST(GfxDeviceTypes, PrimitiveCountsPerTopology)
{
  struct Row { GfxPrimitiveType type; int vertices; int primitives; };
  // Incomplete primitives are dropped: 7 vertices give 7 / 3 = 2 triangles. Quads count as two
  // triangles per whole quad, so 7 vertices give 2 and not 3. A deprecated strip gives n - 2 but
  // never less than 0, and a line strip counts as 0.
  const Row rows[] = {
    {kPrimitiveTriangles, 7, 2}, {kPrimitiveTriangles, 9, 3},
    {kPrimitiveTriangleStripDeprecated, 7, 5}, {kPrimitiveTriangleStripDeprecated, 2, 0}, {kPrimitiveTriangleStripDeprecated, 0, 0},
    {kPrimitiveQuads, 7, 2}, {kPrimitiveQuads, 8, 4},
    {kPrimitiveLines, 7, 3}, {kPrimitiveLineStrip, 7, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(CountPrimitives(r.type, r.vertices), r.primitives) << r.type << " " << r.vertices;
}

TEST(GfxDeviceTypes, FrameStatsCountOnlyWhileCollecting)
{
  GfxFrameStats stats = {};
  // The zeroed record is not collecting, so this draw must leave no trace in the totals below.
  stats.AddDraw(kPrimitiveTriangles, 30);
  EXPECT_EQ(stats.drawCalls, 0);
  stats.collecting = true;
  stats.AddDraw(kPrimitiveTriangles, 30);
  stats.AddDraw(kPrimitiveLines, 10);
  EXPECT_EQ(stats.drawCalls, 2);
  EXPECT_EQ(stats.triangles, 10) << "lines are primitives, not triangles";
  // 30 / 3 = 10 triangles plus 10 / 2 = 5 lines; the vertex total is 30 + 10.
  EXPECT_EQ(stats.primitives, 15);
  EXPECT_EQ(stats.vertices, 40);
}

TEST(GfxDeviceTypes, ScreenMemoryCountsSamplesForColorAndDepthOnly)
{
  GfxFrameStats stats = {};
  // A sample count of 0 works as one sample: 64 * 64 * (4 + 4 + 4) = 49152.
  stats.SetScreenParams(64, 64, 4, 4, 4, 0);
  EXPECT_EQ(stats.screenBytes, 49152);
  stats.SetScreenParams(100, 10, 4, 2, 4, 4);
  // The 2-byte buffer counts once per pixel and the two 4-byte ones once per sample: 2 + (4 + 4) *
  // 4 = 34 bytes, times 1000 pixels.
  EXPECT_EQ(stats.screenBytes, 100 * (2 + 8 * 4) * 10);
  EXPECT_EQ(stats.screenAA, 4);
}

// The record every back end reads: 168 bytes, the fields where they belong.
TEST(VertexUploadData, HasTheSharedLayout)
{
  // Six 8-byte pointers (48), the stride (4), four 16-byte streams (64), six 8-byte formats (48)
  // and the count (4) add up to 168, so the pointers must be 64 bits wide.
  EXPECT_EQ(sizeof(VertexUploadData), 168u);
  EXPECT_EQ(offsetof(VertexUploadData, channelData), 0u);
  EXPECT_EQ(offsetof(VertexUploadData, commonStride), 48u);
  EXPECT_EQ(offsetof(VertexUploadData, streams), 52u);
  EXPECT_EQ(sizeof(VertexUploadData::streams[0]), 16u);
  EXPECT_EQ(offsetof(VertexUploadData, channelFormats), 116u);
  EXPECT_EQ(sizeof(VertexUploadData::channelFormats[0]), 8u);
  EXPECT_EQ(offsetof(VertexUploadData, vertexCount), 164u);
}

TEST(VertexUploadData, StrideSizeAndInterleavingFollowTheChannels)
{
  // Position, uv0 and tangent: 12 + 8 + 16 bytes per vertex.
  float positions[3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  float uvs[3 * 2] = {10, 11, 12, 13, 14, 15};
  float tangents[3 * 4] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
  VertexUploadData data;
  data.channelData[kShaderChannelVertex] = positions;
  data.channelData[kShaderChannelTexCoord0] = uvs;
  data.channelData[kShaderChannelTangent] = tangents;
  data.vertexCount = 10;
  EXPECT_EQ(data.GetStride(), 36);
  EXPECT_EQ(data.GetDataSize(), 360);

  // The arrays hold three vertices, so the count has to come down from 10 before the copy reads
  // them.
  data.vertexCount = 3;
  float out[3 * 9] = {};
  EXPECT_EQ(data.CopyInterleaved(out), 36);
  // Channels follow each other within a vertex as position, uv0, tangent; the second vertex is 4 5
  // 6, 12 13, 24 to 27.
  const float expected[3 * 9] = {1, 2, 3, 10, 11, 20, 21, 22, 23, 4, 5, 6, 12, 13, 24, 25, 26, 27, 7, 8, 9, 14, 15, 28, 29, 30, 31};
  for (int i = 0; i < 27; ++i)
    EXPECT_EQ(out[i], expected[i]) << i;

  // With a common stride every channel is read that far apart.
  float interleaved[2 * 9];
  for (int i = 0; i < 18; ++i)
    interleaved[i] = float(i);
  VertexUploadData common;
  common.commonStride = 36;
  common.channelData[kShaderChannelVertex] = interleaved;
  // The uv starts after 3 position floats and the tangent after 2 more. With 36 bytes, or 9
  // floats, between vertices, the second uv is read at float 3 + 9 = 12.
  common.channelData[kShaderChannelTexCoord0] = interleaved + 3;
  common.channelData[kShaderChannelTangent] = interleaved + 5;
  common.vertexCount = 2;
  float copy[18] = {};
  EXPECT_EQ(common.CopyInterleaved(copy), 36);
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(copy[i], float(i)) << i;

  VertexUploadData none;
  // With no channel set the stride is 0.
  EXPECT_EQ(none.CopyInterleaved(copy), 0);
}

// Described back, interleaved vertices read as they were written: a copy of the
// description gives the same bytes again.
TEST(VertexUploadData, AnInterleavedBlockDescribedBackCopiesToItself)
{
  float interleaved[2 * 9];
  for (int i = 0; i < 18; ++i)
    interleaved[i] = float(i);
  const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent);
  // Only the mask tells which channels are present; their offsets follow from the default sizes,
  // 12 bytes for the position and 12 + 8 = 20 up to the tangent.
  VertexUploadData described = VertexUploadData::DescribeInterleaved(reinterpret_cast<uint8_t*>(interleaved), mask, 36, 2);
  EXPECT_EQ(described.GetChannelMask(), mask);
  EXPECT_EQ(described.channelData[kShaderChannelTexCoord0], static_cast<void*>(interleaved + 3));
  EXPECT_EQ(described.channelData[kShaderChannelTangent], static_cast<void*>(interleaved + 5));
  EXPECT_EQ(described.vertexCount, 2);
  float copy[18] = {};
  EXPECT_EQ(described.CopyInterleaved(copy), 36);
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(copy[i], float(i)) << i;
}

TEST(IndexUploadData, NoPointerMeansNoBytes)
{
  IndexUploadData data;
  data.indexCount = 100;
  EXPECT_EQ(data.GetDataSize(), 0);
  uint16_t indices[4] = {};
  data.indices = indices;
  // The size is the count times two bytes, 100 * 2, though the array itself holds only four
  // indices.
  EXPECT_EQ(data.GetDataSize(), 200);
}
