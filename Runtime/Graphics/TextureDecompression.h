#pragma once
// The block formats the engine can expand to RGBA32 itself: DXT (10-12, through
// DXTCompression), PVRTC (30-33), ETC1 (34) and ATC (35, 36). Uploads use it where a
// device cannot take the blocks, pixel reads where they need texels.

#include <cstddef>
#include <cstdint>

bool CanDecompressTextureFormat(int format);
// One level (width x height texels) into destination, rows destinationWidth pixels
// apart. DXT writes whole 4x4 blocks, so the destination must hold the block-rounded
// size (destinationHeight rows); the others write the image's texels only. False
// (nothing written) for another format or a source shorter than the level.
bool DecompressTextureImage(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destinationWidth, int destinationHeight,
                            uint32_t* destination);
