/*
 * Keeps the device's textures in a table by engine id and turns the engine's pixel data into
 * layouts the device accepts. An upload picks a Direct3D format from the caps, has Prepare find or
 * reset the table entry, creates an object if the entry has none and reports it to Made, then
 * locks and fills the levels through CopyBlocks, WriteLevel or ToRGBA32. SetTexture later binds an
 * entry together with the sampler state SetTextureParams stored in it. m_UsedBytes follows each
 * creation and release, because 2D uploads pass it to the step that fits them to the device.
 */
#include "Runtime/GfxDevice/d3d/TexturesD3D9.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUploadFit.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr LogSite kDimensionSite = {"Runtime/GfxDevice/d3d/TexturesD3D9", 0};
constexpr uint32_t kTextureCapsMipMap = 0x4000, kTextureCapsVolumeMap = 0x2000, kTextureCapsMipCubeMap = 0x10000;

// This is a range test, so it relies on the DXT formats having neighbouring numbers. Other
// compressed formats give false and have to be expanded by the callers.
bool IsBlock(int format) { return format >= kTexFormatDXT1 && format <= kTexFormatDXT5; }

// One texel of the engine's layout as the Direct3D format's bytes (little-endian
// B, G, R, A for the 32-bit formats). 16-bit single-channel texels go to L16 as they
// are, to L8 as their high byte, else to opaque grey.
void ConvertTexel(int format, const uint8_t* source, uint8_t* dest, D3DFORMAT destFormat)
{
  switch (format)
  {
  case kTexFormatRGB24: dest[0] = source[2]; dest[1] = source[1]; dest[2] = source[0]; dest[3] = 0xFF; break;
  case kTexFormatBGR24: dest[0] = source[0]; dest[1] = source[1]; dest[2] = source[2]; dest[3] = 0xFF; break;
  // Opaque red, bytes FF 00 00 FF in the source, becomes 00 00 FF FF.
  case kTexFormatRGBA32: dest[0] = source[2]; dest[1] = source[1]; dest[2] = source[0]; dest[3] = source[3]; break;
  // The source bytes run A, R, G, B, so the whole texel is reversed.
  case kTexFormatARGB32: dest[0] = source[3]; dest[1] = source[2]; dest[2] = source[1]; dest[3] = source[0]; break;
  case kTexFormatAlpha8:
    // Where the device has no A8, alpha with black as A8 samples: A8L8 or 32 bits.
    if (destFormat == D3DFMT_A8L8)
    {
      dest[0] = 0;
      dest[1] = source[0];
    }
    else if (destFormat == D3DFMT_A8R8G8B8)
    {
      dest[0] = dest[1] = dest[2] = 0;
      dest[3] = source[0];
    }
    else
      dest[0] = source[0];
    break;
  case kTexFormatAlpha16:
    // The high byte is the second one in memory: 0x1234 is stored as 34 12, and L8 keeps 0x12.
    if (destFormat == D3DFMT_L8)
      dest[0] = source[1];
    else if (destFormat == D3DFMT_A8R8G8B8)
    {
      dest[0] = dest[1] = dest[2] = source[1];
      dest[3] = 0xFF;
    }
    else
      memcpy(dest, source, 2);
    break;
  default: memcpy(dest, source, 2); break;   // 4444 and 565 share their bit layout
  }
}

// WriteLevel steps through a source row by this size. The default of two bytes suits the 16-bit
// formats only, so block data, which has no size per texel, must go through CopyBlocks or ToRGBA32
// instead.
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

// A source level into the locked rows, nearest texel when the device size is smaller.
void WriteLevel(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* dest, int destPitch, int width, int height,
                D3DFORMAT destFormat)
{
  const int sourceBytes = SourceTexelBytes(format);
  // The step in the destination comes from the format the texture was really made in, which may be
  // a substitute: an Alpha8 source advances 1 byte a texel while an A8R8G8B8 destination advances
  // 4.
  const int destBytes = GetD3D9FormatBits(destFormat) / 8;
  const int sourcePitch = GetTextureFormatRowBytes(sourceWidth, format);
  for (int y = 0; y < height; ++y)
  {
    // The source row is y * sourceHeight / height rounded down: 8 rows into 4 read rows 0, 2, 4
    // and 6, and equal sizes read each row once. The product is taken in 64 bits so large sizes do
    // not overflow. Columns are picked the same way below.
    const uint8_t* row = source + size_t(int64_t(y) * sourceHeight / height) * sourcePitch;
    // The locked pitch can be wider than the texels of a row, so rows are stepped by it and never
    // by width times texel size.
    uint8_t* out = dest + size_t(y) * destPitch;
    for (int x = 0; x < width; ++x)
      ConvertTexel(format, row + size_t(int64_t(x) * sourceWidth / width) * sourceBytes, out + size_t(x) * destBytes, destFormat);
  }
}

