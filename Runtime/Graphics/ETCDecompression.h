#pragma once
// ETC1 (format 34) decoding into RGBA32: 4x4 blocks of 64 bits, most significant byte
// first; two half-blocks (side by side, or one above the other when flipped), each a
// base colour (4:4:4 each, or 5:5:5 with a 3-bit signed difference for the second)
// moved by one of eight intensity tables. Alpha is 255.

#include <cstddef>
#include <cstdint>

// One block into 16 RGBA32 pixels (row-major).
void DecompressETC1Block(const uint8_t block[8], uint32_t pixels[16]);
// The image's texels (width x height, rows destinationWidth pixels apart). False when
// the source holds fewer than the image's blocks; nothing is read past sourceSize.
bool DecompressETC1Image(int width, int height, const uint8_t* source, size_t sourceSize, int destinationWidth, uint32_t* destination);
