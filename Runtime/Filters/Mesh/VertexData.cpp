/*
 * Owns the block that holds a mesh's vertex attributes and handles its layout, resizing, copying
 * and reading back. LayoutStreams turns channel masks, aligns and a vertex count into stream
 * offsets and strides; ComputeChannels then derives the per-channel table that copies and element
 * access go through. Resize and FinishRead run these two steps in that order. The streams, channel
 * table, channel mask, vertex count and data size all describe the current block, so a change to
 * one has to go with the others and with m_Data.
 */
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/SerializationTypes.h"

namespace
{
  const size_t kVertexDataAlignment = 32;
  // Extra bytes behind each allocation. m_DataSize does not count them, and because of them even a
  // layout of zero bytes gets a real, non-null block.
  const size_t kVertexDataSlack = 16;

  // The rounding in LayoutStreams works with a bit mask, which is right for powers of two only: 16
  // & 15 is 0 and passes, 24 & 23 is 16 and fails.
  bool IsValidAlign(uint64_t align)
  {
    // Streams keep their alignment in a byte.
    return align != 0 && align <= 128 && (align & (align - 1)) == 0;
  }

  // Step 3 of the layout rule in 64 bits; false when the size does not fit 32 bits.
  bool LayoutStreams(StreamInfo* streams, uint32_t channels, uint32_t vertexCount, uint64_t& outSize, uint64_t& outVertexSize)
  {
    uint64_t size = 0, vertexSize = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
      StreamInfo& stream = streams[s];
      // The mask is narrowed in place, so a stream loses the channels not asked for, and a stream
      // left with none takes no space.
      stream.channelMask &= channels;
      stream.stride = uint8_t(CalculateStreamStride(stream.channelMask));
      stream.offset = 0;
      if (stream.channelMask != 0)
      {
        const uint64_t align = stream.align;
        // Rounds the running size up to the stream's align: after 72 bytes with an align of 16,
        // (72 + 15) & ~15 puts the next stream at 80.
        const uint64_t offset = (size + align - 1) & ~(align - 1);
        size = offset + uint64_t(stream.stride) * vertexCount;
        // Tested before the cast to 32 bits, which would wrap. On this exit the outputs are not
        // written and the later streams are not laid out.
        if (offset > 0xFFFFFFFFu)
          return false;
        stream.offset = uint32_t(offset);
        vertexSize += stream.stride;
      }
    }
    outSize = size;
    outVertexSize = vertexSize;
    return size <= 0xFFFFFFFFu;
  }
}

// Walks one channel at a time, stepping each side by its own stride, so the two layouts may differ
// in streams, order and spacing. A channel missing on either side is skipped and its destination
// bytes stay untouched. The blocks must not overlap, since the bytes move with memcpy.
void CopyVertexChannels(const void* source, uint32_t count, const ChannelInfoArray& sourceChannels, void* destination,
                        const ChannelInfoArray& destinationChannels, uint32_t mask)
{
  for (int c = 0; c < kShaderChannelCount; ++c)
  {
    if ((mask & (1u << c)) == 0)
      continue;
    const ChannelInfo& from = sourceChannels.channels[c];
    const ChannelInfo& to = destinationChannels.channels[c];
    if (!from.IsPresent() || !to.IsPresent())
      continue;
    const size_t size = size_t(GetVertexChannelSize(c));
    const uint8_t* src = static_cast<const uint8_t*>(source) + from.offset;
    uint8_t* dst = static_cast<uint8_t*>(destination) + to.offset;
    for (uint32_t i = 0; i < count; ++i)
    {
      std::memcpy(dst, src, size);
      src += from.stride;
      dst += to.stride;
    }
  }
}

VertexData::VertexData()
  : m_Streams(GetDefaultVertexStreams()), m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0)
{
}

VertexData::~VertexData()
{
  FreeBlock();
}

void VertexData::AllocateBlock(uint32_t size)
{
  m_Data = static_cast<uint8_t*>(AllocateWithLabel(size_t(size) + kVertexDataSlack, kVertexDataAlignment, kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__));
}

void VertexData::FreeBlock()
{
  if (m_Data != nullptr)
    FreeWithLabel(m_Data, kMemVertexData);
  m_Data = nullptr;
}

// Passing the object's own m_Streams as the template re-lays the current streams; if channels and
// count are unchanged too, the stored size is returned and only a zero m_VertexSize is filled in.
// The block, channel table and vertex count are left alone, so the caller has to bring them in
// line afterwards.
uint32_t VertexData::ComputeStreamLayout(const StreamInfoArray* templateStreams, uint32_t channels, uint32_t vertexCount)
{
  const StreamInfoArray& source = templateStreams != nullptr ? *templateStreams : GetDefaultVertexStreams();
  const bool own = &source == &m_Streams;
  if (own && channels == m_CurrentChannels && vertexCount == m_VertexCount)
  {
    if (m_VertexSize == 0)
      for (const StreamInfo& s : m_Streams.streams)
        if (s.channelMask != 0)
          m_VertexSize += s.stride;
    return m_DataSize;
  }
  if (!own)
    m_Streams = source;
  uint64_t size = 0, vertexSize = 0;
  // When the size does not fit 32 bits, the streams are laid out again for zero vertices. The
  // offsets and the returned size are then 0, while the strides remain valid.
  if (!LayoutStreams(m_Streams.streams, channels, vertexCount, size, vertexSize))
    LayoutStreams(m_Streams.streams, channels, 0, size, vertexSize);
  m_VertexSize = vertexSize;
  return uint32_t(size);
}