// Two-dimensional and cube levels come in through this form. Volume slices call the pointer form
// directly, since a locked box describes its memory with a row pitch and a slice pitch.
void WriteLevel(int format, const uint8_t* source, int sourceWidth, int sourceHeight, const D3DLOCKED_RECT& locked, int width, int height,
                D3DFORMAT destFormat)
{
  WriteLevel(format, source, sourceWidth, sourceHeight, static_cast<uint8_t*>(locked.pBits), locked.Pitch, width, height, destFormat);
}

// A source level as RGBA32 in scratch: block data decompressed, other layouts
// converted; usage 2 then premultiplies for the lightmap decode. Null when the
// layout cannot be converted.
const uint8_t* ToRGBA32(int format, const uint8_t* source, int width, int height, bool usage2, std::vector<uint8_t>& scratch)
{
  // The result points into scratch, so it lasts only until the next call with the same vector. At
  // least 4 x 4 texels are reserved, because even a 1 x 1 block level decodes to a whole block of
  // 16 texels, 64 bytes.
  scratch.assign(size_t(std::max(width, 4)) * std::max(height, 4) * 4, 0);
  if (CanDecompressTextureFormat(format))
  {
    // The DXT decoder writes whole blocks, so rows are the padded width apart; then packed.
    // Callers have checked that the source holds the level.
    const int paddedWidth = std::max(width, 4);
    if (!DecompressTextureImage(format, width, height, source, CalculateTextureImageSize(width, height, format), paddedWidth, std::max(height, 4),
                                reinterpret_cast<uint32_t*>(scratch.data())))
      return nullptr;
    // Row 0 is in place already. At width 3 the rows lie 16 bytes apart and must lie 12 apart, so
    // row 1 moves from bytes 16-27 to 12-23; the two overlap, which needs memmove. Going upwards
    // never overwrites a row that is still to be moved.
    if (paddedWidth != width)
      for (int y = 1; y < height; ++y)
        memmove(&scratch[size_t(y) * width * 4], &scratch[size_t(y) * paddedWidth * 4], size_t(width) * 4);
  }
  else
  {
    // Source rows have the pitch the engine's format gives them, while the target is packed at
    // width * 4, the layout WriteLevel expects of RGBA32 data.
    ImageView from(width, height, GetTextureFormatRowBytes(width, format), format, const_cast<uint8_t*>(source));
    ImageView to(width, height, width * 4, kTexFormatRGBA32, scratch.data());
    to.BlitFrom(from);
  }
  // This has to follow the conversion, since it works on the RGBA32 texels in scratch whichever
  // layout they came from.
  if (usage2)
    ConvertPixelsForUsage2(width, height, scratch.data(), width * 4, MakePixelFormatForTextureFormat(kTexFormatRGBA32));
  return scratch.data();
}

// A format with no device layout of its own, or one the caps say the device lacks,
// goes up in the fallback layout (32-bit texels) where its texels can be read. Alpha
// and 16-bit texels have their own substitutes, block formats follow the S3TC flag,
// and the tiled formats have no layout at all.
bool TakesFallbackLayout(int format, D3DFORMAT own)
{
  if (format <= 0 || (format >= kTexFormatFirstTiled && format <= kTexFormatLastTiled))
    return false;
  // Either the decompressor or a pixel format with a known bit count must be able to read the
  // texels. Without one of them ToRGBA32 would have nothing to convert, so the format is refused.
  if (!CanDecompressTextureFormat(format) && MakePixelFormatForTextureFormat(format).bits == 0)
    return false;
  if (own == D3DFMT_UNKNOWN)
    return true;
  // These formats are kept out although the caps may lack them: AlphaFormat and SixteenBitFormat
  // choose smaller substitutes for the first two, and the uploads decide about DXT themselves.
  if (format == kTexFormatAlpha8 || format == kTexFormatAlpha16 || IsDXTTextureFormat(format))
    return false;
  // The bound is tested before the index. A format beyond the caps table has no flag and counts as
  // supported, so it keeps its own layout.
  return format < GraphicsCaps::kTextureFormatFlags && !gGraphicsCaps.supportsTextureFormat[format];
}

