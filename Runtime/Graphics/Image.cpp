/*
 * Turns pixel memory of many texture formats into colours, copies, scaled images and PNG bytes,
 * and back. Views only point at memory, while buffers own it through one allocate and release
 * pair. Whole-image work wraps the memory in a kit surface and hands it to the blitter, whereas
 * single pixels and rectangles are decoded here, through block decoders for compressed data. A
 * view with null pixels stands for an empty or unusable image, so the methods test for it before
 * they touch memory. Raw pointer functions take packed rows, while views carry their own row
 * stride.
 */
#include "Runtime/Graphics/Image.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Platform/PNG/PNGEncoder.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  const char* const kUnsupportedWrite = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
  const char* const kUnsupportedRead = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";

  // The surface borrows the view's memory and stride; nothing is copied, so it must not outlive
  // the pixels.
  PixelSurface MakeSurface(const ImageView& image)
  {
    PixelSurface s;
    s.width = image.width;
    s.height = image.height;
    s.pitch = image.rowBytes;
    s.format = MakePixelFormatForTextureFormat(image.format);
    s.data = image.data;
    return s;
  }

  // Maps any coordinate into 0..size-1, or to 0 for an empty axis. Clamping sticks to the nearest
  // edge; otherwise the image repeats.
  int AddressCoordinate(int c, int size, bool clamp)
  {
    if (size <= 0)
      return 0;
    if (clamp)
      return c < 0 ? 0 : (c >= size ? size - 1 : c);
    // Lifts a negative coordinate to 1..size before the remainder, since C++ remainders keep the
    // sign of the dividend. With size 4, -5 gives -5 + (1 + 1) * 4 = 3, and -4 gives 4, which the
    // remainder turns into 0. The sum is made in 64 bits so that values near the int minimum do
    // not overflow.
    if (c < 0)
      c = int(int64_t(c) + (1 - int64_t(c) / size) * int64_t(size));
    return c % size;
  }

  // Limits to 0..1 and rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 2.0 becomes 255.
  inline uint8_t UnitByte(float v)
  {
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return uint8_t(int(v * 255.0f + 0.5f));
  }

  bool IsReadableByteFormat(int format)
  {
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 || format == kTexFormatARGB32 ||
           format == kTexFormatBGRA32;
  }

  // Gives the channels in r, g, b, a order whatever their byte order in memory. Alpha8 has no
  // colour and reads as white with its alpha; RGB24 reads as opaque.
  ColorRGBA32 ReadBytePixel(const uint8_t* p, int format)
  {
    switch (format)
    {
    case kTexFormatAlpha8: return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatRGB24: return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32: return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32: return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatBGRA32: return ColorRGBA32(p[2], p[1], p[0], p[3]);
    default: return ColorRGBA32(255, 255, 255, 255);
    }
  }

  ColorRGBAf ToFloat(const ColorRGBA32& c) { return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

  // The inverse of ReadBytePixel for four of its formats; BGRA32 can be read but not written.
  // Another format returns false and leaves the bytes alone. Callers test the format first and so
  // ignore the result.
  bool WriteBytePixel(uint8_t* p, int format, const ColorRGBAf& c)
  {
    switch (format)
    {
    case kTexFormatARGB32: p[0] = UnitByte(c.a); p[1] = UnitByte(c.r); p[2] = UnitByte(c.g); p[3] = UnitByte(c.b); return true;
    case kTexFormatRGBA32: p[0] = UnitByte(c.r); p[1] = UnitByte(c.g); p[2] = UnitByte(c.b); p[3] = UnitByte(c.a); return true;
    case kTexFormatRGB24: p[0] = UnitByte(c.r); p[1] = UnitByte(c.g); p[2] = UnitByte(c.b); return true;
    case kTexFormatAlpha8: p[0] = UnitByte(c.a); return true;
    default: return false;
    }
  }

  // Meaningful only once the format is known to be DXT, because everything but DXT1 counts as 16
  // bytes.
  size_t DXTBlockBytes(int format) { return format == kTexFormatDXT1 ? 8 : 16; }

  // PVRTC, ETC1 and ATC texels are read from their whole level decoded (PVRTC blends
  // neighbouring blocks). False for other formats.
  bool DecodeLevel(const uint8_t* data, int width, int height, int format, std::vector<uint32_t>& texels)
  {
    // DXT is declined because its blocks decode independently, so callers fetch just the blocks
    // they need.
    if (IsDXTTextureFormat(format) || !CanDecompressTextureFormat(format))
      return false;
    // Opaque white beforehand, so texels the decoder does not write have a defined colour. The
    // decoder's result is not passed on.
    texels.assign(size_t(width) * size_t(height), 0xFFFFFFFFu);
    DecompressTextureImage(format, width, height, data, CalculateTextureImageSize64(width, height, format), width, height, texels.data());
    return true;
  }
}

