// Texture2D: pixel access and the script operations on the texels.
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  const char* const kNotReadable =
    "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.";

  // Neither side drops below 1: an 8 x 2 texture has a 2 x 1 level at mip 2, since 2 >> 2 is 0.
  // The mip must be range-checked first, because a negative or oversized shift is undefined.
  int LevelSize(int size, int mip) { return std::max(size >> mip, 1); }

  bool s_ScreenReadAllowed = true;
}

bool IsScreenReadAllowed() { return s_ScreenReadAllowed; }
void WithdrawScreenReadPermission() { s_ScreenReadAllowed = false; }

// The data pointer decides, not m_IsReadable, which only selects the message. A texture marked
// non-readable therefore still passes while its texels are in memory.
bool Texture2D::CheckReadable() const
{
  if (m_ImageData != nullptr)
    return true;
  if (m_IsReadable)
    ErrorStringWithInstanceID(FormatToString("Texture '%s' has no data", GetName()), GetInstanceID());
  else
    ErrorStringWithInstanceID(FormatToString(kNotReadable, GetName()), GetInstanceID());
  return false;
}

// Hands out a view into m_ImageData, not a copy, so it must not be used after the data is replaced
// or freed. Failures are not logged here; callers that want a message write their own.
bool Texture2D::GetImageReference(ImageView* out, int image, int mip) const
{
  if (m_ImageData == nullptr || IsCompressedTextureFormat(m_TextureFormat) || !IsUncompressedImageFormat(m_TextureFormat))
    return false;
  if (image < 0 || image >= m_ImageCount || mip < 0 || mip >= GetMipmapCount())
    return false;
  int w = LevelSize(m_Width, mip), h = LevelSize(m_Height, mip);
  // Skips whole images first, then the larger levels of the chosen one. For 4 x 4 RGBA32 with
  // mipmaps an image takes 64 + 16 + 4 = 84 bytes, so image 1, mip 1 starts at 84 + 64 = 148. The
  // size_t casts keep the product from overflowing int.
  uint8_t* data = m_ImageData + size_t(image) * size_t(m_CompleteImageSize) + CalculateMipMapOffset64(m_Width, m_Height, m_TextureFormat, mip);
  *out = ImageView(w, h, GetTextureFormatRowBytes(w, m_TextureFormat), m_TextureFormat, data);
  return out->HasData();
}

