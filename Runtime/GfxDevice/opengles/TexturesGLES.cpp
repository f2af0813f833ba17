/*
 * Sends textures to OpenGL ES and reads the framebuffer back into memory. Both 2D upload paths ask
 * ChooseUploadFormatGLES which format to send, bind the texture on unit 0 and take the GL enums
 * from FormatOf. A full upload walks the mip chain with one source pointer that moves on for
 * skipped levels too, and decompresses or converts a level just before sending it. Read-back uses
 * the same table to decide whether GL can write straight into the image or must go through a
 * temporary RGBA buffer.
 */
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct FormatGLES
{
  // Compressed rows leave format and type at 0, because glCompressedTexImage2D takes only the
  // internal format.
  GLenum internal, format, type;
  int fallback;
};

// The fallback is RGBA32 because that is what the CPU decompression in UploadTexture2D produces.
#define GLES_COMPRESSED(internal) {internal, 0, 0, kTexFormatRGBA32}
// By texture format; an internal format of 0 means none.
FormatGLES FormatOf(int format)
{
  switch (format)
  {
  case kTexFormatAlpha8: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
  case kTexFormatARGB4444: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
  case kTexFormatRGB24: return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0};
  case kTexFormatRGBA32: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0};
  case kTexFormatRGB565: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
  case kTexFormatBGR24: return {0, 0, 0, kTexFormatRGB24};
  case kTexFormatAlpha16: return {0, 0, 0, kTexFormatAlpha8};
  case kTexFormatDXT1: return GLES_COMPRESSED(0x83F0);
  case kTexFormatDXT3: return GLES_COMPRESSED(0x83F2);
  case kTexFormatDXT5: return GLES_COMPRESSED(0x83F3);
  case 30: return GLES_COMPRESSED(0x8C01);
  case 31: return GLES_COMPRESSED(0x8C03);
  case 32: return GLES_COMPRESSED(0x8C00);
  case 33: return GLES_COMPRESSED(0x8C02);
  case 34: return GLES_COMPRESSED(0x8D64);
  case 35: return GLES_COMPRESSED(0x8C92);
  case 36: return GLES_COMPRESSED(0x87EE);
  // ARGB32 has no row of its own and lands here, so it is converted to RGBA32 for upload.
  default: return {0, 0, 0, kTexFormatRGBA32};
  }
}
#undef GLES_COMPRESSED

// The range is tested first, so the capability array is never indexed outside its bounds.
bool IsSupported(int format)
{
  return format >= 0 && format < GraphicsCaps::kTextureFormatFlags && gGraphicsCaps.supportsTextureFormat[format];
}

// These ranges are wider than the rows of FormatOf: 38 to 40 count as compressed but have no GL
// format there.
bool IsNativeCompressedFormat(int format)
{
  return (format >= 10 && format <= 20) || (format >= 30 && format <= 36) || (format >= 38 && format <= 40);
}
}

