/*
 * Sends texture data to GL ES 2.0 and reads pixels back, converting where the driver does not take
 * the engine's format. An upload binds the texture, lets a LevelConverter choose the format once,
 * then sends each level as it is, decompressed or converted through a scratch buffer. Rows are
 * handled as tightly packed, which is why the pack and unpack alignments are set to 1. Readback
 * goes straight into the image when format and row size allow, else through a temporary RGBA
 * buffer.
 */
#include "Runtime/GfxDevice/gles20/TexturesGLES20.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>
#include <vector>

#ifndef GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
#define GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG 0x8C00
#define GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG 0x8C01
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif
#ifndef GL_ATC_RGB_AMD
#define GL_ATC_RGB_AMD 0x8C92
#define GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD 0x87EE
#endif
#ifndef GL_ETC1_RGB8_OES
#define GL_ETC1_RGB8_OES 0x8D64
#endif

namespace
{
// GL's description of an engine format. An internalFormat of 0 or below means it cannot be sent as
// it is, and fallback names the engine format to convert to, with 0 standing for format 4.
// Compressed rows have no pixel format or type.
struct FormatRow
{
  int internalFormat, pixelFormat, pixelType, fallback;
};

FormatRow RowOf(int format)
{
  switch (format)
  {
  case 1: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
  case 2: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
  case 3: return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0};
  case 4: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0};
  case 5: return {-1, -1, -1, 4};
  case 6: return {0, 0, 0, 4};
  case 7: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
  case 8: return {-1, -1, -1, 3};
  case 9: return {-1, -1, -1, 1};
  case 10: return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, -1, -1, 0};
  case 11: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, -1, -1, 0};
  case 12: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, -1, -1, 0};
  case 30: return {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1, 0};
  case 31: return {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1, 0};
  case 32: return {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1, 0};
  case 33: return {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1, 0};
  case 34: return {GL_ETC1_RGB8_OES, -1, -1, 0};
  case 35: return {GL_ATC_RGB_AMD, -1, -1, 0};
  case 36: return {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, -1, -1, 0};
  case 37: return {-1, -1, -1, 0};
  default: return {0, 0, 0, 4};
  }
}

// The ranges include numbers for which RowOf has no row of its own. Those end up marked for
// decompression, and LevelConverter::Send drops them unless IsDXTTextureFormat accepts them.
bool IsCompressedGLES20(int format)
{
  return (format >= 10 && format <= 20) || (format >= 30 && format <= 36) || (format >= 38 && format <= 40);
}

// One level in the form the driver takes: converted or decompressed when it must be.
class LevelConverter
{
public:
  // Make one converter per upload, not per level: the choice of format can log a warning, and the
  // scratch buffer is reused between levels.
  explicit LevelConverter(int format) : m_Format(format), m_Upload(ChooseUploadFormatGLES20(format)) {}
  const UploadFormatGLES20& Upload() const { return m_Upload; }

