#pragma once
// A vertex buffer that draws nothing. Marked for mapped updates it keeps an
// interleaved CPU copy of its vertices so that mapping (skinning) still works.

#include "Runtime/GfxDevice/VBO.h"

class NullVBO : public VBO
{
public:
  NullVBO() = default;
  ~NullVBO() override;

  void UpdateVertexData(const VertexUploadData& data) override;
  void UpdateIndexData(const IndexUploadData& data) override {}
  void DrawVBO(const ChannelAssignments&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void DrawCustomIndexed(const ChannelAssignments&, const uint16_t*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                         uint32_t) override {}
  bool MapVertexStream(VertexUploadData& out) override;
  void UnmapVertexStream() override { m_Mapped = false; }
  bool IsVertexBufferLost() const override { return false; }
  int GetRuntimeMemorySize() const override { return 0; }

private:
  VertexUploadData m_Data;
  void* m_Copy = nullptr;
  int m_CopySize = 0;
};
