#pragma once
// PVRTC decoding into RGBA32 (formats 30-33: 2 bits a texel in 8x4 blocks, 4 bits in
// 4x4 blocks; RGB or RGBA). A 64-bit block is 32 bits of modulation then two colours
// (A in the low half after a mode bit, B in the high half; opaque 5:5:5 / 5:5:4 or
// translucent 3:4:4:4 / 3:4:4:3 by their top bit). Each colour image is stretched
// bilinearly over the texels between block centres, wrapping at the edges, and every
// texel mixes A and B by its modulation value (eighths). Blocks lie in Morton order
// (y in the even bits) over a power-of-two grid of at least 2 x 2 blocks.

#include <cstddef>
#include <cstdint>

// The image's texels (width x height, rows destinationWidth pixels apart). False for
// another format, a block grid that is not a power of two on each side, or when the
// source holds fewer than its blocks; nothing is read past sourceSize. RGB formats
// give alpha 255.
bool DecompressPVRTCImage(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destinationWidth, uint32_t* destination);
