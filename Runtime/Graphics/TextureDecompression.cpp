/*
 * Routes one compressed image to the decoder of its format family and returns that decoder's
 * answer.
 */
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/ATCDecompression.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/PVRTCDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

bool CanDecompressTextureFormat(int format)
{
  return IsDXTTextureFormat(format) || (format >= kTexFormatPVRTC2_RGB && format <= kTexFormatATC_RGBA);
}

bool DecompressTextureImage(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destinationWidth, int destinationHeight,
                            uint32_t* destination)
{
  if (IsDXTTextureFormat(format))
  {
    // The DXT decoder is not given sourceSize, so the length is checked here; the other decoders
    // receive it. A 10 x 10 DXT1 level has 3 x 3 blocks of 8 bytes, so 71 bytes are refused and 72
    // pass.
    if (width > 0 && height > 0 && CalculateTextureImageSize64(width, height, format) > sourceSize)
      return false;
    return DecompressDXTImage(format, width, height, source, destinationWidth, destinationHeight, destination);
  }
  if (format >= kTexFormatPVRTC2_RGB && format <= kTexFormatPVRTC4_RGBA)
    return DecompressPVRTCImage(format, width, height, source, sourceSize, destinationWidth, destination);
  if (format == kTexFormatETC1_RGB)
    return DecompressETC1Image(width, height, source, sourceSize, destinationWidth, destination);
  // Any format not matched above ends up here, so callers can ask CanDecompressTextureFormat
  // first.
  return DecompressATCImage(format, width, height, source, sourceSize, destinationWidth, destination);
}
