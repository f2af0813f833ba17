/*
 * Keeps a render target's description and its device surfaces in step, and switches the device
 * between targets. Setters or Transfer fill the description, Awake normalises it and lists the
 * texture, and Create checks it against the device before making a colour and a depth surface.
 * SetActive creates on demand, then passes the handles to SetActiveRenderSurfaces, which records
 * s_Active and sets the viewport. Release undoes Create but keeps the description, so the texture
 * can be created again. s_SurfaceBytes is raised in Create and lowered in DestroySurfaces by the
 * same estimate, so the description must not change between the two.
 */
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <algorithm>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"

IMPLEMENT_ENGINE_CLASS(RenderTexture, &RenderTexture::InitializeClass, &RenderTexture::CleanupClass)

namespace
{
  // The device-side records of render targets (main thread): the active texture,
  // the surfaces' estimated bytes, the grabs.
  RenderTexture* s_Active = nullptr;
  uint64_t s_SurfaceBytes = 0;
  int s_GrabCount = 0;
  bool s_Enabled = true;
  // Every awake render texture, in awake order.
  std::vector<RenderTexture*> s_RenderTextures;
  constinit ServiceSlot<const RenderViewQueries> s_ViewQueries;

  // Indexed by RenderTextureFormat, so the order follows the enum. A format added there needs an
  // entry here, or it would count as 0 bytes.
  constexpr int kColorBytesPerPixel[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8};

  // True when the depth surface itself is what shaders sample. Create then gives the main texture
  // ID to the depth surface, and EstimateMemory counts no colour bytes.
  bool IsNativeDepthTarget(int colorFormat)
  {
    return (colorFormat == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
           (colorFormat == kRTFormatShadowMap && gGraphicsCaps.hasNativeShadowMaps);
  }

  void Unlist(RenderTexture* texture) { s_RenderTextures.erase(std::remove(s_RenderTextures.begin(), s_RenderTextures.end(), texture), s_RenderTextures.end()); }
}

const RenderViewQueries* SetRenderViewQueries(const RenderViewQueries* queries) { return s_ViewQueries.Install(queries); }

// The table or this one callback may be absent; both cases answer false, so a caller needs its own
// way out, as GetTempBuffer has by returning null.
bool GetCurrentCameraPixelSize(float& width, float& height)
{
  const RenderViewQueries* queries = s_ViewQueries.Get();
  return queries != nullptr && queries->currentCameraPixelSize != nullptr && queries->currentCameraPixelSize(width, height);
}

bool GetCurrentWindowRect(int rect[4])
{
  const RenderViewQueries* queries = s_ViewQueries.Get();
  return queries != nullptr && queries->currentWindowRect != nullptr && queries->currentWindowRect(rect);
}

RenderTexture::RenderTexture(MemoryLabel label, CreationKind kind) : Texture(label, kind)
{
  // Reserved for the texture's whole life, but bound to a surface only when Create makes the depth
  // buffer a texture of its own.
  m_SecondaryTexID = CreateTextureIDFromDevice();
  m_TextureSettings.m_WrapMode = 1;
}

RenderTexture::~RenderTexture()
{
  // Release clears s_Active if it points here, and unlisting keeps ReleaseAll and SetEnabled from
  // reaching a destroyed texture.
  Release();
  if (m_Listed)
    Unlist(this);
  if (HasGfxDevice())
    GetGfxDevice().FreeTextureID(m_SecondaryTexID);
}

void RenderTexture::InitializeClass() {}

void RenderTexture::CleanupClass()
{
  s_Active = nullptr;
}

// Brings any loaded or assigned description into a form the rest can rely on: sides of at least 1,
// no mips on depth formats, and square cube maps, where the width wins (256 x 128 becomes 256 x
// 256).
void RenderTexture::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  m_Width = std::max(m_Width, 1);
  m_Height = std::max(m_Height, 1);
  bool depth = IsDepthRenderTextureFormat(m_ColorFormat);
  if (depth)
    m_MipMap = false;
  if (m_IsCubemap)
    m_Height = m_Width;
  // Mode 0 is replaced only on sizes that are not powers of two, but a depth format gets mode 1
  // whatever was set.
  if ((!IsPowerOfTwo() && m_TextureSettings.m_WrapMode == 0) || depth)
    m_TextureSettings.m_WrapMode = 1;
  // Awake may run more than once; removing the old entry first keeps the texture listed once, now
  // at the end.
  if (m_Listed)
    Unlist(this);
  s_RenderTextures.push_back(this);
  m_Listed = true;
  UpdateTexelSize();
}

