#pragma once
// The Direct3D 9 device's textures: engine texture ids to managed-pool 2D, cube and
// volume textures with their sampler settings. Uploads convert the engine's pixel
// layouts to the Direct3D formats, keep block-compressed data as it is where the
// device takes it, and shrink 2D textures that do not fit the size limit or the
// memory left.

#include <cstdint>
#include <map>
#include "Platform/Direct3D9/D3D9Interfaces.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct D3D9TextureEntry
{
  IDirect3DBaseTexture9* texture = nullptr;
  uint32_t address = 3;                 // D3DTADDRESS_CLAMP
  uint32_t minFilter = 1, magFilter = 1, mipFilter = 0;
  uint32_t anisotropy = 1;
  bool sRGB = false;
  // What the texture was made with: an upload of another shape makes it again.
  int dimension = 2;                    // 2 2D, 3 volume, 4 cube
  uint32_t width = 0, height = 0, depth = 1, levels = 0;
  D3DFORMAT format = 0;
  int64_t bytes = 0;
};

class TexturesD3D9
{
public:
  ~TexturesD3D9();
  // False when the id has no entry. Units 16-19 are the vertex samplers 257-260.
  bool SetTexture(int unit, TextureID texture);
  void SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode, int anisoLevel, bool hasMipMap, int colorSpace);
  void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                       int skipMipLevels, int usageMode, int colorSpace);
  // A rectangle of one level, in the texture's own layout; a rectangle outside the
  // level or larger than the data is ignored.
  void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height, int format);
  // Six faces of faceDataSize bytes each, every face with its levels.
  void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format, int mipCount);
  void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format, int mipCount);
  void DeleteTexture(TextureID texture);
  // A render texture sampled by the id; the entry holds its own reference, and its
  // bytes count in the memory later uploads are fitted into until the id is deleted.
  void AddRenderTexture(TextureID texture, IDirect3DBaseTexture9* object, D3DFORMAT format, uint32_t width, uint32_t height, int dimension = 2);
  const D3D9TextureEntry* Find(TextureID texture) const;
  int64_t GetUsedBytes() const { return m_UsedBytes; }
  void ReleaseAll();

private:
  // The id's entry for a texture of this shape; one of another shape is released.
  D3D9TextureEntry* Prepare(TextureID texture, int dimension, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, D3DFORMAT format);
  void Made(D3D9TextureEntry& entry, IDirect3DBaseTexture9* made, int64_t firstLevelBytes, uint32_t levels);
  std::map<TextureID, D3D9TextureEntry> m_Entries;
  int64_t m_UsedBytes = 0;
};

// The sampler of a texture unit: 0-15 themselves, 16-19 the vertex samplers 257-260.
uint32_t GetD3D9SamplerOfUnit(int unit);
// The Direct3D format an engine 2D texture format is uploaded as (0: none here).
D3DFORMAT GetD3D9UploadFormat(int format);
