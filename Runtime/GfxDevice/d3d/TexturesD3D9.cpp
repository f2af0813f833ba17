#include "Runtime/GfxDevice/d3d/TexturesD3D9.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUploadFit.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr LogSite kDimensionSite = {"Runtime/GfxDevice/d3d/TexturesD3D9", 0};
constexpr uint32_t kTextureCapsMipMap = 0x4000;

bool IsBlock(int format) { return format >= kTexFormatDXT1 && format <= kTexFormatDXT5; }

// One texel of the engine's layout as the Direct3D format's bytes (little-endian
// B, G, R, A for the 32-bit formats).
void ConvertTexel(int format, const uint8_t* source, uint8_t* dest)
{
  switch (format)
  {
  case kTexFormatRGB24: dest[0] = source[2]; dest[1] = source[1]; dest[2] = source[0]; dest[3] = 0xFF; break;
  case kTexFormatBGR24: dest[0] = source[0]; dest[1] = source[1]; dest[2] = source[2]; dest[3] = 0xFF; break;
  case kTexFormatRGBA32: dest[0] = source[2]; dest[1] = source[1]; dest[2] = source[0]; dest[3] = source[3]; break;
  case kTexFormatARGB32: dest[0] = source[3]; dest[1] = source[2]; dest[2] = source[1]; dest[3] = source[0]; break;
  case kTexFormatAlpha8: dest[0] = source[0]; break;
  default: memcpy(dest, source, 2); break;   // 4444, 565 and Alpha16 share their bit layout
  }
}

int SourceTexelBytes(int format)
{
  switch (format)
  {
  case kTexFormatAlpha8: return 1;
  case kTexFormatRGB24: case kTexFormatBGR24: return 3;
  case kTexFormatRGBA32: case kTexFormatARGB32: return 4;
  default: return 2;
  }
}

// A source level into the locked level, nearest texel when the device size is smaller.
void WriteLevel(int format, const uint8_t* source, int sourceWidth, int sourceHeight, const D3DLOCKED_RECT& locked, int width, int height)
{
  const int sourceBytes = SourceTexelBytes(format);
  const int destBytes = GetD3D9FormatBits(GetD3D9UploadFormat(format)) / 8;
  const int sourcePitch = GetTextureFormatRowBytes(sourceWidth, format);
  uint8_t* dest = static_cast<uint8_t*>(locked.pBits);
  for (int y = 0; y < height; ++y)
  {
    const uint8_t* row = source + size_t(int64_t(y) * sourceHeight / height) * sourcePitch;
    uint8_t* out = dest + size_t(y) * locked.Pitch;
    for (int x = 0; x < width; ++x)
      ConvertTexel(format, row + size_t(int64_t(x) * sourceWidth / width) * sourceBytes, out + size_t(x) * destBytes);
  }
}

void CopyBlocks(const uint8_t* source, int width, int height, int format, const D3DLOCKED_RECT& locked)
{
  const int rowBytes = GetTextureFormatRowBytes(width, format);
  const int rows = (height + 3) / 4;
  for (int row = 0; row < rows; ++row)
    memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(row) * locked.Pitch, source + size_t(row) * rowBytes, size_t(rowBytes));
}
}

uint32_t GetD3D9SamplerOfUnit(int unit)
{
  return unit < 16 ? uint32_t(unit) : uint32_t(unit) + 241;
}

D3DFORMAT GetD3D9UploadFormat(int format)
{
  switch (format)
  {
  case kTexFormatAlpha8: return D3DFMT_A8;
  case kTexFormatARGB4444: return D3DFMT_A4R4G4B4;
  case kTexFormatRGB24: case kTexFormatBGR24: return D3DFMT_X8R8G8B8;
  case kTexFormatRGBA32: case kTexFormatARGB32: return D3DFMT_A8R8G8B8;
  case kTexFormatRGB565: return D3DFMT_R5G6B5;
  case kTexFormatAlpha16: return D3DFMT_L16;
  case kTexFormatDXT1: return D3DFMT_DXT1;
  case kTexFormatDXT3: return D3DFMT_DXT3;
  case kTexFormatDXT5: return D3DFMT_DXT5;
  default: return D3DFMT_UNKNOWN;
  }
}

