/*
 * Passes vertex-buffer operations either straight to a real VBO or, when Writes() holds, into the
 * command stream together with the cell that stands for the worker's VBO. The client keeps its own
 * record of upload sizes, present channels and a lost flag, so queries need not wait for the
 * worker. For mapping it also keeps an interleaved copy of the vertices, which is edited in place
 * and sent whole on unmap. When commands are written, MarkForMappedUpdates must therefore come
 * before the vertex upload that is to be mapped.
 */
#include "Runtime/GfxDevice/threaded/ClientVBO.h"
#include <cstring>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

ClientVBO::ClientVBO(GfxDeviceClient& client)
  : m_Client(client), m_Cell(new VBOCell()), m_DirectVBO(nullptr), m_ChannelPresent{}, m_MappedCopy(kMemRenderer), m_Lost(false), m_VertexBytes(0), m_IndexBytes(0)
{
  if (!client.IsThreaded())
  {
    m_DirectVBO = client.GetRealDevice().CreateVBO();
    // Relaxed order is enough, as no worker thread reads the cell in this mode.
    m_Cell->vbo.store(m_DirectVBO, std::memory_order_relaxed);
    return;
  }
  // The real VBO comes into being only when this command runs, so m_DirectVBO stays null on a
  // threaded client.
  GfxWriteCommand<kGfxCmd_CreateVBO>(client.GetWriter(), m_Cell);
}

ClientVBO::~ClientVBO()
{
  if (m_Client.IsThreaded())
  {
    // The worker deletes the real VBO and the cell, in stream order.
    GfxWriteCommand<kGfxCmd_DeleteVBO>(m_Client.GetWriter(), m_Cell);
  }
  else
  {
    m_Client.GetRealDevice().DeleteVBO(m_DirectVBO);
    delete m_Cell;
  }
  m_Cell = nullptr;
  m_DirectVBO = nullptr;
}

bool ClientVBO::Writes() const { return m_Client.WritesCommands() && m_Client.IsThreaded(); }

void ClientVBO::UpdateVertexData(const VertexUploadData& data)
{
  m_Lost = false;
  if (!Writes())
  {
    if (m_DirectVBO != nullptr)
      m_DirectVBO->UpdateVertexData(data);
    return;
  }
  GfxWriteCommand<kGfxCmd_VBOUpdateVertexData>(m_Client.GetWriter(), m_Cell, data);
  m_VertexBytes = data.GetDataSize();
  // LayoutMappedStream needs this to work out which channels the interleaved copy contains and
  // where each starts.
  for (int c = 0; c < kShaderChannelCount; ++c)
    m_ChannelPresent[c] = data.channelData[c] != nullptr;
  m_VertexStride = data.GetStride();
  if (m_MappedUpdates)
  {
    const int count = data.vertexCount > 0 ? data.vertexCount : 0;
    // If the memory cannot be had, the copy is emptied, and a later map then reports no vertices
    // instead of stale ones.
    if (m_MappedCopy.resize_uninitialized(size_t(m_VertexStride) * size_t(count)))
      data.CopyInterleaved(m_MappedCopy.data());
    else
      m_MappedCopy.clear();
  }
  else if (!m_MappedCopy.empty())
  {
    m_MappedCopy.clear_dealloc();
  }
}

void ClientVBO::UpdateIndexData(const IndexUploadData& data)
{
  m_Lost = false;
  if (!Writes())
  {
    if (m_DirectVBO != nullptr)
      m_DirectVBO->UpdateIndexData(data);
    return;
  }
  GfxWriteCommand<kGfxCmd_VBOUpdateIndexData>(m_Client.GetWriter(), m_Cell, int32_t(data.indexCount), int32_t(data.bytesPerIndex),
                                              GfxBytes{data.indices, uint32_t(data.GetDataSize())});
  // Assigned, not added, since an upload replaces the last one: 600 bytes followed by 200 leaves
  // 200.
  m_IndexBytes = data.GetDataSize();
}

void ClientVBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                        uint32_t firstVertex, uint32_t vertexCount, uint32_t extra0, uint32_t extra1, uint32_t extra2)
{
  if (!Writes())
  {
    if (m_DirectVBO != nullptr)
      m_DirectVBO->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount, extra0, extra1, extra2);
    return;
  }
  // The command carries the cell rather than a VBO pointer, because the VBO may not have been
  // created yet when the draw is written.
  GfxWriteCommand<kGfxCmd_VBODrawVBO>(m_Client.GetWriter(), GfxDrawVBOBlock{AddressOf(m_Cell), channels, firstIndexByte, indexCount,
                                                                            int32_t(topology), firstVertex, vertexCount, extra0, extra1, extra2});
}

