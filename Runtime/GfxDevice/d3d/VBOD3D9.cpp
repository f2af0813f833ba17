#include "Runtime/GfxDevice/d3d/VBOD3D9.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"
#include "Runtime/GfxDevice/d3d/D3DShared.h"
#include "Runtime/GfxDevice/d3d/FixedFunctionShadersD3D9.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The one index buffer of caller-supplied indices, shared by every mesh.
struct SharedCustomIndices
{
  IDirect3DIndexBuffer9* buffer = nullptr;
  uint32_t size = 0;
  uint32_t offset = 0;
};
SharedCustomIndices s_Custom;

uint32_t PrimitiveType(GfxPrimitiveType topology)
{
  return topology == kPrimitiveTriangles ? D3DPT_TRIANGLELIST : D3DPT_TRIANGLESTRIP;
}
}

void ReleaseSharedCustomIndexBuffer()
{
  SafeRelease(s_Custom.buffer);
  s_Custom.size = 0;
  s_Custom.offset = 0;
}

D3D9VBO::~D3D9VBO()
{
  SafeRelease(m_VertexBuffer);
  SafeRelease(m_IndexBuffer);
}

void D3D9VBO::UpdateVertexData(const VertexUploadData& data)
{
  IDirect3DDevice9* device = GetD3DDevice();
  const uint32_t size = uint32_t(data.GetDataSize());
  if (device == nullptr || size == 0)
    return;
  const bool dynamic = m_VertexStreamMode == 1;
  const uint32_t usage = dynamic ? (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY) : D3DUSAGE_WRITEONLY;
  const uint32_t pool = dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
  if (m_VertexBuffer != nullptr && size != m_VertexSize)
  {
    IDirect3DVertexBuffer9* old = m_VertexBuffer;
    m_VertexBuffer->Release();
    m_VertexBuffer = nullptr;
    m_VertexSize = 0;
    HRESULT hr = device->CreateVertexBuffer(size, usage, 0, pool, &m_VertexBuffer, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to resize vertex buffer %p to size %d [%s]\n", static_cast<void*>(old), int(size), D3D9ErrorString(hr));
      m_VertexBuffer = nullptr;
      return;
    }
  }
  else if (m_VertexBuffer == nullptr)
  {
    HRESULT hr = device->CreateVertexBuffer(size, usage, 0, pool, &m_VertexBuffer, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to create vertex buffer of size %d [%s]\n", int(size), D3D9ErrorString(hr));
      m_VertexBuffer = nullptr;
      return;
    }
  }
  m_VertexSize = size;
  m_VertexCount = uint32_t(data.vertexCount);
  void* locked = nullptr;
  HRESULT hr = m_VertexBuffer->Lock(0, 0, &locked, dynamic ? uint32_t(D3DLOCK_DISCARD) : 0u);
  if (!D3DSucceeded(hr))
  {
    ConsolePrintf("d3d: failed to lock vertex buffer %p [%s]\n", static_cast<void*>(m_VertexBuffer), D3D9ErrorString(hr));
    return;
  }
  m_VertexStride = data.CopyInterleaved(locked);
  m_VertexBuffer->Unlock();
  m_ChannelMask = data.GetChannelMask();
  m_Declaration = GetVertexDeclaration(m_ChannelMask);
}

void D3D9VBO::UpdateIndexData(const IndexUploadData& data)
{
  IDirect3DDevice9* device = GetD3DDevice();
  const uint32_t size = uint32_t(data.GetDataSize());
  if (device == nullptr)
    return;
  if (size == 0)
  {
    // Nothing to draw from: DrawVBO does nothing until indices come.
    m_IndexSize = 0;
    return;
  }
  if (m_IndexBuffer != nullptr && size != m_IndexSize)
  {
    IDirect3DIndexBuffer9* old = m_IndexBuffer;
    m_IndexBuffer->Release();
    m_IndexBuffer = nullptr;
    m_IndexSize = 0;
    HRESULT hr = device->CreateIndexBuffer(size, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_IndexBuffer, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to resize index buffer %p to size %d [%s]\n", static_cast<void*>(old), int(size), D3D9ErrorString(hr));
      m_IndexBuffer = nullptr;
      return;
    }
  }
  else if (m_IndexBuffer == nullptr)
  {
    HRESULT hr = device->CreateIndexBuffer(size, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_IndexBuffer, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to create index buffer of size %d [%s]\n", int(size), D3D9ErrorString(hr));
      m_IndexBuffer = nullptr;
      return;
    }
  }
  m_IndexSize = size;
  void* locked = nullptr;
  HRESULT hr = m_IndexBuffer->Lock(0, 0, &locked, 0);
  if (!D3DSucceeded(hr))
  {
    ConsolePrintf("d3d: failed to lock index buffer %p [%s]\n", static_cast<void*>(m_IndexBuffer), D3D9ErrorString(hr));
    return;
  }
  memcpy(locked, data.indices, size);
  m_IndexBuffer->Unlock();
}

bool D3D9VBO::PrepareDraw(IDirect3DDevice9* device, const ChannelAssignments& channels)
{
  device->SetStreamSource(0, m_VertexBuffer, 0, uint32_t(m_VertexStride));
  device->SetVertexDeclaration(m_Declaration);
  GfxDeviceD3D9* gfx = GetRealGfxDeviceD3D9();
  if (gfx == nullptr)
    return false;
  gfx->UpdateFixedFunctionTexCoordSources(channels);
  gfx->BeforeDrawCall(false);
  return true;
}

