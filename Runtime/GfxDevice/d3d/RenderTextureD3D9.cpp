// Render textures of the Direct3D 9 device: colour and depth surfaces made as
// default-pool render-target or depth textures, registered under the engine's
// texture id so they can be sampled.
#include <algorithm>
#include <iterator>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

// The switch covers formats 0 to 6 and sends every other number to A8R8G8B8, so a number this
// table does not list still yields a real format.
D3DFORMAT GetD3D9RenderTextureFormat(int colorFormat)
{
  switch (colorFormat)
  {
  case 0: return D3DFMT_A8R8G8B8;
  case 1: return D3DFMT_R32F;   // depth written as colour
  case 2: return D3DFMT_A16B16G16R16F;
  case 3: return D3DFMT_D16;    // a shadow map's colour stands in; its depth is sampled
  case 4: return D3DFMT_R5G6B5;
  case 5: return D3DFMT_A4R4G4B4;
  case 6: return D3DFMT_A1R5G5B5;
  default: return D3DFMT_A8R8G8B8;
  }
}

RenderSurfaceHandle GfxDeviceD3D9::CreateRenderColorSurface(TextureID texture, int width, int height, int colorFormat, uint32_t createFlags)
{
  IDirect3DDevice9* device = GetD3DDevice();
  // The range of colorFormat is tested before it indexes supportsRenderTextureFormat, as the tests
  // stop at the first failure. Nothing has been allocated yet, so returning null needs no cleanup.
  if (device == nullptr || width <= 0 || height <= 0 || !gGraphicsCaps.hasRenderToTexture || colorFormat < 0 || colorFormat >= GraphicsCaps::kRenderTextureFormatFlags ||
      !gGraphicsCaps.supportsRenderTextureFormat[colorFormat])
    return nullptr;
  auto* surface = new RenderSurfaceD3D9();
  surface->width = width;
  surface->height = height;
  surface->format = colorFormat;
  // This branch comes before the cube test, so a request without a texture id gets a plain target
  // even with flag bit 0 set. Such a surface never enters m_Textures.
  if (texture == 0)
  {
    // Nothing samples it (the depth is what is rendered, as for a shadow map): a plain
    // target whose colour is never written, of no format where the device allows.
    const D3DFORMAT format = gGraphicsCaps.d3d.hasNULLRenderTarget ? D3DFORMAT(D3DFMT_NULL) : D3DFORMAT(D3DFMT_A8R8G8B8);
    HRESULT hr = device->CreateRenderTarget(uint32_t(width), uint32_t(height), format, 0, 0, 0, &surface->surface, nullptr);
    if (!D3DSucceeded(hr))
    {
      ErrorString(FormatToString("RenderTexture creation error: CreateRenderTarget failed [%s]", D3D9ErrorString(hr)));
      delete surface;
      return nullptr;
    }
    surface->color = false;
    return reinterpret_cast<RenderSurfaceHandle>(surface);
  }
  const D3DFORMAT format = GetD3D9RenderTextureFormat(colorFormat);
  // Direct3D 9 accepts automatic mipmap generation only with a level count of 0 or 1, and both
  // create calls below pass 1.
  const uint32_t usage = D3DUSAGE_RENDERTARGET | ((createFlags & 2) ? D3DUSAGE_AUTOGENMIPMAP : 0u);
  if (createFlags & 1)
  {
    // A cube map: A8R8G8B8 faces of width x width, bound one face at a time.
    HRESULT hr = device->CreateCubeTexture(uint32_t(width), 1, usage, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &surface->cube, nullptr);
    if (!D3DSucceeded(hr))
    {
      ErrorString(FormatToString("RenderTexture creation error: CreateCubeTexture failed [%s]", D3D9ErrorString(hr)));
      delete surface;
      return nullptr;
    }
    // Faces are square, so the height asked for is dropped: 256 x 128 gives faces of 256 x 256 and
    // a recorded height of 256. No face surface is fetched here.
    surface->height = width;
    if (texture != 0)
      m_Textures.AddRenderTexture(texture, surface->cube, D3DFMT_A8R8G8B8, uint32_t(width), uint32_t(width), 4);
    surface->textureID = texture;
    return reinterpret_cast<RenderSurfaceHandle>(surface);
  }
  HRESULT hr = device->CreateTexture(uint32_t(width), uint32_t(height), 1, usage, format, D3DPOOL_DEFAULT, &surface->texture, nullptr);
  if (D3DSucceeded(hr))
    hr = surface->texture->GetSurfaceLevel(0, &surface->surface);
  // hr covers both calls above: if the texture was made but its level 0 could not be fetched, the
  // texture still has to be released before the record is deleted.
  if (!D3DSucceeded(hr))
  {
    ErrorString(FormatToString("RenderTexture creation error: CreateTexture failed [%s]", D3D9ErrorString(hr)));
    if (surface->texture != nullptr)
      surface->texture->Release();
    delete surface;
    return nullptr;
  }
  // The table takes a reference of its own through AddRef, so the texture has one held by this
  // surface and one held by m_Textures, and DestroyRenderSurface has to drop both.
  if (texture != 0)
    m_Textures.AddRenderTexture(texture, surface->texture, format, uint32_t(width), uint32_t(height));
  surface->textureID = texture;
  return reinterpret_cast<RenderSurfaceHandle>(surface);
}