// Keeps the source format when it has a GL row and the driver supports it, else picks a
// replacement. For example, format 34 without driver support returns RGBA32 with nativeCompressed
// false and decompress true, after the ETC warning.
int ChooseUploadFormatGLES(int format, bool& nativeCompressed, bool& decompress)
{
  nativeCompressed = IsNativeCompressedFormat(format);
  decompress = false;
  const FormatGLES gl = FormatOf(format);
  if (gl.internal != 0 && IsSupported(format))
    return format;
  // The two flags are never both true on return: once decompressed, the data goes to GL as plain
  // pixels.
  if (nativeCompressed)
  {
    nativeCompressed = false;
    decompress = true;
  }
  // A row whose fallback is 0, such as RGB565 on a driver that does not support it, becomes
  // RGBA32.
  const int result = gl.fallback != 0 ? gl.fallback : kTexFormatRGBA32;
  if (decompress)
  {
    if (format >= 10 && format <= 12)
      ConsolePrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (format >= 30 && format <= 33)
      ConsolePrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (format == 34)
      ConsolePrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (format == 35 || format == 36)
      ConsolePrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
  }
  return result;
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format,
                                    int mipCount, uint8_t, int skipMipLevels, int, int)
{
  if (dimension != kTexDim2D)
  {
    ErrorString(FormatToString("Incorrect texture dimension! (dimension = %d)", dimension));
    return;
  }
  bool compressed = false, decompress = false;
  const int upload = ChooseUploadFormatGLES(format, compressed, decompress);
  SetTexture(0, texture, kTexDim2D);
  // Rows are tightly packed here, so the default alignment of 4 would misread an RGB24 row whose
  // byte count is not a multiple of 4.
  gGLES.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const int lastLevel = mipCount - 1;
  if (lastLevel < 0 || data == nullptr)
    return;
  // The clamp keeps at least the smallest level: with 4 mips and 9 to skip, the base is level 3
  // and that one is still sent.
  const int baseLevel = std::min(lastLevel, std::max(skipMipLevels, 0));
  // An integer log2: a float logarithm rounds 8192 down to level 12 and the 1x1 level
  // was never sent, leaving the texture incomplete.
  const int highestLevel = HighestMipLevelForSize(gGraphicsCaps.maxTextureSize);
  const FormatGLES gl = FormatOf(upload);
  if (gl.internal == 0)
  {
    ErrorString(FormatToString("Format not supported: %d!", upload));
    return;
  }
  std::vector<uint8_t> buffer;
  const uint8_t* source = data;
  // Without a positive dataSize the end equals the start, and the size test in the loop is
  // switched off by its own dataSize check.
  const uint8_t* end = data + (dataSize > 0 ? dataSize : 0);
  // Each side halves on its own and stops at 1, so 8x2 is followed by 4x1, 2x1 and 1x1.
  for (int level = 0, w = width, h = height; level <= lastLevel; ++level, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
  {
    // Measured in the source format, since it moves the source pointer. It also serves as the
    // compressed image size, because compressed data is sent unconverted.
    const uint32_t levelBytes = CalculateTextureImageSize(w, h, format);
    // A level the data does not hold is not read.
    if (dataSize > 0 && source + levelBytes > end)
      break;
    // Stays null for a level that is not to be sent; the loop still steps over that level's bytes.
    const uint8_t* pixels = nullptr;
    int uploadWidth = w, uploadHeight = h;
    if (level >= baseLevel && w <= gGraphicsCaps.maxTextureSize && h <= gGraphicsCaps.maxTextureSize)
    {
      if (decompress)
      {
        // Blocks are 4x4 texels, so smaller levels need a padded target. A 2x2 level unpacks into
        // 4x4 texels, 64 bytes, and its second row then moves from byte 16 to byte 8.
        const int bw = std::max(w, 4), bh = std::max(h, 4);
        buffer.assign(size_t(bw) * size_t(bh) * 4, 0);
        DecompressDXTImage(format, w, h, source, bw, bh, reinterpret_cast<uint32_t*>(buffer.data()));
        // Only the level's own pixels go up: rows of the padded block buffer are cut.
        if (bw != w)
          for (int row = 1; row < h; ++row)
            std::memmove(buffer.data() + size_t(row) * w * 4, buffer.data() + size_t(row) * bw * 4, size_t(w) * 4);
        pixels = buffer.data();
      }
      else if (upload == format)
        pixels = source;
      else
      {
        buffer.resize(size_t(w) * size_t(h) * size_t(GetTextureFormatBytesPerPixel(upload)));
        // The const_cast is there only to build the view; the source is just the input of the
        // blit.
        ImageView from(w, h, w * GetTextureFormatBytesPerPixel(format), format, const_cast<uint8_t*>(source));
        ImageView to(w, h, w * GetTextureFormatBytesPerPixel(upload), upload, buffer.data());
        to.BlitFrom(from);
        pixels = buffer.data();
      }
    }
    // The first level kept becomes GL level 0: with a base of 2, source level 3 is sent as level
    // 1. Levels below the base have null pixels, so a negative number never reaches GL.
    const int glLevel = level - baseLevel;
    if (pixels != nullptr && glLevel <= highestLevel)
    {
      if (compressed)
        gGLES.glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, gl.internal, uploadWidth, uploadHeight, 0, GLsizei(levelBytes), pixels);
      else
        gGLES.glTexImage2D(GL_TEXTURE_2D, glLevel, GLint(gl.internal), uploadWidth, uploadHeight, 0, gl.format, gl.type, pixels);
    }
    source += levelBytes;
  }
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int, int mipLevel, int x, int y, int width, int height,
                                           int format, int)
{
  bool compressed = false, decompress = false;
  const int upload = ChooseUploadFormatGLES(format, compressed, decompress);
  // No sub-upload path for block-compressed data.
  if (compressed || decompress || data == nullptr)
    return;
  SetTexture(0, texture, kTexDim2D);
  gGLES.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<uint8_t> buffer;
  const uint8_t* pixels = data;
  // The conversion has to match the one in UploadTexture2D, because ES 1.x requires the sub-image
  // format to agree with the format the texture was created with.
  if (upload != format)
  {
    buffer.resize(size_t(width) * size_t(height) * size_t(GetTextureFormatBytesPerPixel(upload)));
    ImageView from(width, height, width * GetTextureFormatBytesPerPixel(format), format, const_cast<uint8_t*>(data));
    ImageView to(width, height, width * GetTextureFormatBytesPerPixel(upload), upload, buffer.data());
    to.BlitFrom(from);
    pixels = buffer.data();
  }
  const FormatGLES gl = FormatOf(upload);
  gGLES.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, gl.format, gl.type, pixels);
}

