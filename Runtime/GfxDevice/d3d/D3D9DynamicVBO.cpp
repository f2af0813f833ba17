/*
 * Lends callers locked vertex and index memory for geometry built on the fly, then draws what they
 * wrote. A chunk goes through three calls in order: GetChunk locks space and records the mask,
 * stride and mode; ReleaseChunk unlocks it, records the counts really written and moves the write
 * offsets past them; DrawChunk draws from those records. The records describe one chunk at a time,
 * so the next GetChunk replaces them. A recorded channel mask of zero means there is nothing to
 * draw.
 */
#include "Runtime/GfxDevice/d3d/D3D9DynamicVBO.h"
#include <vector>
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"
#include "Runtime/GfxDevice/d3d/D3DShared.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool IsIndexedMode(int mode) { return mode == kDrawIndexedTriangles || mode == kDrawIndexedTriangleStrip; }

}

D3D9DynamicVBO::D3D9DynamicVBO() = default;

D3D9DynamicVBO::~D3D9DynamicVBO()
{
  SafeRelease(m_VertexBuffer);
  SafeRelease(m_IndexBuffer);
  SafeRelease(m_QuadIndices);
}

// Nothing stays locked when this returns false: a failure on the index side first unlocks the
// vertex buffer. The counts are upper limits, and ReleaseChunk is told later how much was used.
bool D3D9DynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices, void** outIndices)
{
  *outVertices = nullptr;
  if (outIndices != nullptr)
    *outIndices = nullptr;
  IDirect3DDevice9* device = GetD3DDevice();
  uint32_t stride = uint32_t(GetVertexStrideForChannels(channelMask));
  if (device == nullptr || stride == 0)
    return false;
  if (maxVertices == 0)
    maxVertices = 8;
  m_LastChunkShaderChannelMask = channelMask;
  m_LastChunkStride = stride;
  m_LastRenderMode = mode;
  uint32_t needed = maxVertices * stride;
  // Growing doubles the request, so slightly larger chunks do not recreate the buffer each time:
  // 1,200,000 bytes exceed the initial 1,048,576 and give a capacity of 2,400,000. Releasing sets
  // the pointer to null, which makes the creation below run.
  if (needed > m_VertexCapacity)
  {
    m_VertexCapacity = needed * 2;
    SafeRelease(m_VertexBuffer);
  }
  if (m_VertexBuffer == nullptr)
  {
    HRESULT hr = device->CreateVertexBuffer(m_VertexCapacity, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &m_VertexBuffer, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to create dynamic vertex buffer of size %d [%s]\n", int(m_VertexCapacity), D3D9ErrorString(hr));
      m_VertexBuffer = nullptr;
      return false;
    }
    m_VertexOffset = 0;
  }
  // The draw addresses vertices by number from the start of the buffer, so a chunk must begin at a
  // multiple of its own stride. After a chunk of another stride, offset 100 with stride 24 is
  // rounded up to 120, which is vertex 5.
  m_VertexOffset = (m_VertexOffset + stride - 1) / stride * stride;
  HRESULT hr;
  // The whole requested size has to fit, not just the part that will be used. The no-overwrite
  // lock promises Direct3D that earlier chunks, which the GPU may still be reading, are left
  // alone; the discard lock gives fresh memory instead, so writing can restart at 0.
  if (m_VertexOffset + needed > m_VertexCapacity)
  {
    hr = m_VertexBuffer->Lock(0, 0, outVertices, D3DLOCK_DISCARD);
    if (!D3DSucceeded(hr))
      ConsolePrintf("d3d: failed to lock dynamic vertex buffer with discard [%s]\n", D3D9ErrorString(hr));
    m_VertexOffset = 0;
  }
  else
  {
    hr = m_VertexBuffer->Lock(m_VertexOffset, needed, outVertices, D3DLOCK_NOOVERWRITE);
    if (!D3DSucceeded(hr))
      ConsolePrintf("d3d: failed to lock vertex index buffer, offset %i size %i [%s]\n", int(m_VertexOffset), int(needed), D3D9ErrorString(hr));
  }
  if (!D3DSucceeded(hr))
  {
    *outVertices = nullptr;
    return false;
  }
  m_FirstVertex = m_VertexOffset / stride;
  if (maxIndices != 0 && IsIndexedMode(mode))
  {
    // Indices are 16 bits wide, hence two bytes each here and wherever the index offset is
    // converted.
    uint32_t indexBytes = maxIndices * 2;
    if (indexBytes > m_IndexCapacity)
    {
      m_IndexCapacity = indexBytes * 2;
      SafeRelease(m_IndexBuffer);
    }
    if (m_IndexBuffer == nullptr)
    {
      hr = device->CreateIndexBuffer(m_IndexCapacity, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_IndexBuffer, nullptr);
      if (!D3DSucceeded(hr))
      {
        ConsolePrintf("d3d: failed to create dynamic index buffer of size %d [%s]\n", int(m_IndexCapacity), D3D9ErrorString(hr));
        m_IndexBuffer = nullptr;
        // The vertex buffer was locked above and has to be unlocked before giving up.
        m_VertexBuffer->Unlock();
        return false;
      }
      m_IndexOffset = 0;
    }
    if (m_IndexOffset + indexBytes > m_IndexCapacity)
    {
      hr = m_IndexBuffer->Lock(0, 0, outIndices, D3DLOCK_DISCARD);
      if (!D3DSucceeded(hr))
        ConsolePrintf("d3d: failed to lock dynamic index buffer with discard [%s]\n", D3D9ErrorString(hr));
      m_IndexOffset = 0;
    }
    else
    {
      hr = m_IndexBuffer->Lock(m_IndexOffset, indexBytes, outIndices, D3DLOCK_NOOVERWRITE);
      if (!D3DSucceeded(hr))
        ConsolePrintf("d3d: failed to lock dynamic index buffer, offset %i size %i [%s]\n", int(m_IndexOffset), int(indexBytes), D3D9ErrorString(hr));
    }
    if (!D3DSucceeded(hr))
    {
      if (outIndices != nullptr)
        *outIndices = nullptr;
      *outVertices = nullptr;
      m_VertexBuffer->Unlock();
      return false;
    }
    m_FirstIndex = m_IndexOffset / 2;
  }
  // Set once every needed lock has succeeded; ReleaseChunk does nothing without it.
  m_LendedChunk = true;
  return true;
}