  // Sends one level (target a 2D target or a cube face).
  void Send(GLenum target, int level, const uint8_t* data, int width, int height, bool sub, int x = 0, int y = 0)
  {
    if (m_Upload.compressed)
    {
      const GLenum internal = GLenum(RowOf(m_Format).internalFormat);
      // GL rejects compressed data whose size does not match the format and dimensions exactly, so
      // the size is computed and not taken from the caller.
      const GLsizei size = GLsizei(CompressedImageSizeGLES20(m_Format, width, height));
      if (sub)
        gGLES20.glCompressedTexSubImage2D(target, level, x, y, width, height, internal, size, data);
      else
        gGLES20.glCompressedTexImage2D(target, level, internal, width, height, 0, size, data);
      return;
    }
    const uint8_t* pixels = data;
    if (m_Upload.decompress && IsDXTTextureFormat(m_Format))
    {
      // DXT blocks cover 4x4 texels, so smaller levels are decoded at 4 wide and high. For a 2x2
      // level, row 1 starts at byte 16 and is moved down to byte 8; going from the first row up,
      // no row is overwritten before it has been moved.
      const int bw = std::max(width, 4), bh = std::max(height, 4);
      m_Scratch.assign(size_t(bw) * bh * 4, 0);
      DecompressDXTImage(m_Format, width, height, data, bw, bh, reinterpret_cast<uint32_t*>(m_Scratch.data()));
      // Rows are the decoder's width apart: pack them to the level's width.
      for (int row = 1; row < height; ++row)
        std::copy_n(&m_Scratch[size_t(row) * bw * 4], size_t(width) * 4, &m_Scratch[size_t(row) * width * 4]);
      pixels = m_Scratch.data();
    }
    else if (m_Upload.format != m_Format && !m_Upload.decompress)
    {
      const int bytes = GetTextureFormatBytesPerPixel(m_Upload.format);
      m_Scratch.assign(size_t(width) * height * bytes, 0);
      ImageView source(width, height, GetTextureFormatRowBytes(width, m_Format), m_Format, const_cast<uint8_t*>(data));
      ImageView destination(width, height, width * bytes, m_Upload.format, m_Scratch.data());
      destination.BlitFrom(source);
      pixels = m_Scratch.data();
    }
    else if (m_Upload.decompress)
      return;   // a compressed format without a decoder here: nothing can be sent
    const FormatRow row = RowOf(m_Upload.format);
    if (sub)
      gGLES20.glTexSubImage2D(target, level, x, y, width, height, GLenum(row.pixelFormat), GLenum(row.pixelType), pixels);
    else
      gGLES20.glTexImage2D(target, level, row.internalFormat, width, height, 0, GLenum(row.pixelFormat), GLenum(row.pixelType), pixels);
  }

private:
  int m_Format;
  UploadFormatGLES20 m_Upload;
  std::vector<uint8_t> m_Scratch;
};

// An alignment of 1 is needed because GL's default of 4 would expect a 3-pixel RGB row of 9 bytes
// to take 12. The setting stays in force after the upload.
void BindForUpload(GfxDevice& device, unsigned texture, int dimension)
{
  device.SetTexture(0, texture, dimension);
  gGLES20.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}
} // namespace

// A format with a GL equivalent that the caps mark as supported is kept. An unsupported compressed
// one is flagged for decompression into format 4; others are converted to their row's fallback, so
// 8 becomes 3 and 9 becomes 1.
UploadFormatGLES20 ChooseUploadFormatGLES20(int format)
{
  UploadFormatGLES20 result = {format, IsCompressedGLES20(format), false};
  const FormatRow row = RowOf(format);
  const bool marked = format >= 0 && format < int(sizeof(gGraphicsCaps.supportsTextureFormat)) && gGraphicsCaps.supportsTextureFormat[format];
  if (row.internalFormat > 0 && marked)
    return result;
  if (result.compressed)
  {
    result.compressed = false;
    result.decompress = true;
    if (format >= 30 && format <= 33)
      ConsolePrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (format >= 10 && format <= 12)
      ConsolePrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (format == 34)
      ConsolePrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (format == 35 || format == 36)
      ConsolePrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
  }
  result.format = row.fallback > 0 ? row.fallback : 4;
  return result;
}

// Block formats round up to whole 4x4 blocks: 5x5 in format 10 is 4 blocks, 32 bytes. PVRTC has
// minimum dimensions instead: 8x8 in format 30 counts as 16x8 at 2 bits, also 32 bytes. Formats
// not listed give 0.
int CompressedImageSizeGLES20(int format, int width, int height)
{
  const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
  switch (format)
  {
  case 10: case 35: case 34: return blocks * 8;
  case 11: case 12: case 36: return blocks * 16;
  case 30: case 31: return (std::max(width, 16) * std::max(height, 8) * 2 + 7) / 8;
  case 32: case 33: return (std::max(width, 8) * std::max(height, 8) * 4 + 7) / 8;
  default: return 0;
  }
}

