/*
 * Holds the pixels of a 2D texture and brings them to the device. InitTexture or a reading
 * Transfer fills m_ImageData, which stores m_ImageCount images back to back, each
 * m_CompleteImageSize bytes long with its mip levels. UploadTexture then sends them: a
 * power-of-two texture goes up as it is, any other size as two copies, one resampled to the next
 * power of two and one padded to it under a second id. After a successful upload an unreadable
 * texture gives up its pixels, so ReuploadToDevice has to read them from the file again.
 */
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(Texture2D, &InitializeBuiltinTextures, &CleanupBuiltinTextures)

namespace
{
  constexpr int kMaxTextureSize = 10000;
  // Largest image data a texture holds: its byte counts are stored as 32-bit signed values.
  constexpr uint64_t kMaxImageDataBytes = uint64_t(std::numeric_limits<int32_t>::max());

  // Reverses the bytes of each stored unit: 4 bytes for the float format, 2 for the packed 16-bit
  // ones, so 00 00 80 3F becomes 3F 80 00 00. Other formats stay as they are, and a tail shorter
  // than one unit is left alone.
  void SwapImageDataInPlace(uint8_t* data, size_t size, int format)
  {
    if (format == kTexFormatFloat128)
      for (size_t i = 0; i + 4 <= size; i += 4)
      {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
      }
    else if (format == kTexFormatARGB4444 || format == kTexFormatRGB565)
      for (size_t i = 0; i + 2 <= size; i += 2)
        std::swap(data[i], data[i + 1]);
  }

  template<class TransferFunction>
  bool StoredBytesAreSwapped(TransferFunction& transfer)
  {
    // Swapping can be decided at run time by a flag or at compile time by the transfer type. The
    // requires test lets types without kSwapsBytes compile too.
    bool swapped = (transfer.GetFlags() & kSwapEndianess) != 0;
    if constexpr (requires { TransferFunction::kSwapsBytes; })
      swapped = swapped || TransferFunction::kSwapsBytes;
    return swapped;
  }

  // Stays in 64 bits so that callers can compare the size with kMaxImageDataBytes before narrowing
  // it.
  uint64_t ImageSizeFor(int width, int height, int format, bool mipMap)
  {
    return mipMap ? CalculateImageMipMapSize64(width, height, format) : CalculateTextureImageSize64(width, height, format, 1);
  }

  // Nearest resampling by whole pixels for uncompressed formats the image code cannot address.
  void ResampleBytes(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh, int bpp)
  {
    for (int y = 0; y < dh; ++y)
    {
      // Rounds down, so the result stays below sh. Stretching 3 rows to 4 reads rows 0, 0, 1 and
      // 2.
      int sy = int(int64_t(y) * sh / dh);
      for (int x = 0; x < dw; ++x)
      {
        int sx = int(int64_t(x) * sw / dw);
        std::memcpy(dst + (size_t(y) * dw + x) * bpp, src + (size_t(sy) * sw + sx) * bpp, size_t(bpp));
      }
    }
  }

  void PadBytes(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh, int bpp)
  {
    // Both source sides must be at least 1, since the edge copies below read row h - 1 and column
    // w - 1.
    int w = std::min(sw, dw), h = std::min(sh, dh);
    for (int y = 0; y < h; ++y)
      std::memcpy(dst + size_t(y) * dw * bpp, src + size_t(y) * sw * bpp, size_t(w) * bpp);
    // Described as RGBA32 whatever the real format is; the view is used only when a pixel has 4
    // bytes.
    ImageView view(dw, dh, dw * bpp, kTexFormatRGBA32, dst);
    if (bpp == 4 && view.HasData())
    {
      PadImageByReplication(view, w, h);
      return;
    }
    // Rows below the image first take the last real row, then every row is extended to the right.
    // With 3x3 in 4x4, row 3 copies row 2 and then column 3 copies column 2, which also fills the
    // corner.
    for (int y = 0; y < dh; ++y)
    {
      uint8_t* row = dst + size_t(y) * dw * bpp;
      if (y >= h)
        std::memcpy(row, dst + size_t(h - 1) * dw * bpp, size_t(w) * bpp);
      for (int x = w; x < dw; ++x)
        std::memcpy(row + size_t(x) * bpp, row + size_t(w - 1) * bpp, size_t(bpp));
    }
  }
}

