/*
 * Moves pixels between engine memory and OpenGL textures or the framebuffer. An upload picks a
 * format the driver takes, binds the texture on unit 0, then walks the mip chain: each level is
 * bounds-checked where a data size is given, decoded or converted into a scratch buffer if needed,
 * and handed to GL. The 2D path also asks FitTextureToMemory which levels to send and at what
 * size. Uploads start from tight unpack settings, and code that changes the pack or unpack row
 * length sets it back to 0, because that is global GL state.
 */
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Indexed by engine format number. Columns are the linear and sRGB internal formats, pixel format,
// pixel type and fallback format. A zero pixel format means the layout has no direct upload and
// goes up as RGBA32. The -1 entries belong to DXT rows, which use the compressed calls and need no
// pixel format.
const TextureFormatGL kFormats[13] = {
  {0, 0, 0, 0, 0},
  {GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1},
  {GL_RGBA, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 4},
  {GL_RGB, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 3},
  {GL_RGBA, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
  {GL_RGBA, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, 4},
  {0, 0, 0, 0, 0},
  {GL_RGB, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4},
  {GL_RGB, GL_SRGB8, GL_BGR, GL_UNSIGNED_BYTE, 3},
  {GL_ALPHA16, GL_ALPHA16, GL_ALPHA, GL_UNSIGNED_SHORT, 9},
  {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GLenum(-1), GLenum(-1), 10},
  {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GLenum(-1), GLenum(-1), 11},
  {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GLenum(-1), GLenum(-1), 12},
};

// A growable buffer that lives for one upload call and serves every level.
struct Scratch
{
  // Owned and released with free. DecompressToRGBA32 and ConvertImageForUpload may replace data
  // and size through references, so the memory must come from malloc or calloc, and a Scratch must
  // not be copied.
  uint8_t* data = nullptr;
  size_t size = 0;
  ~Scratch() { std::free(data); }
  // Growing discards the old contents. Returns null, with size back at 0, when the allocation
  // fails.
  uint8_t* Get(size_t bytes)
  {
    if (bytes > size)
    {
      std::free(data);
      data = static_cast<uint8_t*>(std::malloc(bytes));
      size = data != nullptr ? bytes : 0;
    }
    return data;
  }
};

// Engine rows are packed without padding. With GL's default alignment of 4, a 5-pixel RGB24 row of
// 15 bytes would be read as 16 and each following row would shift.
void PrepareUnpack()
{
  gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Formats the table knows and the driver takes directly; others go up as RGBA32.
int UploadFormatFor(int format)
{
  // The zero test comes first, so the fallback of an empty row is never used and the result has a
  // table row with a real pixel format.
  const TextureFormatGL* gl = GetTextureFormatGL(format);
  if (gl == nullptr || gl->pixelFormat == 0)
    return kTexFormatRGBA32;
  return gGraphicsCaps.gl.hasPackedPixels ? format : gl->fallbackFormat;
}

// Takes the format being uploaded, not the source format: a DXT image decoded to RGBA32 needs the
// RGBA32 row. Colour spaces 1 and 2 select the sRGB column, which repeats the linear format where
// the table has no sRGB variant.
GLenum InternalFormat(int format, int colorSpace)
{
  const TextureFormatGL* gl = GetTextureFormatGL(format);
  if (gl == nullptr)
    return GL_RGBA;
  return colorSpace == 1 || colorSpace == 2 ? gl->internalSRGB : gl->internalLinear;
}

void ConvertUsage2(uint8_t* pixels, int width, int height, int rowBytes, int format)
{
  ConvertPixelsForUsage2(width, height, pixels, rowBytes, MakePixelFormatForTextureFormat(format));
}

uint32_t LevelSize(int width, int height, int format) { return CalculateTextureImageSize(width, height, format); }
}

const TextureFormatGL* GetTextureFormatGL(int format)
{
  return format >= 0 && format <= kTexFormatDXT5 ? &kFormats[format] : nullptr;
}


// Returns 0 and leaves buffer null when memory runs out. A 2x2 level gets a 4x4 buffer of 64 bytes
// and returns 16 as its row size, although its own pixels fill only 8 bytes of each row, so
// callers must use the returned value.
int DecompressToRGBA32(int format, int width, int height, const uint8_t* data, uint8_t*& buffer, size_t& bufferSize, int usageMode)
{
  const int bufferWidth = std::max(width, 4), bufferHeight = std::max(height, 4);
  const size_t bytes = size_t(bufferWidth) * bufferHeight * 4;
  if (buffer == nullptr || bufferSize < bytes)
  {
    std::free(buffer);
    buffer = static_cast<uint8_t*>(std::calloc(bytes, 1));
    bufferSize = buffer != nullptr ? bytes : 0;
  }
  if (buffer == nullptr)
    return 0;
  // The DXT decoder writes whole blocks, so rows are the buffer's width apart. Callers
  // have checked that the data holds the level; a format without a decoder gives black.
  if (!DecompressTextureImage(format, width, height, data, CalculateTextureImageSize(width, height, format), bufferWidth, bufferHeight,
                              reinterpret_cast<uint32_t*>(buffer)))
    memset(buffer, 0, bytes);
  if (usageMode == 2)
    ConvertUsage2(buffer, width, height, bufferWidth * 4, kTexFormatRGBA32);
  return bufferWidth * 4;
}

// Also returns false when the scratch buffer cannot be allocated; UploadTexture2DGL answers false
// with a plain blit.
bool ConvertImageForUpload(const ImageView& source, ImageView& destination, int blitMode, int usageMode, int colorSpace, uint8_t*& scratch,
                           size_t& scratchSize)
{
  if (usageMode == 0 && colorSpace != 2)
    return false;
  const int format = destination.GetFormat();
  // These two layouts are converted in place in the destination. Other formats go through RGBA32
  // first, so the usage conversion works at 8 bits per channel before the final packing.
  if (format == kTexFormatRGBA32 || format == kTexFormatARGB32)
  {
    destination.BlitFrom(source, blitMode);
    if (usageMode == 2)
      ConvertUsage2(destination.GetImageData(), destination.GetWidth(), destination.GetHeight(), destination.GetRowBytes(), format);
    return true;
  }
  const int w = destination.GetWidth(), h = destination.GetHeight();
  const size_t bytes = size_t(w) * h * 4;
  if (scratch == nullptr || scratchSize < bytes)
  {
    std::free(scratch);
    scratch = static_cast<uint8_t*>(std::malloc(bytes));
    scratchSize = scratch != nullptr ? bytes : 0;
  }
  if (scratch == nullptr)
    return false;
  ImageView rgba(w, h, w * 4, kTexFormatRGBA32, scratch);
  rgba.BlitFrom(source, blitMode);
  if (usageMode == 2)
    ConvertUsage2(scratch, w, h, w * 4, kTexFormatRGBA32);
  // The first blit already brought the image to the destination's size, so this one changes only
  // the format.
  destination.BlitFrom(rgba, 0);
  return true;
}

// Each level passes through up to three stages: decode or convert, rescale to the fitted size,
// send. Stages that do not apply are skipped, so pixels may still point into the caller's data
// when GL reads it.
uint32_t UploadTexture2DGL(GfxDevice& device, const TextureUploadGL& u)
{
  if (u.dimension != kTexDim2D)
  {
    ErrorString("Incorrect texture dimension!");
    return 0;
  }
  if (u.data == nullptr || u.width <= 0 || u.height <= 0)
    return 0;
  // Three units can decode usage mode 2 in the combiners instead.
  int usage = u.usageMode == 2 ? 2 : 0;
  if (usage == 2 && gGraphicsCaps.maxTexUnits >= 3)
    usage = 0;
  const int format = u.format;
  const bool compressedSource = IsCompressedTextureFormat(format);
  const bool dxt = IsDXTTextureFormat(format);
  // DXT data stays compressed only if the driver supports it and no pixel has to be changed. With
  // S3TC, a DXT5 texture in colour space 1 goes up as compressed sRGB, while colour space 2 or
  // usage 2 forces a decode to RGBA32.
  const bool decompress = compressedSource && (!dxt || !gGraphicsCaps.hasS3TCCompression || usage == 2 || u.colorSpace == 2);
  const int uploadFormat = decompress ? kTexFormatRGBA32 : (dxt ? format : UploadFormatFor(format));
  const bool compressedUpload = !decompress && compressedSource;
  const TextureFormatGL* gl = GetTextureFormatGL(uploadFormat);

  TextureFitGL fit;
  fit.sourceFormat = format;
  fit.uploadFormat = uploadFormat;
  fit.mipCount = u.mipCount;
  fit.compressed = compressedUpload;
  fit.skipLevels = u.skipLevels;
  fit.width = u.width;
  fit.height = u.height;
  fit.videoMemoryMB = gGraphicsCaps.videoMemoryMB;
  fit.usedKB = u.usedKB;
  fit.maxTextureSize = gGraphicsCaps.maxTextureSize;
  FitTextureToMemory(fit);

  // glIsTexture has to be asked before the bind, because the first bind turns a fresh name into a
  // texture object. A name without an object has no storage to update, so its levels must be
  // defined.
  bool define = u.replace || gGL.glIsTexture(u.texture) == GL_FALSE;
  device.SetTexture(0, u.texture, kTexDim2D);
  PrepareUnpack();
  const GLenum internal = InternalFormat(uploadFormat, u.colorSpace);
  Scratch converted, scaled, rgbaScratch;
  // Offset and sizes come from the fit and not from the request, since the fit may start at a
  // later level.
  uint32_t offset = fit.dataOffset;
  int srcW = fit.width, srcH = fit.height, upW = fit.uploadWidth, upH = fit.uploadHeight;
  // level counts source levels and glLevel counts from 0: with firstLevel 2, source level 2
  // becomes GL level 0.
  for (int level = fit.firstLevel, glLevel = 0; level <= fit.lastLevel; ++level, ++glLevel)
  {
    // Measured in the source format, because it bounds the read and advances the offset. The sum
    // is taken in 64 bits so that it cannot wrap past the check.
    const uint32_t sourceSize = LevelSize(srcW, srcH, format);
    // Damaged sizes: what the data does not hold is not read.
    if (sourceSize == 0 || uint64_t(offset) + sourceSize > uint64_t(u.dataSize))
      break;
    const uint8_t* levelData = u.data + offset;
    const uint8_t* pixels = levelData;
    int pixelsW = srcW, pixelsH = srcH, rowBytes = GetTextureFormatRowBytes(srcW, format);
    if (decompress)
    {
      rowBytes = DecompressToRGBA32(format, srcW, srcH, levelData, converted.data, converted.size, usage);
      pixels = converted.data;
    }
    else if (!compressedUpload && (uploadFormat != format || usage == 2))
    {
      uint8_t* out = converted.Get(LevelSize(srcW, srcH, uploadFormat));
      ImageView source(srcW, srcH, GetTextureFormatRowBytes(srcW, format), format, const_cast<uint8_t*>(levelData));
      ImageView destination(srcW, srcH, GetTextureFormatRowBytes(srcW, uploadFormat), uploadFormat, out);
      if (!ConvertImageForUpload(source, destination, 0, usage, u.colorSpace, rgbaScratch.data, rgbaScratch.size))
        destination.BlitFrom(source, 0);
      pixels = out;
      rowBytes = destination.GetRowBytes();
    }
    // Scaling follows decoding because blocks cannot be resampled as pixels. It writes to a second
    // buffer, as its source may be the converted one. Compressed levels are not rescaled, so they
    // depend on the fit keeping their size.
    if (!compressedUpload && (pixelsW != upW || pixelsH != upH))
    {
      const int pixelFormat = decompress || uploadFormat != format || usage == 2 ? uploadFormat : format;
      uint8_t* out = scaled.Get(LevelSize(upW, upH, uploadFormat));
      ImageView source(pixelsW, pixelsH, rowBytes, pixelFormat, const_cast<uint8_t*>(pixels));
      ImageView destination(upW, upH, GetTextureFormatRowBytes(upW, uploadFormat), uploadFormat, out);
      destination.BlitFrom(source, 2);
      pixels = out;
      rowBytes = destination.GetRowBytes();
    }
    // define stays set for the rest of the chain. Updating a compressed 16x16 texture replaces
    // levels 16, 8 and 4 in place and defines levels 2 and 1 anew.
    if (compressedUpload && (upW < 4 || upH < 4))
      define = true;
    // GL wants the row length in pixels: a decoded 2x2 level has 16-byte rows, 16 / 4 = 4, where
    // tight rows would be 8 bytes.
    if (!compressedUpload && rowBytes != GetTextureFormatRowBytes(upW, uploadFormat))
      gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, rowBytes / std::max(GetTextureFormatBytesPerPixel(uploadFormat), 1));
    if (compressedUpload)
    {
      const GLsizei bytes = GLsizei(LevelSize(upW, upH, uploadFormat));
      if (define)
        gGL.glCompressedTexImage2DARB(GL_TEXTURE_2D, glLevel, internal, upW, upH, 0, bytes, pixels);
      else
        gGL.glCompressedTexSubImage2DARB(GL_TEXTURE_2D, glLevel, 0, 0, upW, upH, internal, bytes, pixels);
    }
    else if (define)
      gGL.glTexImage2D(GL_TEXTURE_2D, glLevel, GLint(internal), upW, upH, 0, gl->pixelFormat, gl->pixelType, pixels);
    else
      gGL.glTexSubImage2D(GL_TEXTURE_2D, glLevel, 0, 0, upW, upH, gl->pixelFormat, gl->pixelType, pixels);
    // Reset for each level, as the next one may have tight rows.
    gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Source and upload sizes are halved separately, each stopping at 1: 8x2 goes to 4x1, 2x1,
    // 1x1.
    offset += sourceSize;
    srcW = std::max(srcW / 2, 1);
    srcH = std::max(srcH / 2, 1);
    upW = std::max(upW / 2, 1);
    upH = std::max(upH / 2, 1);
  }
  return fit.uploadBytes;
}

