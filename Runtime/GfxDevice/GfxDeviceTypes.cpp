/*
 * Computes vertex sizes, primitive counts and the frame statistics' reset and screen memory
 * figures.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include <algorithm>
#include <cstring>

int GetVertexChannelSize(int channel)
{
  static const int kSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
  // No range check: channel must be 0 to 5.
  return kSizes[channel];
}

int GetVertexStrideForChannels(uint32_t channelMask)
{
  int stride = 0;
  // Mask 0x0B (position, normal, first texture coordinate) gives 12 + 12 + 8 = 32; bits above 5
  // are ignored.
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
    if (channelMask & (1u << channel))
      stride += GetVertexChannelSize(channel);
  return stride;
}

int CountPrimitives(GfxPrimitiveType type, int vertexCount)
{
  switch (type)
  {
  case kPrimitiveTriangles: return vertexCount / 3;
  case kPrimitiveTriangleStripDeprecated: return vertexCount > 2 ? vertexCount - 2 : 0;
  // Counts two triangles per complete quad: 10 vertices give 4.
  case kPrimitiveQuads: return (vertexCount / 4) * 2;
  case kPrimitiveLines: return vertexCount / 2;
  default: return 0;
  }
}

void GfxFrameStats::ResetCounters()
{
  renderTextureSwitches = 0;
  vertexUploads = vertexUploadBytes = 0;
  indexUploads = indexUploadBytes = 0;
  drawCalls = triangles = primitives = vertices = 0;
  batches = batchedDrawCalls = batchedTriangles = batchedVertices = 0;
  batchTime = 0;
  shadowCasters = 0;
  renderLoopTime = 0.0;
}

void GfxFrameStats::SetScreenParams(int width, int height, int bytesA, int bytesB, int bytesC, int samples)
{
  screenWidth = width;
  screenHeight = height;
  screenAA = samples;
  // Zero samples count as one: 100 x 50 with 4 bytes each gives 100 * (4 + 8 * 1) * 50 = 60000.
  screenBytes = width * (bytesB + (bytesA + bytesC) * std::max(1, samples)) * height;
}
