/*
 * Lends out scratch memory for vertices and 16-bit indices, then draws what was written there
 * through client arrays. The calls run GetChunk, fill, ReleaseChunk, DrawChunk: the first records
 * the mask, mode and stride, the second the counts and channel pointers, and the draw reads them
 * all. Both blocks are reused by the next chunk, so a chunk must be drawn before another is
 * requested.
 */
#include "Runtime/GfxDevice/opengl/ClientMemoryDynamicVBO.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/ArbBufferVBO.h"
#include "Runtime/GfxDevice/opengl/ClientMemoryVBO.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"

#include <cstdlib>

namespace
{
bool IsIndexed(int mode) { return mode == kDrawIndexedTriangles || mode == kDrawIndexedTriangleStrip; }

// Old contents are not carried over, because the block is freed before the larger one is
// allocated. A request that fits returns the same block, so capacity never shrinks.
template<typename T>
T* Grow(T* block, size_t& capacity, size_t bytes)
{
  if (capacity >= bytes)
    return block;
  std::free(block);
  capacity = bytes;
  return static_cast<T*>(std::malloc(bytes));
}
}

ClientMemoryDynamicVBO::~ClientMemoryDynamicVBO()
{
  std::free(m_Vertices);
  std::free(m_Indices);
}

bool ClientMemoryDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode,
                                      void** outVertices, void** outIndices)
{
  m_LendedChunk = true;
  m_LastChunkShaderChannelMask = channelMask;
  m_LastRenderMode = mode;
  m_LastChunkStride = uint32_t(GetVertexStrideForChannels(channelMask & 63u));
  // A request for zero vertices still reserves room for 8, so a 24-byte stride gives 192 bytes.
  const size_t vertexBytes = size_t(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride;
  m_Vertices = Grow(m_Vertices, m_VertexCapacity, vertexBytes);
  if (outVertices != nullptr)
    *outVertices = m_Vertices;
  // For non-indexed modes, or when no indices are requested, *outIndices is left untouched.
  if (IsIndexed(mode) && maxIndices > 0)
  {
    m_Indices = Grow(m_Indices, m_IndexCapacity, size_t(maxIndices) * 2);
    if (outIndices != nullptr)
      *outIndices = m_Indices;
  }
  return m_Vertices != nullptr;
}

void ClientMemoryDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
  m_LendedChunk = false;
  m_LastChunkVertices = actualVertices;
  m_LastChunkIndices = actualIndices;
  // An empty chunk clears the mask, which is what DrawChunk tests to skip the draw.
  if (actualVertices == 0 || (IsIndexed(m_LastRenderMode) && actualIndices == 0))
  {
    m_LastChunkShaderChannelMask = 0;
    return;
  }
  // Vertices are interleaved, so each pointer is the channel's place within the first vertex. If
  // channel 0 takes 12 bytes and channel 1 is also present, channel 1 starts at byte 12.
  size_t offset = 0;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    if (!(m_LastChunkShaderChannelMask & (1u << channel)))
    {
      m_Channels[channel] = nullptr;
      continue;
    }
    m_Channels[channel] = m_Vertices + offset;
    offset += size_t(GetVertexChannelSize(channel));
  }
}

void ClientMemoryDynamicVBO::DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument)
{
  if (m_LastChunkShaderChannelMask == 0)
    return;
  SetupClientArraysForDrawGL(channels, m_Channels, int(m_LastChunkStride), m_LastChunkShaderChannelMask);
  switch (m_LastRenderMode)
  {
  case kDrawTriangleStrip: gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(m_LastChunkVertices)); break;
  case kDrawQuads: gGL.glDrawArrays(GL_QUADS, 0, GLsizei(m_LastChunkVertices)); break;
  default:
    // The setup above unbinds the buffer objects, so m_Indices is read as a client address and not
    // as an offset into an element buffer.
    gGL.glDrawElements(m_LastRenderMode == kDrawIndexedTriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, GLsizei(m_LastChunkIndices),
                       GL_UNSIGNED_SHORT, m_Indices);
    break;
  }
  GfxDeviceGL* device = GetGfxDeviceGL();
  if (device != nullptr && device->GetFrameStats().collecting)
  {
    GfxFrameStats& stats = device->GetFrameStats();
    ++stats.drawCalls;
    stats.triangles += int(drawArgument);
    stats.primitives += int(drawArgument);
    stats.vertices += int(m_LastChunkVertices);
  }
}
