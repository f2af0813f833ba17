#pragma once
// A mesh in Direct3D 11 buffers: its vertices interleaved in channel order in one
// vertex buffer (dynamic when the stream mode is 1), its 16-bit indices in one index
// buffer; drawn indexed through the device's input layout for its channel mask.
// The dynamic VBO of this device hands out no chunks.

#include "Platform/Direct3D11/D3D11Interfaces.h"
#include "Runtime/GfxDevice/VBO.h"

class D3D11VBO : public VBO
{
public:
  D3D11VBO() = default;
  ~D3D11VBO() override;

  void UpdateVertexData(const VertexUploadData& data) override;
  void UpdateIndexData(const IndexUploadData& data) override;
  void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
               uint32_t firstVertex, uint32_t vertexCount, uint32_t extra0, uint32_t extra1, uint32_t extra2) override;
  void DrawCustomIndexed(const ChannelAssignments&, const uint16_t*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                         uint32_t) override {}
  bool MapVertexStream(VertexUploadData& out) override;
  void UnmapVertexStream() override;
  bool IsVertexBufferLost() const override { return m_VertexBuffer == nullptr; }
  int GetRuntimeMemorySize() const override { return int(m_VertexSize + m_IndexSize); }

  ID3D11Buffer* GetVertexBuffer() const { return m_VertexBuffer; }
  ID3D11Buffer* GetIndexBuffer() const { return m_IndexBuffer; }
  uint32_t GetChannelMask() const { return m_ChannelMask; }

private:
  ID3D11Buffer* m_VertexBuffer = nullptr;
  ID3D11Buffer* m_IndexBuffer = nullptr;
  ID3D11Buffer* m_MapStaging = nullptr;   // while a static buffer is mapped
  uint32_t m_VertexSize = 0, m_IndexSize = 0;
  uint32_t m_ChannelMask = 0;
};

class D3D11DynamicVBO : public DynamicVBO
{
public:
  bool GetChunk(uint32_t, uint32_t, uint32_t, DynamicVBORenderMode, void** outVertices, void** outIndices) override
  {
    if (outVertices != nullptr)
      *outVertices = nullptr;
    if (outIndices != nullptr)
      *outIndices = nullptr;
    return false;
  }
  void ReleaseChunk(uint32_t, uint32_t) override {}
  void DrawChunk(const ChannelAssignments&, uint32_t) override {}
};