// Channels sit in a stream in ascending index order, each starting where the one before it ends:
// in a stream at offset 80, channels of 12 and 8 bytes start at 80 and 92. Channels outside the
// mask, or in no stream, stay marked absent.
void VertexData::ComputeChannels(ChannelInfoArray& out, uint32_t channels) const
{
  out = ChannelInfoArray();
  for (const StreamInfo& stream : m_Streams.streams)
  {
    uint32_t sum = 0;
    const uint32_t mask = stream.channelMask & channels;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
      if ((mask & (1u << c)) == 0)
        continue;
      out.channels[c].offset = stream.offset + sum;
      out.channels[c].stride = stream.stride;
      sum += uint32_t(GetVertexChannelSize(c));
    }
  }
}

uint32_t VertexData::LaidOutChannels() const
{
  uint32_t mask = 0;
  for (const StreamInfo& s : m_Streams.streams)
    mask |= s.channelMask;
  return mask;
}

int VertexData::GetNonEmptyStreamCount() const
{
  int n = 0;
  for (const StreamInfo& s : m_Streams.streams)
    if (s.channelMask != 0)
      ++n;
  return n;
}

// Keeps the values of vertices and channels that exist both before and after. Added vertices and
// added channels are given room, but nothing is written to them here.
void VertexData::Resize(uint32_t vertexCount, uint32_t channels, const StreamInfoArray* templateStreams)
{
  // Both values describe the old block and must be taken now, because ComputeStreamLayout
  // overwrites m_Streams.
  const uint32_t oldCount = m_VertexCount;
  const bool oldSingle = GetNonEmptyStreamCount() <= 1;
  {
    // A layout of 4 GB or more is never made: such a request keeps no vertices.
    StreamInfoArray probe = templateStreams != nullptr ? *templateStreams : GetDefaultVertexStreams();
    // The trial runs on a copy, as LayoutStreams changes the streams it is given even when it
    // fails.
    uint64_t size = 0, vertexSize = 0;
    if (!LayoutStreams(probe.streams, channels, vertexCount, size, vertexSize))
    {
      ErrorString("Vertex data is too large.");
      vertexCount = 0;
    }
  }
  const uint32_t newSize = ComputeStreamLayout(templateStreams, channels, vertexCount);
  // A channel no stream lays out has no bytes: it is not kept as present.
  channels &= LaidOutChannels();
  // The new table is kept apart from m_Channels, which still describes the old block and is needed
  // as the source layout of the copy below.
  ChannelInfoArray temp;
  ComputeChannels(temp, channels);
  bool sameOffsets = true;
  for (int c = 0; c < kShaderChannelCount; ++c)
    if ((channels & (1u << c)) != 0 && temp.channels[c].offset != m_Channels.channels[c].offset)
      sameOffsets = false;
  // With one stream, the same channels and the same offsets, the stride is the same too, so each
  // vertex stays at its place and only the end of the block moves. With several streams, a new
  // count would shift the later ones, so those go through a copy.
  if (m_Data != nullptr && channels == m_CurrentChannels && oldSingle && GetNonEmptyStreamCount() <= 1 && sameOffsets)
  {
    m_Data = static_cast<uint8_t*>(ReallocateWithLabel(m_Data, size_t(newSize) + kVertexDataSlack, kVertexDataAlignment, kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__));
    m_Channels = temp;
  }
  else
  {
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(size_t(newSize) + kVertexDataSlack, kVertexDataAlignment, kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Data != nullptr)
    {
      // The smaller count keeps the copy inside both blocks: going from 100 vertices to 60 copies
      // 60, and from 60 to 100 also copies 60. The old block can be freed only after this.
      CopyVertexChannels(m_Data, oldCount < vertexCount ? oldCount : vertexCount, m_Channels, block, temp, channels & m_CurrentChannels);
      FreeBlock();
    }
    m_Channels = temp;
    m_Data = block;
    m_CurrentChannels = channels;
  }
  m_DataSize = newSize;
  m_VertexCount = vertexCount;
}