// ---- ImageView ----

ImageView::ImageView(int w, int h, int rb, int textureFormat, void* pixels)
  : format(textureFormat), width(w), height(h), rowBytes(rb),
    data(IsUncompressedImageFormat(textureFormat) && w > 0 && h > 0 ? static_cast<uint8_t*>(pixels) : nullptr)
{
}

// Mode 1 picks nearest, 2 bilinear, and any other value no scaling. With either side empty the
// destination stays as it was.
void ImageView::BlitFrom(const ImageView& source, int blitMode)
{
  if (data == nullptr || source.data == nullptr)
    return;
  PixelSurface dst = MakeSurface(*this), src = MakeSurface(source);
  SurfaceFilter filter = blitMode == 1 ? kSurfaceNearest : (blitMode == 2 ? kSurfaceBilinear : kSurfaceNoScale);
  BlitSurface(dst, src, filter);
}

void ImageView::BlitAt(int x, int y, const ImageView& source)
{
  if (data == nullptr || source.data == nullptr)
    return;
  PixelSurface dst = MakeSurface(*this), src = MakeSurface(source);
  BlitSurfaceAt(dst, x, y, src);
}

void ImageView::FlipVertically()
{
  if (data == nullptr)
    return;
  PixelSurface s = MakeSurface(*this);
  FlipSurfaceVertically(s);
}

// Bits 0 and 1 of the mask become two separate switches for the fill; higher bits have no effect.
void ImageView::Fill(const uint8_t rgba[4], int channelMask)
{
  if (data == nullptr)
    return;
  PixelSurface s = MakeSurface(*this);
  FillSurface(s, rgba, (channelMask & 1) != 0, (channelMask & 2) != 0);
}

// The result shares this view's memory and row stride, so writes through it change this image, and
// it is valid only as long as these pixels are.
ImageView ImageView::GetSubView(int x, int y, int w, int h) const
{
  if (data == nullptr)
    return ImageView(0, 0, 0, format, nullptr);
  // The start is clamped first and the size is then measured from the clamped start. In an 8-wide
  // image x = 6, w = 5 leaves 2 columns, while x = -2, w = 5 gives columns 0 to 4. The 64-bit sums
  // keep large sizes from overflowing.
  int64_t cx = std::clamp<int64_t>(x, 0, width), cy = std::clamp<int64_t>(y, 0, height);
  int64_t nw = std::max<int64_t>(std::min<int64_t>(cx + w, width) - cx, 0);
  int64_t nh = std::max<int64_t>(std::min<int64_t>(cy + h, height) - cy, 0);
  uint8_t* at = data + cx * GetTextureFormatBytesPerPixel(format) + cy * int64_t(rowBytes);
  // When nothing is left, the constructor sees a zero size and stores null, so a pointer past the
  // last pixel is never kept.
  return ImageView(int(nw), int(nh), rowBytes, format, at);
}

// ---- ImageBuffer ----

ImageBuffer::ImageBuffer(int w, int h, int textureFormat)
{
  // The fields must be set before Allocate, which takes the size and format from them.
  format = textureFormat;
  width = w;
  height = h;
  rowBytes = GetTextureFormatRowBytes(std::max(w, 0), textureFormat);
  Allocate();
}

// Both buffers derive the row stride from the same width and format, so a single block copy covers
// all rows. The allocation's 16 extra bytes are not copied.
ImageBuffer::ImageBuffer(const ImageBuffer& other) : ImageBuffer(other.width, other.height, other.format)
{
  if (data != nullptr && other.data != nullptr)
    std::memcpy(data, other.data, size_t(height) * size_t(rowBytes));
}

ImageBuffer& ImageBuffer::operator=(const ImageBuffer& other)
{
  // Guards self-assignment, where Reformat could otherwise free the very pixels about to be
  // copied.
  if (this != &other)
  {
    Reformat(other.width, other.height, other.format, false);
    if (data != nullptr && other.data != nullptr)
      std::memcpy(data, other.data, size_t(height) * size_t(rowBytes));
  }
  return *this;
}

ImageBuffer::~ImageBuffer()
{
  Release();
}

// Leaves size, format and stride as they are; only the pixels go. Clearing the pointer makes a
// second call harmless.
void ImageBuffer::Release()
{
  if (data != nullptr)
    ENGINE_FREE(kMemNewDelete, data);
  data = nullptr;
  m_AllocatedSize = 0;
}

// Overwrites the pointer without freeing it, so an existing block must go through Release first.
// Compressed formats and empty sizes leave the buffer without pixels, as does a failed allocation,
// and the recorded size is then 0.
void ImageBuffer::Allocate()
{
  data = nullptr;
  m_AllocatedSize = 0;
  if (!IsUncompressedImageFormat(format) || width <= 0 || height <= 0)
    return;
  uint64_t size = uint64_t(height) * uint64_t(rowBytes) + 16;
  data = static_cast<uint8_t*>(ENGINE_MALLOC_ALIGNED(kMemNewDelete, size_t(size), 8));
  m_AllocatedSize = data != nullptr ? size : 0;
}

