/*
 * Lends two heap blocks, one of vertices and one of 16-bit indices, as chunks that nothing ever
 * draws. GetChunk sizes the blocks and records the mode, channel mask and stride; ReleaseChunk
 * ends the loan and records the counts used. A block is replaced only when a request outgrows it,
 * so successive chunks share the same memory and each overwrites the one before.
 */
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"
#include "Runtime/Allocator/MemoryManager.h"

NullDynamicVBO::~NullDynamicVBO()
{
  if (m_Vertices != nullptr)
    ENGINE_FREE(kMemDynamicGeometry, m_Vertices);
  if (m_Indices != nullptr)
    ENGINE_FREE(kMemDynamicGeometry, m_Indices);
}

namespace
{
bool EnsureBytes(void*& buffer, uint32_t& capacity, size_t bytes)
{
  // Growing drops the old contents: the block is freed before the new one is requested.
  if (bytes <= capacity && buffer != nullptr)
    return true;
  if (buffer != nullptr)
    ENGINE_FREE(kMemDynamicGeometry, buffer);
  // On a cache line: the batch writes whole vertices of 32 bytes, which then never
  // straddle two lines.
  buffer = ENGINE_MALLOC_ALIGNED(kMemDynamicGeometry, bytes, 64);
  // Zero after a failed allocation, so the next request tries again.
  capacity = buffer != nullptr ? uint32_t(bytes) : 0;
  return buffer != nullptr;
}

bool IsIndexed(int mode)
{
  return mode == kDrawIndexedTriangles || mode == kDrawIndexedTriangleStrip;
}
}

bool NullDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices,
                              void** outIndices)
{
  m_LastRenderMode = mode;
  m_LendedChunk = true;
  m_LastChunkShaderChannelMask = channelMask;
  m_LastChunkStride = uint32_t(GetVertexStrideForChannels(channelMask));
  // A request for no vertices is sized as 8, which is 256 bytes at a stride of 32.
  const size_t vertexBytes = size_t(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride;
  if (!EnsureBytes(m_Vertices, m_VertexCapacity, vertexBytes != 0 ? vertexBytes : 1))
  {
    m_LendedChunk = false;
    return false;
  }
  *outVertices = m_Vertices;
  if (outIndices != nullptr)
    *outIndices = nullptr;
  if (maxIndices != 0 && IsIndexed(mode))
  {
    // EnsureBytes needs a void* reference, so the result has to be copied back to m_Indices.
    void* indices = m_Indices;
    if (!EnsureBytes(indices, m_IndexCapacity, size_t(maxIndices) * 2))
    {
      // The old block is already freed here; clearing the pointer keeps the destructor from
      // freeing it twice.
      m_Indices = nullptr;
      m_LendedChunk = false;
      return false;
    }
    m_Indices = static_cast<uint16_t*>(indices);
    if (outIndices != nullptr)
      *outIndices = m_Indices;
  }
  return true;
}

void NullDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
  m_LendedChunk = false;
  m_LastChunkVertices = actualVertices;
  m_LastChunkIndices = actualIndices;
  // An empty chunk is marked by a zero mask: 12 vertices with 0 indices count as empty in an
  // indexed mode, but not in the others.
  if (actualVertices == 0 || (IsIndexed(m_LastRenderMode) && actualIndices == 0))
    m_LastChunkShaderChannelMask = 0;
}