void UploadTexture2DGLES20(GfxDevice& device, unsigned texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                           int format, int mipCount, int skipMipLevels)
{
  if (dimension != kTexDim2D)
  {
    ErrorString(FormatToString("Incorrect texture dimension! (dimension = %d)", dimension));
    return;
  }
  // No pixels: nothing to send for any level.
  if (data == nullptr || width <= 0 || height <= 0)
    return;
  BindForUpload(device, texture, dimension);
  LevelConverter converter(format);
  // At least the last level is kept: with 5 levels, a request to skip 9 skips 4.
  const int skip = std::clamp(skipMipLevels, 0, std::max(mipCount - 1, 0));
  for (int level = skip; level < mipCount; ++level)
  {
    const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
    // The offset counts from the full-size level, since skipped levels are still present in the
    // data. 64-bit arithmetic keeps large textures from overflowing the size check below.
    const uint64_t offset = CalculateMipMapOffset64(width, height, format, level);
    // A level the data does not hold is not read (a negative size means unknown).
    if (dataSize >= 0 && offset + CalculateTextureImageSize64(w, h, format) > uint64_t(dataSize))
      break;
    // A level too large for the driver is left out; its level number is not reused.
    if (w > gGraphicsCaps.maxTextureSize || h > gGraphicsCaps.maxTextureSize)
      continue;
    converter.Send(GL_TEXTURE_2D, level - skip, data + offset, w, h, false);
  }
}

// mipLevel goes to GL unchanged, so if the texture was uploaded with skipped levels it counts from
// the first level kept. The data must hold the whole rectangle, as no size is passed to check it
// against.
void UploadTextureSubData2DGLES20(GfxDevice& device, unsigned texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                  int height, int format)
{
  BindForUpload(device, texture, kTexDim2D);
  LevelConverter converter(format);
  converter.Send(GL_TEXTURE_2D, mipLevel, data, width, height, true, x, y);
}

// Faces lie faceDataSize bytes apart, each with its own mip chain, in GL's order from positive X
// to negative Z. The data must hold all six faces with mipCount levels each.
void UploadTextureCubeGLES20(GfxDevice& device, unsigned texture, const uint8_t* data, int faceDataSize, int size, int format, int mipCount)
{
  BindForUpload(device, texture, kTexDimCUBE);
  LevelConverter converter(format);
  for (int face = 0; face < 6; ++face)
    for (int level = 0; level < mipCount; ++level)
    {
      const int s = std::max(size >> level, 1);
      const uint8_t* levelData = data + size_t(face) * faceDataSize + CalculateMipMapOffset(size, size, format, level);
      converter.Send(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level, levelData, s, s, false);
    }
}

bool ReadbackImageGLES20(ImageView& image, int x, int y, int width, int height, int destX, int destY)
{
  const int format = image.GetFormat();
  uint8_t* destination = nullptr;
  int bpp = 0;
  if (!PrepareImageReadback(image, destX, destY, width, height, destination, bpp))
    return false;
  gGLES20.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // ES 2.0 guarantees reads as RGBA bytes plus one further pair of format and type chosen by the
  // implementation, so other image formats are read directly when they match that pair.
  bool direct = format == kTexFormatRGBA32;
  if (!direct)
  {
    const FormatRow row = RowOf(format);
    GLint readFormat = 0, readType = 0;
    gGLES20.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gGLES20.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    direct = readFormat == row.pixelFormat && readType == row.pixelType;
  }
  // ES has no pack row length: a direct read packs its rows, so it needs an image whose
  // rows are exactly the rectangle's.
  if (direct && (height == 1 || image.GetRowBytes() == width * bpp))
  {
    const FormatRow row = RowOf(format);
    gGLES20.glReadPixels(x, y, width, height, GLenum(row.pixelFormat), GLenum(row.pixelType), destination);
    return true;
  }
  // The guaranteed RGBA read goes to a packed buffer first, and StoreRGBAReadback then stores it
  // into the image.
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  gGLES20.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  StoreRGBAReadback(rgba.data(), width, height, image, destination);
  return true;
}
