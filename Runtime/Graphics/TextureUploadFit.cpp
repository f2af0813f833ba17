/*
 * Chooses the mip level an upload starts from and the size it is sent at, so that it meets the
 * device's size limit and a share of the free video memory.
 */
#include "Runtime/Graphics/TextureUploadFit.h"
#include <algorithm>
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
uint32_t LevelSize(int width, int height, int format) { return CalculateTextureImageSize(width, height, format); }
}

bool FitTextureUploadToDevice(TextureUploadFit& fit)
{
  int skip = std::max(fit.skipLevels, 0);
  // Keeps both sides at 4 or more: 64 x 16 with 3 levels to skip drops only 2.
  if (fit.compressed)
    while (skip > 0 && ((fit.width >> skip) < 4 || (fit.height >> skip) < 4))
      --skip;
  fit.lastLevel = std::max(fit.mipCount, 1) - 1;
  fit.firstLevel = std::min(skip, fit.lastLevel);
  fit.dataOffset = 0;
  for (int level = 0; level < fit.firstLevel; ++level)
  {
    fit.dataOffset += LevelSize(fit.width, fit.height, fit.sourceFormat);
    fit.width = std::max(fit.width / 2, 1);
    fit.height = std::max(fit.height / 2, 1);
  }
  uint32_t bytes = LevelSize(fit.width, fit.height, fit.uploadFormat);
  // Each mip level has a quarter of the texels of the one before, so a whole chain adds about a
  // third.
  if (fit.mipCount > 1)
    bytes += bytes / 3;
  int neededKB = int(bytes / 1024);
  const int videoKB = int(fit.videoMemoryMB * 1024.0f);
  // Never below 1 KB, even when usedKB exceeds the total.
  const int allowedKB = int(std::max(1.0f, 0.4f * float(videoKB - fit.usedKB)));
  fit.uploadWidth = fit.width;
  fit.uploadHeight = fit.height;
  bool reduced = false;
  for (;;)
  {
    const bool sizeOK = fit.uploadWidth <= fit.maxTextureSize && fit.uploadHeight <= fit.maxTextureSize;
    // Alpha8 is exempt from the memory budget but not from the size limit.
    if (sizeOK && (neededKB <= allowedKB || fit.sourceFormat == kTexFormatAlpha8))
      break;
    ConsolePrintf("Texture2D %ix%i won't fit, reducing size (needed mem=%i used mem=%i allowedmem=%i)\n", fit.uploadWidth, fit.uploadHeight,
                  neededKB, fit.usedKB, allowedKB);
    // Once no smaller source level is left, only the upload size shrinks, so width and uploadWidth
    // part.
    if (fit.firstLevel < fit.lastLevel)
    {
      fit.dataOffset += LevelSize(fit.width, fit.height, fit.sourceFormat);
      fit.width = std::max(fit.width / 2, 1);
      fit.height = std::max(fit.height / 2, 1);
      ++fit.firstLevel;
    }
    fit.uploadWidth = std::max(fit.uploadWidth / 2, 1);
    fit.uploadHeight = std::max(fit.uploadHeight / 2, 1);
    bytes /= 4;
    neededKB /= 4;
    reduced = true;
    // Ends the loop at 4 x 4 even if the budget is still exceeded.
    if (fit.uploadWidth <= 4 && fit.uploadHeight <= 4)
      break;
  }
  fit.uploadBytes = bytes;
  return reduced;
}