bool RenderTexture::IsPowerOfTwo() const { return IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height); }

void RenderTexture::UpdateTexelSize()
{
  m_UVScaleX = m_UVScaleY = 1.0f;
  NotifyUVScaleChanged();
  // A zero side would divide by zero, so the previous texel size stays. A side of 256 gives
  // 0.00390625.
  if (m_Width != 0 && m_Height != 0)
  {
    m_TexelSizeX = 1.0f / float(m_Width);
    m_TexelSizeY = 1.0f / float(m_Height);
  }
}

// Flips only the sign and keeps the magnitude. UpdateTexelSize writes a positive value again, so a
// negative sign lasts until the next resize or Create. Under OpenGL conventions the call does
// nothing.
void RenderTexture::SetTexelSizeYSign(bool positive)
{
  if (HasGfxDevice() && GetGfxDevice().UsesOpenGLConventions())
    return;
  if ((m_TexelSizeY > 0.0f) != positive)
    m_TexelSizeY = -m_TexelSizeY;
}

void RenderTexture::SetWidth(int width)
{
  if (IsCreated())
  {
    ErrorString("Resizing of render texture that is loaded not supported!");
    return;
  }
  m_Width = width;
  UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
  if (IsCreated())
  {
    ErrorString("Resizing of render texture that is loaded not supported!");
    return;
  }
  m_Height = height;
  UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int format)
{
  if (IsCreated())
  {
    ErrorString("Setting depth of render texture that is loaded not supported!");
    return;
  }
  // Kept to 0..2, the range EstimateMemory uses as an index: 5 becomes 2, -1 becomes 0.
  m_DepthFormat = std::clamp(format, 0, 2);
}