Texture2D::Texture2D(MemoryLabel label, CreationKind kind) : Texture(label, kind)
{
  // Reserved even for power-of-two textures, because the size is not known yet and may change with
  // each InitTexture or load.
  m_PaddedTexID = CreateTextureIDFromDevice();
}

Texture2D::~Texture2D()
{
  // Must come before the ids are given back: the padded one just below, m_TexID in the base
  // destructor.
  UnloadFromDevice();
  if (HasGfxDevice())
    GetGfxDevice().FreeTextureID(m_PaddedTexID);
}

uint8_t* Texture2D::AllocateImageData(uint64_t size, int format) const
{
  // The format's padding is added here and is not part of m_CompleteImageSize. At least one byte
  // is requested, so an empty image still gets a block of its own.
  uint64_t total = size + uint64_t(GetTextureDataPadding(format));
  MemoryLabel label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
  return static_cast<uint8_t*>(ENGINE_MALLOC_ALIGNED(label, size_t(std::max<uint64_t>(total, 1)), 32));
}

void Texture2D::FreeImageData(uint8_t* data) const
{
  // The label is worked out as in AllocateImageData; the two must stay alike, or a block would be
  // freed under another label than it was allocated with.
  if (data != nullptr)
    ENGINE_FREE(GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture, data);
}

void Texture2D::SetDataSize(int width, int height)
{
  m_Width = width;
  m_Height = height;
  // Everything from here on is derived from the two sizes and must follow each change of them.
  // 100x60 gives a device size of 128x64 and texel sizes of 1/128 and 1/64; a zero size gives a
  // texel size of 1.
  m_IsPowerOfTwo = IsPowerOfTwoSize(width) && IsPowerOfTwoSize(height);
  m_DeviceWidth = width > 0 ? NextPowerOfTwoSize(width) : 0;
  m_DeviceHeight = height > 0 ? NextPowerOfTwoSize(height) : 0;
  m_TexelSizeX = m_DeviceWidth > 0 ? 1.0f / float(m_DeviceWidth) : 1.0f;
  m_TexelSizeY = m_DeviceHeight > 0 ? 1.0f / float(m_DeviceHeight) : 1.0f;
}

void Texture2D::Reset()
{
  Super::Reset();
  m_TextureSettings.Reset();
}

void Texture2D::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // A texture made by code may have no pixels yet, and that passes silently. One from a file that
  // has a size but no pixels goes on to UploadTexture, which reports the lack.
  bool fromFile = reason != kAwakeNoReason && reason != kAwakeInstantiateOrCreate;
  // A texture left empty by a damaged file has already said so.
  if (m_ImageData != nullptr || (fromFile && m_Width > 0 && m_Height > 0))
    UploadTexture(false);
}

int Texture2D::GetMipmapCount() const
{
  return m_MipMap ? CalculateMipMapCount(m_Width, m_Height, 1) : 1;
}

// Can exceed GetMipmapCount: 100x60 halves down to 1x1 in 7 levels, its device size of 128x64 in
// 8. FillUploadLevel therefore limits the source level.
int Texture2D::GetDeviceMipCount() const
{
  return m_MipMap ? CalculateMipMapCount(m_DeviceWidth, m_DeviceHeight, 1) : 1;
}

uint8_t* Texture2D::GetRawImageData(int image) const
{
  // An image count of 0 is treated as 1, so image 0 can still be asked for.
  if (m_ImageData == nullptr || image < 0 || image >= std::max(m_ImageCount, 1))
    return nullptr;
  return m_ImageData + size_t(image) * size_t(m_CompleteImageSize);
}