// The question is asked for each resource type, because a device may take a format for flat
// textures and refuse it for cubes or volumes. Without a Direct3D object the answer is no, which
// leads the callers to their 32-bit choice.
bool DeviceTakesFormat(uint32_t resourceType, D3DFORMAT format)
{
  IDirect3D9* d3d = GetD3DObject();
  return d3d != nullptr &&
         D3DSucceeded(d3d->CheckDeviceFormat(uint32_t(GetD3DAdapterIndex()), uint32_t(GetD3DDeviceType()), GetD3DAdapterFormat(), 0, resourceType, format));
}

// The Direct3D format an 8-bit alpha texture is made as: A8, else A8L8, else 32-bit.
D3DFORMAT AlphaFormat(uint32_t resourceType)
{
  if (gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha8])
    return D3DFMT_A8;
  // ConvertTexel has an Alpha8 case for each of the three formats that can come out of here;
  // another substitute would need its own case there.
  return DeviceTakesFormat(resourceType, D3DFMT_A8L8) ? D3DFMT_A8L8 : D3DFMT_A8R8G8B8;
}

// The Direct3D format a 16-bit single-channel texture is made as: L16, else L8, else 32-bit.
D3DFORMAT SixteenBitFormat(uint32_t resourceType)
{
  // The caps flag alone is not enough, as it does not tell the resource types apart. Both must
  // agree before L16 is used.
  if (gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16] && DeviceTakesFormat(resourceType, D3DFMT_L16))
    return D3DFMT_L16;
  return DeviceTakesFormat(resourceType, D3DFMT_L8) ? D3DFMT_L8 : D3DFMT_A8R8G8B8;
}

void CopyBlocks(const uint8_t* source, int width, int height, int format, const D3DLOCKED_RECT& locked)
{
  const int rowBytes = GetTextureFormatRowBytes(width, format);
  // Blocks are four texels high and a partial one counts as whole: height 10 gives 3 rows. The
  // locked pitch of a block format likewise steps over a row of blocks, not of texels.
  const int rows = (height + 3) / 4;
  for (int row = 0; row < rows; ++row)
    memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(row) * locked.Pitch, source + size_t(row) * rowBytes, size_t(rowBytes));
}
}

// Direct3D 9 numbers its vertex texture samplers from 257, D3DVERTEXTEXTURESAMPLER0. Units 0 to 15
// are pixel samplers with their own number, unit 16 becomes 257 and unit 19 becomes 260.
uint32_t GetD3D9SamplerOfUnit(int unit)
{
  return unit < 16 ? uint32_t(unit) : uint32_t(unit) + 241;
}

// This is the first choice for a format, without a look at the caps. Uploads replace it for Alpha8
// and Alpha16 and take D3DFMT_UNKNOWN, which is 0, as a refusal; sub-uploads compare it with the
// entry's format to see whether the texture was made in another layout.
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

// Only the table's references are dropped, so a render texture lives on until its surface releases
// it too. An entry can hold a null texture after a failed creation, hence the test.
void TexturesD3D9::ReleaseAll()
{
  for (auto& [id, entry] : m_Entries)
    if (entry.texture != nullptr)
      entry.texture->Release();
  m_Entries.clear();
  m_UsedBytes = 0;
}

// Null means the id is unknown. An entry that is found may still have no texture, if creating it
// failed.
const D3D9TextureEntry* TexturesD3D9::Find(TextureID texture) const
{
  auto found = m_Entries.find(texture);
  return found != m_Entries.end() ? &found->second : nullptr;
}

