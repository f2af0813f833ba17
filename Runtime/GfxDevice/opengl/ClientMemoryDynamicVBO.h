#pragma once
// The OpenGL device's dynamic buffer (particles, GUI, batches), whatever the driver
// offers: chunks written into two client-memory blocks that only grow, drawn from
// client arrays.

#include "Runtime/GfxDevice/VBO.h"

class ClientMemoryDynamicVBO : public DynamicVBO
{
public:
  ClientMemoryDynamicVBO() = default;
  ~ClientMemoryDynamicVBO() override;

  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices,
                void** outIndices) override;
  void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
  // drawArgument: the triangle count for the statistics.
  void DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument) override;

  size_t GetVertexCapacity() const { return m_VertexCapacity; }
  size_t GetIndexCapacity() const { return m_IndexCapacity; }

private:
  void* m_Channels[kShaderChannelCount] = {};
  uint8_t* m_Vertices = nullptr;
  size_t m_VertexCapacity = 0;
  uint16_t* m_Indices = nullptr;
  size_t m_IndexCapacity = 0;
};