int Texture2D::ChooseSourceMipLevel(int width, int height, int destinationWidth, int destinationHeight)
{
  // Compares powers of two, so the difference is the number of halvings. From 256x256 to 64x128
  // the sides give 2 and 1, and the larger wins: level 2. Enlarging gives 0. The result may lie
  // past the last level, so callers have to limit it.
  int w = HighestSetBitIndex(uint32_t(NextPowerOfTwoSize(width))) - HighestSetBitIndex(uint32_t(NextPowerOfTwoSize(destinationWidth)));
  int h = HighestSetBitIndex(uint32_t(NextPowerOfTwoSize(height))) - HighestSetBitIndex(uint32_t(NextPowerOfTwoSize(destinationHeight)));
  return std::max(std::max(w, h), 0);
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount)
{
  // The cast turns negative sizes into huge ones, so one comparison covers both ends. All checks
  // come before the old pixels are freed, and a refused call leaves the texture as it was.
  if (uint32_t(width) > uint32_t(kMaxTextureSize) || uint32_t(height) > uint32_t(kMaxTextureSize))
  {
    ErrorStringWithInstanceID("Texture has out of range widht / height", GetInstanceID());
    return false;
  }
  if (!IsValidTextureFormat(format))
  {
    ErrorStringWithInstanceID("TextureFormat is invalid!", GetInstanceID());
    return false;
  }
  bool mipMap = (flags & kTexInitMipMap) != 0;
  uint64_t imageSize = ImageSizeFor(width, height, format, mipMap);
  if (imageCount < 0 || imageSize > kMaxImageDataBytes)
    return false;
  // Cannot overflow: both factors are below 2^31 after the check above.
  uint64_t total = imageSize * uint64_t(imageCount);
  if (total + uint64_t(GetTextureDataPadding(format)) > kMaxImageDataBytes)
    return false;

  // The old pixels are freed either way. kTexInitKeepOldData keeps only the device textures and
  // their flags, so the next upload does not ask for new ones.
  if ((flags & kTexInitKeepOldData) == 0)
    UnloadFromDevice();
  else
    FreeImageData(m_ImageData);
  m_CompleteImageSize = int(imageSize);
  m_TextureDimension = kTexDim2D;
  m_ImageData = AllocateImageData(total, format);
  // A new texture's pixels start cleared: scripts can read them before writing any,
  // and they must not see what the heap held before.
  std::memset(m_ImageData, 0, size_t(total));
  m_TextureFormat = format;
  m_MipMap = mipMap;
  m_ImageCount = imageCount;
  SetDataSize(width, height);
  return true;
}

// Drops the pixels as well as the device textures, but keeps both ids for a later upload. Calling
// it again does no harm, since the pointer and the flags are cleared.
void Texture2D::UnloadFromDevice()
{
  FreeImageData(m_ImageData);
  m_ImageData = nullptr;
  if (HasGfxDevice())
  {
    if (m_IsUploaded)
      GetGfxDevice().DeleteTexture(m_TexID);
    if (m_HasPaddedTwin)
      GetGfxDevice().DeleteTexture(m_PaddedTexID);
  }
  m_IsUploaded = false;
  m_HasPaddedTwin = false;
}

void Texture2D::RebuildMipMaps()
{
  // Compressed formats keep the levels they came with; averaging needs plain pixels.
  if (m_ImageData == nullptr || !m_MipMap || !IsUncompressedImageFormat(m_TextureFormat))
    return;
  for (int i = 0; i < m_ImageCount; ++i)
    GenerateMipMaps(GetRawImageData(i), m_Width, m_Height, 1, GetTextureFormatBytesPerPixel(m_TextureFormat), m_TextureFormat);
}

void Texture2D::RebuildMipsAndUpload()
{
  RebuildMipMaps();
  UploadTexture(false);
}