// On false nothing has been sent, so the unit keeps what was bound to it before.
bool TexturesD3D9::SetTexture(int unit, TextureID texture)
{
  auto found = m_Entries.find(texture);
  IDirect3DDevice9* device = GetD3DDevice();
  if (found == m_Entries.end() || device == nullptr)
    return false;
  const D3D9TextureEntry& entry = found->second;
  uint32_t sampler = GetD3D9SamplerOfUnit(unit);
  device->SetTexture(sampler, entry.texture);
  // In Direct3D 9 these states belong to the sampler and not to the texture, so they are sent with
  // each binding; otherwise the texture would be read with the settings of the one bound before
  // it.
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

// The settings are only stored here and reach the device at the next SetTexture. An unknown id is
// ignored, so the texture has to be uploaded or registered first.
void TexturesD3D9::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int colorSpace)
{
  auto found = m_Entries.find(texture);
  if (found == m_Entries.end())
    return;
  D3D9TextureEntry& entry = found->second;
  int anisotropy = 1;
  // The level is held between 1 and the device's limit: with a limit of 8, a request of 16 gives 8
  // and one of 0 gives 1. Volume textures, dimension 3, stay at 1.
  if (gGraphicsCaps.hasAnisoFilter && dimension != 3)
    anisotropy = std::max(1, std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel));
  entry.anisotropy = uint32_t(anisotropy);
  // The stored numbers are Direct3D's own: address 1 is wrap and 3 is clamp; filter 1 is point, 2
  // linear and 3 anisotropic.
  entry.address = wrapMode == 0 ? 1 : 3;
  // Blending between levels needs levels, so without mipmaps mode 2 falls back to mode 1, linear
  // within the one level.
  if (filterMode == 2 && !hasMipMap)
    filterMode = 1;
  entry.minFilter = entry.magFilter = filterMode == 0 ? 1 : 2;
  if (anisotropy > 1)
  {
    // Anisotropy above 1 overrides the filter chosen above, even point filtering. Magnification
    // follows only where the device's filter caps have the bit for it.
    entry.minFilter = 3;
    if (gGraphicsCaps.d3d.d3dCaps.TextureFilterCaps & 0x04000000)
      entry.magFilter = 3;
  }
  // Levels are blended only in mode 2; the other modes take the nearest level.
  entry.mipFilter = filterMode == 2 ? 2 : 1;
  entry.sRGB = colorSpace == 1 || colorSpace == 2;
}