// Exchanges ownership of the blocks without copying vertex bytes. FinishRead relies on this: the
// block it gives up moves to a local object, whose destructor frees it.
void VertexData::Swap(VertexData& other)
{
  if (&other == this)
    return;
  std::swap(m_Streams, other.m_Streams);
  std::swap(m_Channels, other.m_Channels);
  std::swap(m_VertexSize, other.m_VertexSize);
  std::swap(m_Data, other.m_Data);
  std::swap(m_CurrentChannels, other.m_CurrentChannels);
  std::swap(m_VertexCount, other.m_VertexCount);
  std::swap(m_DataSize, other.m_DataSize);
}

// The test for self comes first because the own block is freed before anything is read from other.
// The streams are taken as they are, without a new layout, so the bytes can be copied in one
// piece.
void VertexData::CopyFrom(const VertexData& other)
{
  if (&other == this)
    return;
  FreeBlock();
  m_Streams = other.m_Streams;
  m_Channels = other.m_Channels;
  m_VertexSize = other.m_VertexSize;
  m_CurrentChannels = other.m_CurrentChannels;
  m_VertexCount = other.m_VertexCount;
  m_DataSize = other.m_DataSize;
  AllocateBlock(m_DataSize);
  if (other.m_Data != nullptr && m_DataSize != 0)
    std::memcpy(m_Data, other.m_Data, m_DataSize);
}

void VertexData::SwapEndianness()
{
  // Every non-empty stream, wherever the data placed it.
  if (m_Data == nullptr)
    return;
  for (const StreamInfo& stream : m_Streams.streams)
  {
    if (stream.channelMask == 0)
      continue;
    uint8_t* p = m_Data + stream.offset;
    for (uint32_t v = 0; v < m_VertexCount; ++v, p += stream.stride)
    {
      // Steps through the channels in ascending order, the same order ComputeChannels uses, so
      // component stays on the start of each one. Colours are not swapped but still advance it.
      uint8_t* component = p;
      for (int c = 0; c < kShaderChannelCount; ++c)
      {
        if ((stream.channelMask & (1u << c)) == 0)
          continue;
        const int size = GetVertexChannelSize(c);
        if (c != kShaderChannelColor)
          for (int k = 0; k < size; k += 4)
          {
            // Reverses four bytes with two swaps: 3F 80 00 00 becomes 00 00 80 3F.
            std::swap(component[k], component[k + 3]);
            std::swap(component[k + 1], component[k + 2]);
          }
        component += size;
      }
    }
  }
}

bool VertexData::StoredLayoutFits(const StreamInfoFields* stored, uint32_t channels, uint32_t vertexCount, uint64_t dataSize)
{
  StreamInfo streams[kMaxVertexStreams];
  for (int s = 0; s < kMaxVertexStreams; ++s)
  {
    // Has to precede the cast to a byte: an align of 256 would become 0, and the rounding mask
    // would then put the stream at offset 0, over the earlier ones.
    if (!IsValidAlign(stored[s].align))
      return false;
    streams[s].channelMask = stored[s].channelMask;
    streams[s].align = uint8_t(stored[s].align);
  }
  uint64_t size = 0, vertexSize = 0;
  return LayoutStreams(streams, channels, vertexCount, size, vertexSize) && size <= dataSize;
}

// Transfer calls this once the block, m_VertexCount and m_DataSize hold what was read; the layout
// is checked against those before any member is derived from it.
void VertexData::FinishRead(const StreamInfoFields* stored, uint32_t channels, uint32_t previousChannels)
{
  (void)previousChannels;
  channels &= kVertexChannelMaskAll;
  // A stored channel set naming channels no stream holds would have readers take
  // bytes that are not there.
  uint32_t held = 0;
  for (int s = 0; s < kMaxVertexStreams; ++s)
    held |= stored[s].channelMask;
  channels &= held;
  // Offsets and strides are computed from the masks and aligns, never taken from the data.
  if (!StoredLayoutFits(stored, channels, m_VertexCount, m_DataSize))
  {
    ErrorString("Vertex data is damaged: its stream layout does not fit its data size. The vertices are dropped.");
    VertexData empty;
    Swap(empty);
    return;
  }
  for (int s = 0; s < kMaxVertexStreams; ++s)
  {
    m_Streams.streams[s].channelMask = stored[s].channelMask;
    m_Streams.streams[s].align = uint8_t(stored[s].align);
  }
  uint64_t size = 0, vertexSize = 0;
  // The result is not tested, since StoredLayoutFits has just accepted the same masks, aligns and
  // count.
  LayoutStreams(m_Streams.streams, channels, m_VertexCount, size, vertexSize);
  m_VertexSize = vertexSize;
  ComputeChannels(m_Channels, channels);
  m_CurrentChannels = channels;
  if (GetNonEmptyStreamCount() > 1)
  {
    // The device upload and in-place resizes read one interleaved stream.
    VertexData single;
    single.Resize(m_VertexCount, channels, nullptr);
    // Resize has already built the single-stream table, so this only moves each channel to its new
    // place. After the swap, the block that was read is freed along with the local object.
    CopyVertexChannels(m_Data, m_VertexCount, m_Channels, single.m_Data, single.m_Channels, channels);
    Swap(single);
  }
}
