// Texture2D: image files in (JPEG, PNG) and out (PNG).
#include "Runtime/Graphics/Texture2D.h"

#include <cstring>
#include <limits>
#include "Platform/JPEG/JPEGDecoder.h"
#include "Platform/PNG/PNGDecoder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // A red question mark on white, two-pixel strokes, rows from the top.
  constexpr const char* kPlaceholderRows[8] = {
    "..####..",
    ".##..##.",
    ".....##.",
    "....##..",
    "...##...",
    "...##...",
    "........",
    "...##...",
  };

  // Needs room for 192 bytes, 8 x 8 texels of three bytes with no padding between rows. Texel x =
  // 2 of stored row 1 starts at (8 + 2) * 3 = 30. Red is 255 everywhere, so clearing green and
  // blue alone turns a white texel into a stroke.
  void WritePlaceholder(uint8_t* rgb24)
  {
    for (int row = 0; row < 8; ++row)
    {
      const char* line = kPlaceholderRows[7 - row];   // bottom row first
      for (int x = 0; x < 8; ++x)
      {
        uint8_t* p = rgb24 + (row * 8 + x) * 3;
        bool mark = line[x] == '#';
        p[0] = 255;
        p[1] = mark ? 0 : 255;
        p[2] = mark ? 0 : 255;
      }
    }
  }

  // Sizes the temporary RGBA32 buffer of a compressed decode may have.
  bool IsSafeImageDimensions(uint32_t width, uint32_t height)
  {
    if (width == 0 || height == 0 || width > 0xFFFFFFFCu || height > 0xFFFFFFFCu)
      return false;
    uint32_t product = width * height;
    // The 32-bit product can wrap: 65536 x 65536 gives 0, and 0 / 65536 is not 65536, so the size
    // is refused. The zero test above also keeps this division defined.
    if (product / width != height)
      return false;
    // Below 2^27 pixels, level 0 at four bytes each stays under 512 MiB. 16384 x 8192 is exactly
    // 2^27 and is refused.
    return product < (1u << 27);
  }

  // Where a decoder writes: the texture's own level 0, or with compress a
  // temporary RGBA32 chain that is compressed afterwards.
  class TextureDecodeTarget final : public JPEGDecodeTarget, public PNGDecodeTarget
  {
  public:
    TextureDecodeTarget(Texture2D& texture, bool compress, int format, std::vector<uint8_t>& temporary)
      : m_Texture(texture), m_Compress(compress), m_Format(format), m_Temporary(temporary)
    {
    }

    // Gives the decoder the address of its first row and the row stride; null refuses the image.
    // The size checks come before InitTexture, so an image they refuse leaves the texture as it
    // was.
    uint8_t* Prepare(int width, int height, int& rowBytes) override
    {
      if (width <= 0 || height <= 0)
        return nullptr;
      bool mipMap = m_Texture.HasMipMap();
      if (m_Compress && !IsSafeImageDimensions(uint32_t(width), uint32_t(height)))
        return nullptr;
      // No more pixels than the largest texture the device holds.
      int64_t maxSide = std::max(gGraphicsCaps.maxTextureSize, 1);
      if (int64_t(width) * height > maxSide * maxSide)
        return nullptr;
      // Storage that already fits is reused. A JPEG attempt that got this far has left the texture
      // in another format than PNG wants, so the PNG attempt initialises it again.
      if (m_Texture.GetDataWidth() != width || m_Texture.GetDataHeight() != height || m_Texture.GetTextureFormat() != m_Format ||
          m_Texture.GetRawImageData() == nullptr || m_Texture.GetImageCount() != 1)
      {
        // The texture's own limits (largest side, largest total) refuse what it cannot hold.
        if (!m_Texture.InitTexture(width, height, m_Format, mipMap ? kTexInitMipMap : 0, 1))
          return nullptr;
      }
      // DXT blocks cannot be addressed by row, so the decoder fills an RGBA32 buffer instead. With
      // mipmaps the buffer holds the whole chain, because LoadImage builds the smaller levels in
      // place behind level 0.
      if (m_Compress)
      {
        uint64_t size = mipMap ? CalculateImageMipMapSize64(width, height, kTexFormatRGBA32)
                               : CalculateTextureImageSize64(width, height, kTexFormatRGBA32, 1);
        if (size > uint64_t(std::numeric_limits<int32_t>::max()))
          return nullptr;
        m_Temporary.assign(size_t(size), 0);
        rowBytes = width * 4;
        return m_Temporary.data();
      }
      ImageView level;
      if (!m_Texture.GetImageReference(&level, 0, 0))
        return nullptr;
      rowBytes = level.GetRowBytes();
      return level.GetImageData();
    }

  private:
    Texture2D& m_Texture;
    bool m_Compress;
    int m_Format;
    // Belongs to the caller, so the decoded pixels outlive this object and can still be compressed
    // after the decode returns.
    std::vector<uint8_t>& m_Temporary;
  };
}

