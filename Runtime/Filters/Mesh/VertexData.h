#pragma once
// The per-vertex attributes of a mesh: up to six channels in one block, arranged
// in up to four interleaved streams. Channel c of vertex i lives at
// m_Data + m_Channels[c].offset + i * m_Channels[c].stride.

#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/VertexStreams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"

enum VertexChannelMask : uint32_t
{
  kVertexChannelMaskVertex = 1u << kShaderChannelVertex,
  kVertexChannelMaskNormal = 1u << kShaderChannelNormal,
  kVertexChannelMaskColor = 1u << kShaderChannelColor,
  kVertexChannelMaskTexCoord0 = 1u << kShaderChannelTexCoord0,
  kVertexChannelMaskTexCoord1 = 1u << kShaderChannelTexCoord1,
  kVertexChannelMaskTangent = 1u << kShaderChannelTangent,
  kVertexChannelMaskAll = 0x3F
};

struct ChannelInfo
{
  uint32_t offset = 0xFFFFFFFFu;   // absent
  uint32_t stride = 0;
  bool IsPresent() const { return offset != 0xFFFFFFFFu; }
};

struct ChannelInfoArray
{
  ChannelInfo channels[kShaderChannelCount];
};

// The serialized form of one stream: four UInt32.
struct StreamInfoFields
{
  uint32_t channelMask = 0, offset = 0, stride = 0, align = 16;
  static const char* GetTypeString() { return "StreamInfo"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.TransferWithTypeString(channelMask, "channelMask", "UInt32", kHideInEditorMask);
    transfer.TransferWithTypeString(offset, "offset", "UInt32", kHideInEditorMask);
    transfer.TransferWithTypeString(stride, "stride", "UInt32", kHideInEditorMask);
    transfer.TransferWithTypeString(align, "align", "UInt32", kHideInEditorMask);
  }
};

// Copies the channels of mask for count vertices between two layouts.
void CopyVertexChannels(const void* source, uint32_t count, const ChannelInfoArray& sourceChannels, void* destination,
                        const ChannelInfoArray& destinationChannels, uint32_t mask);

class VertexData
{
public:
  VertexData();
  ~VertexData();
  VertexData(const VertexData&) = delete;
  VertexData& operator=(const VertexData&) = delete;

  // The layout rule; null template = the default streams. Sets m_Streams and
  // m_VertexSize only; returns the data size.
  uint32_t ComputeStreamLayout(const StreamInfoArray* templateStreams, uint32_t channels, uint32_t vertexCount);
  void ComputeChannels(ChannelInfoArray& out, uint32_t channels) const;
  void Resize(uint32_t vertexCount, uint32_t channels, const StreamInfoArray* templateStreams = nullptr);
  void Swap(VertexData& other);
  // Reverses the bytes of every float component; colours stay as they are.
  void SwapEndianness();
  // A copy of other (layout and bytes).
  void CopyFrom(const VertexData& other);

  template<class TransferFunction>
  void Transfer(TransferFunction& transfer);
  static const char* GetTypeString() { return "VertexData"; }

  uint32_t GetChannelMask() const { return m_CurrentChannels; }
  uint32_t GetVertexCount() const { return m_VertexCount; }
  uint32_t GetDataSize() const { return m_DataSize; }
  uint64_t GetVertexSize() const { return m_VertexSize; }
  uint8_t* GetDataPtr() { return m_Data; }
  const uint8_t* GetDataPtr() const { return m_Data; }
  const StreamInfoArray& GetStreams() const { return m_Streams; }
  const ChannelInfoArray& GetChannels() const { return m_Channels; }
  const ChannelInfo& GetChannel(int c) const { return m_Channels.channels[c]; }
  bool HasChannel(int c) const { return (m_CurrentChannels & (1u << c)) != 0 && m_Channels.channels[c].IsPresent(); }
  // First element of a channel, null when absent.
  uint8_t* GetChannelPointer(int c) { return HasChannel(c) && m_Data != nullptr ? m_Data + m_Channels.channels[c].offset : nullptr; }
  const uint8_t* GetChannelPointer(int c) const { return HasChannel(c) && m_Data != nullptr ? m_Data + m_Channels.channels[c].offset : nullptr; }
  int GetNonEmptyStreamCount() const;

  // Whether a block of dataSize bytes holds every stream of a layout of the masks
  // and aligns given, for vertexCount vertices (computed in 64 bits).
  static bool StoredLayoutFits(const StreamInfoFields* streams, uint32_t channels, uint32_t vertexCount, uint64_t dataSize);

private:
  uint32_t LaidOutChannels() const;
  void AllocateBlock(uint32_t size);
  void FreeBlock();
  // After a read: refuses a block the layout does not fit, and moves data stored in
  // several streams into the default single stream.
  void FinishRead(const StreamInfoFields* stored, uint32_t channels, uint32_t previousChannels);

  StreamInfoArray m_Streams;
  ChannelInfoArray m_Channels;
  uint64_t m_VertexSize;
  uint8_t* m_Data;
  uint32_t m_CurrentChannels;
  uint32_t m_VertexCount;
  uint32_t m_DataSize;
};

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  static const char* const kStreamNames[kMaxVertexStreams] = {"m_Streams[0]", "m_Streams[1]", "m_Streams[2]", "m_Streams[3]"};
  uint32_t channels = m_CurrentChannels;
  transfer.TransferWithTypeString(channels, "m_CurrentChannels", "UInt32", kHideInEditorMask);
  uint32_t vertexCount = m_VertexCount;
  transfer.TransferWithTypeString(vertexCount, "m_VertexCount", "UInt32", kHideInEditorMask);
  StreamInfoFields streams[kMaxVertexStreams];
  for (int s = 0; s < kMaxVertexStreams; ++s)
  {
    streams[s].channelMask = m_Streams.streams[s].channelMask;
    streams[s].offset = m_Streams.streams[s].offset;
    streams[s].stride = m_Streams.streams[s].stride;
    streams[s].align = m_Streams.streams[s].align;
    transfer.Transfer(streams[s], kStreamNames[s], kNoTransferFlags);
  }
  if constexpr (TransferFunction::kIsReading)
  {
    const uint32_t previousChannels = m_CurrentChannels;
    if (vertexCount != 0 && channels == 0)
      for (const StreamInfoFields& s : streams)
        channels |= s.channelMask;
    SInt32 size = 0;
    transfer.TransferBlobHeader(size, "m_DataSize", kHideInEditorMask);
    FreeBlock();
    m_VertexCount = vertexCount;
    m_DataSize = size > 0 ? uint32_t(size) : 0;
    AllocateBlock(m_DataSize);
    transfer.TransferBlobBytes(size, m_Data);
    FinishRead(streams, channels, previousChannels);
  }
  else
  {
    SInt32 size = SInt32(m_DataSize);
    transfer.TransferBlobHeader(size, "m_DataSize", kHideInEditorMask);
    transfer.TransferBlobBytes(size, m_Data);
  }
}