void RenderTexture::SetColorFormat(int format)
{
  if (IsCreated())
  {
    ErrorString("Changing format of render texture that is loaded not supported!");
    return;
  }
  if (format == kRTFormatDefault && HasGfxDevice())
    format = GetGfxDevice().GetDefaultRTFormat();
  m_ColorFormat = format;
  if (IsDepthRenderTextureFormat(format))
    m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetIsCubemap(bool cube)
{
  if (IsCreated())
  {
    ErrorString("Setting cubemap mode of render texture that is loaded not supported!");
    return;
  }
  m_IsCubemap = cube;
}

void RenderTexture::SetUseMipMap(bool mipMap)
{
  // The request is masked by the device's ability before the comparison, and an unchanged value
  // returns before the created check, so repeating the current setting on a live texture logs
  // nothing.
  bool value = mipMap && gGraphicsCaps.hasAutoMipMapGeneration;
  if (value == m_MipMap)
    return;
  if (IsCreated())
  {
    ErrorString("Setting mipmap mode of render texture that is loaded not supported!");
    return;
  }
  m_MipMap = value;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
  if (IsCreated())
  {
    ErrorString("Changing srgb mode of render texture that is loaded not supported!");
    return;
  }
  int hdr = HasGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
  // Judged against the colour format held at this moment, so the format has to be set first.
  // Outside linear colour space the flag ends up false.
  m_SRGB = srgb && IsLinearColorSpaceActive() && m_ColorFormat != hdr;
}

uint64_t RenderTexture::EstimateMemory() const
{
  return EstimateMemory(m_Width, m_Height, m_ColorFormat, m_DepthFormat, m_IsCubemap, m_MipMap);
}

// For 256 x 256 ARGB32 with 24-bit depth: colour 65536 * 4 = 262144, depth 65536 * 4 = 262144,
// together 524288. Mips add a third to the colour part (87381 here), the sum of the ever smaller
// levels. A cube multiplies colour by 6 but counts depth once. Negative sides count as 0, and an
// unknown format as 4 bytes a pixel.
uint64_t RenderTexture::EstimateMemory(int width, int height, int colorFormat, int depthFormat, bool cube, bool mipMap)
{
  uint64_t pixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
  int bpp = (colorFormat >= 0 && colorFormat < kRTFormatCount) ? kColorBytesPerPixel[colorFormat] : 4;
  uint64_t color = IsNativeDepthTarget(colorFormat) ? 0 : pixels * uint64_t(bpp);
  if (cube)
    color *= 6;
  if (mipMap && gGraphicsCaps.hasAutoMipMapGeneration)
    color += color / 3;
  static constexpr int kDepthBytes[3] = {0, 2, 4};
  return color + pixels * uint64_t(kDepthBytes[std::clamp(depthFormat, 0, 2)]);
}

void RenderTexture::DestroySurfaces()
{
  if (!IsCreated())
    return;
  // The estimate is recomputed instead of stored. The min stops the unsigned total from wrapping
  // below zero should the estimate exceed it.
  s_SurfaceBytes -= std::min(s_SurfaceBytes, EstimateMemory());
  // Without a device there is nothing left to destroy the surfaces with, so the handles are simply
  // dropped.
  if (HasGfxDevice())
  {
    GfxDevice& device = GetGfxDevice();
    if (m_ColorHandle != nullptr)
      device.DestroyRenderSurface(m_ColorHandle);
    if (m_DepthHandle != nullptr)
      device.DestroyRenderSurface(m_DepthHandle);
  }
  m_ColorHandle = m_DepthHandle = nullptr;
}

// Returns false without touching existing surfaces when render textures are disabled or there is
// no device. Past that point the old surfaces are gone, so any later failure leaves the texture
// uncreated.
bool RenderTexture::Create()
{
  if (!IsEnabled() || !HasGfxDevice())
    return false;
  // Must run before the size can be reduced below, because it subtracts the estimate for the size
  // the old surfaces were made with.
  DestroySurfaces();
  GfxDevice& device = GetGfxDevice();
  if (m_Width < 1 || m_Height < 1)
  {
    ErrorString("RenderTexture.Create failed: width & height must be larger than 0");
    return false;
  }
  if (m_IsCubemap && (!IsPowerOfTwo() || m_Width != m_Height))
  {
    ErrorString("RenderTexture.Create failed: cube maps must be power of two and width must match height");
    return false;
  }
  // An oversized power-of-two texture is shrunk, any other is refused. Where the device stops at
  // 4096, 8192 x 2048 becomes 4096 x 1024. The smaller size replaces the description, so GetWidth
  // and GetHeight report it and Release does not bring the old one back.
  if (!device.IsTextureSizeSupported(m_Width, m_Height))
  {
    if (!IsPowerOfTwo())
    {
      ErrorString("RenderTexture.Create failed: requested size is too large.");
      return false;
    }
    if (gGraphicsCaps.maxRenderTextureSize <= 3)
    {
      ErrorString("RenderTexture.Create failed: maxRenderTextureSize is too small");
      return false;
    }
    int w = m_Width, h = m_Height;
    while (!device.IsTextureSizeSupported(w, h))
    {
      // At the 4x4 floor a device that still refuses cannot be satisfied.
      if (w <= 4 && h <= 4)
      {
        ErrorString("RenderTexture.Create failed: requested size is too large.");
        return false;
      }
      // Halves a side but never takes it below 4, and leaves a side already at 4 or less alone: 8
      // gives 4, 4 stays 4, 2 stays 2. The proportions therefore hold only until one side reaches
      // that floor.
      w = std::max(w / 2, std::min(w, 4));
      h = std::max(h / 2, std::min(h, 4));
    }
    m_Width = w;
    m_Height = h;
  }
  // The range test has to come first, as the format then indexes the capability array.
  if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !gGraphicsCaps.supportsRenderTextureFormat[m_ColorFormat])
  {
    ErrorString("RenderTexture.Create failed: format unsupported.");
    return false;
  }
  if (!IsPowerOfTwo() && gGraphicsCaps.npotSupport == 0)
  {
    ErrorString("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    return false;
  }
  if (m_IsCubemap && (!(gGraphicsCaps.hasRenderToCubemap && gGraphicsCaps.hasCubeMaps) || IsDepthRenderTextureFormat(m_ColorFormat)))
  {
    ErrorString("RenderTexture.Create failed: cubemap not supported.");
    return false;
  }

  // Decides which surface gets which texture ID. A native depth target puts the main ID on depth
  // and leaves colour with 0; otherwise depth may take the secondary ID and be sampled separately;
  // failing both, depth gets 0. m_DepthIsTexture is cleared first because an earlier Create may
  // have set it.
  TextureID colorID = m_TexID, depthID = 0;
  m_DepthIsTexture = false;
  if (IsNativeDepthTarget(m_ColorFormat))
  {
    colorID = 0;
    depthID = m_TexID;
  }
  else if (!m_IsCubemap && m_DepthFormat != kDepthFormatNone && gGraphicsCaps.hasDepthBufferTexture && !gGraphicsCaps.slowINTZ)
  {
    depthID = m_SecondaryTexID;
    m_DepthIsTexture = true;
  }
  bool mip = m_MipMap && gGraphicsCaps.hasAutoMipMapGeneration && IsPowerOfTwo();
  // Bit 0 is cube, bit 1 mips, bit 2 sRGB: an sRGB cube without mips passes 5.
  uint32_t colorFlags = (m_IsCubemap ? 1u : 0u) | (mip ? 2u : 0u) | (m_SRGB ? 4u : 0u);
  m_ColorHandle = device.CreateRenderColorSurface(colorID, m_Width, m_Height, m_ColorFormat, colorFlags);
  m_DepthHandle = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, m_DepthFormat, m_ColorFormat == kRTFormatShadowMap ? 8u : 0u);
  // One handle is enough to count as created, so a target with only a depth surface passes.
  if (!IsCreated())
  {
    ErrorString("RenderTexture.Create failed");
    return false;
  }
  s_SurfaceBytes += EstimateMemory();
  // Stored ahead of ApplySettings, which hands the sampling settings and a colour space to the
  // device in one go.
  SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
  ApplySettings();
  // Needed again because the size may have been halved above.
  UpdateTexelSize();
  return true;
}