// The data carries no size, so the caller must supply a full, tightly packed rectangle. The level
// must already be defined. mipLevel is GL's own level number, which differs from the source level
// if the upload skipped levels.
void UploadTextureSubData2DGL(GfxDevice& device, unsigned texture, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                              int format)
{
  if (data == nullptr || width <= 0 || height <= 0 || IsCompressedTextureFormat(format))
    return;
  device.SetTexture(0, texture, kTexDim2D);
  PrepareUnpack();
  const int uploadFormat = UploadFormatFor(format);
  const TextureFormatGL* gl = GetTextureFormatGL(uploadFormat);
  Scratch converted;
  const uint8_t* pixels = data;
  // Only the rectangle is converted, in the format the full upload would choose for this source
  // format.
  if (uploadFormat != format)
  {
    uint8_t* out = converted.Get(LevelSize(width, height, uploadFormat));
    ImageView source(width, height, GetTextureFormatRowBytes(width, format), format, const_cast<uint8_t*>(data));
    ImageView destination(width, height, GetTextureFormatRowBytes(width, uploadFormat), uploadFormat, out);
    destination.BlitFrom(source, 0);
    pixels = out;
  }
  gGL.glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, gl->pixelFormat, gl->pixelType, pixels);
}

// Defines every level it sends and does no size fitting: level numbers and sizes are those of the
// source.
void UploadTextureCubeGL(GfxDevice& device, unsigned texture, const uint8_t* data, int dataSize, int faceDataSize, int faceSize, int format,
                         int mipCount, int colorSpace)
{
  if (!gGraphicsCaps.hasCubeMaps || data == nullptr || faceSize <= 0)
    return;
  device.SetTexture(0, texture, kTexDimCUBE);
  PrepareUnpack();
  const bool compressedSource = IsCompressedTextureFormat(format);
  const bool dxt = IsDXTTextureFormat(format);
  const bool decompress = compressedSource && (!dxt || !gGraphicsCaps.hasS3TCCompression);
  const int uploadFormat = decompress ? kTexFormatRGBA32 : (dxt ? format : UploadFormatFor(format));
  const bool compressedUpload = compressedSource && !decompress;
  const TextureFormatGL* gl = GetTextureFormatGL(uploadFormat);
  const GLenum internal = InternalFormat(uploadFormat, colorSpace);
  Scratch converted;
  for (int face = 0; face < 6; ++face)
  {
    // Each face starts at its own multiple of faceDataSize, so when a face's data runs out the
    // break ends that face only and the next one still starts in the right place.
    uint64_t offset = uint64_t(face) * uint32_t(std::max(faceDataSize, 0));
    int side = faceSize;
    for (int level = 0; level < std::max(mipCount, 1); ++level)
    {
      const uint32_t size = LevelSize(side, side, format);
      if (size == 0 || offset + size > uint64_t(dataSize))
        break;
      const uint8_t* pixels = data + offset;
      int rowBytes = 0;
      if (decompress)
      {
        rowBytes = DecompressToRGBA32(format, side, side, pixels, converted.data, converted.size, 0);
        pixels = converted.data;
      }
      else if (!compressedUpload && uploadFormat != format)
      {
        uint8_t* out = converted.Get(LevelSize(side, side, uploadFormat));
        ImageView source(side, side, GetTextureFormatRowBytes(side, format), format, const_cast<uint8_t*>(pixels));
        ImageView destination(side, side, GetTextureFormatRowBytes(side, uploadFormat), uploadFormat, out);
        destination.BlitFrom(source, 0);
        pixels = out;
      }
      // The six face targets are consecutive, so the data must hold +X, -X, +Y, -Y, +Z, -Z in that
      // order.
      const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
      // rowBytes is set only for decoded RGBA32 data, hence the 4 bytes per pixel. It differs from
      // the tight size for sides below 4, where the decoder's rows are 4 pixels wide.
      if (rowBytes != 0 && rowBytes != side * 4)
        gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, rowBytes / 4);
      if (compressedUpload)
        gGL.glCompressedTexImage2DARB(target, level, internal, side, side, 0, GLsizei(LevelSize(side, side, uploadFormat)), pixels);
      else
        gGL.glTexImage2D(target, level, GLint(internal), side, side, 0, gl->pixelFormat, gl->pixelType, pixels);
      gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      offset += size;
      side = std::max(side / 2, 1);
    }
  }
}

