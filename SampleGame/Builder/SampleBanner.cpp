/*
 * Computes a small picture pixel by pixel and stores it as a BMP file. The colour depends on
 * nothing but the position, so the file writer and a caller of the pixel function get the same
 * image. The writer builds the whole file in memory, headers first and then the rows, and opens
 * the output only at the end.
 */
#include "SampleGame/Builder/SampleBanner.h"
#include <fstream>
#include <vector>

void BannerPixel(int x, int y, std::uint8_t rgb[3])
{
  // 0 in the top row and 1 in the bottom row: the sky runs from (40, 30, 150) down to (190, 120,
  // 90).
  const double t = double(y) / (kBannerHeight - 1);
  const int towerWidth = 40;
  const int column = x / towerWidth;
  // Varies the tower heights within 50 to 119 without random numbers: columns 0, 1 and 2 give 50,
  // 87 and 54.
  const int height = 50 + (column * 37) % 70;
  const int inside = x % towerWidth;
  if (y > kBannerHeight - height && inside > 4 && inside < towerWidth - 4)
  {
    const bool lit = (inside / 6 + y / 9 + column) % 5 == 0;
    rgb[0] = lit ? 230 : 25;
    rgb[1] = lit ? 200 : 25;
    rgb[2] = lit ? 90 : 45;
    return;
  }
  rgb[0] = std::uint8_t(40 + 150 * t);
  rgb[1] = std::uint8_t(30 + 90 * t);
  rgb[2] = std::uint8_t(90 + 60 * (1 - t));
}

namespace
{
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(std::uint8_t(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
}

bool WriteBannerBMP(const std::string& path, std::string& error)
{
  // BMP rows are padded to a multiple of 4 bytes. At 480 pixels a row takes 1440 bytes and needs
  // no padding, but another width may.
  const std::uint32_t rowBytes = (kBannerWidth * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * kBannerHeight;
  std::vector<std::uint8_t> file;
  file.push_back('B');
  file.push_back('M');
  Put32(file, 14 + 40 + imageBytes);
  Put32(file, 0);
  Put32(file, 14 + 40);
  Put32(file, 40);
  Put32(file, kBannerWidth);
  Put32(file, kBannerHeight);
  Put16(file, 1);
  Put16(file, 24);
  Put32(file, 0);
  Put32(file, imageBytes);
  Put32(file, 2835);
  Put32(file, 2835);
  Put32(file, 0);
  Put32(file, 0);
  // The file stores rows bottom-up, blue first.
  for (int y = kBannerHeight - 1; y >= 0; --y)
  {
    std::size_t start = file.size();
    for (int x = 0; x < kBannerWidth; ++x)
    {
      std::uint8_t rgb[3];
      BannerPixel(x, y, rgb);
      file.push_back(rgb[2]);
      file.push_back(rgb[1]);
      file.push_back(rgb[0]);
    }
    file.resize(start + rowBytes, 0);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  if (!out)
    return error = path + ": cannot be written", false;
  return true;
}
