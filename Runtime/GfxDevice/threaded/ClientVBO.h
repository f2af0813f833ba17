#pragma once
// A vertex buffer made through the threaded client: it stands for a real VBO on the
// rendering thread and turns its operations into commands; without a worker thread,
// or while the main thread owns the device, it calls a real VBO directly.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;

class ClientVBO : public VBO
{
public:
  explicit ClientVBO(GfxDeviceClient& client);
  ~ClientVBO() override;

  void UpdateVertexData(const VertexUploadData& data) override;
  void UpdateIndexData(const IndexUploadData& data) override;
  void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
               uint32_t firstVertex, uint32_t vertexCount, uint32_t extra0, uint32_t extra1, uint32_t extra2) override;
  void DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                         uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t vertexCount, uint32_t extra0, uint32_t extra1,
                         uint32_t extra2) override;
  void RecreateAfterContextChange() override;
  bool MapVertexStream(VertexUploadData& out) override;
  void UnmapVertexStream() override;
  bool IsVertexBufferLost() const override;
  void SetVertexStreamMode(int mode) override;
  void MarkForMappedUpdates() override;
  int GetRuntimeMemorySize() const override;
  void ReleaseDeviceResources() override;

  VBOCell* GetCell() const { return m_Cell; }
  const dynamic_array<uint8_t>& GetMappedCopy() const { return m_MappedCopy; }

private:
  bool Writes() const;
  // The CPU copy as one interleaved stream of the present channels.
  void LayoutMappedStream(VertexUploadData& out);

  GfxDeviceClient& m_Client;
  VBOCell* m_Cell;
  VBO* m_DirectVBO;
  bool m_ChannelPresent[kShaderChannelCount];
  dynamic_array<uint8_t> m_MappedCopy;
  bool m_Lost;
  // The bytes of the last uploads, so the size query never waits for the worker.
  int m_VertexBytes;
  int m_IndexBytes;
};
