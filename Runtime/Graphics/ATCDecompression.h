#pragma once
// ATC decoding into RGBA32: 4x4 blocks shaped as S3TC's. The colour half holds
// colour 0 as 5:5:5 with a mode bit on top and colour 1 as 5:6:5, then sixteen
// 2-bit indices (row-major, lowest bits first). Mode 0: colour 0, two thirds,
// one third, colour 1; mode 1: black, colour 0 less a quarter of colour 1, colour
// 0, colour 1. ATC RGB (format 35) is that half alone, alpha 255; ATC RGBA (36)
// puts an interpolated alpha half in front (as DXT5's).

#include <cstddef>
#include <cstdint>

// One block (8 bytes for format 35, 16 for 36) into 16 RGBA32 pixels (row-major).
void DecompressATCBlock(int format, const uint8_t* block, uint32_t pixels[16]);
// The image's texels (width x height, rows destinationWidth pixels apart). False for
// another format or when the source holds fewer than the image's blocks; nothing is
// read past sourceSize.
bool DecompressATCImage(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destinationWidth, uint32_t* destination);