void TexturesD3D9::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                                   int skipMipLevels, int usageMode, int colorSpace)
{
  if (dimension != 2)
  {
    ENGINE_LOG_AT(kDimensionSite, "Incorrect texture dimension!", kLogModeError, 0);
    return;
  }
  IDirect3DDevice9* device = GetD3DDevice();
  if (width <= 0 || height <= 0 || device == nullptr || data == nullptr)
    return;
  // Usage 2 (lightmaps) is premultiplied into 32-bit texels, unless more than two
  // units decode it while drawing; DXT data is expanded where the device cannot take
  // it, for usage 2 and for colour space 2; the other block formats always are.
  const bool usage2 = usageMode == 2 && !(gGraphicsCaps.maxTexUnits > 2 && gGraphicsCaps.hasUsage2Decoding);
  const bool block = IsBlock(format);
  // These are the compressed formats outside the DXT range. They have no Direct3D format here, so
  // they are either expanded or refused.
  const bool otherBlocks = !block && IsCompressedTextureFormat(format);
  if (otherBlocks && !CanDecompressTextureFormat(format))
  {
    ConsolePrintf("d3d: texture format %i is not uploaded by this device\n", format);
    return;
  }
  const bool convert = usage2 || otherBlocks || (block && (!gGraphicsCaps.hasS3TCCompression || colorSpace == 2)) ||
                       TakesFallbackLayout(format, GetD3D9UploadFormat(format));
  // From here on two formats are in play: format describes the caller's data and its sizes,
  // uploadFormat the texels that reach the texture. Mixing them up would step wrongly through the
  // data.
  const int uploadFormat = convert ? kTexFormatRGBA32 : format;
  D3DFORMAT d3dFormat = GetD3D9UploadFormat(uploadFormat);
  if (uploadFormat == kTexFormatAlpha16)
    d3dFormat = SixteenBitFormat(D3DRTYPE_TEXTURE);
  else if (uploadFormat == kTexFormatAlpha8)
    d3dFormat = AlphaFormat(D3DRTYPE_TEXTURE);
  if (d3dFormat == 0)
  {
    ConsolePrintf("d3d: texture format %i is not uploaded by this device\n", format);
    return;
  }
  TextureUploadFit fit;
  fit.sourceFormat = format;
  fit.uploadFormat = uploadFormat;
  fit.mipCount = std::max(mipCount, 1);
  // Data that will be expanded no longer counts as compressed, since the texture then takes 32
  // bits a texel.
  fit.compressed = block && !convert;
  fit.skipLevels = skipMipLevels;
  fit.width = width;
  fit.height = height;
  fit.videoMemoryMB = gGraphicsCaps.videoMemoryMB;
  auto existing = m_Entries.find(texture);
  // The texture's own earlier bytes are left out, or uploading it again would count it twice: with
  // 100 MB in use, 10 of them its own, the fit is told of 90.
  int64_t others = m_UsedBytes - (existing != m_Entries.end() ? existing->second.bytes : 0);
  fit.usedKB = int(others / 1024);
  fit.maxTextureSize = gGraphicsCaps.maxTextureSize;
  FitTextureUploadToDevice(fit);
  // A device without mipmaps gets a single level made from the full image, which WriteLevel thins
  // out if the fit chose a smaller size. Otherwise the levels kept are counted with both ends:
  // first 1 and last 9 make 9.
  const bool mipmaps = (gGraphicsCaps.d3d.d3dCaps.TextureCaps & kTextureCapsMipMap) != 0;
  const int firstLevel = mipmaps ? fit.firstLevel : 0;
  const uint32_t levels = mipmaps ? uint32_t(fit.lastLevel - fit.firstLevel + 1) : 1;
  const uint32_t deviceWidth = uint32_t(fit.uploadWidth), deviceHeight = uint32_t(fit.uploadHeight);

  D3D9TextureEntry* entry = Prepare(texture, 2, deviceWidth, deviceHeight, 1, levels, d3dFormat);
  // A texture of the same shape is still there after Prepare and is simply written again; only a
  // new or changed one is created.
  if (entry->texture == nullptr)
  {
    IDirect3DTexture9* made = nullptr;
    // The managed pool keeps a copy in system memory, so the texture can be locked and outlives a
    // device reset, unlike the default-pool render textures.
    HRESULT hr = device->CreateTexture(deviceWidth, deviceHeight, levels, 0, d3dFormat, D3DPOOL_MANAGED, &made, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to create 2D texture id=%i w=%i h=%i mips=%i d3dfmt=%i [%s]\n", int(texture), int(deviceWidth), int(deviceHeight), int(levels),
                    int(d3dFormat), D3D9ErrorString(hr));
      // The entry stays in the table with a null texture, so a later upload of this id tries to
      // create it again.
      return;
    }
    Made(*entry, made, int64_t(CalculateTextureImageSize(int(deviceWidth), int(deviceHeight), uploadFormat)), levels);
  }
  IDirect3DTexture9* target = static_cast<IDirect3DTexture9*>(entry->texture);
  const uint8_t* source = data + (firstLevel > 0 ? fit.dataOffset : 0);
  const uint8_t* end = data + dataSize;
  // When levels are skipped, reading starts at the fit's offset and with the size of the first
  // level kept; otherwise at the start with the caller's size.
  int sourceWidth = firstLevel > 0 ? fit.width : width, sourceHeight = firstLevel > 0 ? fit.height : height;
  int levelWidth = int(deviceWidth), levelHeight = int(deviceHeight);
  std::vector<uint8_t> scratch;
  for (uint32_t level = 0; level < levels; ++level)
  {
    // The size is worked out in the source format, because it measures the caller's data and not
    // the texture's memory.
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
    if (convert)
    {
      if (const uint8_t* rgba = ToRGBA32(format, source, sourceWidth, sourceHeight, usage2, scratch))
        WriteLevel(kTexFormatRGBA32, rgba, sourceWidth, sourceHeight, locked, levelWidth, levelHeight, d3dFormat);
    }
    else if (block)
    {
      // Blocks cannot be thinned out texel by texel, so a level is copied only if source and
      // device sizes agree.
      if (sourceWidth == levelWidth && sourceHeight == levelHeight)
        CopyBlocks(source, sourceWidth, sourceHeight, format, locked);
    }
    else
      WriteLevel(format, source, sourceWidth, sourceHeight, locked, levelWidth, levelHeight, d3dFormat);
    target->UnlockRect(level);
    // Source and device sizes are halved side by side, as they may differ, and neither drops below
    // 1: 8 x 2 goes on as 4 x 1, 2 x 1 and 1 x 1.
    source += sourceBytes;
    sourceWidth = std::max(sourceWidth / 2, 1);
    sourceHeight = std::max(sourceHeight / 2, 1);
    levelWidth = std::max(levelWidth / 2, 1);
    levelHeight = std::max(levelHeight / 2, 1);
  }
}

// Looks up or adds the entry and records the wanted shape in it. The caller must check the texture
// pointer: null means it has to create one and hand it to Made. The sampler settings are not
// touched, so they survive a new upload even when the texture is replaced.
D3D9TextureEntry* TexturesD3D9::Prepare(TextureID texture, int dimension, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, D3DFORMAT format)
{
  D3D9TextureEntry& entry = m_Entries[texture];
  // Another kind, size, format or level count cannot go into the old texture: make it again.
  if (entry.texture != nullptr && (entry.dimension != dimension || entry.width != width || entry.height != height || entry.depth != depth ||
                                   entry.format != format || entry.levels != levels))
  {
    entry.texture->Release();
    entry.texture = nullptr;
    // The old size leaves the total here, since Made overwrites entry.bytes without subtracting
    // it.
    m_UsedBytes -= entry.bytes;
    entry.bytes = 0;
  }
  entry.dimension = dimension;
  entry.width = width;
  entry.height = height;
  entry.depth = depth;
  entry.levels = levels;
  entry.format = format;
  return &entry;
}

