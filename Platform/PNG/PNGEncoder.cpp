/*
 * Encodes 8-bit rows as a PNG into a byte vector through libpng. EncodePNG checks the arguments
 * and owns the libpng structures, while Encode sets up the header and feeds the rows, whose
 * compressed bytes arrive in WriteToVector.
 */
#include "Platform/PNG/PNGEncoder.h"
#include <png.h>

namespace
{
void WriteToVector(png_structp png, png_bytep data, png_size_t length)
{
  PNGEncodedBytes* out = static_cast<PNGEncodedBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given instead of null, because libpng would then use its default flush, which takes the io
// pointer for a FILE*.
void FlushNothing(png_structp) {}

// libpng reports errors by long-jumping here; nothing with a destructor lives
// between setjmp and the calls that may jump.
bool Encode(png_structp png, png_infop info, const std::uint8_t* const* rows, int width, int height, bool hasAlpha, PNGEncodedBytes* out)
{
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_write_fn(png, out, &WriteToVector, &FlushNothing);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are read as packed pixels: width * 4 bytes each with alpha, width * 3 without.
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rows[y]));
  png_write_end(png, info);
  return true;
}
}

bool EncodePNG(const std::uint8_t* const* rows, int width, int height, bool hasAlpha, PNGEncodedBytes& out)
{
  out.resize(0);
  if (rows == nullptr || width <= 0 || height <= 0)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr)
    return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr)
  {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  bool ok = Encode(png, info, rows, width, height, hasAlpha, &out);
  png_destroy_write_struct(&png, &info);
  // Bytes written before the error are already in the vector, so they are dropped.
  if (!ok)
    out.clear();
  return ok;
}