TexturesD3D9::~TexturesD3D9()
{
  ReleaseAll();
}

void TexturesD3D9::ReleaseAll()
{
  for (auto& [id, entry] : m_Entries)
    if (entry.texture != nullptr)
      entry.texture->Release();
  m_Entries.clear();
  m_UsedBytes = 0;
}

const D3D9TextureEntry* TexturesD3D9::Find(TextureID texture) const
{
  auto found = m_Entries.find(texture);
  return found != m_Entries.end() ? &found->second : nullptr;
}

bool TexturesD3D9::SetTexture(int unit, TextureID texture)
{
  auto found = m_Entries.find(texture);
  IDirect3DDevice9* device = GetD3DDevice();
  if (found == m_Entries.end() || device == nullptr)
    return false;
  const D3D9TextureEntry& entry = found->second;
  uint32_t sampler = GetD3D9SamplerOfUnit(unit);
  device->SetTexture(sampler, entry.texture);
  device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, entry.address);
  device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, entry.address);
  device->SetSamplerState(sampler, D3DSAMP_ADDRESSW, entry.address);
  device->SetSamplerState(sampler, D3DSAMP_MINFILTER, entry.minFilter);
  device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, entry.magFilter);
  device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, entry.mipFilter);
  device->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, entry.anisotropy);
  device->SetSamplerState(sampler, D3DSAMP_SRGBTEXTURE, entry.sRGB ? 1 : 0);
  return true;
}

void TexturesD3D9::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int colorSpace)
{
  auto found = m_Entries.find(texture);
  if (found == m_Entries.end())
    return;
  D3D9TextureEntry& entry = found->second;
  int anisotropy = 1;
  if (gGraphicsCaps.hasAnisoFilter && dimension != 3)
    anisotropy = std::max(1, std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel));
  entry.anisotropy = uint32_t(anisotropy);
  entry.address = wrapMode == 0 ? 1 : 3;
  if (filterMode == 2 && !hasMipMap)
    filterMode = 1;
  entry.minFilter = entry.magFilter = filterMode == 0 ? 1 : 2;
  if (anisotropy > 1)
  {
    entry.minFilter = 3;
    if (gGraphicsCaps.d3d.d3dCaps.TextureFilterCaps & 0x04000000)
      entry.magFilter = 3;
  }
  entry.mipFilter = filterMode == 2 ? 2 : 1;
  entry.sRGB = colorSpace == 1 || colorSpace == 2;
}