bool Texture2D::GetLevelView(int image, int level, ImageBuffer& scratch, ImageView& view) const
{
  uint8_t* base = GetRawImageData(image);
  if (base == nullptr || m_Width <= 0 || m_Height <= 0 || m_CompleteImageSize <= 0)
    return false;
  // Callers may pass a level that does not exist; the last one is used instead.
  level = std::clamp(level, 0, GetMipmapCount() - 1);
  int lw = std::max(m_Width >> level, 1), lh = std::max(m_Height >> level, 1);
  uint8_t* data = base + CalculateMipMapOffset64(m_Width, m_Height, m_TextureFormat, level);
  if (IsUncompressedImageFormat(m_TextureFormat))
  {
    // Points straight into m_ImageData, so the view ends with the pixels and writing to it changes
    // the texture.
    view = ImageView(lw, lh, GetTextureFormatRowBytes(lw, m_TextureFormat), m_TextureFormat, data);
    return true;
  }
  if (!CanDecompressTextureFormat(m_TextureFormat))
    return false;
  // Compressed data decodes in whole 4x4 blocks, so the buffer is rounded up: a 6x3 level needs
  // 8x4. The view then shows only 6x3 but keeps the buffer's row length, and scratch must outlive
  // it.
  int bw = (lw + 3) / 4 * 4, bh = (lh + 3) / 4 * 4;
  scratch.Reformat(bw, bh, kTexFormatRGBA32);
  if (!scratch.HasData() ||
      !DecompressTextureImage(m_TextureFormat, lw, lh, data, CalculateTextureImageSize64(lw, lh, m_TextureFormat), bw, bh,
                              reinterpret_cast<uint32_t*>(scratch.GetImageData())))
    return false;
  view = ImageView(lw, lh, scratch.GetRowBytes(), kTexFormatRGBA32, scratch.GetImageData());
  return true;
}

bool Texture2D::ExtractImage(ImageBuffer* image, int imageIndex) const
{
  if (image == nullptr || !image->HasData())
    return false;
  ImageBuffer scratch;
  ImageView view;
  // Starting from the level nearest in size leaves little scaling to the blit. A wrong image index
  // fails here too, through GetRawImageData.
  if (!GetLevelView(imageIndex, ChooseSourceMipLevel(m_Width, m_Height, image->GetWidth(), image->GetHeight()), scratch, view))
    return false;
  image->BlitFrom(view, 2);
  return true;
}

bool Texture2D::PrepareUploadImages(UploadImage& scaled, UploadImage& padded)
{
  if (m_TextureDimension == kTexDim1D)
    m_TextureDimension = kTexDim2D;
  if (m_IsPowerOfTwo)
  {
    // Both entries borrow m_ImageData without copying; FreeUploadImages recognises that by
    // comparing pointers.
    scaled = {m_ImageData, m_Width, m_Height, m_TextureFormat, uint32_t(m_CompleteImageSize)};
    padded = scaled;
    m_TexelSizeX = 1.0f / float(m_Width);
    m_TexelSizeY = 1.0f / float(m_Height);
    return true;
  }
  // Resampling needs decoded pixels, so the scaled copy of a compressed texture is RGBA32. The
  // padded copy keeps the format, as its blocks are copied whole.
  int scaledFormat = IsCompressedTextureFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat;
  uint64_t scaledSize = ImageSizeFor(m_DeviceWidth, m_DeviceHeight, scaledFormat, m_MipMap);
  uint64_t paddedSize = ImageSizeFor(m_DeviceWidth, m_DeviceHeight, m_TextureFormat, m_MipMap);
  int images = std::max(m_ImageCount, 1);
  // Checked again because rounding up and decoding can make the copies much larger than the stored
  // data. Nothing is allocated yet, so returning leaves nothing to free.
  if (scaledSize * images > kMaxImageDataBytes || paddedSize * images > kMaxImageDataBytes)
  {
    ErrorStringWithInstanceID("Texture is too large to upload", GetInstanceID());
    return false;
  }
  scaled = {AllocateImageData(scaledSize * images, scaledFormat), m_DeviceWidth, m_DeviceHeight, scaledFormat, uint32_t(scaledSize)};
  padded = {AllocateImageData(paddedSize * images, m_TextureFormat), m_DeviceWidth, m_DeviceHeight, m_TextureFormat, uint32_t(paddedSize)};
  // The fill shows wherever FillUploadLevel cannot produce a level: opaque white in an RGBA32
  // scaled copy, zero bytes in the padded one.
  std::memset(scaled.data, 0xFF, size_t(scaledSize * images));
  std::memset(padded.data, 0, size_t(paddedSize * images));
  for (int i = 0; i < m_ImageCount; ++i)
    for (int level = 0; level < GetDeviceMipCount(); ++level)
      FillUploadLevel(i, level, scaled, padded);
  return true;
}

