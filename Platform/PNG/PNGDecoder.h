#pragma once
// PNG decoding from memory into 8-bit four-channel rows, over libpng.

#include <cstddef>
#include <cstdint>

// Where the decoded rows go. Prepare is called once, after the header, with the
// picture's size; it answers the first byte of the bottom row and the distance
// between rows, or null to refuse the picture (the decode then fails).
class PNGDecodeTarget
{
public:
  virtual std::uint8_t* Prepare(int width, int height, int& rowBytes) = 0;

protected:
  ~PNGDecodeTarget() = default;
};

enum PNGDecodeLayout
{
  kPNGDecodeARGB = 0,   // alpha, red, green, blue
  kPNGDecodeRGBA = 1    // red, green, blue, alpha
};

// Every file becomes four bytes a pixel, alpha 255 where it has none; the top row
// of the file lands in the last row of the target. Gamma is corrected (screen
// gamma 2.0) only for a file with its own gAMA chunk. False on any damage; a file
// whose image data is too short to inflate to its picture is refused before Prepare.
bool DecodePNG(const std::uint8_t* data, std::size_t size, PNGDecodeLayout layout, PNGDecodeTarget& target);

// Whether the bytes start with the PNG signature.
bool HasPNGSignature(const std::uint8_t* data, std::size_t size);
