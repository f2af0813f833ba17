#pragma once
// LZMA-alone data (5 property bytes, 8-byte little-endian size, stream) made with
// the LZMA SDK's encoder, for fixtures. Empty on failure.

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> CompressLzmaAlone(const std::vector<std::uint8_t>& data);
