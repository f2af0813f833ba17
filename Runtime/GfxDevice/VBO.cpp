/*
 * Packs separate vertex channels into one interleaved block and describes such a block by channel
 * pointers. Both directions walk the channels in ascending order and use the same channel sizes,
 * and they must keep doing so for the pointers to match the written data.
 */
#include "Runtime/GfxDevice/VBO.h"
#include <cstring>

int VertexUploadData::GetStride() const
{
  return GetVertexStrideForChannels(GetChannelMask());
}

int VertexUploadData::GetDataSize() const
{
  return GetStride() * vertexCount;
}

VertexUploadData VertexUploadData::DescribeInterleaved(uint8_t* base, uint32_t mask, int stride, int vertexCount)
{
  VertexUploadData out;
  int offset = 0;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    if (!(mask & (1u << channel)))
      continue;
    // With channels 0 and 2 present at 12 and 8 bytes, they start at offsets 0 and 12; an absent
    // channel takes no room.
    out.channelData[channel] = base + offset;
    offset += GetVertexChannelSize(channel);
  }
  out.commonStride = stride;
  out.vertexCount = vertexCount;
  return out;
}

int VertexUploadData::CopyInterleaved(void* destination) const
{
  const int stride = GetStride();
  const uint8_t* sources[kShaderChannelCount];
  int steps[kShaderChannelCount];
  int sizes[kShaderChannelCount];
  int present = 0;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    if (channelData[channel] == nullptr)
      continue;
    sources[present] = static_cast<const uint8_t*>(channelData[channel]);
    steps[present] = GetSourceStride(channel);
    sizes[present] = GetVertexChannelSize(channel);
    ++present;
  }
  uint8_t* out = static_cast<uint8_t*>(destination);
  for (int v = 0; v < vertexCount; ++v)
    for (int c = 0; c < present; ++c)
    {
      // The output advances by channel size and the source by its own step, so padding in the
      // source is left out.
      std::memcpy(out, sources[c], sizes[c]);
      out += sizes[c];
      sources[c] += steps[c];
    }
  return stride;
}

VBO::VBO() : m_ListNode(this)
{
}

VBO::~VBO()
{
  m_ListNode.RemoveFromList();
}