// Takes over the reference that the create call returned, without an AddRef. It may be called only
// while the entry has no texture and its bytes are out of the total.
void TexturesD3D9::Made(D3D9TextureEntry& entry, IDirect3DBaseTexture9* made, int64_t firstLevelBytes, uint32_t levels)
{
  entry.texture = made;
  // Each level has a quarter of the texels of the one above, so a full chain adds about a third:
  // 262144 bytes for the first level are counted as 349525. This is an estimate, also for short
  // chains.
  entry.bytes = levels > 1 ? firstLevelBytes + firstLevelBytes / 3 : firstLevelBytes;
  m_UsedBytes += entry.bytes;
}

void TexturesD3D9::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height, int format)
{
  IDirect3DDevice9* device = GetD3DDevice();
  auto found = m_Entries.find(texture);
  if (device == nullptr || found == m_Entries.end() || found->second.texture == nullptr || found->second.dimension != 2 || data == nullptr)
    return;
  // On such a device the texture was made with its first level alone, so data for lower levels is
  // dropped without a message.
  if (mipLevel > 0 && !(gGraphicsCaps.d3d.d3dCaps.TextureCaps & kTextureCapsMipMap))
    return;
  // The entry holds the size the texture was made at, which the fit may have made smaller than the
  // caller's image. The rectangle is measured against that size.
  const D3D9TextureEntry& entry = found->second;
  const int levelWidth = std::max(int(entry.width >> mipLevel), 1), levelHeight = std::max(int(entry.height >> mipLevel), 1);
  // The rectangle must lie inside the level and the data must hold it.
  if (mipLevel < 0 || uint32_t(mipLevel) >= entry.levels || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > levelWidth ||
      y + height > levelHeight || int64_t(CalculateTextureImageSize(width, height, format)) > dataSize)
    return;
  const bool block = IsBlock(format);
  if (block && (entry.format != GetD3D9UploadFormat(format) || x % 4 != 0 || y % 4 != 0))
    return;   // block data goes in whole blocks into a texture of its own format
  D3DRECT rect{x, y, x + width, y + height};
  D3DLOCKED_RECT locked;
  IDirect3DTexture9* target = static_cast<IDirect3DTexture9*>(entry.texture);
  // With a rectangle given, pBits points at its upper left corner, so the helpers below write from
  // their own origin and need no offset.
  HRESULT hr = target->LockRect(uint32_t(mipLevel), &locked, &rect, 0);
  if (!D3DSucceeded(hr))
  {
    ConsolePrintf("d3d: failed to lock sub level %i of texture %i [%s]\n", mipLevel, int(texture), D3D9ErrorString(hr));
    return;
  }
  // Alpha8 and Alpha16 go straight to WriteLevel even if the entry's format is not their first
  // choice, because the texture may have been made in one of the substitutes ConvertTexel can
  // write.
  if (block)
    CopyBlocks(data, width, height, format, locked);
  else if (entry.format == GetD3D9UploadFormat(format) || format == kTexFormatAlpha16 || format == kTexFormatAlpha8)
    WriteLevel(format, data, width, height, locked, width, height, entry.format);
  else
  {
    // The texture was made in another layout (usage 2, an expanded block format).
    std::vector<uint8_t> scratch;
    if (const uint8_t* rgba = ToRGBA32(format, data, width, height, false, scratch))
      WriteLevel(kTexFormatRGBA32, rgba, width, height, locked, width, height, entry.format);
  }
  target->UnlockRect(uint32_t(mipLevel));
}

