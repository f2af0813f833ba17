#pragma once
// The Direct3D 9 device's per-frame geometry: two dynamic default-pool buffers used
// as rings (chunks appended with no-overwrite locks, a chunk that does not fit
// discards the buffer and starts at 0), and the shared quads index buffer.

#include "Platform/Direct3D9/D3D9Interfaces.h"
#include "Runtime/GfxDevice/VBO.h"

class D3D9DynamicVBO : public DynamicVBO
{
public:
  enum { kInitialVertexBytes = 1048576, kInitialIndexBytes = 65536, kQuadsPerIndexBuffer = 16380 };
  D3D9DynamicVBO();
  ~D3D9DynamicVBO() override;
  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices, void** outIndices) override;
  void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
  void DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument) override;

  uint32_t GetVertexCapacity() const { return m_VertexCapacity; }
  uint32_t GetVertexWriteOffset() const { return m_VertexOffset; }

private:
  IDirect3DVertexDeclaration9* DeclarationFor(uint32_t channelMask);
  bool MakeQuadIndices();

  IDirect3DVertexBuffer9* m_VertexBuffer = nullptr;
  IDirect3DIndexBuffer9* m_IndexBuffer = nullptr;
  IDirect3DIndexBuffer9* m_QuadIndices = nullptr;
  bool m_QuadsFailed = false;
  uint32_t m_VertexCapacity = kInitialVertexBytes, m_IndexCapacity = kInitialIndexBytes;
  uint32_t m_VertexOffset = 0, m_IndexOffset = 0;
  uint32_t m_FirstVertex = 0, m_FirstIndex = 0;
};
