#include "Platform/JPEG/JPEGDecoder.h"
#include <algorithm>
#include <csetjmp>
#include <cstdio>
// The library's build-time sample order (RGB_RED and the rest) is among its internal options.
#define JPEG_INTERNAL_OPTIONS
#include <jpeglib.h>
#include <jerror.h>

// Colour samples are copied in the library's order into red, green, blue.
constexpr int kRed = RGB_RED, kGreen = RGB_GREEN, kBlue = RGB_BLUE;
static_assert(RGB_PIXELSIZE == 3, "three samples a colour pixel");

namespace
{
struct SilentErrorManager
{
  jpeg_error_mgr base;
  std::jmp_buf recovery;
};

void SilentOutput(j_common_ptr) {}

void JumpBack(j_common_ptr info)
{
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<SilentErrorManager*>(info->err)->recovery, 1);
}

// The whole buffer is offered at once; asking for more means the file was cut.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info)
{
  WARNMS(info, JWRN_JPEG_EOF);
  info->src->next_input_byte = kEndOfImage;
  info->src->bytes_in_buffer = 2;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
  if (count <= 0)
    return;
  jpeg_source_mgr* source = info->src;
  while (count > long(source->bytes_in_buffer))
  {
    count -= long(source->bytes_in_buffer);
    FillInputBuffer(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= std::size_t(count);
}

void SetMemorySource(j_decompress_ptr info, const std::uint8_t* data, std::size_t size)
{
  if (info->src == nullptr)
    info->src = static_cast<jpeg_source_mgr*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
  jpeg_source_mgr* source = info->src;
  source->init_source = &InitSource;
  source->fill_input_buffer = &FillInputBuffer;
  source->skip_input_data = &SkipInputData;
  source->resync_to_restart = &jpeg_resync_to_restart;
  source->term_source = &TermSource;
  source->next_input_byte = data;
  source->bytes_in_buffer = size;
}

// Decoders of damaged files may ask for large work buffers before the first row;
// the library refuses past this instead of allocating.
constexpr long kMaxDecoderMemory = 768L * 1024 * 1024;

// Nothing with a destructor lives here: the error exit long-jumps.
bool Decode(jpeg_decompress_struct* info, SilentErrorManager* errors, const std::uint8_t* data, std::size_t size, JPEGDecodeLayout layout,
            JPEGDecodeTarget* target)
{
  if (setjmp(errors->recovery))
    return false;
  jpeg_create_decompress(info);
  info->mem->max_memory_to_use = kMaxDecoderMemory;
  SetMemorySource(info, data, size);
  jpeg_read_header(info, TRUE);
  // Huffman-coded scans spend at least one bit on every block of every component: data shorter than
  // that cannot hold the picture its header announces, and is refused before anything is sized from it.
  // Arithmetic coding has no such floor and is not decoded.
  if (info->arith_code)
    return false;
  std::uint64_t blocks = 0;
  for (int c = 0; c < info->num_components; ++c)
    blocks += std::uint64_t(info->comp_info[c].width_in_blocks) * std::uint64_t(info->comp_info[c].height_in_blocks);
  if (std::uint64_t(size) * 8 < blocks)
    return false;
  jpeg_calc_output_dimensions(info);
  int components = info->output_components;
  if (components != 1 && components != 3)
    return false;
  int width = int(info->output_width), height = int(info->output_height);
  if (width <= 0 || height <= 0)
    return false;
  unsigned stride = unsigned(width) * unsigned(components);
  if (stride / unsigned(width) != unsigned(components))
    return false;
  int rowBytes = 0;
  std::uint8_t* bottom = target->Prepare(width, height, rowBytes);
  if (bottom == nullptr)
    return false;
  jpeg_start_decompress(info);
  int outBytes = layout == kJPEGDecodeRGBA ? 4 : 3;
  if (components == 3 && outBytes == 3 && kRed == 0 && kGreen == 1 && kBlue == 2 && rowBytes >= width * 3)
  {
    // Colour rows are already in the target's layout: decoded in place, several at a time.
    constexpr int kBatch = 16;
    JSAMPROW rows[kBatch];
    while (info->output_scanline < info->output_height)
    {
      int first = int(info->output_scanline);
      int count = std::min(kBatch, height - first);
      for (int i = 0; i < count; ++i)
        rows[i] = bottom + std::ptrdiff_t(height - 1 - (first + i)) * rowBytes;
      if (jpeg_read_scanlines(info, rows, JDIMENSION(count)) == 0)
        break;
    }
    jpeg_finish_decompress(info);
    return true;
  }
  JSAMPARRAY line = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, stride, 1);
  while (info->output_scanline < info->output_height)
  {
    int row = height - 1 - int(info->output_scanline);
    if (jpeg_read_scanlines(info, line, 1) != 1)
      break;
    std::uint8_t* out = bottom + std::ptrdiff_t(row) * rowBytes;
    const JSAMPLE* in = line[0];
    for (int x = 0; x < width; ++x, out += outBytes)
    {
      if (components == 3)
      {
        out[0] = in[kRed];
        out[1] = in[kGreen];
        out[2] = in[kBlue];
        in += 3;
      }
      else
      {
        out[0] = out[1] = out[2] = in[0];
        in += 1;
      }
      if (outBytes == 4)
        out[3] = 255;
    }
  }
  jpeg_finish_decompress(info);
  return true;
}
}

bool DecodeJPEG(const std::uint8_t* data, std::size_t size, JPEGDecodeLayout layout, JPEGDecodeTarget& target)
{
  if (data == nullptr || size == 0)
    return false;
  jpeg_decompress_struct info = {};
  SilentErrorManager errors = {};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = &JumpBack;
  errors.base.output_message = &SilentOutput;
  bool ok = Decode(&info, &errors, data, size, layout, &target);
  jpeg_destroy_decompress(&info);
  return ok;
}