// With compress, only the temporary buffer receives pixels; the texture has DXT1 storage whose
// blocks LoadImage fills later. Nothing is uploaded here.
bool Texture2D::LoadJPEG(const uint8_t* data, size_t size, bool compress, std::vector<uint8_t>& temporary)
{
  TextureDecodeTarget target(*this, compress, compress ? kTexFormatDXT1 : kTexFormatRGB24, temporary);
  return DecodeJPEG(data, size, compress ? kJPEGDecodeRGBA : kJPEGDecodeRGB, target);
}

// Works like LoadJPEG but picks formats with an alpha channel, DXT5 or ARGB32.
bool Texture2D::LoadPNG(const uint8_t* data, size_t size, bool compress, std::vector<uint8_t>& temporary)
{
  TextureDecodeTarget target(*this, compress, compress ? kTexFormatDXT5 : kTexFormatARGB32, temporary);
  return DecodePNG(data, size, compress ? kPNGDecodeRGBA : kPNGDecodeARGB, target);
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size, int mode, bool markNonReadable)
{
  if (!gGraphicsCaps.hasS3TCCompression)
    mode = 0;
  // Any non-zero mode compresses; the value 2 also selects high quality further down.
  bool compress = mode != 0;
  std::vector<uint8_t> temporary;
  bool decoded = LoadJPEG(data, size, compress, temporary);
  if (!decoded)
  {
    // Swapping with an empty vector releases the memory, which clear() would not have to do,
    // before the next decoder asks for its own buffer.
    std::vector<uint8_t>().swap(temporary);
    decoded = LoadPNG(data, size, compress, temporary);
  }
  if (!decoded)
  {
    std::vector<uint8_t>().swap(temporary);
    // The placeholder is RGB24 without mipmaps even if compression was asked for, so it takes the
    // uncompressed upload path below. Texels are written only once the 8 x 8 storage exists.
    if (InitTexture(8, 8, kTexFormatRGB24, 0, 1))
      WritePlaceholder(m_ImageData);
  }
  else if (compress && (m_TextureFormat == kTexFormatDXT1 || m_TextureFormat == kTexFormatDXT5) && !temporary.empty())
  {
    bool alpha = m_TextureFormat == kTexFormatDXT5;
    bool highQuality = mode == 2;
    CompressImageDXT(m_Width, m_Height, temporary.data(), m_ImageData, alpha, highQuality);
    // The smaller levels come from the RGBA32 pixels, not from the blocks. Each level has a
    // different offset in the two chains: for 16 x 16, level 1 starts at byte 1024 in RGBA32, at
    // 256 in DXT5 and at 128 in DXT1.
    if (m_MipMap)
    {
      GenerateMipMaps(temporary.data(), m_Width, m_Height, 1, 4, kTexFormatRGBA32);
      for (int level = 1; level < GetMipmapCount(); ++level)
        CompressImageDXT(std::max(m_Width >> level, 1), std::max(m_Height >> level, 1),
                         temporary.data() + CalculateMipMapOffset64(m_Width, m_Height, kTexFormatRGBA32, level),
                         m_ImageData + CalculateMipMapOffset64(m_Width, m_Height, m_TextureFormat, level), alpha, highQuality);
    }
  }
  std::vector<uint8_t>().swap(temporary);

  // Must precede the upload, since that is the point where the data of a non-readable texture is
  // dropped.
  if (markNonReadable)
  {
    m_IsReadable = false;
    m_IsUnreloadable = true;
  }
  // DXT levels were all compressed above, and mipmaps can only be rebuilt from uncompressed
  // texels. The other formats have just level 0 filled so far.
  if (IsDXTTextureFormat(m_TextureFormat))
    UploadWithoutRebuild();
  else
    RebuildMipsAndUpload();
  return true;
}

bool Texture2D::EncodeToPNG(std::vector<uint8_t>& out)
{
  // Cleared first, so a refusal below does not leave bytes of an earlier call in the buffer.
  out.clear();
  if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
  {
    ErrorStringWithInstanceID("Unsupported image format - the texture needs to be ARGB32 or RGB24", GetInstanceID());
    return false;
  }
  // Only level 0 of image 0 is encoded. This also fails when the texels are no longer in memory,
  // so the format test alone is not enough.
  ImageView level;
  if (!GetImageReference(&level, 0, 0))
  {
    ErrorStringWithInstanceID("Unable to retrieve image reference", GetInstanceID());
    return false;
  }
  if (!level.EncodeToPNG(out))
  {
    ErrorStringWithInstanceID("Failed to encode to PNG", GetInstanceID());
    return false;
  }
  return true;
}