// The offsets advance by what was written, not by what was asked for: 40 vertices of stride 24 out
// of 100 requested move the offset by 960 bytes, and the next chunk reuses the rest.
void D3D9DynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
  if (!m_LendedChunk)
    return;
  m_LendedChunk = false;
  m_LastChunkVertices = actualVertices;
  m_LastChunkIndices = actualIndices;
  bool indexed = IsIndexedMode(m_LastRenderMode);
  m_VertexBuffer->Unlock();
  if (indexed && m_IndexBuffer != nullptr)
    m_IndexBuffer->Unlock();
  if (actualVertices == 0 || (indexed && actualIndices == 0))
  {
    // Makes DrawChunk return at once for an empty chunk. The offsets have not moved, so its space
    // is lent again.
    m_LastChunkShaderChannelMask = 0;
    return;
  }
  m_VertexOffset += actualVertices * m_LastChunkStride;
  if (indexed)
    m_IndexOffset += actualIndices * 2;
}

IDirect3DVertexDeclaration9* D3D9DynamicVBO::DeclarationFor(uint32_t channelMask)
{
  return GetVertexDeclaration(channelMask);
}

// Builds the index buffer on the first quad draw and keeps it. It lies in the managed pool, whose
// contents Direct3D restores after a device reset. A failure sets m_QuadsFailed, and DrawChunk
// then stops trying.
bool D3D9DynamicVBO::MakeQuadIndices()
{
  if (m_QuadIndices != nullptr)
    return true;
  IDirect3DDevice9* device = GetD3DDevice();
  HRESULT hr = device->CreateIndexBuffer(kQuadsPerIndexBuffer * 12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_QuadIndices, nullptr);
  if (!D3DSucceeded(hr))
  {
    ConsolePrintf("d3d: failed to create quads index buffer [%s]\n", D3D9ErrorString(hr));
    m_QuadIndices = nullptr;
    m_QuadsFailed = true;
    return false;
  }
  uint16_t* data = nullptr;
  hr = m_QuadIndices->Lock(0, 0, reinterpret_cast<void**>(&data), 0);
  if (!D3DSucceeded(hr))
  {
    ConsolePrintf("d3d: failed to lock quads index buffer [%s]\n", D3D9ErrorString(hr));
    SafeRelease(m_QuadIndices);
    m_QuadsFailed = true;
    return false;
  }
  // Two triangles for each four vertices: quad 1 starts at vertex 4 and gives 5, 6, 4 and 6, 7, 4.
  // The last quad ends at vertex 65519, so every index still fits in 16 bits.
  for (uint32_t quad = 0; quad < kQuadsPerIndexBuffer; ++quad)
  {
    uint16_t v = uint16_t(quad * 4);
    const uint16_t six[6] = {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v};
    for (int i = 0; i < 6; ++i)
      data[quad * 6 + i] = six[i];
  }
  m_QuadIndices->Unlock();
  return true;
}