void ImageBuffer::Reformat(int w, int h, int textureFormat, bool exactSize)
{
  int bpp = GetTextureFormatBytesPerPixel(textureFormat);
  uint64_t newSize = uint64_t(std::max(h, 0)) * uint64_t(std::max(w, 0)) * uint64_t(bpp) + uint64_t(bpp);
  // Must be computed before the fields below are overwritten. It measures the current image, not
  // the block: a buffer cut from 8x8 to 4x4 RGBA32 counts as 4 * 16 + 4 = 68 bytes, so going back
  // to 8x8, which needs 260, allocates anew.
  uint64_t oldSize = data != nullptr ? uint64_t(height) * uint64_t(rowBytes) + uint64_t(GetTextureFormatBytesPerPixel(format)) : 0;
  width = w;
  height = h;
  format = textureFormat;
  rowBytes = w * bpp;
  // The last test compares against the real allocation, in case size or stride were changed
  // through the view. For 4x4 RGBA32 it reads 68 + 16 <= 80 + 4, which just holds. Kept pixels are
  // old bytes under a new layout, so callers must rewrite them.
  bool keep = data != nullptr && IsUncompressedImageFormat(textureFormat) && w > 0 && h > 0 &&
              (exactSize ? oldSize == newSize : oldSize >= newSize) && newSize + 16 <= m_AllocatedSize + uint64_t(bpp);
  if (keep)
    return;
  Release();
  Allocate();
}

// Converts into a second buffer, because source and destination of the blit must both exist at
// once, and then takes over its memory. If the new buffer has no pixels, the old ones are still
// released and this image ends up empty.
void ImageBuffer::ReformatAndConvert(int w, int h, int textureFormat, int blitMode)
{
  ImageBuffer fresh(w, h, textureFormat);
  fresh.BlitFrom(*this, blitMode);
  Release();
  *static_cast<ImageView*>(this) = fresh;
  // The assignment above copied only the view part, so the allocation size is moved separately.
  m_AllocatedSize = fresh.m_AllocatedSize;
  // Ownership has passed to this object; without the null the destructor of the temporary would
  // free the pixels now in use.
  fresh.data = nullptr;
  fresh.m_AllocatedSize = 0;
}

void ImageBuffer::ReformatAndConvertIfChanged(int w, int h, int textureFormat, int blitMode)
{
  // With nothing to change, the pixels stay where they are and pointers to them remain valid.
  if (w != width || h != height || textureFormat != format)
    ReformatAndConvert(w, h, textureFormat, blitMode);
}

// ---- Formats for the kit ----

PixelFormatDesc MakePixelFormatForTextureFormat(int textureFormat)
{
  // Masks apply to a pixel loaded as a little-endian integer, so the first byte in memory is the
  // lowest one. RGBA32 therefore has red at 0x000000FF, while ARGB32 has alpha there, matching the
  // byte orders in ReadBytePixel.
  PixelFormatDesc d;
  auto direct = [&](int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    d.bits = bits;
    d.kind = kPixelKindDirect;
    d.redMask = r;
    d.greenMask = g;
    d.blueMask = b;
    d.alphaMask = a;
  };
  switch (textureFormat)
  {
  case kTexFormatAlpha8: d.bits = 8; d.kind = kPixelKindAlpha; d.alphaMask = 0xFF; break;
  case kTexFormatARGB4444: direct(16, 0x0F00, 0x00F0, 0x000F, 0xF000); break;
  case kTexFormatRGB24: case kTexFormatBGR24: direct(24, 0x0000FF, 0x00FF00, 0xFF0000, 0); break;
  case kTexFormatRGBA32: direct(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000); break;
  case kTexFormatARGB32: direct(32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF); break;
  case kTexFormatFloat128: d.bits = 128; d.kind = kPixelKindFloat4; break;
  case kTexFormatRGB565: direct(16, 0xF800, 0x07E0, 0x001F, 0); break;
  case kTexFormatBGRA32: direct(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000); break;
  default: break;
  }
  return d;
}

// ---- Mip levels and padding ----