void Texture2D::FillUploadLevel(int image, int level, const UploadImage& scaled, const UploadImage& padded)
{
  int dw = std::max(m_DeviceWidth >> level, 1), dh = std::max(m_DeviceHeight >> level, 1);
  int lastLevel = GetMipmapCount() - 1;

  // Resampled copy.
  uint8_t* scaledLevel = scaled.data + size_t(image) * scaled.imageSize + CalculateMipMapOffset64(m_DeviceWidth, m_DeviceHeight, scaled.format, level);
  // For 100x60 the device level 7 is 1x1 and asks for source level 7, but the last one is 6, so
  // level 6 is used.
  int source = std::min(ChooseSourceMipLevel(m_Width, m_Height, dw, dh), lastLevel);
  ImageBuffer scratch;
  ImageView view;
  ImageView destination(dw, dh, GetTextureFormatRowBytes(dw, scaled.format), scaled.format, scaledLevel);
  // The blit is preferred. Uncompressed formats that an ImageView cannot address fall back to
  // copying whole pixels.
  if (destination.HasData() && GetLevelView(image, source, scratch, view))
    destination.BlitFrom(view, 2);
  else if (!IsCompressedTextureFormat(m_TextureFormat))
  {
    uint8_t* base = GetRawImageData(image);
    int sw = std::max(m_Width >> source, 1), sh = std::max(m_Height >> source, 1);
    ResampleBytes(base + CalculateMipMapOffset64(m_Width, m_Height, m_TextureFormat, source), sw, sh, scaledLevel, dw, dh,
                  GetTextureFormatBytesPerPixel(m_TextureFormat));
  }

  // Padded copy: the matching level at the top left, its last row and column repeated.
  int matching = std::min(level, lastLevel);
  // Level 1 of a 100x60 texture is 50x30 and lands in the top left of a 64x32 level.
  int sw = std::max(m_Width >> matching, 1), sh = std::max(m_Height >> matching, 1);
  const uint8_t* sourceLevel = GetRawImageData(image) + CalculateMipMapOffset64(m_Width, m_Height, m_TextureFormat, matching);
  uint8_t* paddedLevel = padded.data + size_t(image) * padded.imageSize + CalculateMipMapOffset64(m_DeviceWidth, m_DeviceHeight, m_TextureFormat, level);
  if (IsCompressedTextureFormat(m_TextureFormat))
  {
    // Formats whose blocks are not laid out in rows of 4x4 blocks or tiles stay blank.
    int cw = std::min(sw, dw), ch = std::min(sh, dh);
    if (CanCopyCompressedImageToPadded(m_TextureFormat, cw, ch) && CanCopyCompressedImageToPadded(m_TextureFormat, dw, dh))
      CopyCompressedImageToPadded(m_TextureFormat, sourceLevel, cw, ch, paddedLevel, dw, dh, true);
  }
  else
    PadBytes(sourceLevel, sw, sh, paddedLevel, dw, dh, GetTextureFormatBytesPerPixel(m_TextureFormat));
}

void Texture2D::FreeUploadImages(UploadImage& scaled, UploadImage& padded)
{
  // These comparisons must come before m_ImageData is released below, or a borrowed buffer would
  // be freed twice.
  if (scaled.data != m_ImageData)
    FreeImageData(scaled.data);
  if (padded.data != m_ImageData && padded.data != scaled.data)
    FreeImageData(padded.data);
  scaled.data = padded.data = nullptr;
  // The device now has the pixels. Width, height and format stay, which is how ReuploadToDevice
  // can tell that the data must come from the file.
  if (!m_IsReadable)
  {
    FreeImageData(m_ImageData);
    m_ImageData = nullptr;
    m_CompleteImageSize = 0;
  }
}

