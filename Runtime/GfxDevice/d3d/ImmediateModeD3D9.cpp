#include "Runtime/GfxDevice/d3d/ImmediateModeD3D9.h"

#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/d3d/CombinerD3D.h"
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
  // Immediate vertices carry the colour the caller gave them, and OpenGL draws them
  // in it whatever the pass binds: stages that take the constant colour as their
  // primary one take the vertices' here, and are put back after the draw.
  const D3D9TextureCombiners* own = nullptr;
  if (!m_PixelShaderBound && m_AppliedCombiners != nullptr && !m_AppliedCombiners->vertexColor)
    own = GetVertexColorCombinersD3D9(*m_AppliedCombiners);
  if (own != nullptr)
    ApplyCombinerStages(*own);
  BeforeDrawCall(true);
  if (im.mode == kPrimitiveQuads)
  {
    device->SetIndices(im.quadIndices);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, n / 4 * 4, 0, primitives);
  }
  else
    device->DrawPrimitive(type, 0, primitives);
  if (own != nullptr)
    ApplyCombinerStages(*m_AppliedCombiners);
  CountDraw(primitives, n);
  im.vertices.clear();
}

void GfxDeviceD3D9::ResetImmediateMode()
{
  if (m_Immediate == nullptr)
    return;
  m_Immediate->vertices.clear();
  m_Immediate->current = ImmediateVertexD3D9{};
}

namespace
{
// Reading render target 0 (shared by CaptureScreenshot and ReadbackImage): through a
// system-memory copy, a multisampled target through a resolved copy first. A rectangle
// outside the target is refused (reportBounds: with the read-back's message) before
// anything is read. visit(row, bits, format) gets the rectangle's rows from its top one
// (row 0) down, bits pointing at the surface row's first pixel.
template <class Visit>
bool ReadRenderTarget0(IDirect3DDevice9* device, int left, int bottom, int width, int height, bool reportBounds, Visit visit)
{
  if (device == nullptr)
    return false;
  IDirect3DSurface9* target = nullptr;
  if (!D3DSucceeded(device->GetRenderTarget(0, &target)))
  {
    if (target != nullptr)
      target->Release();
    return false;
  }
  if (target == nullptr)
    return false;
  D3DSURFACE_DESC desc;
  target->GetDesc(&desc);
  if (left < 0 || bottom < 0 || width <= 0 || height <= 0 || left + width > int(desc.Width) || bottom + height > int(desc.Height))
  {
    if (reportBounds)
      ErrorString("Trying to read pixel out of bounds");
    target->Release();
    return false;
  }
  const D3DFORMAT format = desc.Format;
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 && format != D3DFMT_R5G6B5 && format != D3DFMT_X1R5G5B5 && format != D3DFMT_A1R5G5B5)
  {
    target->Release();
    return false;
  }
  IDirect3DSurface9* resolved = nullptr;
  IDirect3DSurface9* source = target;
  bool ok = true;
  if (desc.MultiSampleType != 0)
  {
    ok = D3DSucceeded(device->CreateRenderTarget(desc.Width, desc.Height, format, 0, 0, 0, &resolved, nullptr)) &&
         D3DSucceeded(device->StretchRect(target, nullptr, resolved, nullptr, 0));
    source = resolved;
  }
  IDirect3DSurface9* copy = nullptr;
  ok = ok && D3DSucceeded(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
       D3DSucceeded(device->GetRenderTargetData(source, copy));
  D3DLOCKED_RECT locked;
  ok = ok && D3DSucceeded(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  if (ok)
  {
    // Engine rectangles count rows from the bottom, surface rows from the top.
    const int top = int(desc.Height) - bottom - height;
    for (int row = 0; row < height; ++row)
      visit(row, static_cast<const uint8_t*>(locked.pBits) + size_t(top + row) * size_t(locked.Pitch), format);
    copy->UnlockRect();
  }
  if (copy != nullptr)
    copy->Release();
  if (resolved != nullptr)
    resolved->Release();
  target->Release();
  return ok;
}
}

// The point size value that asks a RESZ driver for the depth resolve.
constexpr uint32_t kD3D9ResolveDepthCode = 0x7FA05000;

void GfxDeviceD3D9::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width, int height)
{
  auto* surface = reinterpret_cast<RenderSurfaceD3D9*>(color);
  IDirect3DDevice9* device = GetD3DDevice();
  if (surface == nullptr || device == nullptr || width <= 0 || height <= 0)
    return;
  const D3D9TextureEntry* entry = m_Textures.Find(surface->textureID);
  if (entry == nullptr || entry->texture == nullptr || entry->dimension != 2)
    return;
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* level = nullptr;
  D3DSURFACE_DESC desc = {};
  if (D3DSucceeded(device->GetRenderTarget(0, &target)) && target != nullptr && D3DSucceeded(target->GetDesc(&desc)) &&
      D3DSucceeded(static_cast<IDirect3DTexture9*>(entry->texture)->GetSurfaceLevel(0, &level)) && level != nullptr)
  {
    // Engine rows count from the bottom, the surface's from the top.
    const int top = int(desc.Height) - y - height;
    const D3DRECT rect{x, top, x + width, top + height};
    device->StretchRect(target, &rect, level, nullptr, 0);   // no filter
  }
  if (level != nullptr)
    level->Release();
  if (target != nullptr)
    target->Release();
}

