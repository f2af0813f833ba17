#pragma once
// Vertex and index buffers of a device. Meshes live in VBOs made by the device;
// per-frame geometry goes through the device's one DynamicVBO.

#include <cstdint>
#include "Runtime/GfxDevice/VertexStreams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

struct ChannelAssignments;

struct VertexChannelFormat
{
  uint8_t format;
  uint8_t dimension;
  uint8_t stream;
  uint8_t offset;
  uint32_t reserved;
};

// A stream description as the upload record holds it: the mesh's StreamInfo in 16 bytes.
struct VertexUploadStream
{
  StreamInfo info = {};
  uint8_t reserved[16 - sizeof(StreamInfo)] = {};
};
static_assert(sizeof(VertexUploadStream) == 16);

// What the mesh code hands over for a vertex upload (and what mapping hands back):
// 168 bytes, laid out as every back end reads it.
struct VertexUploadData
{
  void* channelData[kShaderChannelCount] = {};   // null: channel absent
  int32_t commonStride = 0;                      // 0: each channel packed at its own size
  VertexUploadStream streams[kMaxVertexStreams] = {};
  VertexChannelFormat channelFormats[kShaderChannelCount] = {};
  int32_t vertexCount = 0;

  // Inline: the batch asks it of every mesh it appends.
  uint32_t GetChannelMask() const
  {
    uint32_t mask = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
      mask |= channelData[channel] != nullptr ? 1u << channel : 0u;
    return mask;
  }
  int GetStride() const;       // sum of the present channels' sizes
  int GetDataSize() const;     // stride x vertex count
  // The source step of a channel: the common stride, else its own size.
  int GetSourceStride(int channel) const { return commonStride != 0 ? commonStride : GetVertexChannelSize(channel); }
  // Writes the vertices interleaved in channel order; returns the stride written.
  int CopyInterleaved(void* destination) const;
  // The record of vertices interleaved at base as CopyInterleaved writes them: the
  // channels of mask in channel order, stride bytes a vertex (what mapping hands back).
  static VertexUploadData DescribeInterleaved(uint8_t* base, uint32_t mask, int stride, int vertexCount);
};

static_assert(sizeof(VertexUploadData) == 168);

struct IndexUploadData
{
  const void* indices = nullptr;
  uint32_t reserved = 0;
  int32_t indexCount = 0;
  int32_t bytesPerIndex = 2;

  int GetDataSize() const { return indices == nullptr ? 0 : indexCount * bytesPerIndex; }
};

class VBO
{
public:
  VBO();
  virtual ~VBO();   // leaves the device's list
  VBO(const VBO&) = delete;
  VBO& operator=(const VBO&) = delete;

  virtual void UpdateVertexData(const VertexUploadData& data) = 0;
  virtual void UpdateIndexData(const IndexUploadData& data) = 0;
  // The further arguments come from the mesh drawing code and pass through.
  virtual void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                       uint32_t firstVertex, uint32_t vertexCount, uint32_t extra0, uint32_t extra1, uint32_t extra2) = 0;
  virtual void DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                 uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t vertexCount,
                                 uint32_t extra0, uint32_t extra1, uint32_t extra2) = 0;
  virtual void RecreateAfterContextChange() {}
  virtual bool ReservedQuery() const { return false; }
  // Maps the vertex buffer for writing and describes the mapping in out.
  virtual bool MapVertexStream(VertexUploadData& out) = 0;
  virtual void UnmapVertexStream() = 0;
  virtual bool IsVertexBufferLost() const = 0;
  virtual bool IsMapped() const { return m_Mapped; }
  virtual void SetVertexStreamMode(int mode) { m_VertexStreamMode = mode; }
  // Keep a CPU copy of the vertex data so that mapping works without the API.
  virtual void MarkForMappedUpdates() { m_MappedUpdates = true; }
  virtual int GetRuntimeMemorySize() const = 0;
  virtual void ReleaseDeviceResources() {}
  virtual void ReservedBackendOperation() {}

  int GetVertexStride() const { return m_VertexStride; }
  bool IsMarkedForMappedUpdates() const { return m_MappedUpdates; }
  int GetVertexStreamMode() const { return m_VertexStreamMode; }

  IntrusiveListNode m_ListNode;   // in the device's VBO list

protected:
  int m_VertexStride = 0;
  bool m_Mapped = false;
  bool m_MappedUpdates = false;
  int m_VertexStreamMode = 0;   // 0 static, 1 dynamic
};

// Render modes of a dynamic chunk; 0 and 3 are indexed.
enum DynamicVBORenderMode
{
  kDrawIndexedTriangles = 0,
  kDrawTriangleStrip = 1,
  kDrawQuads = 2,
  kDrawIndexedTriangleStrip = 3
};

class DynamicVBO
{
public:
  DynamicVBO() = default;
  virtual ~DynamicVBO() = default;
  DynamicVBO(const DynamicVBO&) = delete;
  DynamicVBO& operator=(const DynamicVBO&) = delete;

  // Room for maxVertices of the mask's stride (and maxIndices 16-bit indices for the
  // indexed modes); false when it cannot be had.
  virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode,
                        void** outVertices, void** outIndices) = 0;
  virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
  virtual void DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument) = 0;
  virtual void RecreateAfterContextChange() {}

protected:
  uint32_t m_LastChunkShaderChannelMask = 0;
  uint32_t m_LastChunkStride = 0;
  uint32_t m_LastChunkVertices = 0;
  uint32_t m_LastChunkIndices = 0;
  int32_t m_LastRenderMode = 0;
  bool m_LendedChunk = false;
};
