/*
 * Lends main-thread arrays as geometry chunks, then sends the filled part as one command and the
 * draw as another. The calls go GetChunk, ReleaseChunk, DrawChunk: the limits, stride and mode
 * kept by the first shape what the second sends, and the drawable flag set by the second decides
 * whether the third writes anything.
 */
#include "Runtime/GfxDevice/threaded/ClientDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

ClientDynamicVBO::ClientDynamicVBO(GfxDeviceClient& client)
  : m_Client(client), m_Vertices(kMemRenderer), m_Indices(kMemRenderer), m_Drawable(false)
{
}

bool ClientDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices,
                                void** outIndices)
{
  m_LastRenderMode = mode;
  m_LastChunkShaderChannelMask = channelMask;
  m_LendedChunk = true;
  m_LastChunkStride = uint32_t(GetVertexStrideForChannels(channelMask & 63u));
  m_LastChunkVertices = maxVertices;
  m_LastChunkIndices = maxIndices;
  // The memory only grows, so chunk after chunk reuses it.
  if (!m_Vertices.resize_uninitialized(size_t(maxVertices) * m_LastChunkStride) || !m_Indices.resize_uninitialized(maxIndices))
  {
    // On failure nothing is lent and the caller's pointers are left unset.
    m_LendedChunk = false;
    return false;
  }
  if (outVertices != nullptr)
    *outVertices = m_Vertices.data();
  if (outIndices != nullptr)
    *outIndices = m_Indices.data();
  return true;
}

void ClientDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
  m_LendedChunk = false;
  // Counts are cut to what was lent, so the copy never reads past the requested chunk.
  if (actualVertices > m_LastChunkVertices)
    actualVertices = m_LastChunkVertices;
  if (actualIndices > m_LastChunkIndices)
    actualIndices = m_LastChunkIndices;
  // A chunk requested with maxIndices 0 needs only vertices; otherwise both counts must be
  // nonzero.
  m_Drawable = actualVertices != 0 && (m_LastChunkIndices == 0 || actualIndices != 0);
  if (!m_Drawable)
    return;
  GfxWriteCommand<kGfxCmd_DynamicVBOReleaseChunk>(
    m_Client.GetWriter(),
    GfxDynamicChunkBlock{m_LastChunkShaderChannelMask, int32_t(m_LastChunkStride), int32_t(actualVertices), int32_t(actualIndices), m_LastRenderMode},
    GfxBytes{m_Vertices.data(), actualVertices * m_LastChunkStride}, GfxBytes{m_Indices.data(), actualIndices * 2u});
}

void ClientDynamicVBO::DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument)
{
  if (!m_Drawable)
    return;
  GfxWriteCommand<kGfxCmd_DynamicVBODrawChunk>(m_Client.GetWriter(), channels, drawArgument);
}
