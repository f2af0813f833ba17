#pragma once
// Small image files written in the test with libpng and libjpeg-turbo, and a
// reader through libpng's simplified interface (to check what the engine wrote).
// Pixels are given and returned top row first, as the files store them.

#include <png.h>
#include <zlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <string>
#include <vector>

struct PNGFixture
{
  int width = 0, height = 0;
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;   // samples per pixel follow from it
  int bitDepth = 8;
  bool interlaced = false;
  double gamma = 0.0;       // > 0 writes a gAMA chunk
  bool srgb = false;        // writes an sRGB chunk (which libpng also answers as a gamma)
  std::vector<uint8_t> pixels;   // rows top first, packed samples
  std::vector<uint8_t> palette;  // RGB triples for palette images
  std::vector<uint8_t> transparency;
};

inline void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline int PNGSamples(int colorType)
{
  switch (colorType)
  {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_PALETTE: return 1;
    default: return 4;
  }
}

inline std::vector<uint8_t> WritePNG(const PNGFixture& f)
{
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, &AppendBytes, nullptr);
  png_set_IHDR(png, info, png_uint_32(f.width), png_uint_32(f.height), f.bitDepth, f.colorType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (f.gamma > 0.0)
    png_set_gAMA(png, info, f.gamma);
  if (f.srgb)
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  std::vector<png_color> palette;
  for (size_t i = 0; i + 2 < f.palette.size(); i += 3)
    palette.push_back({f.palette[i], f.palette[i + 1], f.palette[i + 2]});
  if (!palette.empty())
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!f.transparency.empty())
    png_set_tRNS(png, info, const_cast<png_bytep>(f.transparency.data()), int(f.transparency.size()), nullptr);
  png_write_info(png, info);
  size_t rowBytes = (size_t(f.width) * PNGSamples(f.colorType) * f.bitDepth + 7) / 8;
  std::vector<png_bytep> rows(size_t(f.height));
  for (int y = 0; y < f.height; ++y)
    rows[size_t(y)] = const_cast<png_bytep>(f.pixels.data() + size_t(y) * rowBytes);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// RGBA rows top first, or empty when libpng refuses the bytes.
inline std::vector<uint8_t> ReadPNGAsRGBA(const std::vector<uint8_t>& bytes, int& width, int& height, int* colorType = nullptr)
{
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return {};
  if (colorType != nullptr)
    *colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
    return {};
  width = int(image.width);
  height = int(image.height);
  return out;
}

// A PNG whose header claims width x height and whose image data is a few bytes:
// what a reader sees before it decodes a row.
inline std::vector<uint8_t> WritePNGHeaderOnly(uint32_t width, uint32_t height)
{
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    uint32_t length = uint32_t(data.size());
    for (int s = 24; s >= 0; s -= 8)
      out.push_back(uint8_t(length >> s));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
    for (int s = 24; s >= 0; s -= 8)
      out.push_back(uint8_t(crc >> s));
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8)
      ihdr.push_back(uint8_t(v >> s));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF});
  chunk("IEND", {});
  return out;
}

// components 3 (RGB) or 1 (grey); rows top first.
inline std::vector<uint8_t> WriteJPEG(int width, int height, int components, const std::vector<uint8_t>& pixels, int quality = 100)
{
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height)
  {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * size_t(width) * size_t(components));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// width x height of one colour per quarter (top-left, top-right, bottom-left,
// bottom-right), rows top first; samples per pixel as given.
inline std::vector<uint8_t> QuarterPixels(int width, int height, int samples, const uint8_t colors[4][4])
{
  std::vector<uint8_t> out(size_t(width) * height * samples);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      int q = (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
      std::memcpy(&out[(size_t(y) * width + x) * samples], colors[q], size_t(samples));
    }
  return out;
}