void RenderTexture::ApplySettings()
{
  // Anisotropy is switched off for both IDs once depth can be sampled, since the colour and depth
  // textures share one set of settings.
  if (IsDepthRenderTextureFormat(m_ColorFormat) || m_DepthIsTexture)
    m_TextureSettings.m_Aniso = 0;
  int colorSpace = GetActiveTextureColorSpace();
  m_TextureSettings.Apply(m_TexID, GetDimension(), m_MipMap, colorSpace);
  if (m_DepthIsTexture)
    m_TextureSettings.Apply(m_SecondaryTexID, GetDimension(), m_MipMap, colorSpace);
  NotifyMipBiasChanged();
}

void RenderTexture::Release()
{
  // Clearing the record keeps GetActive from answering a texture without surfaces. ReleaseAll and
  // SetEnabled first switch to the back buffer so that, with a device, this error is not logged.
  if (s_Active == this)
  {
    ErrorString("Releasing render texture that is set to be RenderTexture.active!");
    s_Active = nullptr;
  }
  DestroySurfaces();
}

void RenderTexture::DiscardContents()
{
  if (!IsCreated() || !HasGfxDevice())
    return;
  GfxDevice& device = GetGfxDevice();
  device.DiscardContents(m_ColorHandle);
  device.DiscardContents(m_DepthHandle);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
  if (!IsCreated())
    Create();
  // Checked even after Create, which may have failed or made only a depth surface; a grab needs a
  // colour surface.
  if (m_ColorHandle == nullptr || !HasGfxDevice())
    return;
  // A negative origin is cut off instead of shifted: x = -10 with width 100 grabs 90 pixels from
  // 0. The size is then limited to the texture, and an empty rest grabs nothing.
  if (x < 0)
  {
    width += x;
    x = 0;
  }
  if (y < 0)
  {
    height += y;
    y = 0;
  }
  width = std::min(width, m_Width);
  height = std::min(height, m_Height);
  if (width <= 0 || height <= 0)
    return;
  GfxDevice& device = GetGfxDevice();
  device.GrabIntoRenderTexture(m_ColorHandle, m_DepthHandle, x, y, width, height);
  if (device.GetFrameStats().collecting)
    ++s_GrabCount;
}

RenderTexture* RenderTexture::GetActive() { return s_Active; }

// Creates the surfaces on first use. If rendering to textures is disabled or creation fails, the
// back buffer becomes the target instead, so a caller that must know has to check GetActive.
void RenderTexture::SetActive(RenderTexture* texture, int face, uint32_t flags)
{
  if (!IsEnabled())
    texture = nullptr;
  if (texture != nullptr && !texture->IsCreated())
    texture->Create();
  if (texture != nullptr && !texture->IsCreated())
    texture = nullptr;
  if (texture != nullptr)
  {
    // A local copy is passed because SetActiveRenderSurfaces may overwrite the handles in the
    // array it is given.
    RenderSurfaceHandle color = texture->m_ColorHandle;
    SetActiveRenderSurfaces(1, &color, texture->m_DepthHandle, texture, texture->m_Width, texture->m_Height, face, flags);
  }
  else
  {
    RenderSurfaceHandle none = nullptr;
    SetActiveRenderSurfaces(1, &none, nullptr, nullptr, 0, 0, face, flags);
  }
}