void D3D9DynamicVBO::DrawChunk(const ChannelAssignments& channels, uint32_t)
{
  IDirect3DDevice9* device = GetD3DDevice();
  if (m_LastChunkShaderChannelMask == 0 || device == nullptr)
    return;
  device->SetStreamSource(0, m_VertexBuffer, 0, m_LastChunkStride);
  device->SetVertexDeclaration(DeclarationFor(m_LastChunkShaderChannelMask));
  if (GfxDeviceD3D9* gfx = GetRealGfxDeviceD3D9())
  {
    gfx->UpdateFixedFunctionTexCoordSources(channels);
    // Callers often pass no assignments: the colour bit follows what the chunk holds.
    gfx->SetVertexColorInKey((m_LastChunkShaderChannelMask & (1u << 2)) != 0);
    gfx->BeforeDrawCall(false);
  }
  const uint32_t vertices = m_LastChunkVertices;
  uint32_t primitives = 0;
  // The primitive count stays 0 when a case issues no draw, and the frame's draw count is then
  // left alone.
  switch (m_LastRenderMode)
  {
  case kDrawIndexedTriangles:
    // The chunk's first vertex is passed as the base vertex, so the caller writes indices counted
    // from 0 within its own chunk.
    device->SetIndices(m_IndexBuffer);
    primitives = m_LastChunkIndices / 3;
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, int32_t(m_FirstVertex), 0, vertices, m_FirstIndex, primitives);
    break;
  case kDrawTriangleStrip:
    if (vertices >= 3)
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, m_FirstVertex, primitives = vertices - 2);
    break;
  case kDrawQuads:
  {
    if (m_QuadsFailed || !MakeQuadIndices())
      break;
    device->SetIndices(m_QuadIndices);
    // The quads index buffer holds 16380 quads: larger chunks are drawn a piece at a
    // time, each piece based at its own first vertex.
    const uint32_t quads = vertices / 4;
    // With 20000 quads the pieces are 16380 and 3620, the second based 65520 vertices after the
    // first. One to three vertices left over after the division by four are not drawn.
    for (uint32_t done = 0; done < quads; done += kQuadsPerIndexBuffer)
    {
      uint32_t piece = quads - done < uint32_t(kQuadsPerIndexBuffer) ? quads - done : uint32_t(kQuadsPerIndexBuffer);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, int32_t(m_FirstVertex + done * 4), 0, piece * 4, 0, piece * 2);
    }
    primitives = quads * 2;
    break;
  }
  case kDrawIndexedTriangleStrip:
    device->SetIndices(m_IndexBuffer);
    if (m_LastChunkIndices >= 3)
      device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, int32_t(m_FirstVertex), 0, vertices, m_FirstIndex, primitives = m_LastChunkIndices - 2);
    break;
  default:
    break;
  }
  // A chunk drawn in pieces is still one draw of the frame.
  if (primitives > 0)
    if (GfxDeviceD3D9* gfx = GetRealGfxDeviceD3D9())
      gfx->CountDraw(primitives, vertices);
}