void Texture2D::UploadTexture(bool newTexture)
{
  if (m_ImageData == nullptr)
  {
    ErrorStringWithInstanceID("No Texture memory available to upload", GetInstanceID());
    return;
  }
  // A format without a size (the reserved ones) has nothing to upload.
  if (m_Width == 0 || m_Height == 0 || m_CompleteImageSize == 0 || !HasGfxDevice())
    return;
  UploadImage scaled, padded;
  if (!PrepareUploadImages(scaled, padded))
    return;
  GfxDevice& device = GetGfxDevice();
  int skip = GetMasterTextureLimit();
  int colorSpace = GetActiveTextureColorSpace();
  int mipCount = GetDeviceMipCount();
  device.UploadTexture2D(m_TexID, GetDimension(), scaled.data, int(scaled.imageSize), scaled.width, scaled.height, scaled.format, mipCount,
                         (newTexture || !m_IsUploaded) ? 1 : 0, skip, m_LightmapFormat, colorSpace);
  m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace);
  m_IsUploaded = true;
  if (!m_IsPowerOfTwo)
  {
    // The twin has its own flag, since m_IsUploaded has already been set above and says nothing
    // about whether the twin exists.
    bool create = newTexture || !m_HasPaddedTwin;
    m_HasPaddedTwin = true;
    device.UploadTexture2D(m_PaddedTexID, GetDimension(), padded.data, int(padded.imageSize), padded.width, padded.height, padded.format,
                           mipCount, create ? 1 : 0, skip, m_LightmapFormat, colorSpace);
    m_TextureSettings.Apply(m_PaddedTexID, GetDimension(), HasMipMap(), colorSpace);
  }
  // Last, because both device calls read from these buffers.
  FreeUploadImages(scaled, padded);
}

void Texture2D::ApplySettings()
{
  int colorSpace = GetActiveTextureColorSpace();
  m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace);
  // Both device textures must sample alike, so the twin gets the same settings.
  if (m_HasPaddedTwin)
    m_TextureSettings.Apply(m_PaddedTexID, GetDimension(), HasMipMap(), colorSpace);
  NotifyMipBiasChanged();
}

void Texture2D::ReuploadToDevice()
{
  if (m_IsUnreloadable)
    return;
  if (m_ImageData == nullptr && !m_IsReadable)
  {
    // Reading the file again runs Transfer, which overwrites the settings with the stored ones.
    // Changes made at run time are put back afterwards and sent to the device.
    GLTextureSettings saved = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerInstance())
      manager->RereadObjectFromFile(*this);
    m_TextureSettings = saved;
    ApplySettings();
    return;
  }
  if (HasGfxDevice())
  {
    // The flags may stay set, because UploadTexture(true) creates both textures anew regardless of
    // them.
    if (m_IsUploaded)
      GetGfxDevice().DeleteTexture(m_TexID);
    if (m_HasPaddedTwin)
      GetGfxDevice().DeleteTexture(m_PaddedTexID);
  }
  UploadTexture(true);
}

bool Texture2D::StoredDataIsConsistent(int64_t blobSize) const
{
  // Rejects negative values first, since the unsigned casts below would turn them into huge sizes.
  if (blobSize < 0 || m_Width < 0 || m_Height < 0 || m_ImageCount < 0 || m_CompleteImageSize < 0)
    return false;
  if (m_Width == 0 && m_Height == 0)
    return blobSize == 0;
  if (m_Width == 0 || m_Height == 0 || m_Width > kMaxTextureSize || m_Height > kMaxTextureSize || !IsValidTextureFormat(m_TextureFormat) ||
      m_ImageCount < 1)
    return false;
  // The stored image size may be larger than the computed one but not smaller, or reading the last
  // mip level would run past the buffer.
  if (uint64_t(m_CompleteImageSize) < ImageSizeFor(m_Width, m_Height, m_TextureFormat, m_MipMap))
    return false;
  // Multiplied in 64 bits. Six 64x64 RGBA32 images without mip levels take 16384 bytes each, so
  // the blob must hold exactly 98304.
  if (uint64_t(m_CompleteImageSize) * uint64_t(m_ImageCount) != uint64_t(blobSize))
    return false;
  return IsStoredShapeValid();
}

