#include "Runtime/GfxDevice/d3d/ImmediateModeD3D9.h"

#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

ImmediateModeD3D9::~ImmediateModeD3D9()
{
  if (buffer != nullptr)
    buffer->Release();
  if (quadIndices != nullptr)
    quadIndices->Release();
  if (declaration != nullptr)
    declaration->Release();
}

bool ImmediateModeD3D9::Full() const
{
  size_t n = vertices.size();
  switch (mode)
  {
  case kPrimitiveTriangles: return n >= kMaxQuadVertices && n % 3 == 0;   // 8190: 2730 triangles
  default: return n >= kMaxQuadVertices && n % 4 == 0;
  }
}

size_t ImmediateModeD3D9::CarriedOver() const
{
  // A strip cut at the limit goes on from its last vertices, so the triangles (or
  // the line) across the cut are drawn too.
  return mode == kPrimitiveTriangleStripDeprecated ? 2 : 0;
}

bool ImmediateModeD3D9::Prepare(IDirect3DDevice9* device)
{
  if (buffer != nullptr)
    return true;
  // Managed buffers: they survive a reset, so a lost device needs nothing done here.
  HRESULT hr = device->CreateVertexBuffer(kMaxVertices * sizeof(ImmediateVertexD3D9), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr);
  if (!D3DSucceeded(hr))
  {
    ConsolePrintf("d3d: failed to create immediate vertex buffer [%s]\n", D3D9ErrorString(hr));
    buffer = nullptr;
    return false;
  }
  hr = device->CreateIndexBuffer(kMaxQuadVertices / 4 * 12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &quadIndices, nullptr);
  uint16_t* data = nullptr;
  if (D3DSucceeded(hr) && D3DSucceeded(quadIndices->Lock(0, 0, reinterpret_cast<void**>(&data), 0)))
  {
    for (uint32_t quad = 0; quad < kMaxQuadVertices / 4; ++quad)
    {
      uint16_t v = uint16_t(quad * 4);
      const uint16_t six[6] = {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v};
      memcpy(&data[quad * 6], six, sizeof(six));
    }
    quadIndices->Unlock();
  }
  std::vector<D3DVERTEXELEMENT9> elements = {{0, 0, D3DDECLTYPE_FLOAT3, 0, 0, 0}, {0, 12, D3DDECLTYPE_FLOAT3, 0, 3, 0}, {0, 24, D3DDECLTYPE_D3DCOLOR, 0, 10, 0}};
  for (uint8_t unit = 0; unit < 8; ++unit)
    elements.push_back({0, uint16_t(28 + 12 * unit), D3DDECLTYPE_FLOAT3, 0, 5, unit});
  elements.push_back({kD3DDeclEndStream, 0, 0, 0, 0, 0});
  device->CreateVertexDeclaration(elements.data(), &declaration);
  return declaration != nullptr;
}

void GfxDeviceD3D9::ReleaseImmediateMode()
{
  delete m_Immediate;
  m_Immediate = nullptr;
}

void GfxDeviceD3D9::ImmediateBegin(int primitiveType)
{
  if (m_Immediate == nullptr)
    m_Immediate = new ImmediateModeD3D9();
  m_Immediate->mode = primitiveType;
  m_Immediate->vertices.clear();
}

void GfxDeviceD3D9::ImmediateVertex(float x, float y, float z)
{
  if (m_Immediate == nullptr)
    ImmediateBegin(kPrimitiveTriangles);
  ImmediateModeD3D9& im = *m_Immediate;
  if (im.Full())
  {
    std::vector<ImmediateVertexD3D9> carried(im.vertices.end() - std::ptrdiff_t(im.CarriedOver()), im.vertices.end());
    ImmediateEnd();
    im.vertices = carried;
  }
  im.current.position[0] = x;
  im.current.position[1] = y;
  im.current.position[2] = z;
  im.vertices.push_back(im.current);
}

void GfxDeviceD3D9::ImmediateNormal(float x, float y, float z)
{
  if (m_Immediate == nullptr)
    ImmediateBegin(kPrimitiveTriangles);
  float* n = m_Immediate->current.normal;
  n[0] = x, n[1] = y, n[2] = z;
}

