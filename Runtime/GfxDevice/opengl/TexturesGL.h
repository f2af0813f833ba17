#pragma once
// Texture upload and read-back of the OpenGL device: engine texture formats turned
// into GL formats, block-compressed data decoded where the driver cannot take it,
// pixel layouts converted, mip levels skipped for the quality limit and textures
// shrunk to fit the video memory.

#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/opengl/GLIncludes.h"

class GfxDevice;
class ImageView;

struct TextureFormatGL
{
  GLenum internalLinear, internalSRGB, pixelFormat, pixelType;
  int fallbackFormat;   // what to upload without packed pixels
};
// Formats 0-12; null for any other.
const TextureFormatGL* GetTextureFormatGL(int format);

struct TextureFitGL
{
  // In: source format, upload format, mips, compressed upload, levels to skip, size.
  int sourceFormat = 0, uploadFormat = 0, mipCount = 1;
  bool compressed = false;
  int skipLevels = 0;
  int width = 0, height = 0;
  // Memory: the video memory, what textures and render textures use (KB), the size limit.
  float videoMemoryMB = 0.0f;
  int usedKB = 0;
  int maxTextureSize = 0;
  // Out: data offset of the first level, the (source) size there, levels, upload size.
  uint32_t dataOffset = 0;
  int firstLevel = 0, lastLevel = 0;
  int uploadWidth = 0, uploadHeight = 0;
  uint32_t uploadBytes = 0;
};
// True when the size was reduced (with the console line saying so).
bool FitTextureToMemory(TextureFitGL& fit);

struct TextureUploadGL
{
  unsigned texture = 0;
  int dimension = 2;
  const uint8_t* data = nullptr;
  int dataSize = 0;
  int width = 0, height = 0, format = 0, mipCount = 1;
  bool replace = true;
  int skipLevels = 0, usageMode = 0, colorSpace = 0;
  int usedKB = 0;
};
// Returns the bytes the texture now takes on the device (0 when nothing was uploaded).
uint32_t UploadTexture2DGL(GfxDevice& device, const TextureUploadGL& upload);
void UploadTextureSubData2DGL(GfxDevice& device, unsigned texture, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                              int format);
void UploadTextureCubeGL(GfxDevice& device, unsigned texture, const uint8_t* data, int dataSize, int faceDataSize, int faceSize, int format,
                         int mipCount, int colorSpace);
void UploadTexture3DGL(GfxDevice& device, unsigned texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format,
                       int mipCount);
bool ReadbackImageGL(ImageView& image, int x, int y, int width, int height, int destX, int destY);

// RGBA32 pixels of a DXT image into buffer (at least 4x4; grown when too small);
// usage mode 2 converts them. Returns the row bytes.
int DecompressToRGBA32(int format, int width, int height, const uint8_t* data, uint8_t*& buffer, size_t& bufferSize, int usageMode);
// The usage-mode 2 / colour-space-2 conversion into destination (format destFormat);
// false (nothing done) when neither applies. scratch is an RGBA32 buffer kept by the caller.
bool ConvertImageForUpload(const ImageView& source, ImageView& destination, int blitMode, int usageMode, int colorSpace, uint8_t*& scratch,
                           size_t& scratchSize);