void Texture2D::DropInconsistentData()
{
  ErrorStringWithInstanceID(FormatToString("Texture data of %d x %d, format %d, %d image(s) of %d bytes does not match its stored size; the texture is left empty",
                                   m_Width, m_Height, m_TextureFormat, m_ImageCount, m_CompleteImageSize),
                    GetInstanceID());
  // Only cleared, not freed: Transfer has already called UnloadFromDevice. The message above comes
  // first because it prints the fields reset here.
  m_ImageData = nullptr;
  m_CompleteImageSize = 0;
  m_ImageCount = 0;
  SetDataSize(0, 0);
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  // The order of these calls is the stored layout, so moving one breaks existing data. AlignTo4
  // belongs after the three flags.
  transfer.Transfer(m_Width, "m_Width", kNotEditableMask);
  transfer.Transfer(m_Height, "m_Height", kNotEditableMask);
  transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kNotEditableMask);
  transfer.Transfer(m_TextureFormat, "m_TextureFormat", kHideInEditorMask);
  transfer.Transfer(m_MipMap, "m_MipMap", kNotEditableMask);
  transfer.Transfer(m_IsReadable, "m_IsReadable");
  transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kNotEditableMask);
  transfer.AlignTo4();
  transfer.Transfer(m_ImageCount, "m_ImageCount", kNotEditableMask);
  transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
  transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
  transfer.Transfer(m_ColorSpace, "m_ColorSpace");
  if constexpr (TransferFunction::kIsReading)
  {
    SInt32 size = 0;
    transfer.TransferBlobHeader(size, "image data", kHideInEditorMask);
    // Releases the old pixels and device textures before the new blob is judged, so a rejected one
    // cannot leave the old image under the new sizes.
    UnloadFromDevice();
    if (!StoredDataIsConsistent(size))
    {
      transfer.TransferBlobBytes(size, nullptr);
      DropInconsistentData();
      return;
    }
    m_ImageData = size > 0 ? AllocateImageData(uint64_t(size), m_TextureFormat) : nullptr;
    transfer.TransferBlobBytes(size, m_ImageData);
    // Blob bytes arrive exactly as stored, unlike the fields above, so swapping is done here once
    // the format is known.
    if (StoredBytesAreSwapped(transfer))
      SwapImageDataInPlace(m_ImageData, size_t(size), m_TextureFormat);
    // The device size, texel size and power-of-two flag are not stored and are worked out again.
    SetDataSize(m_Width, m_Height);
  }
  else
  {
    // Pixels given up after an upload are written as an empty blob. Otherwise the product fits, as
    // InitTexture and the load check keep it within 31 bits.
    SInt32 size = m_ImageData != nullptr ? SInt32(int64_t(m_CompleteImageSize) * m_ImageCount) : 0;
    transfer.TransferBlobHeader(size, "image data", kHideInEditorMask);
    transfer.TransferBlobBytes(size, m_ImageData);
  }
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

Texture2D* NewTexture2D(AwakeReason reason, MemoryLabel label)
{
  Object* object = CreateObjectOfClass(Texture2D::kClassID, 0, label, kCreateObjectDefault);
  if (object == nullptr)
    return nullptr;
  Texture2D* texture = static_cast<Texture2D*>(object);
  // Reset sets the defaults before Awake runs. The new texture has no pixels, so the caller goes
  // on with InitTexture and an upload.
  texture->Reset();
  texture->Awake(reason);
  return texture;
}
