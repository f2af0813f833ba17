#include "Runtime/GfxDevice/d3d/VBOD3D11.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/d3d/D3D11Context.h"
#include "Runtime/GfxDevice/d3d/D3DShared.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D11.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ID3D11Buffer* MakeBuffer(uint32_t size, uint32_t usage, uint32_t bind, uint32_t cpu, HRESULT& hr)
{
  D3D11_BUFFER_DESC desc;
  desc.ByteWidth = size;
  desc.Usage = usage;
  desc.BindFlags = bind;
  desc.CPUAccessFlags = cpu;
  ID3D11Buffer* buffer = nullptr;
  ID3D11Device* device = GetD3D11Device();
  hr = device != nullptr ? device->CreateBuffer(&desc, nullptr, &buffer) : E_FAIL;
  return D3DSucceeded(hr) ? buffer : nullptr;
}

// Fills a default-usage buffer through a staging buffer of its size.
template <class Writer>
void FillThroughStaging(ID3D11Buffer* target, uint32_t size, Writer write)
{
  HRESULT hr;
  ID3D11Buffer* staging = MakeBuffer(size, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_WRITE, hr);
  ID3D11DeviceContext* context = GetD3D11Context();
  if (staging == nullptr || context == nullptr)
  {
    SafeRelease(staging);
    return;
  }
  D3D11_MAPPED_SUBRESOURCE mapped;
  if (D3DSucceeded(context->Map(staging, 0, D3D11_MAP_WRITE, 0, &mapped)))
  {
    write(mapped.pData);
    context->Unmap(staging, 0);
    context->CopyResource(target, staging);
  }
  staging->Release();
}
}

D3D11VBO::~D3D11VBO()
{
  SafeRelease(m_MapStaging);
  SafeRelease(m_VertexBuffer);
  SafeRelease(m_IndexBuffer);
}