void GenerateMipMaps(uint8_t* data, int width, int height, int depth, int bytesPerPixel, int textureFormat)
{
  if (data == nullptr || !IsUncompressedImageFormat(textureFormat) || width <= 0 || height <= 0)
    return;
  // The count includes the base level, so the loop writes one level fewer. The caller must have
  // room for the whole chain behind the base.
  int levels = CalculateMipMapCount(width, height, std::max(depth, 1));
  uint8_t* level = data;
  int w = width, h = height;
  for (int i = 0; i + 1 < levels; ++i)
  {
    // Levels are packed with no gap, so the next one starts right after this one's bytes: an 8x2
    // RGBA32 base is followed by its 4x1 level at byte 64.
    uint8_t* next = level + size_t(w) * size_t(h) * size_t(std::max(depth, 1)) * size_t(bytesPerPixel);
    // A side stops at 1 while the other keeps halving: 8x2, 4x1, 2x1, 1x1.
    int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    ImageView source(w, h, w * bytesPerPixel, textureFormat, level);
    ImageView destination(nw, nh, nw * bytesPerPixel, textureFormat, next);
    destination.BlitFrom(source, 2);
    // Each level is filtered from the one just written, so they must be built in order.
    level = next;
    w = nw;
    h = nh;
  }
}

// For an 8x8 image with 5x6 in use, columns 5 to 7 repeat column 4, then rows 6 and 7 repeat row
// 5. An empty used area has nothing to repeat and changes nothing.
void PadImageByReplication(ImageView& image, int usedWidth, int usedHeight)
{
  if (image.data == nullptr || usedWidth <= 0 || usedHeight <= 0)
    return;
  usedWidth = std::min(usedWidth, image.width);
  usedHeight = std::min(usedHeight, image.height);
  int bpp = GetTextureFormatBytesPerPixel(image.format);
  for (int y = 0; y < usedHeight; ++y)
  {
    uint8_t* row = image.GetRowPtr(y);
    const uint8_t* last = row + size_t(usedWidth - 1) * bpp;
    for (int x = usedWidth; x < image.width; ++x)
      std::memcpy(row + size_t(x) * bpp, last, size_t(bpp));
  }
  const uint8_t* lastRow = image.GetRowPtr(usedHeight - 1);
  for (int y = usedHeight; y < image.height; ++y)
  {
    uint8_t* row = image.GetRowPtr(y);
    std::memcpy(row, lastRow, size_t(usedWidth) * bpp);
    // The last used texel of the last used row fills the corner that lies beyond both edges.
    const uint8_t* corner = lastRow + size_t(usedWidth - 1) * bpp;
    for (int x = usedWidth; x < image.width; ++x)
      std::memcpy(row + size_t(x) * bpp, corner, size_t(bpp));
  }
}

namespace
{
  // Texel size and byte size of one compressed block; the defaults fit the 4x4 formats with
  // 16-byte blocks.
  struct BlockLayout
  {
    int blockW = 4, blockH = 4;
    size_t blockBytes = 16;
  };

  BlockLayout LayoutOf(int textureFormat)
  {
    BlockLayout layout;
    if (textureFormat >= kTexFormatFirstTiled && textureFormat <= kTexFormatLastTiled)
    {
      // Rounding a 1x1 size up to whole blocks yields exactly one block, which gives its
      // dimensions without a table here.
      layout.blockW = layout.blockH = 1;
      AlignToTiledFormatBlock(textureFormat, layout.blockW, layout.blockH);
      layout.blockBytes = 32;
    }
    else if (textureFormat == kTexFormatDXT1 || textureFormat == kTexFormatETC1_RGB || textureFormat == kTexFormatATC_RGB)
      layout.blockBytes = 8;
    return layout;
  }
}

uint64_t CompressedPaddedLayoutSize(int textureFormat, int width, int height)
{
  if (width <= 0 || height <= 0)
    return 0;
  BlockLayout layout = LayoutOf(textureFormat);
  // Partial blocks count as whole: a 5x5 DXT1 image has 2x2 blocks, so 2 * 2 * 8 = 32 bytes.
  uint64_t blocksX = (uint64_t(width) + layout.blockW - 1) / layout.blockW, blocksY = (uint64_t(height) + layout.blockH - 1) / layout.blockH;
  return blocksX * blocksY * layout.blockBytes;
}

bool CanCopyCompressedImageToPadded(int textureFormat, int width, int height)
{
  // A mismatch shows that the block assumptions do not fit the format. An 8x8 PVRTC4 image, for
  // example, is laid out here as four 16-byte blocks, 64 bytes, though its data takes 32.
  return IsCompressedTextureFormat(textureFormat) && CompressedPaddedLayoutSize(textureFormat, width, height) == CalculateTextureImageSize64(width, height, textureFormat, 1);
}