// There is no conversion path for volumes: a format without a direct pixel layout, or a compressed
// one, is refused before the texture is bound. The internal format is the linear one.
void UploadTexture3DGL(GfxDevice& device, unsigned texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format,
                       int mipCount)
{
  const TextureFormatGL* gl = GetTextureFormatGL(format);
  if (!gGraphicsCaps.hasVolumeTextures || gGL.glTexImage3D == nullptr || data == nullptr || gl == nullptr || gl->pixelFormat == 0 ||
      IsCompressedTextureFormat(format))
    return;
  device.SetTexture(0, texture, kTexDim3D);
  PrepareUnpack();
  uint64_t offset = 0;
  for (int level = 0; level < std::max(mipCount, 1); ++level)
  {
    // The size covers all slices of the level. Depth halves along with the sides, so 8x8x4 is
    // followed by 4x4x2 and 2x2x1.
    const uint32_t size = CalculateTextureImageSize(width, height, format, depth);
    if (size == 0 || offset + size > uint64_t(dataSize))
      break;
    gGL.glTexImage3D(GL_TEXTURE_3D, level, GLint(gl->internalLinear), width, height, depth, 0, gl->pixelFormat, gl->pixelType, data + offset);
    offset += size;
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
    depth = std::max(depth / 2, 1);
  }
}