void TexturesD3D9::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                                   int skipMipLevels, int, int colorSpace)
{
  if (dimension != 2)
  {
    ENGINE_LOG_AT(kDimensionSite, "Incorrect texture dimension!", kLogModeError, 0);
    return;
  }
  IDirect3DDevice9* device = GetD3DDevice();
  if (width <= 0 || height <= 0 || device == nullptr || data == nullptr)
    return;
  D3DFORMAT d3dFormat = GetD3D9UploadFormat(format);
  bool block = IsBlock(format);
  if (d3dFormat == 0 || (block && !gGraphicsCaps.hasS3TCCompression) || (format == kTexFormatAlpha16 && !gGraphicsCaps.supportsTextureFormat[9]))
  {
    ConsolePrintf("d3d: texture format %i is not uploaded by this device\n", format);
    return;
  }
  (void)colorSpace;
  TextureUploadFit fit;
  fit.sourceFormat = format;
  fit.uploadFormat = format;
  fit.mipCount = std::max(mipCount, 1);
  fit.compressed = block;
  fit.skipLevels = skipMipLevels;
  fit.width = width;
  fit.height = height;
  fit.videoMemoryMB = gGraphicsCaps.videoMemoryMB;
  auto existing = m_Entries.find(texture);
  int64_t others = m_UsedBytes - (existing != m_Entries.end() ? existing->second.bytes : 0);
  fit.usedKB = int(others / 1024);
  fit.maxTextureSize = gGraphicsCaps.maxTextureSize;
  bool reduced = FitTextureUploadToDevice(fit);
  const bool mipmaps = (gGraphicsCaps.d3d.d3dCaps.TextureCaps & kTextureCapsMipMap) != 0;
  const int firstLevel = mipmaps ? fit.firstLevel : 0;
  const uint32_t levels = mipmaps ? uint32_t(fit.lastLevel - fit.firstLevel + 1) : 1;
  const uint32_t deviceWidth = uint32_t(fit.uploadWidth), deviceHeight = uint32_t(fit.uploadHeight);

  D3D9TextureEntry& entry = m_Entries[texture];
  // Another size, format or level count cannot go into the old texture: make it again.
  if (entry.texture != nullptr && (entry.width != deviceWidth || entry.height != deviceHeight || entry.format != d3dFormat || entry.levels != levels))
  {
    entry.texture->Release();
    entry.texture = nullptr;
    m_UsedBytes -= entry.bytes;
    entry.bytes = 0;
  }
  if (entry.texture == nullptr)
  {
    IDirect3DTexture9* made = nullptr;
    HRESULT hr = device->CreateTexture(deviceWidth, deviceHeight, levels, 0, d3dFormat, D3DPOOL_MANAGED, &made, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to create 2D texture id=%i w=%i h=%i mips=%i d3dfmt=%i [%s]\n", int(texture), int(deviceWidth), int(deviceHeight), int(levels),
                    int(d3dFormat), D3D9ErrorString(hr));
      return;
    }
    entry.texture = made;
    entry.width = deviceWidth;
    entry.height = deviceHeight;
    entry.levels = levels;
    entry.format = d3dFormat;
    int64_t bytes = CalculateTextureImageSize(int(deviceWidth), int(deviceHeight), format);
    entry.bytes = levels > 1 ? bytes + bytes / 3 : bytes;
    m_UsedBytes += entry.bytes;
  }
  IDirect3DTexture9* target = static_cast<IDirect3DTexture9*>(entry.texture);
  const uint8_t* source = data + (firstLevel > 0 ? fit.dataOffset : 0);
  const uint8_t* end = data + dataSize;
  int sourceWidth = firstLevel > 0 ? fit.width : width, sourceHeight = firstLevel > 0 ? fit.height : height;
  int levelWidth = int(deviceWidth), levelHeight = int(deviceHeight);
  for (uint32_t level = 0; level < levels; ++level)
  {
    uint32_t sourceBytes = CalculateTextureImageSize(sourceWidth, sourceHeight, format);
    if (source + sourceBytes > end)
      break;   // the data ends early: the levels it has are written
    D3DLOCKED_RECT locked;
    HRESULT hr = target->LockRect(level, &locked, nullptr, 0);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to lock level %i of texture %i [%s]\n", int(level), int(texture), D3D9ErrorString(hr));
      return;
    }
    if (block)
    {
      if (sourceWidth == levelWidth && sourceHeight == levelHeight)
        CopyBlocks(source, sourceWidth, sourceHeight, format, locked);
    }
    else
      WriteLevel(format, source, sourceWidth, sourceHeight, locked, levelWidth, levelHeight);
    target->UnlockRect(level);
    source += sourceBytes;
    sourceWidth = std::max(sourceWidth / 2, 1);
    sourceHeight = std::max(sourceHeight / 2, 1);
    levelWidth = std::max(levelWidth / 2, 1);
    levelHeight = std::max(levelHeight / 2, 1);
  }
  (void)reduced;
}

void TexturesD3D9::DeleteTexture(TextureID texture)
{
  auto found = m_Entries.find(texture);
  if (found == m_Entries.end())
    return;
  if (found->second.texture != nullptr)
    found->second.texture->Release();
  m_UsedBytes -= found->second.bytes;
  m_Entries.erase(found);
}

void TexturesD3D9::AddRenderTexture(TextureID texture, IDirect3DBaseTexture9* object, D3DFORMAT format, uint32_t width, uint32_t height)
{
  DeleteTexture(texture);
  D3D9TextureEntry entry;
  object->AddRef();
  entry.texture = object;
  entry.format = format;
  entry.width = width;
  entry.height = height;
  entry.levels = 1;
  m_Entries[texture] = entry;
}