RenderSurfaceHandle GfxDeviceD3D9::CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat, uint32_t createFlags)
{
  IDirect3DDevice9* device = GetD3DDevice();
  if (device == nullptr || width <= 0 || height <= 0 || !gGraphicsCaps.hasRenderToTexture)
    return nullptr;
  auto* surface = new RenderSurfaceD3D9();
  surface->width = width;
  surface->height = height;
  surface->color = false;
  surface->format = depthFormat;
  // With no texture id and depth format 0 neither branch below runs, hr stays D3D_OK and the
  // caller gets a surface that has a size but no Direct3D object.
  HRESULT hr = D3D_OK;
  if (texture != 0)
  {
    // A sampled depth texture: D16 for a shadow map (flag bit 3, compared as it is
    // sampled), else INTZ where the device has it, else DF16.
    D3DFORMAT textureFormat = (createFlags & 8) ? D3DFORMAT(D3DFMT_D16)
                              : gGraphicsCaps.d3d.hasINTZ ? D3DFORMAT(D3DFMT_INTZ)
                              : gGraphicsCaps.d3d.hasDF16 ? D3DFORMAT(D3DFMT_DF16)
                                                          : D3DFORMAT(D3DFMT_UNKNOWN);
    hr = device->CreateTexture(uint32_t(width), uint32_t(height), 1, D3DUSAGE_DEPTHSTENCIL, textureFormat, D3DPOOL_DEFAULT, &surface->texture, nullptr);
    if (D3DSucceeded(hr))
      hr = surface->texture->GetSurfaceLevel(0, &surface->surface);
    if (D3DSucceeded(hr))
    {
      // The texture is registered only after both calls succeeded, so the cleanup further down
      // never has to take an entry out of the table again.
      m_Textures.AddRenderTexture(texture, surface->texture, textureFormat, uint32_t(width), uint32_t(height));
      surface->textureID = texture;
    }
    else
      ErrorString(FormatToString("RenderTexture creation error: CreateTexture failed [%s]", D3D9ErrorString(hr)));
  }
  else if (depthFormat != 0)
  {
    // Format 1 is 16-bit depth alone; 2, the default, is 24-bit depth with stencil.
    hr = device->CreateDepthStencilSurface(uint32_t(width), uint32_t(height), depthFormat == 1 ? D3DFMT_D16 : D3DFMT_D24S8, 0, 0, 1, &surface->surface, nullptr);
    if (!D3DSucceeded(hr))
      ErrorString(FormatToString("RenderTexture creation error: CreateDepthStencilSurface failed [%s]", D3D9ErrorString(hr)));
  }
  // Either branch can arrive here with some pointers set and others null, so each is tested before
  // its release.
  if (!D3DSucceeded(hr))
  {
    if (surface->surface != nullptr)
      surface->surface->Release();
    if (surface->texture != nullptr)
      surface->texture->Release();
    delete surface;
    return nullptr;
  }
  return reinterpret_cast<RenderSurfaceHandle>(surface);
}

void GfxDeviceD3D9::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
  auto* surface = reinterpret_cast<RenderSurfaceD3D9*>(handle);
  // The back buffer's surfaces are left alone and their handle keeps its value; a null handle is
  // ignored too.
  if (surface == nullptr || surface->backBuffer)
    return;
  // A surface still bound as a target has to be unbound before its objects are released, so
  // rendering first moves to the back buffer and its depth surface.
  if (surface == m_ActiveDepth || std::find(std::begin(m_ActiveColors), std::end(m_ActiveColors), surface) != std::end(m_ActiveColors))
  {
    ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    RenderSurfaceHandle none = nullptr;
    SetRenderTargets(1, &none, reinterpret_cast<RenderSurfaceHandle>(&GetD3D9BackBufferDepthSurface()), 0);
  }
  if (surface->textureID != 0)
  {
    // Units that remember this id are set to -1 before the entry goes, so none keeps naming a
    // deleted texture.
    for (auto& unit : m_TextureUnits)
      if (unit.texture == int64_t(surface->textureID))
        unit.texture = -1;
    m_Textures.DeleteTexture(surface->textureID);
  }
  if (surface->surface != nullptr)
    surface->surface->Release();
  if (surface->texture != nullptr)
    surface->texture->Release();
  if (surface->cube != nullptr)
    surface->cube->Release();
  delete surface;
  handle = nullptr;
}
