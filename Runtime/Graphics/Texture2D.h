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

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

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

// A new empty Texture2D with a runtime instance ID, reset and awoken.
Texture2D* NewTexture2D(AwakeReason reason, MemoryLabel label);