// Changes level 0 in memory only. The smaller levels and the device copy keep their old texels
// until something like Apply rebuilds and uploads them.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
  if (!CheckReadable())
    return;
  if (image < 0 || image >= m_ImageCount)
  {
    ErrorStringWithInstanceID(FormatToString("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), GetInstanceID());
    return;
  }
  ImageView level;
  if (!GetImageReference(&level, image, 0))
  {
    if (IsCompressedTextureFormat(m_TextureFormat))
      ErrorStringWithInstanceID("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8", GetInstanceID());
    else
      ErrorStringWithInstanceID("Unable to retrieve image reference", GetInstanceID());
    return;
  }
  SetImagePixel(level, x, y, GetWrapMode() == 1, color);
}

// Every refusal answers opaque white, so a caller cannot tell it from a white texel. The format is
// not tested here, unlike in SetPixel, which needs an addressable one.
ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
  if (!CheckReadable())
    return ColorRGBAf(1, 1, 1, 1);
  if (image < 0 || image >= m_ImageCount)
  {
    ErrorStringWithInstanceID(FormatToString("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), GetInstanceID());
    return ColorRGBAf(1, 1, 1, 1);
  }
  const uint8_t* data = GetRawImageData(image);
  return GetImagePixel32(data, m_Width, m_Height, m_TextureFormat, GetWrapMode() == 1, x, y).ToColorRGBAf();
}

// Samples level 0 only, and answers opaque white on refusal like GetPixel.
ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
  if (!CheckReadable())
    return ColorRGBAf(1, 1, 1, 1);
  if (image < 0 || image >= m_ImageCount)
  {
    ErrorStringWithInstanceID(FormatToString("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), GetInstanceID());
    return ColorRGBAf(1, 1, 1, 1);
  }
  return GetImagePixelBilinear(GetRawImageData(image), m_Width, m_Height, m_TextureFormat, GetWrapMode() == 1, u, v);
}

void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mip, int image)
{
  // An empty rectangle counts as done before anything else is tested, so it logs nothing even on a
  // texture without data.
  if (width == 0 || height == 0)
    return;
  if (!CheckReadable())
    return;
  if (mip < 0 || mip >= GetMipmapCount())
  {
    ErrorStringWithInstanceID("Invalid mip level", GetInstanceID());
    return;
  }
  // A cube map face past the last one would write past the data.
  if (image < 0 || image >= m_ImageCount)
  {
    ErrorStringWithInstanceID(FormatToString("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), GetInstanceID());
    return;
  }
  // The offset is worked out from the full size, while the helper below gets the size of the
  // level: mip 2 of a 16 x 8 texture is passed as 4 x 2.
  uint8_t* data = GetRawImageData(image) + CalculateMipMapOffset64(m_Width, m_Height, m_TextureFormat, mip);
  SetImagePixels(data, LevelSize(m_Width, mip), LevelSize(m_Height, mip), m_TextureFormat, x, y, width, height, colorCount, colors);
}

// An empty rectangle succeeds without touching out. The mip and image must be checked before the
// address is formed, since both feed directly into it.
bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* out, int image) const
{
  if (width == 0 || height == 0)
    return true;
  if (!CheckReadable())
    return false;
  if (mip < 0 || mip >= GetMipmapCount())
  {
    ErrorStringWithInstanceID("Invalid mip level", GetInstanceID());
    return false;
  }
  if (image < 0 || image >= m_ImageCount)
  {
    ErrorStringWithInstanceID(FormatToString("GetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), GetInstanceID());
    return false;
  }
  const uint8_t* data = GetRawImageData(image) + CalculateMipMapOffset64(m_Width, m_Height, m_TextureFormat, mip);
  return GetImagePixels(data, LevelSize(m_Width, mip), LevelSize(m_Height, mip), m_TextureFormat, x, y, width, height, out);
}

// Works on image 0 only. A null array, a bad mip or a compressed format returns silently; only an
// array that is too short is logged.
void Texture2D::SetPixels32(int mip, const ColorRGBA32* colors, int colorCount)
{
  ImageView level;
  if (colors == nullptr || !GetImageReference(&level, 0, mip))
    return;
  // Multiplied in 64 bits so that a large level cannot overflow int. Colors beyond the level are
  // ignored.
  if (int64_t(colorCount) < int64_t(level.GetWidth()) * level.GetHeight())
  {
    ErrorStringWithInstanceID("SetPixels32 called with invalid number of pixels in the array", GetInstanceID());
    return;
  }
  // The view constructor takes a writable pointer, hence the cast; the colors serve only as the
  // source of the blit, which converts them to the format of the texture.
  ImageView source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
  level.BlitFrom(source, 0);
}

// Reads image 0 and reports failure by its result alone, without logging. Addressable formats are
// converted by a blit, the others go through the decompressor.
bool Texture2D::GetPixels32(int mip, ColorRGBA32* out, int colorCount) const
{
  if (out == nullptr || m_ImageData == nullptr || mip < 0 || mip >= GetMipmapCount())
    return false;
  int w = LevelSize(m_Width, mip), h = LevelSize(m_Height, mip);
  if (int64_t(colorCount) < int64_t(w) * h)
    return false;
  ImageView destination(w, h, w * 4, kTexFormatRGBA32, out);
  ImageView level;
  if (GetImageReference(&level, 0, mip))
  {
    destination.BlitFrom(level, 0);
    return true;
  }
  if (!CanDecompressTextureFormat(m_TextureFormat))
    return false;
  const uint8_t* data = m_ImageData + CalculateMipMapOffset64(m_Width, m_Height, m_TextureFormat, mip);
  const size_t size = CalculateTextureImageSize64(w, h, m_TextureFormat);
  // Decoding straight into out is possible only when no block sticks out of the level. The caller
  // guarantees just w * h texels, so a 6 x 6 level, decoded as 8 x 8, would write past the end of
  // the array. The 2 x 2 and 1 x 1 levels at the end of a chain need the detour too.
  if ((w % 4 == 0 && h % 4 == 0) || !IsDXTTextureFormat(m_TextureFormat))
    return DecompressTextureImage(m_TextureFormat, w, h, data, size, w, h, reinterpret_cast<uint32_t*>(out));
  // The DXT decoder writes whole blocks: decode into a block-aligned image first.
  int bw = (w + 3) / 4 * 4, bh = (h + 3) / 4 * 4;
  ImageBuffer aligned(bw, bh, kTexFormatRGBA32);
  if (!aligned.HasData() || !DecompressTextureImage(m_TextureFormat, w, h, data, size, bw, bh, reinterpret_cast<uint32_t*>(aligned.GetImageData())))
    return false;
  // Only the top-left part of the aligned image belongs to the level; the rest is block filler.
  destination.BlitFrom(aligned.GetSubView(0, 0, w, h), 0);
  return true;
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip, bool recalculateMipMaps)
{
  if (image < 0 || image >= m_ImageCount)
  {
    ErrorStringWithInstanceID(FormatToString("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1), GetInstanceID());
    return;
  }
  if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
  {
    ErrorStringWithInstanceID("Unsupported image format - the texture needs to be ARGB32 or RGB24", GetInstanceID());
    return;
  }
  ImageView level;
  if (!GetImageReference(&level, image, 0))
  {
    ErrorStringWithInstanceID("Unable to retrieve image reference", GetInstanceID());
    return;
  }
  // Without an active render texture the pixels come from the window, so the window origin is
  // added to the position. With one, the position is used as given.
  if (RenderTexture::GetActive() == nullptr)
  {
    int window[4] = {0, 0, 0, 0};
    if (GetCurrentWindowRect(window))
    {
      x += window[0];
      y += window[1];
    }
  }
  // The destination must start inside the image; what falls outside it is not read.
  if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height || width <= 0 || height <= 0)
  {
    ErrorStringWithInstanceID(FormatToString("Trying to read pixels out of bounds (destination %d, %d)", destX, destY), GetInstanceID());
    return;
  }
  // A negative start shortens the read, and the readback then begins at 0: x = -10 with width 64
  // leaves 54 columns. The destination limits it next: in a texture 64 wide with destX = 40, those
  // 54 become 24. The sum is formed in 64 bits so that a huge width cannot overflow it.
  int w = x < 0 ? width + x : width;
  if (m_Width < int64_t(destX) + w)
    w = m_Width - destX;
  int h = y < 0 ? height + y : height;
  if (m_Height < int64_t(destY) + h)
    h = m_Height - destY;
  // Clipping can leave nothing, for example when x = -64 and width is 64. That is not an error and
  // logs nothing.
  if (w <= 0 || h <= 0 || !HasGfxDevice())
    return;
  GetGfxDevice().ReadbackImage(level, std::max(x, 0), std::max(y, 0), w, h, destX, destY);
  // Only the rectangle just read is turned over; texels around it stay in place.
  if (flip)
  {
    ImageView part = level.GetSubView(destX, destY, w, h);
    part.FlipVertically();
  }
  // Updates the levels in memory. The device sees neither these nor the pixels read until a later
  // upload.
  if (recalculateMipMaps && m_MipMap)
    RebuildMips();
}

// Does not upload, which is the difference from RebuildMipsAndUpload. A texture without data or
// without mipmaps is left alone silently.
void Texture2D::RebuildMips()
{
  if (m_ImageData == nullptr || !m_MipMap)
    return;
  if (IsCompressedTextureFormat(m_TextureFormat))
  {
    ErrorStringWithInstanceID("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
    return;
  }
  RebuildMipMaps();
}

// The m_IsReadable flag decides here, not the presence of data, so an empty readable texture can
// be given a size. The result always has one image, and nothing is uploaded.
bool Texture2D::Resize(int width, int height, int format, bool mipMap)
{
  if (!m_IsReadable)
  {
    ErrorStringWithInstanceID("Texture is not readable.", GetInstanceID());
    return false;
  }
  if (IsCompressedTextureFormat(format))
  {
    ErrorStringWithInstanceID("Can't resize to a compressed texture format", GetInstanceID());
    return false;
  }
  return InitTexture(width, height, format, mipMap ? kTexInitMipMap : 0, 1);
}

void Texture2D::Compress(bool highQuality)
{
  if (!m_IsReadable)
  {
    ErrorStringWithInstanceID(FormatToString("Texture '%s' is not readable, Compress will not work. You can make the texture readable in the Texture Import Settings.", GetName()), GetInstanceID());
    return;
  }
  // Not an error: without DXT support on the device, or when already compressed, the texture
  // simply stays as it is.
  if (!gGraphicsCaps.hasS3TCCompression || IsCompressedTextureFormat(m_TextureFormat) || m_ImageData == nullptr)
    return;
  bool hasMip = HasMipMap();
  // Taken before InitTexture, which replaces the fields they come from. The same size and mipmap
  // setting are passed on, so the level count still holds for the second loop.
  int w = m_Width, h = m_Height, levels = GetMipmapCount();
  uint64_t size = hasMip ? CalculateImageMipMapSize64(w, h, kTexFormatRGBA32) : CalculateTextureImageSize64(w, h, kTexFormatRGBA32, 1);
  std::vector<uint8_t> temporary(static_cast<size_t>(size));
  // All levels must be copied out before InitTexture replaces the storage. They are taken as they
  // are, not regenerated, so smaller levels set by hand survive compression. A level without a
  // view stays zero, as the vector was filled.
  for (int level = 0; level < levels; ++level)
  {
    int lw = LevelSize(w, level), lh = LevelSize(h, level);
    ImageView source;
    ImageView destination(lw, lh, lw * 4, kTexFormatRGBA32, temporary.data() + CalculateMipMapOffset64(w, h, kTexFormatRGBA32, level));
    if (GetImageReference(&source, 0, level))
      destination.BlitFrom(source, 0);
  }
  // Has to be asked of the old format; after InitTexture the field already names the DXT one.
  bool hasAlpha = HasAlphaTextureFormat(m_TextureFormat);
  int format = hasAlpha ? kTexFormatDXT5 : kTexFormatDXT1;
  // On failure the texture keeps its uncompressed texels and nothing is uploaded.
  if (!InitTexture(w, h, format, hasMip ? kTexInitMipMap : 0, 1))
    return;
  for (int level = 0; level < levels; ++level)
    CompressImageDXT(LevelSize(w, level), LevelSize(h, level), temporary.data() + CalculateMipMapOffset64(w, h, kTexFormatRGBA32, level),
                     m_ImageData + CalculateMipMapOffset64(w, h, format, level), hasAlpha, highQuality);
  UploadWithoutRebuild();
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
  // Set ahead of the upload, because the upload decides by these flags whether the texels stay in
  // memory. Later calls that need the data then fail in CheckReadable.
  if (makeNoLongerReadable)
  {
    m_IsReadable = false;
    m_IsUnreloadable = true;
  }
  // A compressed texture is uploaded with the levels it has, even if updateMipmaps is true, since
  // its blocks cannot be averaged into smaller levels.
  if (!IsCompressedTextureFormat(m_TextureFormat) && updateMipmaps)
    RebuildMipsAndUpload();
  else
    UploadWithoutRebuild();
}

bool Texture2D::ExtractImageScaled(ImageBuffer* destination, bool scale, int image) const
{
  if (m_ImageData == nullptr)
  {
    ErrorStringWithInstanceID("Texture is not accessible.", GetInstanceID());
    return false;
  }
  if (destination == nullptr || !destination->HasData())
    return false;
  // The level is chosen by size alone, so it is limited to those that exist; a texture with a
  // single level always uses level 0.
  int level = std::min(ChooseSourceMipLevel(m_Width, m_Height, destination->GetWidth(), destination->GetHeight()), GetMipmapCount() - 1);
  int sw = LevelSize(m_Width, level), sh = LevelSize(m_Height, level);
  ImageView source;
  // Declared outside the branch because source may point into it; it has to live until the blits
  // below are done.
  ImageBuffer decoded;
  if (IsCompressedTextureFormat(m_TextureFormat))
  {
    // This path does not go through GetImageReference, so it checks the image index itself before
    // forming an address.
    if (!CanDecompressTextureFormat(m_TextureFormat) || image < 0 || image >= m_ImageCount)
      return false;
    // Rounds up to whole 4 x 4 blocks: a 10 x 6 level is decoded into 12 x 8, and the view below
    // cuts it back to 10 x 6.
    int bw = (sw + 3) / 4 * 4, bh = (sh + 3) / 4 * 4;
    decoded.Reformat(bw, bh, kTexFormatRGBA32);
    const uint8_t* data = GetRawImageData(image) + CalculateMipMapOffset64(m_Width, m_Height, m_TextureFormat, level);
    if (!decoded.HasData() || !DecompressTextureImage(m_TextureFormat, sw, sh, data, CalculateTextureImageSize64(sw, sh, m_TextureFormat), bw, bh,
                                                      reinterpret_cast<uint32_t*>(decoded.GetImageData())))
      return false;
    source = decoded.GetSubView(0, 0, sw, sh);
  }
  else if (!GetImageReference(&source, image, level))
    return false;
  if (scale)
    destination->BlitFrom(source, 2);
  else
  {
    destination->BlitFrom(source, 0);
    // Fills what the copy did not reach: a 100 x 60 source in a 128 x 64 destination leaves
    // columns 100 to 127 and rows 60 to 63. The minimum keeps the filled area inside the
    // destination when the source is larger.
    PadImageByReplication(*destination, std::min(sw, destination->GetWidth()), std::min(sh, destination->GetHeight()));
  }
  return true;
}
