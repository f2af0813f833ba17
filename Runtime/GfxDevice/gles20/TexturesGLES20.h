#pragma once
// Texture data into and out of OpenGL ES 2.0: the engine's formats 0-40 as the driver
// takes them, with a CPU conversion for those it cannot (uncompressed ones blitted,
// DXT decompressed), whole 2D textures and cube maps with their mips, sub-rectangles
// and reads of the current framebuffer.

#include <cstdint>

class GfxDevice;
class ImageView;

struct UploadFormatGLES20
{
  int format;        // what is sent
  bool compressed;   // sent as compressed data
  bool decompress;   // DXT decoded to RGBA32 first
};
// An unsupported compressed format prints its "WARNING: ... decompressing texture" line.
UploadFormatGLES20 ChooseUploadFormatGLES20(int format);
// Bytes of one compressed image of the format (0 for an uncompressed one).
int CompressedImageSizeGLES20(int format, int width, int height);

// Dimension 2 only; a level the data size does not cover is not read, one larger than
// the driver's maximum is left out.
void UploadTexture2DGLES20(GfxDevice& device, unsigned texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                           int format, int mipCount, int skipMipLevels);
void UploadTextureSubData2DGLES20(GfxDevice& device, unsigned texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                  int height, int format);
void UploadTextureCubeGLES20(GfxDevice& device, unsigned texture, const uint8_t* data, int faceDataSize, int size, int format,
                             int mipCount);
bool ReadbackImageGLES20(ImageView& image, int x, int y, int width, int height, int destX, int destY);
