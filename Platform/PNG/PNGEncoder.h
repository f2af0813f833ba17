#pragma once
// PNG encoding of 8-bit RGB or RGBA rows, over libpng.

#include <cstdint>
#include <vector>

typedef std::vector<std::uint8_t> PNGEncodedBytes;

// rows[0] is the top row; written at zlib level 1 (speed over size). False (out
// emptied) when libpng reports an error.
bool EncodePNG(const std::uint8_t* const* rows, int width, int height, bool hasAlpha, PNGEncodedBytes& out);
