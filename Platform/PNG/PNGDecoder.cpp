/*
 * Decodes a PNG held in memory through libpng into rows of four 8-bit channels. DecodePNG checks
 * the signature, scans the raw chunks for a gamma chunk and for the amount of image data, then
 * lets Decode drive libpng, which pulls its bytes through ReadFromMemory. A libpng error jumps
 * back to the setjmp in Decode, so failure comes out as a plain false, and DecodePNG destroys the
 * libpng structures on both outcomes.
 */
#include "Platform/PNG/PNGDecoder.h"
#include <png.h>
#include <algorithm>
#include <cstring>

namespace
{
struct MemorySource
{
  const std::uint8_t* data;
  std::size_t left;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
  MemorySource* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  png_size_t count = length < source->left ? length : source->left;
  std::memcpy(out, source->data, count);
  source->data += count;
  source->left -= count;
  // libpng takes a return as a full read, so a short one has to end the decode here.
  if (count < length)
    png_error(png, "Read past the end of the data");
}

void IgnoreWarning(png_structp, png_const_charp) {}
// libpng's default handler prints the message; this one only jumps. An error handler must not
// return, and the jump lands in Decode.
void SilentError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

std::uint32_t ReadBigEndian32(const std::uint8_t* p)
{
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// libpng answers a gamma for an sRGB chunk too; only a real gAMA chunk before the
// image data asks for correction.
bool HasGammaChunk(const std::uint8_t* data, std::size_t size)
{
  // Chunks follow the 8-byte signature, each a length, a type, the body and a CRC, so the step is
  // length + 12: an IHDR of 13 bytes moves at from 8 to 33.
  std::size_t at = 8;
  while (at + 8 <= size)
  {
    std::uint32_t length = ReadBigEndian32(data + at);
    const std::uint8_t* type = data + at + 4;
    if (std::memcmp(type, "gAMA", 4) == 0)
      return true;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
      return false;
    if (length > size)
      return false;
    at += std::size_t(length) + 12;
  }
  return false;
}

// The image data bytes present: every IDAT chunk's body, as far as the data reaches.
std::uint64_t ImageDataBytesPresent(const std::uint8_t* data, std::size_t size)
{
  std::uint64_t total = 0;
  std::size_t at = 8;
  while (at + 8 <= size)
  {
    std::uint64_t length = ReadBigEndian32(data + at);
    const std::uint8_t* type = data + at + 4;
    std::uint64_t left = size - (at + 8);
    if (std::memcmp(type, "IDAT", 4) == 0)
      total += std::min(length, left);
    // The body and its 4 CRC bytes must both be present before the walk steps over them; length is
    // 64-bit here, so the addition cannot wrap.
    if (std::memcmp(type, "IEND", 4) == 0 || length + 4 > left)
      break;
    at += std::size_t(length) + 12;
  }
  return total;
}

// Deflate turns one byte into at most 1032, so image data shorter than the picture's
// samples / 1032 cannot hold them: a cut or lying file, refused before anything is sized from it.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Nothing with a destructor lives here: libpng leaves by long-jumping.
bool Decode(png_structp png, png_infop info, MemorySource* source, PNGDecodeLayout layout, bool gammaChunk, std::uint64_t imageDataBytes,
            PNGDecodeTarget* target)
{
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_read_fn(png, source, &ReadFromMemory);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  // Doubles, because the product can exceed 64 bits. A 1000 x 1000 RGBA picture at 8 bits needs
  // 4,000,000 bytes, so 3875 bytes of image data pass the test below and 3874 do not.
  const double sampleBytes = double(width) * double(height) * double(png_get_channels(png, info)) * double(bitDepth) / 8.0;
  if (double(imageDataBytes + 1) * double(kMaxDeflateRatio) < sampleBytes)
    png_error(png, "Too little image data for the picture");

  png_set_strip_16(png);
  png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (hasTransparency)
    png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (layout == kPNGDecodeARGB)
    png_set_swap_alpha(png);
  bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
  // A file with alpha had it moved by png_set_swap_alpha; one without gets an opaque filler byte
  // put directly on the side the layout wants.
  if (!hasAlpha)
    png_set_filler(png, 0xFF, layout == kPNGDecodeARGB ? PNG_FILLER_BEFORE : PNG_FILLER_AFTER);
  double fileGamma = 0.0;
  if (gammaChunk && png_get_gAMA(png, info, &fileGamma) && fileGamma > 0.0)
    png_set_gamma(png, 2.0, fileGamma);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
    png_error(png, "Unexpected row layout");

  int rowBytes = 0;
  std::uint8_t* bottom = target->Prepare(int(width), int(height), rowBytes);
  if (bottom == nullptr)
    png_error(png, "Refused by the target");
  // An interlaced file takes several passes over the same rows, each refining the last, so the
  // target must keep its contents until the end. With height 3, file row 0 goes to bottom + 2 *
  // rowBytes and row 2 to bottom.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 row = 0; row < height; ++row)
      png_read_row(png, bottom + std::ptrdiff_t(height - 1 - row) * rowBytes, nullptr);
  // Reading on to IEND makes a file cut after its last row fail too, so the target may hold a full
  // picture although the answer is false.
  png_read_end(png, nullptr);
  return true;
}
}

bool HasPNGSignature(const std::uint8_t* data, std::size_t size)
{
  return data != nullptr && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool DecodePNG(const std::uint8_t* data, std::size_t size, PNGDecodeLayout layout, PNGDecodeTarget& target)
{
  if (!HasPNGSignature(data, size))
    return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &SilentError, &IgnoreWarning);
  if (png == nullptr)
    return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr)
  {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemorySource source = {data, size};
  bool ok = Decode(png, info, &source, layout, HasGammaChunk(data, size), ImageDataBytesPresent(data, size), &target);
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}
