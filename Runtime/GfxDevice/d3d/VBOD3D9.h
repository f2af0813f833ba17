#pragma once
// A mesh in Direct3D 9 buffers: its vertices interleaved in channel order in one
// vertex buffer (dynamic default pool in stream mode 1, else managed), its 16-bit
// indices in a managed index buffer. Draws with caller-supplied indices go through
// one shared dynamic index buffer used as a ring.

#include "Platform/Direct3D9/D3D9Interfaces.h"
#include "Runtime/GfxDevice/VBO.h"

class D3D9VBO : public VBO
{
public:
  enum { kMaxCustomIndices = 64000, kMaxCustomIndexBytes = 128000 };
  D3D9VBO() = default;
  ~D3D9VBO() override;

  void UpdateVertexData(const VertexUploadData& data) override;
  void UpdateIndexData(const IndexUploadData& data) override;
  void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
               uint32_t firstVertex, uint32_t vertexCount, uint32_t primitiveCount, uint32_t extra1, uint32_t extra2) override;
  void DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                         uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t statsVertexCount, uint32_t extra0, uint32_t extra1,
                         uint32_t extra2) override;
  bool MapVertexStream(VertexUploadData& out) override;
  void UnmapVertexStream() override;
  bool IsVertexBufferLost() const override { return m_VertexBuffer == nullptr; }
  int GetRuntimeMemorySize() const override { return int(m_VertexSize + m_IndexSize); }
  void ReleaseDeviceResources() override;

  uint32_t GetChannelMask() const { return m_ChannelMask; }
  uint32_t GetVertexCount() const { return m_VertexCount; }

private:
  // Stream, declaration, texture-coordinate sources and the per-draw preparation.
  bool PrepareDraw(IDirect3DDevice9* device, const ChannelAssignments& channels);
  void CountDraw(uint32_t primitives, uint32_t vertices);

  IDirect3DVertexBuffer9* m_VertexBuffer = nullptr;
  IDirect3DIndexBuffer9* m_IndexBuffer = nullptr;
  IDirect3DVertexDeclaration9* m_Declaration = nullptr;   // the device's, not held
  uint32_t m_VertexCount = 0;
  uint32_t m_ChannelMask = 0;
  uint32_t m_VertexSize = 0, m_IndexSize = 0;
};

// Releases the shared index buffer of caller-supplied indices (before a reset: it
// lives in the default pool).
void ReleaseSharedCustomIndexBuffer();
