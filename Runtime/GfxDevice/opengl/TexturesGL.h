#pragma once
// Texture upload and read-back of the OpenGL device: engine texture formats turned
// into GL formats, block-compressed data decoded where the driver cannot take it,
// pixel layouts converted, mip levels skipped for the quality limit and textures
// shrunk to fit the video memory.

#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/Graphics/TextureUploadFit.h"

class GfxDevice;
class ImageView;

struct TextureFormatGL
{
  GLenum internalLinear, internalSRGB, pixelFormat, pixelType;
  int fallbackFormat;   // what to upload without packed pixels
};
// Formats 0-12; null for any other.
const TextureFormatGL* GetTextureFormatGL(int format);

// The fit of an upload to the device's size limit and memory, shared with the
// Direct3D 9 back end (Runtime/Graphics/TextureUploadFit).
typedef TextureUploadFit TextureFitGL;
inline bool FitTextureToMemory(TextureFitGL& fit) { return FitTextureUploadToDevice(fit); }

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
