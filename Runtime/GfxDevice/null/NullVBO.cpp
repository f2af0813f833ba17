/*
 * Keeps the last vertex description and, when m_MappedUpdates is set, an interleaved copy of the
 * vertices that MapVertexStream then hands out.
 */
#include "Runtime/GfxDevice/null/NullVBO.h"
#include "Runtime/Allocator/MemoryManager.h"

NullVBO::~NullVBO()
{
  if (m_Copy != nullptr)
    ENGINE_FREE(kMemVertexData, m_Copy);
}

void NullVBO::UpdateVertexData(const VertexUploadData& data)
{
  m_Data = data;
  if (!m_MappedUpdates)
    return;
  const int size = data.GetDataSize();
  // An upload of the same size reuses the block.
  if (size != m_CopySize || m_Copy == nullptr)
  {
    if (m_Copy != nullptr)
      ENGINE_FREE(kMemVertexData, m_Copy);
    m_Copy = size > 0 ? ENGINE_MALLOC(kMemVertexData, size_t(size)) : nullptr;
    m_CopySize = m_Copy != nullptr ? size : 0;
  }
  const int stride = m_Copy != nullptr ? data.CopyInterleaved(m_Copy) : data.GetStride();
  m_VertexStride = stride;
  m_Data.commonStride = stride;
  int offset = 0;
  // Points each present channel into the copy, packed in channel order: after a first channel of
  // 12 bytes the next starts at offset 12. Absent channels take no space.
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    if (data.channelData[channel] == nullptr)
      continue;
    m_Data.channelData[channel] = m_Copy != nullptr ? static_cast<uint8_t*>(m_Copy) + offset : nullptr;
    offset += GetVertexChannelSize(channel);
  }
}

bool NullVBO::MapVertexStream(VertexUploadData& out)
{
  m_Mapped = true;
  out = m_Data;
  return true;
}
