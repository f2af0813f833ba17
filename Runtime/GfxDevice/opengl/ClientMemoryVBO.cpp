/*
 * Draws meshes straight from client memory, without buffer objects. A static mesh keeps only the
 * pointers it was given, while a dynamic one copies its vertices into an interleaved block and
 * points the layout there. Each draw sets the arrays up from that layout, then sends the indices
 * and counts the draw. The array setup is a free function, which the dynamic buffer uses too.
 */
#include "Runtime/GfxDevice/opengl/ClientMemoryVBO.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/ArbBufferVBO.h"
#include "Runtime/GfxDevice/opengl/ClientArraysGL.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"

#include <cstdlib>

void SetupClientArraysForDrawGL(const ChannelAssignments& channels, void* const pointers[6], int commonStride, uint32_t channelMask)
{
  // This comes before the pointers are set, since with an array buffer bound they would be taken
  // as byte offsets.
  BindNoBufferObjectsGL();
  ClearWantedClientArraysGL();
  GfxDeviceGL* device = GetGfxDeviceGL();
  const ChannelTargetsGL targets = ResolveChannelTargetsGL(channels, device != nullptr ? device->GetVertexProgramAttributes() : nullptr);
  for (int target = 0; target < kClientTargetCount; ++target)
  {
    if (!(targets.mask & (1u << target)))
      continue;
    const int channel = targets.source[target];
    // A target without a source, or whose channel the mesh does not supply, is passed over and
    // stays out of the wanted set.
    if (channel < 0 || !(channelMask & (1u << channel)))
      continue;
    // A common stride of 0 means each channel is its own tightly packed stream.
    const int stride = commonStride != 0 ? commonStride : GetVertexChannelSize(channel);
    SetClientArrayGL(channel, target, pointers[channel], stride);
  }
  ApplyClientArraysGL();
  if (device != nullptr)
    device->BeforeDrawCall(false);
}

ClientMemoryVBO::~ClientMemoryVBO() { std::free(m_Copy); }

void ClientMemoryVBO::UpdateVertexData(const VertexUploadData& data)
{
  m_Layout = data;
  // Nothing is copied for a static mesh, so the memory behind data must stay valid for as long as
  // this buffer draws from it.
  if (!IsDynamic())
  {
    m_VertexStride = data.commonStride;
    return;
  }
  const int size = data.GetDataSize();
  if (size != m_CopySize)
  {
    std::free(m_Copy);
    // At least one byte is requested, so malloc is not called with size 0.
    m_Copy = static_cast<uint8_t*>(std::malloc(size_t(size > 0 ? size : 1)));
    m_CopySize = size;
  }
  const int stride = data.CopyInterleaved(m_Copy);
  m_Layout.commonStride = stride;
  m_VertexStride = stride;
  // Rebases the present channels from the source onto the copy. The running offset goes in channel
  // order, which must match the order CopyInterleaved packs them in.
  int offset = 0;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    if (data.channelData[channel] == nullptr)
      continue;
    m_Layout.channelData[channel] = m_Copy + offset;
    offset += GetVertexChannelSize(channel);
  }
}

void ClientMemoryVBO::UpdateIndexData(const IndexUploadData& data)
{
  // Indices are referenced and not copied, even for a dynamic mesh.
  m_Indices = static_cast<const uint8_t*>(data.indices);
  m_IndexCount = data.indexCount;
}

void ClientMemoryVBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                              uint32_t firstVertex, uint32_t vertexCount, uint32_t extra0, uint32_t extra1, uint32_t extra2)
{
  if (m_Indices == nullptr)
    return;
  // The offset is in bytes and is added before the cast, so firstIndexByte 12 starts at the
  // seventh 16-bit index.
  DrawCustomIndexed(channels, reinterpret_cast<const uint16_t*>(m_Indices + firstIndexByte), indexCount, topology, firstVertex,
                    firstVertex + vertexCount, vertexCount, extra0, extra1, extra2);
}

void ClientMemoryVBO::DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount,
                                        GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t vertexCount, uint32_t, uint32_t, uint32_t)
{
  SetupClientArraysForDrawGL(channels, m_Layout.channelData, m_Layout.commonStride, m_Layout.GetChannelMask());
  const bool strip = topology == kPrimitiveTriangleStripDeprecated;
  DrawElementsInPiecesGL(strip, indexCount, indices);
  CountDrawGL(indexCount, strip, vertexCount);
}

bool ClientMemoryVBO::MapVertexStream(VertexUploadData& out)
{
  // The caller gets the live layout. For a dynamic mesh its pointers lead into m_Copy, so what is
  // written there is what the next draw reads, and unmapping has nothing to upload.
  m_Mapped = true;
  out = m_Layout;
  return true;
}