// Moves whole block rows without decoding them. The destination must be at least as large as the
// source in both directions, otherwise nothing is copied.
void CopyCompressedImageToPadded(int textureFormat, const uint8_t* source, int srcWidth, int srcHeight, uint8_t* destination, int dstWidth,
                                 int dstHeight, bool clear)
{
  if (source == nullptr || destination == nullptr || srcWidth <= 0 || srcHeight <= 0 || dstWidth < srcWidth || dstHeight < srcHeight)
    return;
  int blockW = 4, blockH = 4;
  size_t blockBytes = 16;
  int srcBlocksX, srcBlocksY, dstBlocksX, dstBlocksY;
  if (textureFormat >= kTexFormatFirstTiled && textureFormat <= kTexFormatLastTiled)
  {
    // Same block size and byte rules as LayoutOf; the two must agree, since
    // CanCopyCompressedImageToPadded judges this copy by that layout.
    int tw = 1, th = 1;
    AlignToTiledFormatBlock(textureFormat, tw, th);
    blockW = tw;
    blockH = th;
    blockBytes = 32;
    int aw = srcWidth, ah = srcHeight;
    AlignToTiledFormatBlock(textureFormat, aw, ah);
    srcBlocksX = aw / blockW;
    srcBlocksY = ah / blockH;
    aw = dstWidth;
    ah = dstHeight;
    AlignToTiledFormatBlock(textureFormat, aw, ah);
    dstBlocksX = aw / blockW;
    dstBlocksY = ah / blockH;
  }
  else
  {
    if (textureFormat == kTexFormatDXT1 || textureFormat == kTexFormatETC1_RGB || textureFormat == kTexFormatATC_RGB)
      blockBytes = 8;
    srcBlocksX = (srcWidth + blockW - 1) / blockW;
    srcBlocksY = (srcHeight + blockH - 1) / blockH;
    dstBlocksX = (dstWidth + blockW - 1) / blockW;
    dstBlocksY = (dstHeight + blockH - 1) / blockH;
  }
  // Strides are in bytes per block row. A 5x5 DXT1 image going into 16x8 copies 16 bytes per row
  // into rows of 32, and clear zeroes the other 16.
  size_t srcRow = size_t(srcBlocksX) * blockBytes, dstRow = size_t(dstBlocksX) * blockBytes;
  for (int by = 0; by < srcBlocksY; ++by)
  {
    std::memcpy(destination + by * dstRow, source + by * srcRow, srcRow);
    if (clear)
      std::memset(destination + by * dstRow + srcRow, 0, dstRow - srcRow);
  }
  // Block rows below the source were not reached by the loop. Without clear they keep their former
  // contents.
  if (clear && dstBlocksY > srcBlocksY)
    std::memset(destination + size_t(srcBlocksY) * dstRow, 0, size_t(dstBlocksY - srcBlocksY) * dstRow);
}

// Source blocks are read one after another, while destination rows start at the stride of the
// wider image; blocks beyond the source stay untouched. The destination needs 16 bytes for each 8
// of the source.
void ExpandDXT1ToDXT5Layout(const uint8_t* source, int srcWidth, int srcHeight, uint8_t* destination, int dstWidth)
{
  if (source == nullptr || destination == nullptr)
    return;
  int blocksX = (srcWidth + 3) / 4, blocksY = (srcHeight + 3) / 4;
  size_t dstRow = size_t((dstWidth + 3) / 4) * 16;
  for (int by = 0; by < blocksY; ++by)
  {
    uint8_t* out = destination + by * dstRow;
    for (int bx = 0; bx < blocksX; ++bx, source += 8, out += 16)
    {
      // Equal alpha end points select the DXT5 mode in which index 7 means 255, and all-ones bits
      // make every index 7, so the block is opaque. The colour half then follows unchanged.
      std::memset(out, 0xFF, 8);
      std::memcpy(out + 8, source, 8);
    }
  }
}

// ---- Pixel access ----

void SetImagePixel(ImageView& image, int x, int y, bool clamp, const ColorRGBAf& color)
{
  // The format is tested before the pixels, so a wrong format is logged even for an empty image,
  // while a missing image of a good format is ignored silently.
  if (image.format != kTexFormatARGB32 && image.format != kTexFormatRGBA32 && image.format != kTexFormatRGB24 && image.format != kTexFormatAlpha8)
  {
    ErrorString(kUnsupportedWrite);
    return;
  }
  if (image.data == nullptr)
    return;
  x = AddressCoordinate(x, image.width, clamp);
  y = AddressCoordinate(y, image.height, clamp);
  WriteBytePixel(image.GetRowPtr(y) + size_t(x) * GetTextureFormatBytesPerPixel(image.format), image.format, color);
}