void GfxDeviceD3D9::ResolveDepthIntoTexture(TextureID texture)
{
  IDirect3DDevice9* device = GetD3DDevice();
  if (device == nullptr || !gGraphicsCaps.d3d.hasRESZ)
    return;
  if (m_Immediate == nullptr)
    ImmediateBegin(kPrimitiveTriangles);
  if (!m_Immediate->Prepare(device))
    return;
  // The driver's RESZ resolve: a point drawn with the depth texture on sampler 0, then
  // the resolve code written as the point size, copies the multisampled depth into it.
  device->SetRenderState(D3DRS_POINTSIZE, 0);
  SetTexture(0, texture, kTexDim2D);
  void* data = nullptr;
  if (D3DSucceeded(m_Immediate->buffer->Lock(0, sizeof(ImmediateVertexD3D9), &data, 0)))
  {
    memset(data, 0, sizeof(ImmediateVertexD3D9));
    m_Immediate->buffer->Unlock();
    device->SetStreamSource(0, m_Immediate->buffer, 0, sizeof(ImmediateVertexD3D9));
    device->SetVertexDeclaration(m_Immediate->declaration);
    device->DrawPrimitive(D3DPT_POINTLIST, 0, 1);
  }
  device->SetRenderState(D3DRS_POINTSIZE, kD3D9ResolveDepthCode);
}

bool GfxDeviceD3D9::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
  if (rgba32 == nullptr)
    return false;
  // The top row of the rectangle is the last row of the bottom-up buffer.
  return ReadRenderTarget0(GetD3DDevice(), left, bottom, width, height, false, [&](int row, const uint8_t* bits, D3DFORMAT format) {
    uint8_t* to = rgba32 + size_t(height - 1 - row) * size_t(width) * 4;
    for (int x = 0; x < width; ++x)
      ReadD3D9Pixel(format, bits, left + x, to + size_t(x) * 4);
  });
}

bool GfxDeviceD3D9::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY)
{
  if (!image.HasData())
    return false;
  const int format = image.GetFormat();
  // The rectangle is cut to the image, so a wrong size cannot write past it (rows cut
  // off are the rectangle's top ones).
  const int columns = std::min(width, image.GetWidth() - destX);
  const int rows = std::min(height, image.GetHeight() - destY);
  // A destination outside the image writes nothing and fails (after the bounds check).
  const bool fits = destX >= 0 && destY >= 0 && columns > 0 && rows > 0;
  const int bpp = format == kTexFormatARGB32 ? 4 : 3;
  const bool writes = format == kTexFormatARGB32 || format == kTexFormatRGB24;
  // Other image formats get nothing written, and the read still counts as done.
  const bool read = ReadRenderTarget0(GetD3DDevice(), left, bottom, width, height, true, [&](int row, const uint8_t* bits, D3DFORMAT source) {
    const int fromBottom = height - 1 - row;
    if (!fits || !writes || fromBottom >= rows)
      return;
    uint8_t* to = image.GetRowPtr(destY + fromBottom) + size_t(destX) * bpp;
    for (int x = 0; x < columns; ++x)
    {
      uint8_t rgba[4];
      ReadD3D9Pixel(source, bits, left + x, rgba);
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
  });
  return read && fits;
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