void ClientVBO::DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                  uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t vertexCount, uint32_t extra0, uint32_t extra1,
                                  uint32_t extra2)
{
  if (!Writes())
  {
    if (m_DirectVBO != nullptr)
      m_DirectVBO->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin, vertexRangeEnd, vertexCount, extra0, extra1, extra2);
    return;
  }
  // Null indices turn into a count of 0, so no bytes are read from them, though the command is
  // still written. Otherwise 300 indices take 600 bytes.
  const uint32_t count = indices != nullptr ? indexCount : 0;
  GfxWriteCommand<kGfxCmd_VBODrawCustomIndexed>(
    m_Client.GetWriter(),
    GfxDrawCustomBlock{AddressOf(m_Cell), channels, count, int32_t(topology), vertexRangeBegin, vertexRangeEnd, vertexCount, extra0, extra1, extra2},
    GfxBytes{indices, count * 2u});
}

void ClientVBO::RecreateAfterContextChange()
{
  if (!Writes())
  {
    if (m_DirectVBO != nullptr)
      m_DirectVBO->RecreateAfterContextChange();
    return;
  }
  GfxWriteCommand<kGfxCmd_VBORecreateAfterContextChange>(m_Client.GetWriter(), m_Cell);
}

// Rebuilds the channel pointers by adding up the sizes of the present channels in channel order,
// which must be the order CopyInterleaved wrote them in. With two channels of 12 and 8 bytes, the
// second starts at 12, the stride is 20 and a 400 byte copy holds 20 vertices.
void ClientVBO::LayoutMappedStream(VertexUploadData& out)
{
  out = VertexUploadData();
  int offset = 0;
  for (int c = 0; c < kShaderChannelCount; ++c)
  {
    out.channelFormats[c].format = c == kShaderChannelColor ? 7 : 0;
    if (!m_ChannelPresent[c])
      continue;
    out.channelData[c] = m_MappedCopy.data() + offset;
    offset += GetVertexChannelSize(c);
  }
  out.commonStride = offset;
  // No present channel (nothing uploaded yet) means no vertices, not a division by 0.
  out.vertexCount = offset > 0 ? int32_t(m_MappedCopy.size() / size_t(offset)) : 0;
}

bool ClientVBO::MapVertexStream(VertexUploadData& out)
{
  if (!Writes())
  {
    m_Mapped = m_DirectVBO != nullptr && m_DirectVBO->MapVertexStream(out);
    return m_Mapped;
  }
  // The pointers handed out lead into m_MappedCopy, so they hold only until the next vertex upload
  // resizes or frees it.
  LayoutMappedStream(out);
  m_Mapped = true;
  return true;
}

void ClientVBO::UnmapVertexStream()
{
  m_Mapped = false;
  if (!Writes())
  {
    if (m_DirectVBO != nullptr)
      m_DirectVBO->UnmapVertexStream();
    return;
  }
  // The whole copy is sent, whatever part of it was changed while mapped.
  const uint32_t size = uint32_t(m_MappedCopy.size());
  GfxWriteCommand<kGfxCmd_VBOUnmapVertexStream>(m_Client.GetWriter(), GfxUnmapBlock{AddressOf(m_Cell), int32_t(size), 0},
                                                GfxBytes{m_MappedCopy.data(), size});
}

bool ClientVBO::IsVertexBufferLost() const
{
  // A direct VBO answers for itself. Otherwise the flag is set by ReleaseDeviceResources and
  // cleared by the next vertex or index upload.
  return m_DirectVBO != nullptr ? m_DirectVBO->IsVertexBufferLost() : m_Lost;
}

void ClientVBO::SetVertexStreamMode(int mode)
{
  // Kept on the client in both modes, because ReleaseDeviceResources decides by it.
  m_VertexStreamMode = mode;
  if (!Writes())
  {
    if (m_DirectVBO != nullptr)
      m_DirectVBO->SetVertexStreamMode(mode);
    return;
  }
  GfxWriteCommand<kGfxCmd_VBOSetVertexStreamMode>(m_Client.GetWriter(), m_Cell, int32_t(mode));
}

void ClientVBO::MarkForMappedUpdates()
{
  m_MappedUpdates = true;
  if (!Writes())
  {
    if (m_DirectVBO != nullptr)
      m_DirectVBO->MarkForMappedUpdates();
    return;
  }
  GfxWriteCommand<kGfxCmd_VBOMarkForMappedUpdates>(m_Client.GetWriter(), m_Cell);
}

int ClientVBO::GetRuntimeMemorySize() const
{
  if (m_DirectVBO != nullptr)
    return m_DirectVBO->GetRuntimeMemorySize();
  // Mirrored from the uploads: asking the worker's VBO would mean polling for its
  // creation and reading it while the worker may write it.
  return m_VertexBytes + m_IndexBytes;
}

void ClientVBO::ReleaseDeviceResources()
{
  // Only a buffer in stream mode 1 is marked as lost; in other modes the flag stays as it was.
  if (m_VertexStreamMode == 1)
    m_Lost = true;
}
