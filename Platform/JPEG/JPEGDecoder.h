#pragma once
// JPEG decoding from memory into 8-bit RGB or RGBA rows, over libjpeg.

#include <cstddef>
#include <cstdint>

// Where the decoded rows go. Prepare is called once, before any pixel is decoded,
// with the picture's size; it answers the first byte of the bottom row and the
// distance between rows, or null to refuse the picture (the decode then fails).
class JPEGDecodeTarget
{
public:
  virtual std::uint8_t* Prepare(int width, int height, int& rowBytes) = 0;

protected:
  ~JPEGDecodeTarget() = default;
};

enum JPEGDecodeLayout
{
  kJPEGDecodeRGB = 0,    // red, green, blue
  kJPEGDecodeRGBA = 1    // red, green, blue, 255
};

// Colour and greyscale files only (grey g becomes g, g, g); the top row of the
// file lands in the last row of the target. A file cut short ends as if its
// end-of-image marker had come, so the rows it lacks are still filled; a file too
// short to hold one coded bit a block of the picture it announces is refused before
// Prepare, as are arithmetic-coded files. False for anything the library refuses,
// without a message.
bool DecodeJPEG(const std::uint8_t* data, std::size_t size, JPEGDecodeLayout layout, JPEGDecodeTarget& target);
