/*
 * Fills the global capability record from what the Direct3D 9 runtime says about the chosen
 * adapter. Data runs one way: device caps, identifier and format probes go into the record,
 * ApplyD3D9Workarounds then edits it by vendor, driver and memory, and the size limits and shader
 * level are derived last from the edited values. Everything is asked of the Direct3D object, so no
 * device is needed, but the object and adapter index held by D3D9Context must be set first. The
 * raw caps stay in the record because device creation reads them later.
 */
#include "Runtime/GfxDevice/d3d/D3D9Caps.h"
#include <cstdio>
#include <cstring>
#include "Platform/Direct3D9/D3D9Interfaces.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct VendorName
{
  // Matched against the adapter identifier's VendorId; an id with no row keeps the "Unknown
  // (ID=...)" text.
  uint32_t id;
  const char* name;
};
const VendorName kVendors[] = {
  {0x0000, "REFERENCE"}, {0x3D3D, "3dLabs"}, {0x102B, "Matrox"}, {0x5333, "S3"}, {0x1039, "SIS"},
  {0x18CA, "XGI"}, {0x8086, "Intel"}, {0x1002, "ATI"}, {0x10DE, "NVIDIA"}, {0x1023, "Trident"},
  {0x104A, "Imagination Technologies"}, {0x1106, "VIA/S3"}, {0x121A, "3dfx"}, {0x1AB8, "Parallels"}, {0x15AD, "VMWare"},
};

// Without the shell's detection (a test's device), a plain figure stands in; the
// method names it as such.
constexpr float kAssumedVideoMemoryMB = 256.0f;
constexpr const char* kAssumedVideoMemoryMethod = "assumed";

// Tests one format for one usage against the adapter's display format. Without a Direct3D object
// the answer is false, so a cap built on it reads as unsupported.
bool Probe(uint32_t usage, uint32_t resourceType, D3DFORMAT format)
{
  IDirect3D9* d3d = GetD3DObject();
  return d3d != nullptr && D3DSucceeded(d3d->CheckDeviceFormat(GetD3DAdapterIndex(), GetD3DDeviceType(), GetD3DAdapterFormat(), usage, resourceType, format));
}

// product.version.subversion.build as two unsigned halves.
bool DriverAtMost(uint32_t high, uint32_t low, uint32_t limitHigh, uint32_t limitLow)
{
  // The low halves count only when the high halves are equal. With the limit 0x6000E, 0xA23BB
  // (6.14.10.9147), that very version passes, 6.14.10.9148 does not, and any 6.13 driver passes.
  return high < limitHigh || (high == limitHigh && low <= limitLow);
}
bool DriverBelow(uint32_t high, uint32_t low, uint32_t limitHigh, uint32_t limitLow)
{
  // Strict where DriverAtMost is inclusive: the limit version itself does not pass.
  return high < limitHigh || (high == limitHigh && low < limitLow);
}
}

D3DFORMAT GetD3D9FormatOfTextureFormat(int format)
{
  // Indexed by the engine's format number, so the order of the entries is fixed. Several numbers
  // share one Direct3D format (4 and 5, 3 and 8), which means the table cannot be inverted.
  static const D3DFORMAT kFormats[13] = {D3DFMT_UNKNOWN, D3DFMT_A8, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN,
                                         D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_L16, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5};
  // Numbers outside 0-12 give D3DFMT_UNKNOWN, which is 0; callers test for that before they probe.
  return format >= 0 && format < 13 ? kFormats[format] : D3DFMT_UNKNOWN;
}

bool IsSRGBReadFormatSupported(D3DFORMAT format)
{
  // Format 0 is refused without a probe, so the result of GetD3D9FormatOfTextureFormat can be
  // passed in directly.
  return format != 0 && Probe(D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, format);
}

