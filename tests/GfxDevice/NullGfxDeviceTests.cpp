/*
 * Checks that the null device behaves enough like a real one for callers to run unchanged: queries
 * get neutral answers, matrices are tracked, and vertex buffers hand out real memory. Tests that
 * read the capability record or drive whole frames install the device as the current one, while
 * the others use a local device. The last test plays complete frames and compares the number of
 * live heap blocks, so a leak in any call of the frame shows up.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/Allocator/EngineAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"
#include "Runtime/Math/Quaternion.h"

TEST(NullGfxDevice, ReportsItselfAndAnswersEveryQueryNeutrally)
{
  // Installing the device also fills the global capability record that is read further down.
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
  EXPECT_FALSE(device.UsesOpenGLConventions());
  EXPECT_EQ(device.GetMaxBufferedFrames(), -1);
  EXPECT_EQ(gGraphicsCaps.rendererString, "Null Device");
  EXPECT_EQ(gGraphicsCaps.vendorString, "Zentu Technologies");
  EXPECT_EQ(gGraphicsCaps.apiVersionString, "NULL 1.0 [1.0]");
  EXPECT_EQ(gGraphicsCaps.videoMemoryMB, 64.0f);
  EXPECT_EQ(gGraphicsCaps.shaderLevel, 5);
  EXPECT_FALSE(device.IsTextureSizeSupported(1, 1)) << "render-texture sizes are never supported";

  EXPECT_TRUE(device.IsValidState());
  EXPECT_TRUE(device.HandleInvalidState());
  EXPECT_FALSE(device.IsScissorEnabled());
  EXPECT_FALSE(device.IsShaderActive(kShaderVertex));
  int viewport[4] = {-1, -1, -1, -1};
  device.SetViewport(10, 20, 30, 40);
  device.GetViewport(viewport);
  // The 30 by 40 viewport set above is not kept; the device reports a width of 1. The -1 values
  // beforehand show that the query does write its result.
  EXPECT_EQ(viewport[2], 1);
  EXPECT_EQ(device.CreateRenderColorSurface(1, 16, 16, 0, 0), nullptr);
  EXPECT_EQ(device.GetNativeDevicePointer(), nullptr);

  TextureCombinersHandle combiners = device.CreateTextureCombiners(2, nullptr, nullptr, false, false);
  EXPECT_NE(combiners, nullptr) << "passes are set up as if supported";
  device.DeleteTextureCombiners(combiners);
  // Deleting also clears the caller's handle.
  EXPECT_EQ(combiners, nullptr);
}

TEST(NullGfxDevice, EqualAndDifferentDescriptionsShareOneStateObject)
{
  NullGfxDevice device;
  GfxBlendState a, b;
  b.renderTargetWriteMask = kColorWriteR;
  EXPECT_EQ(device.CreateBlendState(a), device.CreateBlendState(a));
  // The two descriptions differ in their write mask, yet the same object comes back, so a state
  // object here cannot be used to read back what was asked for.
  EXPECT_EQ(device.CreateBlendState(a), device.CreateBlendState(b));
  GfxDepthState depth;
  depth.depthFunc = kFuncAlways;
  EXPECT_EQ(device.CreateDepthState(depth)->sourceState.depthFunc, kFuncLess) << "the shared object keeps the default description";
}

TEST(NullGfxDevice, ViewThenWorldGivesIdentityAndMatricesStayInvertible)
{
  NullGfxDevice device;
  Matrix4x4f world;
  world.MakeTRS(Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(2, 2, 2));
  Matrix4x4f view;
  view.MakeTranslation(Vector3f(0, 0, -10));
  device.SetWorldMatrix(world);
  device.SetViewMatrix(view);
  // Callers must therefore set the view first and the world after it.
  EXPECT_TRUE(device.GetWorldMatrix().IsIdentity()) << "setting the view resets the world matrix";
  device.SetWorldMatrix(world);
  Matrix4x4f worldView;
  device.GetWorldViewMatrix(worldView);
  // The view is applied after the world: z becomes 3 - 10 = -7. The other order would scale the
  // view's offset as well and give 3 - 20 = -17.
  EXPECT_TRUE(MatricesNearlyEqual(worldView, view * world, 1e-5f));

  // Batch mode code inverts these every frame; they must never be singular.
  NullGfxDevice fresh;
  Matrix4x4f inverse;
  EXPECT_TRUE(InvertGeneralMatrix(fresh.GetViewMatrix(), inverse));
  EXPECT_TRUE(InvertGeneralMatrix(fresh.GetProjectionMatrix(), inverse));
  EXPECT_TRUE(InvertGeneralMatrix(fresh.GetDeviceProjectionMatrix(), inverse));
}

TEST(NullGfxDevice, ScreenshotSucceedsWithoutWriting)
{
  NullGfxDevice device;
  uint8_t pixels[16];
  // A fill pattern, so that any byte written by the screenshot would show.
  std::memset(pixels, 0xAB, sizeof(pixels));
  EXPECT_TRUE(device.CaptureScreenshot(0, 0, 2, 2, pixels));
  for (uint8_t p : pixels)
    EXPECT_EQ(p, 0xAB);
}

TEST(NullGfxDevice, DynamicChunkOfNoVerticesStillHoldsEight)
{
  NullGfxDevice device;
  NullDynamicVBO& vbo = static_cast<NullDynamicVBO&>(device.GetDynamicVBO());
  void* vertices = nullptr;
  // Starts as a non-null dummy, so the null checked below must come from GetChunk.
  void* indices = reinterpret_cast<void*>(1);
  const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  ASSERT_TRUE(vbo.GetChunk(mask, 0, 0, kDrawIndexedTriangles, &vertices, &indices));
  EXPECT_NE(vertices, nullptr);
  EXPECT_EQ(indices, nullptr) << "no indices asked for";
  EXPECT_EQ(vbo.GetChunkStride(), 16u);
  // Position and colour take 12 + 4 = 16 bytes, and room for eight vertices is kept even when none
  // are asked for.
  EXPECT_GE(vbo.GetVertexCapacity(), 8u * 16u);
  EXPECT_TRUE(vbo.IsLocked());
  vbo.ReleaseChunk(0, 0);
  EXPECT_FALSE(vbo.IsLocked());
  EXPECT_EQ(vbo.GetChunkChannelMask(), 0u) << "an empty release marks the chunk empty";

  ASSERT_TRUE(vbo.GetChunk(mask, 4, 6, kDrawIndexedTriangleStrip, &vertices, &indices));
  EXPECT_NE(indices, nullptr);
  // Four vertices were used but no index, so nothing could be drawn from this indexed chunk.
  vbo.ReleaseChunk(4, 0);
  EXPECT_EQ(vbo.GetChunkChannelMask(), 0u) << "an indexed chunk without indices is empty";
}

TEST(NullGfxDevice, MappedUpdatesHandOutPointersIntoTheCopy)
{
  NullGfxDevice device;
  VBO* vbo = device.CreateVBO();
  EXPECT_EQ(device.GetRegisteredVBOCount(), 1);
  // Asked for before the data is uploaded, so that the copy made by the update can be mapped
  // afterwards.
  vbo->MarkForMappedUpdates();
  float positions[2 * 3] = {1, 2, 3, 4, 5, 6};
  uint32_t colors[2] = {0x11223344u, 0x55667788u};
  VertexUploadData data;
  data.channelData[kShaderChannelVertex] = positions;
  data.channelData[kShaderChannelColor] = colors;
  data.vertexCount = 2;
  vbo->UpdateVertexData(data);

  VertexUploadData mapped;
  ASSERT_TRUE(vbo->MapVertexStream(mapped));
  EXPECT_TRUE(vbo->IsMapped());
  uint8_t* base = static_cast<uint8_t*>(mapped.channelData[kShaderChannelVertex]);
  ASSERT_NE(base, nullptr);
  // The copy is interleaved: the colour follows the 12 position bytes, and 16 bytes separate one
  // vertex from the next.
  EXPECT_EQ(static_cast<uint8_t*>(mapped.channelData[kShaderChannelColor]) - base, 12);
  EXPECT_EQ(mapped.commonStride, 16);
  EXPECT_EQ(vbo->GetVertexStride(), 16);
  EXPECT_EQ(mapped.channelData[kShaderChannelNormal], nullptr);
  float second[3];
  std::memcpy(second, base + 16, sizeof(second));
  EXPECT_EQ(second[0], 4.0f);
  uint32_t secondColor;
  // The second vertex starts at byte 16, so its colour is at 16 + 12 = 28.
  std::memcpy(&secondColor, base + 28, 4);
  EXPECT_EQ(secondColor, 0x55667788u);
  vbo->UnmapVertexStream();
  EXPECT_FALSE(vbo->IsMapped());

  device.DeleteVBO(vbo);
  EXPECT_EQ(device.GetRegisteredVBOCount(), 0);
}

namespace
{
// Sums the live blocks of all allocators the memory manager knows, so a block is counted whichever
// of them it came from.
int LiveBlocks()
{
  MemoryManager& manager = GetMemoryManager();
  int total = 0;
  for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    total += manager.GetAllocatorAt(i)->GetLiveBlockCount();
  return total;
}

// One frame as the player loop drives the device in batch mode.
void RunBatchModeFrame(GfxDevice& device, VBO& mesh, const VertexUploadData& meshData, const IndexBufferData& meshIndices)
{
  // Clears the counters of the frame before; without it they would add up over the thousand
  // frames.
  device.ResetFrameStats();
  device.BeginFrameStats();
  device.EnsureFrameBegun(false);
  const float clear[4] = {0, 0, 0, 1};
  device.Clear(kGfxClearAll, clear, 1.0f, 0);
  Matrix4x4f view;
  view.MakeTranslation(Vector3f(0, 0, -5));
  device.SetViewMatrix(view);
  device.SetProjectionMatrix(Matrix4x4f::Identity(), false);
  ChannelAssignments channels;
  channels.channelMask = 1;
  // Meshes are appended only if the device accepts the batch, and EndBatch is called only in that
  // case.
  if (device.BeginBatch(channels, 1, 64, 96, false))
  {
    for (int i = 0; i < 4; ++i)
    {
      Matrix4x4f world;
      world.MakeTranslation(Vector3f(float(i), 0, 0));
      // Four copies of the quad come to 16 vertices and 24 indices in one batch.
      device.AppendMeshToBatch(world, meshData, 0, 4, meshIndices, 0, 6);
    }
    device.EndBatch(0, 0);
  }
  device.BeginStaticBatching(channels, false);
  device.StaticBatchMesh(0, 4, meshIndices, 0, 6);
  device.EndStaticBatching(mesh, Matrix4x4f::Identity(), 0, 0, 0, 0);
  device.ImmediateShape(0, 0, 0, 1, kImmediateShapeCube);
  device.EndFrame();
  device.EndFrameStats();
  device.PresentFrame();
}
}

TEST(NullGfxDevice, ThousandBatchModeFramesDoNotGrowTheHeap)
{
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  float positions[4 * 3] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  VertexUploadData meshData;
  meshData.channelData[kShaderChannelVertex] = positions;
  meshData.vertexCount = 4;
  IndexBufferData meshIndices;
  meshIndices.indices = indices;
  meshIndices.count = 6;
  VBO* mesh = device.CreateVBO();
  mesh->UpdateVertexData(meshData);

  RunBatchModeFrame(device, *mesh, meshData, meshIndices);   // first-use buffers
  // Counted after one full frame, so buffers that are created once and reused do not look like
  // growth.
  const int before = LiveBlocks();
  for (int frame = 0; frame < 1000; ++frame)
    RunBatchModeFrame(device, *mesh, meshData, meshIndices);
  EXPECT_EQ(LiveBlocks(), before);
  // One batch from BeginBatch and one from static batching; the immediate cube adds none.
  EXPECT_EQ(device.GetFrameStats().batches, 2) << "the counters describe the last frame";
  device.DeleteVBO(mesh);
}
