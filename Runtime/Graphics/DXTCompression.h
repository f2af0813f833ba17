#pragma once
// S3TC block compression of RGBA32 pixels (DXT1 without alpha, DXT5 with) and
// decompression of DXT1, DXT3 and DXT5 into RGBA32. The encoder's search is
// fixed: principal axis by power iteration with a fixed fallback direction,
// projection onto it, one least-squares refinement, optional Floyd-Steinberg
// dither; its tables are built once on first use (main thread only). Decoders
// write whole 4x4 blocks: the destination must be at least the block-rounded
// size ((width + 3) / 4 x 4 by (height + 3) / 4 x 4 pixels).

#include <cstdint>

void InitDXTTables();

// source: width x height RGBA32 pixels, rows width x 4 bytes apart.
void CompressImageDXT(int width, int height, const uint8_t* source, uint8_t* destination, bool alpha, bool highQuality);
// block: 16 RGBA pixels, row-major.
void CompressDXTColorBlock(uint8_t out[8], const uint8_t block[64], bool dither);
void CompressDXTAlphaBlock(uint8_t out[8], const uint8_t block[64]);

// destinationWidth is the destination's row length in pixels. False (nothing
// written) for a format other than DXT1, DXT3 or DXT5.
bool DecompressDXTImage(int format, int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                        uint32_t* destination);
void DecompressDXT1Image(int blocksPerRow, int blockRows, int destinationWidth, const uint8_t* source, uint32_t* destination);
void DecompressDXT3Image(int blocksPerRow, int blockRows, int destinationWidth, const uint8_t* source, uint32_t* destination);
void DecompressDXT5Image(int blocksPerRow, int blockRows, int destinationWidth, const uint8_t* source, uint32_t* destination);
// One block into 16 RGBA32 pixels (row-major); format 10, 11 or 12.
void DecompressDXTBlock(int format, const uint8_t* block, uint32_t pixels[16]);