ColorRGBA32 GetImagePixel32(const uint8_t* data, int width, int height, int format, bool clamp, int x, int y)
{
  // Missing pixels give opaque white without a log entry; an unsupported format gives the same
  // colour but is logged.
  if (data == nullptr || width <= 0 || height <= 0)
    return ColorRGBA32(255, 255, 255, 255);
  x = AddressCoordinate(x, width, clamp);
  y = AddressCoordinate(y, height, clamp);
  if (IsReadableByteFormat(format))
  {
    int bpp = GetTextureFormatBytesPerPixel(format);
    return ReadBytePixel(data + (size_t(y) * size_t(width) + size_t(x)) * size_t(bpp), format);
  }
  if (IsDXTTextureFormat(format))
  {
    size_t blocksPerRow = size_t((width + 3) / 4);   // whole blocks: a 5-wide image has two per row
    // Texel (4, 5) of a 5-wide image lies in block 1 * 2 + 1 = 3, at position 1 * 4 + 0 = 4 within
    // it.
    const uint8_t* block = data + (size_t(y / 4) * blocksPerRow + size_t(x / 4)) * DXTBlockBytes(format);
    uint32_t pixels[16];
    DecompressDXTBlock(format, block, pixels);
    ColorRGBA32 c;
    c.SetUInt32(pixels[(y % 4) * 4 + (x % 4)]);
    return c;
  }
  // Decodes the whole level for a single texel. For several texels GetImagePixels is much cheaper,
  // as it decodes once per call.
  std::vector<uint32_t> texels;
  if (DecodeLevel(data, width, height, format, texels))
  {
    ColorRGBA32 c;
    c.SetUInt32(texels[size_t(y) * size_t(width) + size_t(x)]);
    return c;
  }
  ErrorString(kUnsupportedRead);
  return ColorRGBA32(255, 255, 255, 255);
}