void FillGraphicsCapsD3D9()
{
  GraphicsCaps& caps = gGraphicsCaps;
  IDirect3D9* d3d = GetD3DObject();
  if (d3d == nullptr)
    return;
  // A reference into the record, not a copy: what ApplyD3D9Workarounds changes in the caps is also
  // seen through d afterwards.
  D3DCAPS9& d = caps.d3d.d3dCaps;
  // Reset before the query, so values of an earlier fill cannot survive a query that fails.
  d = D3DCAPS9();
  d3d->GetDeviceCaps(GetD3DAdapterIndex(), GetD3DDeviceType(), &d);
  D3DADAPTER_IDENTIFIER9 id;
  d3d->GetAdapterIdentifier(GetD3DAdapterIndex(), 0, &id);
  // The three strings are fixed arrays; forcing the last byte to zero makes sure that formatting
  // them stops inside the array.
  id.Driver[sizeof(id.Driver) - 1] = 0;
  id.Description[sizeof(id.Description) - 1] = 0;
  id.DeviceName[sizeof(id.DeviceName) - 1] = 0;

  bool reference = GetD3DDeviceType() == D3DDEVTYPE_REF;
  caps.rendererString = reference ? FormatToString("REF on %s", id.Description) : EngineString(id.Description);
  caps.vendorString = FormatToString("Unknown (ID=%x)", id.VendorId);
  for (const VendorName& vendor : kVendors)
    if (vendor.id == id.VendorId)
      caps.vendorString = vendor.name;
  // Each half packs two 16-bit numbers. 0x0006000E000A23BB splits into 0x0006000E and 0x000A23BB
  // and prints as 6.14.10.9147.
  uint32_t high = uint32_t(id.DriverVersion >> 32), low = uint32_t(id.DriverVersion);
  caps.driverVersionString = FormatToString("%s %i.%i.%i.%i", id.Driver, int(high >> 16), int(high & 0xFFFF), int(low >> 16), int(low & 0xFFFF));
  caps.fixedVersionString = caps.driverVersionString;
  caps.apiVersionString = "Direct3D 9.0c [" + caps.driverVersionString + "]";
  caps.vendorID = int(id.VendorId);
  caps.rendererID = int(id.DeviceId);
  const char* memoryMethod = "";
  // Tried in order: a fixed 128 MB for the reference device, the installed shell detector, which
  // also names its method through the pointer, then the assumed figure. The number is more than
  // display text, since the workarounds cut texture sizes by it.
  if (reference)
    caps.videoMemoryMB = 128.0f;
  else if (const D3D9ShellSources* sources = GetD3D9ShellSources(); sources != nullptr && sources->detectVideoMemoryMB != nullptr)
    caps.videoMemoryMB = float(sources->detectVideoMemoryMB(&memoryMethod));
  else
  {
    caps.videoMemoryMB = kAssumedVideoMemoryMB;
    memoryMethod = kAssumedVideoMemoryMethod;
  }
  ConsolePrintf("Direct3D:\n");
  ConsolePrintf("    Version:  %s\n", caps.apiVersionString.c_str());
  ConsolePrintf("    Renderer: %s\n", caps.rendererString.c_str());
  ConsolePrintf("    Vendor:   %s\n", caps.vendorString.c_str());
  ConsolePrintf("    VRAM:     %i MB (via %s)\n", int(caps.videoMemoryMB), memoryMethod);

  bool hwTnL = (d.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
  // The low word holds major and minor version, a byte each: 0x0300 is 3.0 and 0x0101 is 1.1, so
  // plain comparisons order the versions.
  uint32_t vs = d.VertexShaderVersion & 0xFFFF, ps = d.PixelShaderVersion & 0xFFFF;
  caps.usesBGRAVertexColors = true;
  // Without hardware transform the device is created with software vertex processing, so the
  // card's own light count does not apply and 8 is used. A card that reports more than 8 is also
  // held to 8.
  caps.maxLights = hwTnL ? int(d.MaxActiveLights < 8 ? d.MaxActiveLights : 8) : 8;
  // The smaller side wins, so that a square texture of this size fits: 4096 by 2048 gives 2048.
  // Cube maps and render textures start from the same figure and may be lowered later.
  int maxSize = int(d.MaxTextureWidth < d.MaxTextureHeight ? d.MaxTextureWidth : d.MaxTextureHeight);
  caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = maxSize;
  caps.hasVertexPrograms = true;
  caps.hasFragmentPrograms = ps >= 0x200;
  caps.d3d.hasPixelShader11 = ps >= 0x101;
  caps.hasCubeMaps = (d.TextureCaps & 0x800) != 0;
  caps.hasVolumeTextures = (d.TextureCaps & 0x2000) != 0;
  caps.hasProjectedTextures = (d.TextureCaps & 0x400) != 0;
  caps.hasMultiTexture = d.MaxSimultaneousTextures > 1;
  if (caps.hasMultiTexture)
  {
    int n = int(d.MaxSimultaneousTextures);
    caps.maxTexUnits = n;
    // Pixel shader 2.0 addresses 16 samplers whatever the fixed-function unit count says. With n =
    // 8 and fragment programs the three limits are 8, 16 and 8; with n = 4 and none they are 4, 4
    // and 4.
    caps.maxTexImageUnits = caps.hasFragmentPrograms ? 16 : n;
    caps.maxTexCoords = n < 8 ? n : 8;
  }
  else
    caps.maxTexUnits = caps.maxTexImageUnits = caps.maxTexCoords = 1;
  // The upload decodes lightmap texels unless three units and the flag leave them as stored.
  caps.supportsRGBMLightmaps = caps.maxTexUnits > 2 && caps.hasUsage2Decoding;
  // The format is probed only when vertex shader 3.0 is present, as earlier versions cannot sample
  // textures.
  caps.hasVertexTextures = vs >= 0x300 && Probe(D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_R16F);
  caps.hasAnisoFilter = (d.RasterCaps & 0x20000) != 0;
  // A level of 1 stands for plain filtering, so the limit is usable even without the feature.
  caps.maxAnisoLevel = caps.hasAnisoFilter ? int(d.MaxAnisotropy) : 1;
  caps.hasMipLevelBias = (d.RasterCaps & 0x2000) != 0;
  for (int format = 0; format < GraphicsCaps::kAssumedTextureFormats; ++format)
  {
    D3DFORMAT d3dFormat = GetD3D9FormatOfTextureFormat(format);
    // Formats that map to 0 are marked unsupported without asking the runtime.
    caps.supportsTextureFormat[format] = d3dFormat != 0 && Probe(0, D3DRTYPE_TEXTURE, d3dFormat);
  }
  caps.hasS3TCCompression = Probe(0, D3DRTYPE_TEXTURE, D3DFMT_DXT1) && Probe(0, D3DRTYPE_TEXTURE, D3DFMT_DXT3) && Probe(0, D3DRTYPE_TEXTURE, D3DFMT_DXT5);
  // Two bits give three grades: 0x2 clear gives 2 whatever 0x100 says, both set give 1, and 0x2
  // alone gives 0.
  caps.npotSupport = !(d.TextureCaps & 0x2) ? 2 : (d.TextureCaps & 0x100) ? 1 : 0;
  {
    // All or nothing: one format that cannot be read as sRGB, or an A8R8G8B8 target that cannot be
    // written as sRGB, turns the whole feature off. The && also stops further probes after the
    // first failure.
    bool srgb = true;
    for (int format : {3, 4, 5, 8, 10})
      srgb = srgb && Probe(D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, GetD3D9FormatOfTextureFormat(format));
    srgb = srgb && IsSRGBReadFormatSupported(GetD3D9FormatOfTextureFormat(11)) && IsSRGBReadFormatSupported(GetD3D9FormatOfTextureFormat(12));
    srgb = srgb && Probe(D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
    caps.hasSRGBReadWrite = srgb;
  }
  caps.hasClampAddressing = (d.TextureAddressCaps & 0x4) != 0;
  caps.hasColorBlendFactors = (d.SrcBlendCaps & 0x4) && (d.DestBlendCaps & 0x100);
  caps.hasBlendOps = (d.PrimitiveMiscCaps & 0x800) != 0;
  caps.hasSeparateAlphaBlend = (d.PrimitiveMiscCaps & 0x20000) != 0;
  caps.hasAutoMipMapGeneration = (d.Caps2 & 0x40000000) != 0;
  caps.hasRenderToTexture = Probe(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
  caps.supportsRenderTextureFormat[0] = caps.hasRenderToTexture;
  // These four are driver-defined formats outside the standard list, so a probe is the only way to
  // learn of them.
  caps.d3d.hasDF16 = Probe(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_DF16);
  caps.d3d.hasDF24 = Probe(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_DF24);
  caps.d3d.hasINTZ = Probe(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_INTZ);
  caps.d3d.hasRAWZ = Probe(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_RAWZ);
  // Entry 1 is printed below as DepthRT. An R32F colour target is enough for it, and so is a DF16
  // or INTZ depth texture that can be sampled directly.
  caps.supportsRenderTextureFormat[1] = Probe(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R32F) || caps.d3d.hasDF16 || caps.d3d.hasINTZ;
  caps.supportsRenderTextureFormat[2] = Probe(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F);
  caps.supportsRenderTextureFormat[8] = caps.supportsRenderTextureFormat[10] = false;
  caps.hasRenderToCubemap = caps.hasRenderToTexture && caps.hasCubeMaps;
  caps.hasRenderTargetStencil = true;
  caps.hasTwoSidedStencil = (d.StencilCaps & 0x100) != 0;
  int mrts = int(d.NumSimultaneousRTs);
  // Held to 1-4, then dropped to 1 when the flag tested next is missing, however many targets the
  // card reports.
  caps.maxMRTs = mrts < 1 ? 1 : mrts > 4 ? 4 : mrts;
  if (!(d.PrimitiveMiscCaps & 0x80000))
    caps.maxMRTs = 1;
  caps.supportsRenderTextureFormat[7] = caps.hasRenderToTexture;
  caps.supportsRenderTextureFormat[4] = Probe(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5);
  caps.supportsRenderTextureFormat[5] = Probe(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4);
  caps.supportsRenderTextureFormat[6] = Probe(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5);
  caps.d3d.hasNULLRenderTarget = Probe(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_NULL);
  caps.d3d.hasRESZ = Probe(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_RESZ);
  // DF24 and RAWZ are recorded but do not count here; only DF16 or INTZ makes depth textures
  // native.
  caps.hasNativeDepthTexture = caps.d3d.hasDF16 || caps.d3d.hasINTZ;
  caps.d3d.hasNativeINTZ = caps.d3d.hasINTZ;
  caps.hasNativeShadowMaps = Probe(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D16);
  // Set only after hasNativeShadowMaps is known, since it needs both that and render textures.
  caps.supportsRenderTextureFormat[3] = caps.hasRenderToTexture && caps.hasNativeShadowMaps;
  caps.hasMultiSample = true;

  // Must follow the probes, because the rules read and clear their results, and must come before
  // the derived values below.
  ApplyD3D9Workarounds(caps, id.VendorId, high, low);

  // Derived only now: the vendor rules may have changed the shader versions.
  caps.hasFixedFunction = true;
  // Read again from the record. A vertex shader version zeroed by the vendor rules gives false
  // here on a card with hardware transform; without hardware transform the result is true whatever
  // the version.
  bool hwTnLNow = (caps.d3d.d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
  caps.d3d.shadersForFixedFunction = !hwTnLNow || (caps.d3d.d3dCaps.VertexShaderVersion & 0xFFFF) >= 0x200;

  // The rules may lower only maxTextureSize. On a 16 MB card it drops to 1024 while the other two
  // can still say 2048, and these clamps bring them down.
  if (caps.maxRenderTextureSize > caps.maxTextureSize)
    caps.maxRenderTextureSize = caps.maxTextureSize;
  if (caps.maxCubeMapSize > caps.maxTextureSize)
    caps.maxCubeMapSize = caps.maxTextureSize;

  uint32_t psNow = caps.d3d.d3dCaps.PixelShaderVersion & 0xFFFF;
  // A ladder from the lowest level up, where the first missing feature decides. A card that passes
  // the earlier steps gets 20 with pixel shader 2.0 and 30 with 3.0, but only 10 if a vendor rule
  // has cleared hasFragmentPrograms.
  if (!caps.hasMultiTexture || caps.maxTexUnits == 1)
    caps.shaderLevel = 5;
  else if (!caps.hasCubeMaps || !(d.TextureOpCaps & 0x800000))
    caps.shaderLevel = 6;
  else if (!caps.hasVertexPrograms || caps.maxTexUnits < 4 || !caps.hasVolumeTextures || !caps.hasProjectedTextures || !caps.d3d.hasPixelShader11)
    caps.shaderLevel = 7;
  else if (!caps.hasFragmentPrograms)
    caps.shaderLevel = 10;
  else if (psNow < 0x300)
    caps.shaderLevel = 20;
  else
    caps.shaderLevel = 30;
  // Printed after the rules, so a probe that succeeded can still show 0 here.
  ConsolePrintf("    Caps:     Shader=%i DepthRT=%i NativeDepth=%i NativeShadow=%i DF16=%i DF24=%i INTZ=%i RAWZ=%i NULL=%i RESZ=%i SlowINTZ=%i\n",
                caps.shaderLevel, int(caps.supportsRenderTextureFormat[1]), int(caps.hasNativeDepthTexture), int(caps.hasNativeShadowMaps),
                int(caps.d3d.hasDF16), int(caps.d3d.hasDF24), int(caps.d3d.hasINTZ), int(caps.d3d.hasRAWZ), int(caps.d3d.hasNULLRenderTarget),
                int(caps.d3d.hasRESZ), int(caps.slowINTZ));
}

// Edits a filled record in place. The order of the rules matters: vendor rules may clear
// hasFragmentPrograms, and the memory rules at the end choose their branch by it.
void ApplyD3D9Workarounds(GraphicsCaps& caps, uint32_t vendorID, uint32_t driverHigh, uint32_t driverLow)
{
  D3DCAPS9& d = caps.d3d.d3dCaps;
  // The quirk flags start cleared, so a flag left by an earlier adapter does not carry over.
  caps.noProjectiveTextureMatrices = caps.slowINTZ = caps.noFullscreen = false;
  caps.texgenNeedsSoftwareVertexProcessing = caps.noSoftShadows = caps.noRenderToCubemap = false;
  caps.noFullscreenAA = caps.brokenOpenGL = false;
  caps.noTangentBatching = true;
  bool hwTnL = (d.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
  uint32_t ps = d.PixelShaderVersion & 0xFFFF;
  if (vendorID == 0x10DE)
  {
    // Zeroing the version has an effect at device creation: with hardware transform, a version
    // below 1.1 selects mixed vertex processing.
    if (!caps.d3d.hasPixelShader11)
      d.VertexShaderVersion = 0;
    if (d.MaxSimultaneousTextures == 2 && hwTnL)
      caps.texgenNeedsSoftwareVertexProcessing = true;
    if (ps < 0x300)
    {
      ConsolePrintf("D3D: disabling render to cubemap on pre-GeForce6\n");
      caps.noRenderToCubemap = true;
      ConsolePrintf("D3D: disabling shadows on pre-GeForce6\n");
      caps.hasNativeShadowMaps = false;
      caps.hasNativeDepthTexture = false;
      caps.supportsRenderTextureFormat[1] = false;
      if (DriverAtMost(driverHigh, driverLow, 0x6000E, 0xA23BB))
      {
        ConsolePrintf("D3D: disabling fullscreen AA (buggy pre-GeForce6 driver)\n");
        // Read by the mode switch, which then forces antialiasing to 1 in full screen; windowed
        // modes are not affected.
        caps.noFullscreenAA = true;
      }
    }
  }
  if (vendorID == 0x1002)
  {
    if (d.MaxSimultaneousTextures <= 3 && hwTnL)
      caps.noProjectiveTextureMatrices = true;
    // INTZ stays reported as supported and is only marked slow when the RESZ probe succeeded.
    if (caps.d3d.hasRESZ)
      caps.slowINTZ = true;
  }
  if (vendorID == 0x1039 && caps.hasFragmentPrograms)
  {
    ConsolePrintf("D3D: disabling ps2.0 due to SiS bugs\n");
    // From here on the card counts as one without pixel shader 2.0: the lower memory limits apply
    // to it and its shader level ends at 10 or below.
    caps.hasFragmentPrograms = false;
  }
  if (vendorID == 0x8086 && !caps.hasFragmentPrograms && caps.maxTextureSize > 1024)
  {
    ConsolePrintf("D3D: forcing max. texture size of 1024 on old Intel cards\n");
    // The cube map limit is not touched here; the caller's clamp lowers it to the new
    // maxTextureSize.
    caps.maxRenderTextureSize = 1024;
    caps.maxTextureSize = 1024;
    // Drivers older than 6.14.10.3751 get the tighter render texture limit, while 3751 itself
    // keeps 1024.
    if (DriverBelow(driverHigh, driverLow, 0x6000E, 0xA0EA7))
    {
      ConsolePrintf("D3D: forcing max. render texture size of 512 on buggy Intel driver\n");
      caps.maxRenderTextureSize = 512;
    }
  }
  if (vendorID == 0x5333 && caps.maxTexUnits <= 2)
  {
    ConsolePrintf("D3D: disable render textures on old S3 card\n");
    caps.supportsRenderTextureFormat[0] = false;
    caps.hasRenderToTexture = false;
    caps.maxMRTs = 1;
  }
  // Raises an implausible reading before the tiers below use it. Without pixel shader 2.0 the
  // floor is 8 MB, so a reading of 4 becomes 8 and still lands in the 16 MB tier.
  if (caps.hasFragmentPrograms && caps.videoMemoryMB < 32.0f)
  {
    ConsolePrintf("D3D: VRAM amount suspiciously low (less than 32MB for PS2.0 card)\n");
    caps.videoMemoryMB = 32.0f;
  }
  if (!caps.hasFragmentPrograms && caps.videoMemoryMB < 8.0f)
  {
    ConsolePrintf("D3D: VRAM amount suspiciously low (less than 8MB)\n");
    caps.videoMemoryMB = 8.0f;
  }
  if (!caps.hasFragmentPrograms)
  {
    // Both limits are inclusive: 16 MB loses render textures and multisampling, 32 MB keeps them
    // with a 512 limit, and anything larger is left alone.
    if (caps.videoMemoryMB <= 16.0f)
    {
      ConsolePrintf("D3D: forcing max. texture size of 1024, turning off render textures (16MB card)\n");
      caps.supportsRenderTextureFormat[0] = false;
      caps.hasRenderToTexture = false;
      caps.hasMultiSample = false;
      caps.maxMRTs = 1;
      caps.maxTextureSize = 1024;
    }
    else if (caps.videoMemoryMB <= 32.0f)
    {
      ConsolePrintf("D3D: forcing max. texture size of 1024 and RT size of 512 (32MB card)\n");
      caps.maxRenderTextureSize = 512;
      caps.maxTextureSize = 1024;
    }
  }
}