void D3D9VBO::CountDraw(uint32_t primitives, uint32_t vertices)
{
  if (GfxDeviceD3D9* gfx = GetRealGfxDeviceD3D9())
    gfx->CountDraw(primitives, vertices);
}

void D3D9VBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                      uint32_t firstVertex, uint32_t vertexCount, uint32_t primitiveCount, uint32_t, uint32_t)
{
  if (m_IndexSize == 0)
    return;
  IDirect3DDevice9* device = GetD3DDevice();
  if (m_VertexBuffer == nullptr || m_IndexBuffer == nullptr)
  {
    ConsolePrintf("d3d: VB or IB is null\n");
    return;
  }
  if (device == nullptr || !PrepareDraw(device, channels))
    return;
  device->SetIndices(m_IndexBuffer);
  const bool strips = topology != kPrimitiveTriangles;
  if (strips && indexCount < 3)
    return;
  const uint32_t primitives = strips ? indexCount - 2 : primitiveCount;
  device->DrawIndexedPrimitive(PrimitiveType(topology), 0, firstVertex, vertexCount, firstIndexByte / 2, primitives);
  CountDraw(primitives, vertexCount);
}

void D3D9VBO::DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t statsVertexCount, uint32_t, uint32_t, uint32_t)
{
  IDirect3DDevice9* device = GetD3DDevice();
  if (m_VertexBuffer == nullptr)
  {
    ConsolePrintf("d3d: VB is null\n");
    return;
  }
  if (device == nullptr || indices == nullptr || indexCount == 0 || vertexRangeEnd <= vertexRangeBegin)
    return;
  const uint32_t count = std::min<uint32_t>(indexCount, kMaxCustomIndices);
  const uint32_t bytes = count * 2;
  const uint32_t wanted = std::min<uint32_t>(std::max<uint32_t>(m_IndexSize, count * 4), kMaxCustomIndexBytes);
  if (s_Custom.buffer == nullptr || s_Custom.size < wanted)
  {
    SafeRelease(s_Custom.buffer);
    s_Custom.offset = 0;
    s_Custom.size = wanted;
    HRESULT hr = device->CreateIndexBuffer(wanted, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &s_Custom.buffer, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to create custom index buffer of size %d [%s]\n", int(wanted), D3D9ErrorString(hr));
      s_Custom.buffer = nullptr;
      s_Custom.size = 0;
      return;
    }
  }
  void* locked = nullptr;
  if (s_Custom.offset + bytes > s_Custom.size)
  {
    HRESULT hr = s_Custom.buffer->Lock(0, bytes, &locked, D3DLOCK_DISCARD);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to lock shared index buffer with discard [%s]\n", D3D9ErrorString(hr));
      return;
    }
    s_Custom.offset = 0;
  }
  else
  {
    HRESULT hr = s_Custom.buffer->Lock(s_Custom.offset, bytes, &locked, D3DLOCK_NOOVERWRITE);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to lock shared index buffer, offset %i size %i [%s]\n", int(s_Custom.offset), int(bytes), D3D9ErrorString(hr));
      return;
    }
  }
  memcpy(locked, indices, bytes);
  s_Custom.buffer->Unlock();
  if (!PrepareDraw(device, channels))
    return;
  device->SetIndices(s_Custom.buffer);
  const bool strips = topology != kPrimitiveTriangles;
  // Primitives of the indices copied: a capped list draws no index it did not copy.
  const uint32_t primitives = strips ? (count >= 3 ? count - 2 : 0) : count / 3;
  if (primitives > 0)
  {
    device->DrawIndexedPrimitive(PrimitiveType(topology), 0, vertexRangeBegin, vertexRangeEnd - vertexRangeBegin, s_Custom.offset / 2, primitives);
    CountDraw(primitives, statsVertexCount);
  }
  s_Custom.offset += bytes;
}

bool D3D9VBO::MapVertexStream(VertexUploadData& out)
{
  if (m_VertexBuffer == nullptr)
  {
    ConsolePrintf("d3d: attempt to map null vertex buffer\n");
    return false;
  }
  m_Mapped = true;
  void* locked = nullptr;
  HRESULT hr = m_VertexBuffer->Lock(0, 0, &locked, m_VertexStreamMode == 1 ? uint32_t(D3DLOCK_DISCARD) : 0u);
  if (!D3DSucceeded(hr))
  {
    ConsolePrintf("d3d: failed to map vertex buffer %p of size %i [%s]\n", static_cast<void*>(m_VertexBuffer), int(m_VertexSize), D3D9ErrorString(hr));
    m_Mapped = false;
    return false;
  }
  out = VertexUploadData::DescribeInterleaved(static_cast<uint8_t*>(locked), m_ChannelMask, m_VertexStride, int(m_VertexCount));
  if (GfxDeviceD3D9* gfx = GetRealGfxDeviceD3D9())
  {
    GfxFrameStats& stats = gfx->GetFrameStats();
    if (stats.collecting)
    {
      ++stats.vertexUploads;
      stats.vertexUploadBytes += int32_t(m_VertexSize);
    }
  }
  return true;
}

void D3D9VBO::UnmapVertexStream()
{
  if (!m_Mapped)
    return;
  m_Mapped = false;
  if (m_VertexBuffer != nullptr)
    m_VertexBuffer->Unlock();
}

void D3D9VBO::ReleaseDeviceResources()
{
  // Managed buffers survive a reset; a dynamic one lives in the default pool.
  if (m_VertexStreamMode != 1)
    return;
  SafeRelease(m_VertexBuffer);
  m_VertexSize = 0;
}