bool SetActiveRenderSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* texture, int width, int height,
                             int face, uint32_t flags)
{
  if (!HasGfxDevice() || colors == nullptr || count < 1)
    return false;
  if (!RenderTexture::IsEnabled())
  {
    // This clears the caller's own array, turning the request into one for the back buffer.
    for (int i = 0; i < count; ++i)
      colors[i] = nullptr;
    depth = nullptr;
  }
  GfxDevice& device = GetGfxDevice();
  // Read before the switch, since afterwards the device would report the new surfaces.
  RenderSurfaceHandle previousColor = device.GetActiveRenderColorSurface(0);
  RenderSurfaceHandle previousDepth = device.GetActiveRenderDepthSurface();
  // Bits 1 and 2 of flags move down to bits 0 and 1 and bit 3 stays in place: 14 becomes 3 | 8 =
  // 11. The call is made even for unchanged surfaces, as the face or flags may differ.
  device.SetRenderTargetsWithFlags(count, colors, depth, face, ((flags >> 1) & 3u) | (flags & 8u));
  // With the same surfaces, s_Active, the viewport and the projection setting stay as they are. A
  // null first colour never counts as unchanged, so a switch to the back buffer always sets them
  // again.
  if (colors[0] == previousColor && depth == previousDepth && colors[0] != nullptr)
    return false;
  s_Active = texture;
  // Any colour or depth surface makes this an off-screen target; only when all are null is it the
  // back buffer.
  bool target = depth != nullptr;
  for (int i = 0; i < count; ++i)
    target = target || colors[i] != nullptr;
  if ((flags & 1u) == 0)
  {
    int window[4];
    // A texture gets a viewport over its full size, the back buffer the current window's
    // rectangle. If no window rectangle is known, the viewport is left alone.
    if (target)
      device.SetViewport(0, 0, width, height);
    else if (GetCurrentWindowRect(window))
      device.SetViewport(window[0], window[1], window[2], window[3]);
  }
  device.SetInvertProjectionMatrix(target && !device.UsesOpenGLConventions());
  return true;
}

// A null target stands for the back buffer, which takes sRGB writes whenever linear colour space
// is active; a texture must also carry the sRGB flag.
void SetSRGBWriteForTarget(const RenderTexture* target)
{
  if (HasGfxDevice())
    GetGfxDevice().SetSRGBWrite(IsLinearColorSpaceActive() && (target == nullptr || target->GetSRGBReadWrite()));
}

bool RenderTexture::IsEnabled() { return gGraphicsCaps.hasRenderToTexture && s_Enabled; }

void RenderTexture::SetEnabled(bool enabled)
{
  if (!enabled)
  {
    // The back buffer is made the target before the textures lose their surfaces, and the flag
    // changes last. Enabling again creates nothing by itself; surfaces return with the next Create
    // or SetActive.
    SetActive(nullptr, -1, 0);
    for (RenderTexture* texture : std::vector<RenderTexture*>(s_RenderTextures))
      texture->Release();
  }
  s_Enabled = enabled;
}

void RenderTexture::ReleaseAll()
{
  SetActive(nullptr, -1, 0);
  // Iterates over a copy so that a change to the list during a release cannot invalidate the loop.
  // Rendering to textures stays enabled, so each texture can be made again on its next use.
  for (RenderTexture* texture : std::vector<RenderTexture*>(s_RenderTextures))
    texture->Release();
}

uint64_t RenderTexture::GetTotalSurfaceMemory() { return s_SurfaceBytes; }
int RenderTexture::GetGrabCount() { return s_GrabCount; }

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // The fields below hold no object references, so a visitor that only collects those can stop
  // here.
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  // The order of these calls is the order of the data, with alignment after the flags, so
  // reordering them would misread data already written. Sides below 1 are not corrected here but
  // in Awake.
  transfer.Transfer(m_Width, "m_Width");
  transfer.Transfer(m_Height, "m_Height");
  transfer.Transfer(m_DepthFormat, "m_DepthFormat");
  transfer.Transfer(m_ColorFormat, "m_ColorFormat");
  transfer.Transfer(m_IsCubemap, "m_IsCubemap");
  transfer.Transfer(m_MipMap, "m_MipMap");
  transfer.Transfer(m_SRGB, "m_SRGB");
  transfer.AlignTo4();
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
  if constexpr (TransferFunction::kIsReading)
  {
    // A damaged file must not reach the device with a size it cannot make.
    m_DepthFormat = std::clamp(m_DepthFormat, 0, 2);
    // The format later indexes tables of kRTFormatCount entries, so a value such as 11 or -1 falls
    // back to ARGB32.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount)
      m_ColorFormat = kRTFormatARGB32;
  }
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