// Reads from the current framebuffer into part of an image. Returns false, with the image
// untouched, for an unsupported format, an image without data or an empty rectangle.
bool ReadbackImageGL(ImageView& image, int x, int y, int width, int height, int destX, int destY)
{
  const int format = image.GetFormat();
  const int bpp = std::max(GetTextureFormatBytesPerPixel(format), 1);
  // The row length is the whole image's, so a narrow rectangle lands on the right rows: 300-byte
  // RGB24 rows give 300 / 3 = 100 pixels.
  gGL.glPixelStorei(GL_PACK_ROW_LENGTH, image.GetRowBytes() / bpp);
  gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if ((format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatARGB32) || !image.HasData())
  {
    gGL.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return false;
  }
  // The rectangle is cut to the image so a wrong size cannot write past it.
  width = std::min(width, image.GetWidth() - destX);
  // With a height of 100 and destY 90, a request for 20 rows is cut to 10. A destination past the
  // edge gives a negative size and is refused below.
  height = std::min(height, image.GetHeight() - destY);
  if (destX < 0 || destY < 0 || width <= 0 || height <= 0)
  {
    gGL.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return false;
  }
  const TextureFormatGL* gl = GetTextureFormatGL(format);
  // Widened before multiplying so that a large image cannot overflow int. GL writes the lowest
  // framebuffer row first, so row destY receives row y.
  uint8_t* destination = image.GetImageData() + intptr_t(destY) * image.GetRowBytes() + intptr_t(destX) * bpp;
  gGL.glReadPixels(x, y, width, height, gl->pixelFormat, gl->pixelType, destination);
  gGL.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  return true;
}