void GfxDeviceGLES::UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, int, uint8_t, int)
{
  ErrorString("Cube textures are not supported by OpenGLES!");
}

void GfxDeviceGLES::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint8_t)
{
  ErrorString("3D textures are not supported by OpenGLES!");
}

// RGBA with unsigned bytes is a pair glReadPixels must accept on ES. The caller's buffer has to
// hold width * height * 4 bytes, and the bottom row comes first.
bool GfxDeviceGLES::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
  gGLES.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gGLES.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
  return true;
}

// Reads straight into the image when format and row size allow it, otherwise through an RGBA copy
// that StoreRGBAReadback converts.
bool GfxDeviceGLES::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY)
{
  const int format = image.GetFormat();
  uint8_t* destination = nullptr;
  int bpp = 0;
  if (!PrepareImageReadback(image, destX, destY, width, height, destination, bpp))
    return false;
  gGLES.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const FormatGLES gl = FormatOf(format == kTexFormatARGB32 ? kTexFormatRGBA32 : format);
  // ARGB32 borrows the RGBA32 row but never becomes direct, as its bytes still need reordering.
  bool direct = format == kTexFormatRGBA32;
  if (format != kTexFormatRGBA32 && format != kTexFormatARGB32)
  {
    GLint readFormat = 0, readType = 0;
    // Besides RGBA bytes, ES offers one more read pair, chosen by the driver; other formats can be
    // read directly only if they match it.
    gGLES.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES, &readFormat);
    gGLES.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE_OES, &readType);
    direct = GLenum(readFormat) == gl.format && GLenum(readType) == gl.type;
  }
  // ES 1.x has no pack row length, so GL can only write rows without gaps. A 100 pixel wide RGB24
  // image needs rows of exactly 300 bytes; with 304 it takes the copy below.
  if (direct && image.GetRowBytes() == width * bpp)
  {
    gGLES.glReadPixels(left, bottom, width, height, gl.format, gl.type, destination);
    return true;
  }
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  gGLES.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  StoreRGBAReadback(rgba.data(), width, height, image, destination);
  return true;
}