// Writes w * h colours row by row, starting at row y. The rectangle must lie wholly inside the
// image; nothing is wrapped or clamped, and colours are untouched when it returns false.
bool GetImagePixels(const uint8_t* data, int width, int height, int format, int x, int y, int w, int h, ColorRGBAf* colors)
{
  if (w <= 0 || h <= 0)
  {
    ErrorString("Width and height must be positive");
    return false;
  }
  EngineString message;
  // Later tests replace earlier messages, so only the last failure is logged. The sums use 64 bits
  // so that a huge width cannot wrap around and pass.
  if (x < 0)
    message = FormatToString("Texture rectangle is out of bounds (%d < 0)", x);
  if (y < 0)
    message = FormatToString("Texture rectangle is out of bounds (%d < 0)", y);
  if (int64_t(x) + w > width)
    message = FormatToString("Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
  if (int64_t(y) + h > height)
    message = FormatToString("Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
  if (!message.empty())
  {
    ErrorString(message);
    return false;
  }
  if (data == nullptr || colors == nullptr)
    return false;
  if (IsDXTTextureFormat(format))
  {
    int bx0 = x / 4, by0 = y / 4;
    // Rounds out to whole blocks, counting the offset into the first one: x = 3, w = 2 gives (3 +
    // 2 + 3) / 4 * 4 = 8 columns, as the rectangle straddles two blocks.
    int columns = ((x % 4) + w + 3) / 4 * 4, rows = ((y % 4) + h + 3) / 4 * 4;
    size_t pixels = size_t(columns) * size_t(rows);
    uint32_t stackBuffer[500];
    uint32_t* buffer = stackBuffer;
    // Small rectangles avoid the heap. Sizes come in steps of 16 texels: 496 still fit the 500
    // entries of the stack array, and 512 are allocated.
    if (pixels * 4 + 7 >= 2000)
      buffer = static_cast<uint32_t*>(ENGINE_MALLOC(kMemRendererTemp, pixels * 4));
    size_t blocksPerRow = size_t((width + 3) / 4);   // whole blocks: a 5-wide image has two per row
    size_t blockBytes = DXTBlockBytes(format);
    int blocksX = columns / 4;
    for (int r = 0; r < rows / 4; ++r)
    {
      // Each block row is decoded on its own, because the rectangle's blocks are contiguous only
      // within a row of the source.
      const uint8_t* row = data + ((size_t(by0) + r) * blocksPerRow + size_t(bx0)) * blockBytes;
      if (format == kTexFormatDXT1)
        DecompressDXT1Image(blocksX, 1, columns, row, buffer + size_t(r) * 4 * columns);
      else if (format == kTexFormatDXT3)
        DecompressDXT3Image(blocksX, 1, columns, row, buffer + size_t(r) * 4 * columns);
      else
        DecompressDXT5Image(blocksX, 1, columns, row, buffer + size_t(r) * 4 * columns);
    }
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
      {
        ColorRGBA32 c;
        // The buffer begins at a block corner, so the offset of the rectangle within its first
        // block is added back.
        c.SetUInt32(buffer[size_t(j + y % 4) * columns + size_t(i + x % 4)]);
        *colors++ = ToFloat(c);
      }
    // The heap block must be freed under the same label it was allocated with; the stack array
    // must not be freed at all.
    if (buffer != stackBuffer)
      ENGINE_FREE(kMemRendererTemp, buffer);
    return true;
  }
  std::vector<uint32_t> texels;
  if (DecodeLevel(data, width, height, format, texels))
  {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
      {
        ColorRGBA32 c;
        c.SetUInt32(texels[size_t(y + j) * size_t(width) + size_t(x + i)]);
        *colors++ = ToFloat(c);
      }
    return true;
  }
  if (!IsReadableByteFormat(format))
  {
    ErrorString(kUnsupportedRead);
    return false;
  }
  int bpp = GetTextureFormatBytesPerPixel(format);
  for (int j = 0; j < h; ++j)
  {
    // Rows of raw image data are packed, so the width alone gives the stride.
    const uint8_t* row = data + (size_t(y + j) * size_t(width) + size_t(x)) * size_t(bpp);
    for (int i = 0; i < w; ++i)
      *colors++ = ToFloat(ReadBytePixel(row + size_t(i) * bpp, format));
  }
  return true;
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, int format, bool clamp, float u, float v)
{
  // True for every format with a decoder, not only DXT.
  bool dxt = CanDecompressTextureFormat(format);
  if (!dxt && !IsReadableByteFormat(format))
  {
    ErrorString(kUnsupportedRead);
    return ColorRGBAf(1, 1, 1, 1);
  }
  if (data == nullptr || width <= 0 || height <= 0)
    return ColorRGBAf(1, 1, 1, 1);
  // Texel corners, not centres, sit on whole numbers: u = 0.5 in a 4-wide image gives 2.0, which
  // is exactly texel 2 with no blending.
  float fx = u * float(width), fy = v * float(height);
  float floorX = std::floor(fx), floorY = std::floor(fy);
  // Converting a float outside the int range is undefined, so infinities, NaN and huge coordinates
  // are turned away here. The limit also leaves room for the + 1 below.
  if (!std::isfinite(floorX) || !std::isfinite(floorY) || std::fabs(floorX) > 1e9f || std::fabs(floorY) > 1e9f)
    return ColorRGBAf(1, 1, 1, 1);
  int x0 = int(floorX), y0 = int(floorY);
  float tx = fx - floorX, ty = fy - floorY;
  ColorRGBAf c[4];
  // Away from the edges one call fetches all four texels, which decodes a compressed level once
  // instead of four times. At the edges each texel needs its own wrap or clamp, so they are read
  // singly, in the same order: across first, then the next row.
  if (dxt && x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height)
    GetImagePixels(data, width, height, format, x0, y0, 2, 2, c);
  else
    for (int k = 0; k < 4; ++k)
      c[k] = ToFloat(GetImagePixel32(data, width, height, format, clamp, x0 + (k & 1), y0 + (k >> 1)));
  ColorRGBAf result;
  for (int ch = 0; ch < 4; ++ch)
    result[ch] = (c[0][ch] * (1 - tx) + c[1][ch] * tx) * (1 - ty) + (c[2][ch] * (1 - tx) + c[3][ch] * tx) * ty;
  return result;
}

// All tests come before the first write, so a false result means that no pixel has changed.
// Colours are read row by row, and colourCount may exceed the rectangle.
bool SetImagePixels(uint8_t* data, int width, int height, int format, int x, int y, int w, int h, int colorCount, const ColorRGBAf* colors)
{
  if (IsCompressedTextureFormat(format))
  {
    ErrorString(kUnsupportedWrite);
    return false;
  }
  if (w <= 0 || h <= 0)
  {
    ErrorString("Width and height must be positive");
    return false;
  }
  // The product is taken in 64 bits, so an overflowing size cannot look like a small one.
  int64_t count = int64_t(w) * int64_t(h);
  if (count > INT32_MAX || count > colorCount || colors == nullptr)
  {
    ErrorString("Array size must be at least width*height");
    return false;
  }
  if (x < 0 || y < 0 || int64_t(x) + w > width || int64_t(y) + h > height)
  {
    ErrorString("Texture rectangle is out of bounds");
    return false;
  }
  if (format != kTexFormatARGB32 && format != kTexFormatRGBA32 && format != kTexFormatRGB24 && format != kTexFormatAlpha8)
  {
    ErrorString(kUnsupportedWrite);
    return false;
  }
  if (data == nullptr)
    return false;
  int bpp = GetTextureFormatBytesPerPixel(format);
  for (int j = 0; j < h; ++j)
  {
    uint8_t* row = data + (size_t(y + j) * size_t(width) + size_t(x)) * size_t(bpp);
    for (int i = 0; i < w; ++i)
      WriteBytePixel(row + size_t(i) * bpp, format, *colors++);
  }
  return true;
}

// ---- Colour helpers ----

float LinearToGammaSpace(float value)
{
  if (value <= 0.0f)
    return 0.0f;
  if (value <= 0.0031308f)
    return 12.92f * value;
  if (value <= 1.0f)
    return 1.055f * std::pow(value, 0.41666f) - 0.055f;
  return std::pow(value, 0.41666f);
}

void ConvertPixelsForUsage2(int width, int height, uint8_t* data, int rowBytes, const PixelFormatDesc& format)
{
  // Besides selecting 32-bit pixels, this keeps a zero alpha mask from the bit count below, whose
  // result is undefined for 0.
  if (data == nullptr || format.bits != 32 || format.kind != kPixelKindDirect || format.alphaMask == 0)
    return;
  const uint32_t masks[3] = {format.redMask, format.greenMask, format.blueMask};
  int alphaShift = __builtin_ctz(format.alphaMask);
  for (int y = 0; y < height; ++y)
  {
    uint8_t* row = data + intptr_t(y) * rowBytes;
    for (int x = 0; x < width; ++x)
    {
      uint32_t v;
      // Copied bytewise, as a row need not be aligned for 32-bit access.
      std::memcpy(&v, row + x * 4, 4);
      uint32_t a = (v >> alphaShift) & 0xFF;
      uint32_t out = 0xFFu << alphaShift;
      for (uint32_t mask : masks)
      {
        if (mask == 0)
          continue;
        int shift = __builtin_ctz(mask);
        uint32_t c = (v >> shift) & 0xFF;
        // Colour 100 with alpha 128 gives 4 * 100 * 128 / 255 = 200, while alpha 64 leaves it at
        // 100. The cap at 255 keeps a bright channel from spilling into its neighbour's bits.
        out |= std::min<uint32_t>(255, (4 * c * a) / 255) << shift;
      }
      std::memcpy(row + x * 4, &out, 4);
    }
  }
}

bool WriteImagePNGFile(const ImageView& image, const EngineString& path)
{
  // The rows go to the encoder unconverted, so only the two layouts it is given here are accepted.
  if (image.data == nullptr || (image.format != kTexFormatRGB24 && image.format != kTexFormatRGBA32))
    return false;
  std::vector<const uint8_t*> rows(size_t(image.height));
  // Rows are stored bottom first and PNG wants the top first; reversing the row pointers flips the
  // picture without moving pixels.
  for (int y = 0; y < image.height; ++y)
    rows[size_t(y)] = image.GetRowPtr(image.height - 1 - y);
  PNGEncodedBytes encoded;
  if (!EncodePNG(rows.data(), image.width, image.height, image.format == kTexFormatRGBA32, encoded))
    return false;
  return WriteEntireFile(encoded.data(), encoded.size(), path);
}

bool ImageView::EncodeToPNG(std::vector<uint8_t>& out) const
{
  out.clear();
  if (data == nullptr)
    return false;
  // Formats without alpha are written as RGB, the others as RGBA.
  bool rgb = format == kTexFormatRGB24 || format == kTexFormatRGB565;
  ImageBuffer converted(width, height, rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
  if (!converted.HasData())
    return false;
  converted.BlitFrom(*this, 0);
  // These pointers lead into the converted buffer, which therefore has to live until encoding is
  // done.
  std::vector<const uint8_t*> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[size_t(y)] = converted.GetRowPtr(height - 1 - y);
  out.reserve(4096);
  return EncodePNG(rows.data(), width, height, !rgb, out) && !out.empty();
}

bool ImageBuffer::SaveAsPNGFile(const EngineString& path) const
{
  std::vector<uint8_t> encoded;
  if (!EncodeToPNG(encoded))
    return false;
  return WriteEntireFile(encoded.data(), encoded.size(), path);
}

bool PrepareImageReadback(ImageView& image, int destX, int destY, int& width, int& height, uint8_t*& destination, int& bytesPerPixel)
{
  const int format = image.GetFormat();
  if ((format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 && format != kTexFormatARGB32) ||
      !image.HasData())
    return false;
  // With a 16-wide image and destX = 12, a width of 8 is cut to 4. Width and height may be changed
  // even when the result is false; the destination and bytes per pixel are set only on success.
  width = std::min(width, image.GetWidth() - destX);
  height = std::min(height, image.GetHeight() - destY);
  // A negative start would have enlarged the limits above, so it is rejected before any address is
  // formed.
  if (destX < 0 || destY < 0 || width <= 0 || height <= 0)
    return false;
  bytesPerPixel = format == kTexFormatAlpha8 ? 1 : format == kTexFormatRGB24 ? 3 : 4;
  destination = image.GetImageData() + intptr_t(destY) * image.GetRowBytes() + intptr_t(destX) * bytesPerPixel;
  return true;
}

void StoreRGBAReadback(const uint8_t* rgba, int width, int height, const ImageView& image, uint8_t* destination)
{
  // The cast only satisfies the constructor; this view serves as the source of the blit and is not
  // written.
  ImageView from(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(rgba));
  // Covers just the rectangle but keeps the whole image's stride, so each row lands below the
  // previous one. The destination is the first byte found by PrepareImageReadback.
  ImageView to(width, height, image.GetRowBytes(), image.GetFormat(), destination);
  to.BlitFrom(from);
}
