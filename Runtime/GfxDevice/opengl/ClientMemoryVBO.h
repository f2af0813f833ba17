#pragma once
// A mesh drawn from client-side arrays that point into the mesh's own memory, or into
// a copy this buffer keeps once it is a skinning destination (dynamic). Made by the
// OpenGL device when the driver has no buffer objects.

#include "Runtime/GfxDevice/VBO.h"

class ClientMemoryVBO : public VBO
{
public:
  ClientMemoryVBO() = default;
  ~ClientMemoryVBO() override;

  void UpdateVertexData(const VertexUploadData& data) override;
  void UpdateIndexData(const IndexUploadData& data) override;
  void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
               uint32_t firstVertex, uint32_t vertexCount, uint32_t extra0, uint32_t extra1, uint32_t extra2) override;
  void DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                         uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t vertexCount, uint32_t extra0, uint32_t extra1,
                         uint32_t extra2) override;
  bool MapVertexStream(VertexUploadData& out) override;
  void UnmapVertexStream() override { m_Mapped = false; }
  bool IsVertexBufferLost() const override { return false; }
  int GetRuntimeMemorySize() const override { return m_CopySize; }

private:
  bool IsDynamic() const { return m_MappedUpdates || m_VertexStreamMode == 1; }

  uint8_t* m_Copy = nullptr;
  int m_CopySize = 0;
  VertexUploadData m_Layout;
  const uint8_t* m_Indices = nullptr;
  int m_IndexCount = 0;
};

// Draws client arrays (pointer per channel, common stride or each channel's size),
// only for the channels in channelMask; the caller issues the GL draw after it.
void SetupClientArraysForDrawGL(const ChannelAssignments& channels, void* const pointers[6], int commonStride, uint32_t channelMask);