void TexturesD3D9::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format, int mipCount)
{
  IDirect3DDevice9* device = GetD3DDevice();
  // The six faces are multiplied in 64 bits so that a large face size cannot wrap round and pass
  // the test.
  if (device == nullptr || !gGraphicsCaps.hasCubeMaps || data == nullptr || size <= 0 || faceDataSize <= 0 || int64_t(faceDataSize) * 6 > dataSize)
    return;
  const bool block = IsBlock(format);
  const bool convert = (block && !gGraphicsCaps.hasS3TCCompression) || TakesFallbackLayout(format, GetD3D9UploadFormat(format));
  const int uploadFormat = convert ? kTexFormatRGBA32 : format;
  // The substitutes are asked for with the cube resource type, so the answer may differ from that
  // for a 2D texture of the same format.
  D3DFORMAT d3dFormat = uploadFormat == kTexFormatAlpha16 ? SixteenBitFormat(D3DRTYPE_CUBETEXTURE)
                        : uploadFormat == kTexFormatAlpha8 ? AlphaFormat(D3DRTYPE_CUBETEXTURE)
                                                           : GetD3D9UploadFormat(uploadFormat);
  if (d3dFormat == 0)
  {
    ConsolePrintf("d3d: texture format %i is not uploaded by this device\n", format);
    return;
  }
  const uint32_t levels = (gGraphicsCaps.d3d.d3dCaps.TextureCaps & kTextureCapsMipCubeMap) ? uint32_t(std::max(mipCount, 1)) : 1u;
  // Dimension 4 marks a cube in the table. The size is used as given, with no fitting to memory or
  // to the device's limit.
  D3D9TextureEntry* entry = Prepare(texture, 4, uint32_t(size), uint32_t(size), 1, levels, d3dFormat);
  if (entry->texture == nullptr)
  {
    IDirect3DCubeTexture9* made = nullptr;
    HRESULT hr = device->CreateCubeTexture(uint32_t(size), levels, 0, d3dFormat, D3DPOOL_MANAGED, &made, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to create cubemap id=%i size=%i mips=%i d3dfmt=%i [%s]\n", int(texture), size, int(levels), int(d3dFormat),
                    D3D9ErrorString(hr));
      return;
    }
    // The size of one face is counted six times; Made then adds the third for the lower levels.
    Made(*entry, made, int64_t(CalculateTextureImageSize(size, size, uploadFormat)) * 6, levels);
  }
  IDirect3DCubeTexture9* target = static_cast<IDirect3DCubeTexture9*>(entry->texture);
  std::vector<uint8_t> scratch;
  for (uint32_t face = 0; face < 6; ++face)
  {
    // Faces start at fixed steps of faceDataSize, whatever their levels use, so a face whose data
    // ends early does not shift the next one.
    const uint8_t* source = data + size_t(face) * faceDataSize;
    const uint8_t* faceEnd = source + faceDataSize;
    int levelSize = size;
    for (uint32_t level = 0; level < levels; ++level)
    {
      const uint32_t levelBytes = CalculateTextureImageSize(levelSize, levelSize, format);
      if (source + levelBytes > faceEnd)
        break;   // the face's data ends early
      D3DLOCKED_RECT locked;
      HRESULT hr = target->LockRect(face, level, &locked, nullptr, 0);
      if (!D3DSucceeded(hr))
      {
        ConsolePrintf("d3d: failed to lock level %i of face %i of cubemap %i [%s]\n", int(level), int(face), int(texture), D3D9ErrorString(hr));
        return;
      }
      // Source and texture levels have the same size here, so blocks can be copied without the
      // size test of the 2D upload.
      if (convert)
      {
        if (const uint8_t* rgba = ToRGBA32(format, source, levelSize, levelSize, false, scratch))
          WriteLevel(kTexFormatRGBA32, rgba, levelSize, levelSize, locked, levelSize, levelSize, d3dFormat);
      }
      else if (block)
        CopyBlocks(source, levelSize, levelSize, format, locked);
      else
        WriteLevel(format, source, levelSize, levelSize, locked, levelSize, levelSize, d3dFormat);
      target->UnlockRect(face, level);
      source += levelBytes;
      levelSize = std::max(levelSize / 2, 1);
    }
  }
}

