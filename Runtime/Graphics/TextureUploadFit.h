#pragma once
// How much of a 2D texture upload the device takes: levels skipped as asked (kept
// compressed data down to 4 x 4 at least), then halved while the size passes the
// device's limit or the memory passes 0.4 of what is left (Alpha8 never counts).

#include <cstdint>

struct TextureUploadFit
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
bool FitTextureUploadToDevice(TextureUploadFit& fit);