void GfxDeviceD3D9::ImmediateColor(float r, float g, float b, float a)
{
  if (m_Immediate == nullptr)
    ImmediateBegin(kPrimitiveTriangles);
  auto byte = [](float value) { return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
  m_Immediate->current.color = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

void GfxDeviceD3D9::ImmediateTexCoordAll(float x, float y, float z)
{
  for (int unit = 0; unit < 8; ++unit)
    ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceD3D9::ImmediateTexCoord(int unit, float x, float y, float z)
{
  if (unit < 0 || unit >= 8)
  {
    ErrorString("Invalid unit for texcoord");
    return;
  }
  if (m_Immediate == nullptr)
    ImmediateBegin(kPrimitiveTriangles);
  float* t = m_Immediate->current.texCoords[unit];
  t[0] = x, t[1] = y, t[2] = z;
}

void GfxDeviceD3D9::ImmediateEnd()
{
  IDirect3DDevice9* device = GetD3DDevice();
  if (m_Immediate == nullptr || device == nullptr)
    return;
  ImmediateModeD3D9& im = *m_Immediate;
  const uint32_t n = uint32_t(im.vertices.size());
  uint32_t primitives = 0;
  uint32_t type = D3DPT_TRIANGLELIST;
  switch (im.mode)
  {
  case kPrimitiveTriangles: primitives = n / 3; break;
  // Fewer than three strip vertices make no triangle.
  case kPrimitiveTriangleStripDeprecated: type = D3DPT_TRIANGLESTRIP; primitives = n >= 3 ? n - 2 : 0; break;
  case kPrimitiveQuads: primitives = n / 4 * 2; break;
  case kPrimitiveLines: type = D3DPT_LINELIST; primitives = n / 2; break;
  default: break;   // line strips and other modes draw nothing
  }
  if (primitives == 0 || !im.Prepare(device))
  {
    im.vertices.clear();
    return;
  }
  void* data = nullptr;
  if (!D3DSucceeded(im.buffer->Lock(0, n * sizeof(ImmediateVertexD3D9), &data, 0)))
  {
    im.vertices.clear();
    return;
  }
  memcpy(data, im.vertices.data(), n * sizeof(ImmediateVertexD3D9));
  im.buffer->Unlock();
  device->SetStreamSource(0, im.buffer, 0, sizeof(ImmediateVertexD3D9));
  device->SetVertexDeclaration(im.declaration);
  BeforeDrawCall(true);
  if (im.mode == kPrimitiveQuads)
  {
    device->SetIndices(im.quadIndices);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, n / 4 * 4, 0, primitives);
  }
  else
    device->DrawPrimitive(type, 0, primitives);
  if (m_Stats.collecting)
  {
    ++m_Stats.drawCalls;
    m_Stats.triangles += int32_t(primitives);
    m_Stats.primitives += int32_t(primitives);
    m_Stats.vertices += int32_t(n);
  }
  im.vertices.clear();
}

void GfxDeviceD3D9::ResetImmediateMode()
{
  if (m_Immediate == nullptr)
    return;
  m_Immediate->vertices.clear();
  m_Immediate->current = ImmediateVertexD3D9{};
}

bool GfxDeviceD3D9::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY)
{
  IDirect3DDevice9* device = GetD3DDevice();
  const int format = image.GetFormat();
  if (device == nullptr || !image.HasData())
    return false;
  IDirect3DSurface9* target = nullptr;
  if (!D3DSucceeded(device->GetRenderTarget(0, &target)))
    return false;
  D3DSURFACE_DESC desc;
  target->GetDesc(&desc);
  if (left < 0 || bottom < 0 || width <= 0 || height <= 0 || left + width > int(desc.Width) || bottom + height > int(desc.Height))
  {
    ErrorString("Trying to read pixel out of bounds");
    target->Release();
    return false;
  }
  // The rectangle is cut to the image so a wrong size cannot write past it.
  width = std::min(width, image.GetWidth() - destX);
  height = std::min(height, image.GetHeight() - destY);
  if (destX < 0 || destY < 0 || width <= 0 || height <= 0)
  {
    target->Release();
    return false;
  }
  // A multisampled target is read through a resolved copy.
  IDirect3DSurface9* resolved = nullptr;
  IDirect3DSurface9* source = target;
  if (desc.MultiSampleType != 0)
  {
    if (!D3DSucceeded(device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, 0, 0, 0, &resolved, nullptr)) ||
        !D3DSucceeded(device->StretchRect(target, nullptr, resolved, nullptr, 0)))
    {
      if (resolved != nullptr)
        resolved->Release();
      target->Release();
      return false;
    }
    source = resolved;
  }
  IDirect3DSurface9* copy = nullptr;
  bool ok = D3DSucceeded(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
            D3DSucceeded(device->GetRenderTargetData(source, copy));
  D3DLOCKED_RECT locked;
  if (ok)
    ok = D3DSucceeded(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  D3DFORMAT source8 = desc.Format;
  if (source8 != D3DFMT_A8R8G8B8 && source8 != D3DFMT_X8R8G8B8 && source8 != D3DFMT_R5G6B5 && source8 != D3DFMT_X1R5G5B5 && source8 != D3DFMT_A1R5G5B5)
    ok = false;
  // Other image formats get nothing written, and the read still counts as done.
  if (ok && (format == kTexFormatARGB32 || format == kTexFormatRGB24))
  {
    const int bpp = format == kTexFormatARGB32 ? 4 : 3;
    for (int row = 0; row < height; ++row)
    {
      // Image rows count from the bottom, surface rows from the top.
      const uint8_t* from = static_cast<const uint8_t*>(locked.pBits) + size_t(int(desc.Height) - 1 - (bottom + row)) * size_t(locked.Pitch);
      uint8_t* to = image.GetRowPtr(destY + row) + size_t(destX) * bpp;
      for (int x = 0; x < width; ++x)
      {
        uint8_t rgba[4];
        ReadD3D9Pixel(source8, from, left + x, rgba);
        if (bpp == 4)
        {
          to[x * 4 + 0] = rgba[3];
          to[x * 4 + 1] = rgba[0];
          to[x * 4 + 2] = rgba[1];
          to[x * 4 + 3] = rgba[2];
        }
        else
          memcpy(&to[x * 3], rgba, 3);
      }
    }
  }
  if (ok)
    copy->UnlockRect();
  if (copy != nullptr)
    copy->Release();
  if (resolved != nullptr)
    resolved->Release();
  target->Release();
  return ok;
}

void ReadD3D9Pixel(D3DFORMAT format, const uint8_t* row, int x, uint8_t rgba[4])
{
  // The channels go to the top bits of their bytes; the low bits stay zero.
  auto expand = [](uint32_t value, int bits) { return uint8_t(value << (8 - bits)); };
  switch (format)
  {
  case D3DFMT_R5G6B5:
  {
    uint16_t p;
    memcpy(&p, row + x * 2, 2);
    rgba[0] = expand(p >> 11, 5);
    rgba[1] = expand(p >> 5 & 0x3F, 6);
    rgba[2] = expand(p & 0x1F, 5);
    rgba[3] = 255;   // no alpha in the format
    return;
  }
  case D3DFMT_A1R5G5B5: case D3DFMT_X1R5G5B5:
  {
    uint16_t p;
    memcpy(&p, row + x * 2, 2);
    rgba[0] = expand(p >> 10 & 0x1F, 5);
    rgba[1] = expand(p >> 5 & 0x1F, 5);
    rgba[2] = expand(p & 0x1F, 5);
    rgba[3] = format == D3DFMT_A1R5G5B5 ? ((p & 0x8000) ? 128 : 0) : 255;
    return;
  }
  default:
  {
    uint32_t p;
    memcpy(&p, row + x * 4, 4);
    rgba[0] = uint8_t(p >> 16);
    rgba[1] = uint8_t(p >> 8);
    rgba[2] = uint8_t(p);
    // The fourth byte of X8R8G8B8 holds nothing: screenshots get an opaque alpha.
    rgba[3] = format == D3DFMT_X8R8G8B8 ? 255 : uint8_t(p >> 24);
    return;
  }
  }
}