void TexturesD3D9::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format, int mipCount)
{
  IDirect3DDevice9* device = GetD3DDevice();
  if (device == nullptr || !gGraphicsCaps.hasVolumeTextures || data == nullptr || width <= 0 || height <= 0 || depth <= 0)
    return;
  // Volumes take no block formats here: those are expanded.
  const bool convert = IsBlock(format) || TakesFallbackLayout(format, GetD3D9UploadFormat(format));
  const int uploadFormat = convert ? kTexFormatRGBA32 : format;
  D3DFORMAT d3dFormat = uploadFormat == kTexFormatAlpha16 ? SixteenBitFormat(D3DRTYPE_VOLUMETEXTURE)
                        : uploadFormat == kTexFormatAlpha8 ? AlphaFormat(D3DRTYPE_VOLUMETEXTURE)
                                                           : GetD3D9UploadFormat(uploadFormat);
  if (d3dFormat == 0)
  {
    ConsolePrintf("d3d: texture format %i is not uploaded by this device\n", format);
    return;
  }
  const uint32_t levels = (gGraphicsCaps.d3d.d3dCaps.TextureCaps & kTextureCapsVolumeMap) ? uint32_t(std::max(mipCount, 1)) : 1u;
  // A change of depth alone is enough for Prepare to drop the old texture, as a volume cannot be
  // resized.
  D3D9TextureEntry* entry = Prepare(texture, 3, uint32_t(width), uint32_t(height), uint32_t(depth), levels, d3dFormat);
  if (entry->texture == nullptr)
  {
    IDirect3DVolumeTexture9* made = nullptr;
    HRESULT hr = device->CreateVolumeTexture(uint32_t(width), uint32_t(height), uint32_t(depth), levels, 0, d3dFormat, D3DPOOL_MANAGED, &made, nullptr);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to create 3D texture id=%i w=%i h=%i d=%i mips=%i d3dfmt=%i [%s]\n", int(texture), width, height, depth, int(levels),
                    int(d3dFormat), D3D9ErrorString(hr));
      return;
    }
    Made(*entry, made, int64_t(CalculateTextureImageSize(width, height, uploadFormat)) * depth, levels);
  }
  IDirect3DVolumeTexture9* target = static_cast<IDirect3DVolumeTexture9*>(entry->texture);
  const uint8_t* source = data;
  const uint8_t* end = data + dataSize;
  std::vector<uint8_t> scratch;
  for (uint32_t level = 0; level < levels; ++level)
  {
    // The size is that of a single slice; a level is present only if all its slices are, so the
    // test below multiplies by the level's depth.
    const uint32_t sliceBytes = CalculateTextureImageSize(width, height, format);
    if (source + size_t(sliceBytes) * depth > end)
      break;   // the data ends early: the levels it has are written
    D3DLOCKED_BOX locked;
    HRESULT hr = target->LockBox(level, &locked, nullptr, 0);
    if (!D3DSucceeded(hr))
    {
      ConsolePrintf("d3d: failed to lock level %i of 3D texture %i [%s]\n", int(level), int(texture), D3D9ErrorString(hr));
      return;
    }
    // One lock covers all slices of the level. In the texture they lie SlicePitch apart, in the
    // caller's data they follow each other without gaps.
    for (int slice = 0; slice < depth; ++slice)
    {
      uint8_t* dest = static_cast<uint8_t*>(locked.pBits) + size_t(slice) * locked.SlicePitch;
      const uint8_t* at = source + size_t(slice) * sliceBytes;
      if (convert)
      {
        if (const uint8_t* rgba = ToRGBA32(format, at, width, height, false, scratch))
          WriteLevel(kTexFormatRGBA32, rgba, width, height, dest, locked.RowPitch, width, height, d3dFormat);
      }
      else
        WriteLevel(format, at, width, height, dest, locked.RowPitch, width, height, d3dFormat);
    }
    target->UnlockBox(level);
    source += size_t(sliceBytes) * depth;
    // The parameters themselves serve as the level's size from here on, which is possible because
    // the texture has been created already. Depth is halved as well: 16 x 16 x 4 goes on as 8 x 8
    // x 2 and 4 x 4 x 1.
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
    depth = std::max(depth / 2, 1);
  }
}

// An unknown id is ignored, which lets AddRenderTexture call this without a check. Only the
// table's reference is dropped; a render surface has to release its own.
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

// The old entry goes before the AddRef, so the caller must hold a reference to the object itself.
// The new entry starts with default sampler settings, and SetTextureParams has to be called again
// after a texture is registered anew.
void TexturesD3D9::AddRenderTexture(TextureID texture, IDirect3DBaseTexture9* object, D3DFORMAT format, uint32_t width, uint32_t height, int dimension)
{
  DeleteTexture(texture);
  D3D9TextureEntry entry;
  object->AddRef();
  entry.texture = object;
  entry.format = format;
  entry.width = width;
  entry.height = height;
  entry.levels = 1;
  entry.dimension = dimension;
  // Render textures take video memory as uploads do: the fit of later uploads counts them.
  entry.bytes = int64_t(width) * height * GetD3D9FormatBits(format) / 8 * (dimension == 4 ? 6 : 1);
  // A cube of 256 x 256 faces with 32-bit texels adds 256 * 256 * 4 * 6 = 1572864 bytes. The same
  // number is kept in the entry, so DeleteTexture takes off exactly what was added.
  m_UsedBytes += entry.bytes;
  m_Entries[texture] = entry;
}
