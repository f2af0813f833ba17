/*
 * Declares a dynamic buffer that keeps the facts of its latest chunk readable after release, while
 * DrawChunk leaves everything untouched.
 */
#pragma once
// The null device's dynamic buffer: CPU memory handed out as chunks, drawn as nothing.

#include "Runtime/GfxDevice/VBO.h"

class NullDynamicVBO : public DynamicVBO
{
public:
  NullDynamicVBO() = default;
  ~NullDynamicVBO() override;

  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices,
                void** outIndices) override;
  void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
  void DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument) override {}

  // True from a successful GetChunk until ReleaseChunk.
  bool IsLocked() const { return m_LendedChunk; }
  uint32_t GetChunkStride() const { return m_LastChunkStride; }
  // Zero once a chunk has been released empty.
  uint32_t GetChunkChannelMask() const { return m_LastChunkShaderChannelMask; }
  // In bytes, unlike the released counts below.
  uint32_t GetVertexCapacity() const { return m_VertexCapacity; }
  uint32_t GetReleasedVertices() const { return m_LastChunkVertices; }
  uint32_t GetReleasedIndices() const { return m_LastChunkIndices; }

private:
  // Both blocks are owned here, reused from chunk to chunk and freed by the destructor.
  void* m_Vertices = nullptr;
  uint32_t m_VertexCapacity = 0;   // bytes
  uint16_t* m_Indices = nullptr;
  uint32_t m_IndexCapacity = 0;    // bytes
};
