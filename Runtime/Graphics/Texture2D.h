#pragma once
// Texture2D: texels kept in memory and on the device. m_ImageCount images of
// m_CompleteImageSize bytes each, every image its mip chain packed level 0
// first. A size that is not a power of two is uploaded twice at the next power
// of two: a resampled copy under m_TexID (what materials bind) and a padded copy
// under m_PaddedTexID (what GetTextureID answers). Data of a non-readable
// texture is dropped after upload and read again from its file after a device
// reset. Stored data is checked against the stored size, format and counts
// before anything uses it; data that does not match is dropped and the texture
// stays empty. Also the base of Cubemap and Texture3D.

#include <cstddef>
#include <vector>
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

enum TextureInitFlags
{
  kTexInitMipMap = 1,
  kTexInitKeepOldData = 4   // the new buffer replaces the pointer without unloading first
};

class Texture2D : public Texture
{
  DECLARE_ENGINE_CLASS(Texture2D, Texture, 28)
  DECLARE_OBJECT_SERIALIZE()
public:
  Texture2D(MemoryLabel label, CreationKind kind);
  ~Texture2D() override;

  void Awake(AwakeReason reason) override;
  void Reset() override;

  int GetDimension() const override { return m_TextureDimension; }
  bool ExtractImage(ImageBuffer* image, int imageIndex = 0) const override;
  TextureID GetTextureID() const override { return m_HasPaddedTwin ? m_PaddedTexID : m_TexID; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  int GetDeviceWidth() const override { return m_DeviceWidth; }
  int GetDeviceHeight() const override { return m_DeviceHeight; }
  bool HasMipMap() const override { return m_MipMap; }
  void ApplySettings() override;
  void ReuploadToDevice() override;

  virtual void UploadTexture(bool newTexture);
  // flags: TextureInitFlags. False (state unchanged) for a bad size, format or count.
  virtual bool InitTexture(int width, int height, int format, int flags, int imageCount);
  virtual void RebuildMipsAndUpload();
  virtual void UploadWithoutRebuild() { UploadTexture(false); }

  void UnloadFromDevice();
  // Rebuilds levels 1.. of every image from level 0 (uncompressed formats).
  void RebuildMipMaps();

  int GetMipmapCount() const;
  int GetDeviceMipCount() const;
  int GetTextureFormat() const { return m_TextureFormat; }
  int GetImageCount() const { return m_ImageCount; }
  int GetCompleteImageSize() const { return m_CompleteImageSize; }
  uint8_t* GetRawImageData(int image = 0) const;
  TextureID GetPaddedTextureID() const { return m_PaddedTexID; }
  bool IsUploaded() const { return m_IsUploaded; }
  bool HasPaddedTwin() const { return m_HasPaddedTwin; }
  bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }
  bool IsReadable() const { return m_IsReadable; }
  void SetIsReadable(bool readable) { m_IsReadable = readable; }
  bool GetReadAllowed() const { return m_ReadAllowed; }
  void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
  void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }

  // Image files: JPEG, then PNG, then the 8x8 question mark; always true. mode 2
  // asks for a DXT result (JPEG DXT1, PNG DXT5) where the device takes DXT.
  bool LoadImage(const uint8_t* data, size_t size, int mode = 0, bool markNonReadable = false);
  bool LoadJPEG(const uint8_t* data, size_t size, bool compress, std::vector<uint8_t>& temporary);
  bool LoadPNG(const uint8_t* data, size_t size, bool compress, std::vector<uint8_t>& temporary);
  // ARGB32 and RGB24 textures only; logs and answers false otherwise.
  bool EncodeToPNG(std::vector<uint8_t>& out);

  // Pixel access (main thread). Out-of-range arguments are logged and change nothing.
  bool CheckReadable() const;
  // Level `mip` of image `image` of an addressable format; false otherwise.
  bool GetImageReference(ImageView* out, int image, int mip) const;
  void SetPixel(int image, int x, int y, const ColorRGBAf& color);
  ColorRGBAf GetPixel(int image, int x, int y) const;
  ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
  void SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mip, int image);
  bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* out, int image) const;
  // colorCount must cover the level (max(1, w >> mip) x max(1, h >> mip)).
  void SetPixels32(int mip, const ColorRGBA32* colors, int colorCount);
  bool GetPixels32(int mip, ColorRGBA32* out, int colorCount) const;
  // From the current render target into (destX, destY) of the image, clipped to it.
  void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip, bool recalculateMipMaps);
  void RebuildMips();
  bool Resize(int width, int height, int format, bool mipMap);
  void Compress(bool highQuality);
  void Apply(bool updateMipmaps, bool makeNoLongerReadable);
  // Image `image` into destination: resampled (scale) or copied to the top left and padded.
  bool ExtractImageScaled(ImageBuffer* destination, bool scale, int image) const;
  bool IsUnreloadable() const { return m_IsUnreloadable; }

  // The atlas packer: textures distinct and non-null. False (atlas unchanged) when they
  // cannot be fitted.
  bool PackAtlas(int maximumSize, int count, Texture2D* const* textures, Rectf* outRects, int padding, int initFlags);

  // Level of the source chain to resample for a destination size.
  static int ChooseSourceMipLevel(int width, int height, int destinationWidth, int destinationHeight);

protected:
  uint8_t* AllocateImageData(uint64_t size, int format) const;
  void FreeImageData(uint8_t* data) const;
  void SetDataSize(int width, int height);
  // After reading: the stored sizes, counts and blob must agree.
  bool StoredDataIsConsistent(int64_t blobSize) const;
  // What a kind requires of stored sizes and counts beyond the shared checks.
  virtual bool IsStoredShapeValid() const { return true; }
  void DropInconsistentData();

  uint8_t* m_ImageData = nullptr;
  int m_Width = 0, m_Height = 0;
  int m_TextureFormat = kTexFormatARGB32;
  int m_CompleteImageSize = 0;
  TextureID m_PaddedTexID = 0;
  int m_ImageCount = 0;
  int m_TextureDimension = 0;
  int m_DeviceWidth = 0, m_DeviceHeight = 0;
  bool m_MipMap = false;
  bool m_IsPowerOfTwo = true;
  bool m_IsUploaded = false;
  bool m_HasPaddedTwin = false;
  bool m_IsReadable = true;
  bool m_ReadAllowed = true;
  bool m_IsUnreloadable = false;

private:
  struct UploadImage
  {
    uint8_t* data = nullptr;
    int width = 0, height = 0, format = 0;
    uint32_t imageSize = 0;
  };
  bool PrepareUploadImages(UploadImage& scaled, UploadImage& padded);
  void FreeUploadImages(UploadImage& scaled, UploadImage& padded);
  // Level `level` of image `image` as a view: the data itself for the
  // addressable formats, DXT decoded into scratch (whole blocks).
  bool GetLevelView(int image, int level, ImageBuffer& scratch, ImageView& view) const;
  void FillUploadLevel(int image, int level, const UploadImage& scaled, const UploadImage& padded);
};

// The process-wide permission to read the screen into textures: granted at start,
// withdrawn for the rest of the run by a downloaded texture without cross-domain
// authorisation.
bool IsScreenReadAllowed();
void WithdrawScreenReadPermission();

// A new empty Texture2D with a runtime instance ID, reset and awoken.
Texture2D* NewTexture2D(AwakeReason reason, MemoryLabel label);
