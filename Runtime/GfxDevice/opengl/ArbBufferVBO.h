#pragma once
// A mesh in buffer objects: its vertices interleaved in one array buffer from byte
// 32 (so that offset 0 can mean "channel absent"), its 16-bit indices in one element
// buffer. Made by the OpenGL device when the driver has buffer objects.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"

class ArbBufferVBO : public VBO
{
public:
  enum { kVertexDataOffset = 32 };
  ArbBufferVBO() = default;
  ~ArbBufferVBO() override;

  void UpdateVertexData(const VertexUploadData& data) override;
  void UpdateIndexData(const IndexUploadData& data) override;
  void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
               uint32_t firstVertex, uint32_t vertexCount, uint32_t extra0, uint32_t extra1, uint32_t extra2) override;
  void DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                         uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t vertexCount, uint32_t extra0, uint32_t extra1,
                         uint32_t extra2) override;
  bool MapVertexStream(VertexUploadData& out) override;
  void UnmapVertexStream() override;
  bool IsVertexBufferLost() const override { return false; }
  int GetRuntimeMemorySize() const override { return m_ArraySize + m_ElementSize; }

  // False when the last vertex update could not map the buffer.
  bool LastUpdateSucceeded() const { return m_UpdateOK; }
  int GetChannelOffset(int channel) const { return m_ChannelOffsets[channel]; }
  GLuint GetArrayBuffer() const { return m_ArrayBuffer; }
  GLuint GetElementBuffer() const { return m_ElementBuffer; }

private:
  void Draw(const ChannelAssignments& channels, const void* indices, uint32_t indexCount, bool strip, uint32_t vertexCount);

  int m_VertexCount = 0;
  int m_ChannelOffsets[kShaderChannelCount] = {};
  GLuint m_ArrayBuffer = 0;
  GLuint m_ElementBuffer = 0;
  int m_ArraySize = 0;
  int m_ElementSize = 0;
  bool m_UpdateOK = true;
};

// glDrawElements of 16-bit indices in pieces of at most 63000; a strip's next piece
// starts two indices back so that it goes on without a gap.
void DrawElementsInPiecesGL(bool strip, uint32_t indexCount, const void* indices);
enum { kMaxIndicesPerDrawGL = 63000 };
// One draw into the real device's statistics.
void CountDrawGL(uint32_t indexCount, bool strip, uint32_t vertexCount);