void D3D11VBO::UpdateVertexData(const VertexUploadData& data)
{
  const uint32_t size = uint32_t(data.GetDataSize());
  if (m_VertexBuffer != nullptr && size != m_VertexSize)
    SafeRelease(m_VertexBuffer);
  if (size == 0)
  {
    m_VertexSize = 0;
    m_ChannelMask = 0;
    return;
  }
  const bool dynamic = m_VertexStreamMode == 1;
  if (m_VertexBuffer == nullptr)
  {
    HRESULT hr;
    m_VertexBuffer = MakeBuffer(size, dynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER,
                                dynamic ? uint32_t(D3D11_CPU_ACCESS_WRITE) : 0u, hr);
    if (m_VertexBuffer == nullptr)
    {
      ConsolePrintf("d3d11: failed to create vertex buffer of size %d [0x%X]\n", int(size), uint32_t(hr));
      m_VertexSize = 0;
      return;
    }
    m_VertexSize = size;
  }
  int stride = 0;
  auto write = [&](void* destination) { stride = data.CopyInterleaved(destination); };
  D3D11_BUFFER_DESC desc;
  m_VertexBuffer->GetDesc(&desc);
  if (desc.Usage == D3D11_USAGE_DYNAMIC)
  {
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (D3DSucceeded(GetD3D11Context()->Map(m_VertexBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
    {
      write(mapped.pData);
      GetD3D11Context()->Unmap(m_VertexBuffer, 0);
    }
  }
  else
    FillThroughStaging(m_VertexBuffer, size, write);
  m_VertexStride = stride != 0 ? stride : data.GetStride();
  m_ChannelMask = data.GetChannelMask();
}

void D3D11VBO::UpdateIndexData(const IndexUploadData& data)
{
  const uint32_t size = uint32_t(data.GetDataSize());
  if (m_IndexBuffer != nullptr && size != m_IndexSize)
    SafeRelease(m_IndexBuffer);
  if (size == 0)
  {
    m_IndexSize = 0;
    return;
  }
  if (m_IndexBuffer == nullptr)
  {
    HRESULT hr;
    m_IndexBuffer = MakeBuffer(size, D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0, hr);
    if (m_IndexBuffer == nullptr)
    {
      ConsolePrintf("d3d11: failed to create index buffer of size %d [0x%X]\n", int(size), uint32_t(hr));
      m_IndexSize = 0;
      return;
    }
    m_IndexSize = size;
  }
  FillThroughStaging(m_IndexBuffer, size, [&](void* destination) { memcpy(destination, data.indices, size); });
}

void D3D11VBO::DrawVBO(const ChannelAssignments&, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t,
                       uint32_t vertexCount, uint32_t, uint32_t, uint32_t)
{
  GfxDeviceD3D11* device = GetRealGfxDeviceD3D11();
  ID3D11DeviceContext* context = GetD3D11Context();
  if (m_VertexBuffer == nullptr || m_IndexBuffer == nullptr)
  {
    ConsolePrintf("d3d: VB or IB is null\n");
    return;
  }
  if (device == nullptr || context == nullptr)
    return;
  const uint32_t stride = uint32_t(m_VertexStride), offset = 0;
  context->IASetVertexBuffers(0, 1, &m_VertexBuffer, &stride, &offset);
  context->IASetInputLayout(device->GetInputLayout(m_ChannelMask));
  device->BeforeDrawCall(false);
  context->IASetIndexBuffer(m_IndexBuffer, DXGI_FORMAT_R16_UINT, 0);
  const bool strips = topology == kPrimitiveTriangleStripDeprecated;
  context->IASetPrimitiveTopology(strips ? D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP : D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context->DrawIndexed(indexCount, firstIndexByte / 2, 0);
  GfxFrameStats& stats = device->GetFrameStats();
  if (stats.collecting)
  {
    const int triangles = strips ? std::max(0, int(indexCount) - 2) : int(indexCount / 3);
    ++stats.drawCalls;
    stats.triangles += triangles;
    stats.primitives += triangles;
    stats.vertices += int(vertexCount);
  }
}

bool D3D11VBO::MapVertexStream(VertexUploadData& out)
{
  ID3D11DeviceContext* context = GetD3D11Context();
  if (m_VertexBuffer == nullptr || context == nullptr)
  {
    ConsolePrintf("d3d: attempt to map null vertex buffer\n");
    return false;
  }
  D3D11_BUFFER_DESC desc;
  m_VertexBuffer->GetDesc(&desc);
  ID3D11Buffer* target = m_VertexBuffer;
  uint32_t mapType = D3D11_MAP_WRITE_DISCARD;
  if (desc.Usage != D3D11_USAGE_DYNAMIC)
  {
    // A static buffer is written through a staging copy, copied in at the unmap.
    HRESULT hr;
    m_MapStaging = MakeBuffer(m_VertexSize, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_WRITE, hr);
    if (m_MapStaging == nullptr)
      return false;
    target = m_MapStaging;
    mapType = D3D11_MAP_WRITE;
  }
  D3D11_MAPPED_SUBRESOURCE mapped;
  if (!D3DSucceeded(context->Map(target, 0, mapType, 0, &mapped)))
  {
    SafeRelease(m_MapStaging);
    return false;
  }
  const int vertexCount = m_VertexStride > 0 ? int(m_VertexSize) / m_VertexStride : 0;
  out = VertexUploadData::DescribeInterleaved(static_cast<uint8_t*>(mapped.pData), m_ChannelMask, m_VertexStride, vertexCount);
  m_Mapped = true;
  return true;
}

void D3D11VBO::UnmapVertexStream()
{
  ID3D11DeviceContext* context = GetD3D11Context();
  if (!m_Mapped || context == nullptr)
    return;
  m_Mapped = false;
  if (m_MapStaging != nullptr)
  {
    context->Unmap(m_MapStaging, 0);
    context->CopyResource(m_VertexBuffer, m_MapStaging);
    SafeRelease(m_MapStaging);
  }
  else
    context->Unmap(m_VertexBuffer, 0);
}
