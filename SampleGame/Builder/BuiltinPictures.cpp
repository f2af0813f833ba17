/*
 * Paints five small RGBA pictures by plain arithmetic, so no image file is read.
 * PaintBuiltinPicture empties the caller's picture and picks a painter by exact name; the painter
 * sets the size first, then fills the pixels, bottom row first. The painters share no state beyond
 * the picture handed to them.
 */
#include "SampleGame/Builder/BuiltinPictures.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Adding a half before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps
// the cast within 0 to 255.
std::uint8_t Byte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// White, its alpha (and for the dot its colour too) falling smoothly from the centre
// to nothing at the rim.
void PaintSoftDisc(int size, bool colourFalls, BuiltinPicture& picture)
{
  picture.width = picture.height = size;
  picture.pixels.resize(std::size_t(size) * size);
  // For size 64 this is 31.5, between the two middle pixels, which keeps the disc symmetric.
  const float middle = 0.5f * float(size - 1);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
    {
      const float dx = (float(x) - middle) / (0.5f * float(size)), dy = (float(y) - middle) / (0.5f * float(size));
      // Outside the circle the difference is negative, and squaring it below would make the
      // corners visible again; the max stops that.
      const float inside = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
      const float falloff = inside * inside;
      const std::uint8_t shade = colourFalls ? Byte(falloff) : 255;
      picture.pixels[std::size_t(y) * size + x] = ColorRGBA32(shade, shade, shade, Byte(falloff));
    }
}

// A yellow triangle with a dark rim and an exclamation mark.
void PaintWarningSign(BuiltinPicture& picture)
{
  const int size = 32;
  picture.width = picture.height = size;
  picture.pixels.assign(std::size_t(size) * size, ColorRGBA32(0, 0, 0, 0));
  for (int y = 1; y < size - 2; ++y)   // y from the bottom: the apex at the top
  {
    // Half the triangle's width in this row: 15 at y = 1, about 0.52 at y = 29. Pixel centres lie
    // at least 0.5 from the middle line, so the apex is two pixels wide.
    const float half = 0.5f * float(size - 2) * (1.0f - float(y - 1) / float(size - 3));
    for (int x = 0; x < size; ++x)
    {
      const float d = std::fabs(float(x) + 0.5f - 0.5f * float(size));
      if (d > half)
        continue;
      const bool rim = y < 3 || d > half - 2.5f;
      // Distances 0.5 and 1.5 pass, so the mark is four columns wide; rows 9 and 10 stay yellow
      // between dot and bar.
      const bool bar = d < 1.6f && y >= 11 && y <= 22;
      const bool dot = d < 1.6f && y >= 6 && y <= 8;
      picture.pixels[std::size_t(y) * size + x] = rim || bar || dot ? ColorRGBA32(30, 26, 20, 255) : ColorRGBA32(250, 204, 40, 255);
    }
  }
}

// The notice's panel: dark, half clear, its corners cut round.
void PaintNoticeBack(BuiltinPicture& picture)
{
  picture.width = 256;
  picture.height = 32;
  picture.pixels.assign(std::size_t(picture.width) * picture.height, ColorRGBA32(0, 0, 0, 0));
  const float radius = 8.0f;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
    {
      // The nearest point of the panel shrunk by the radius. Pixels inside that inner area have
      // distance 0 and full cover; the corner pixel is 10.6 away and gets none.
      const float cx = std::clamp(float(x) + 0.5f, radius, float(picture.width) - radius);
      const float cy = std::clamp(float(y) + 0.5f, radius, float(picture.height) - radius);
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
      const float cover = std::clamp(radius - d, 0.0f, 1.0f);
      picture.pixels[std::size_t(y) * picture.width + x] = ColorRGBA32(20, 20, 24, Byte(0.7f * cover));
    }
}

// "PRESS ESC TO EXIT" in white letters of five by seven cells, two pixels a cell.
struct Glyph
{
  char letter;
  // PaintNoticeText reads five characters of each row. A character without a glyph, such as the
  // space, draws nothing but still takes its advance.
  const char* rows[7];   // top row first
};
const Glyph kGlyphs[] = {
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
};

void PaintNoticeText(BuiltinPicture& picture)
{
  const char* const text = "PRESS ESC TO EXIT";
  const int cell = 2, advance = 6 * cell;
  picture.width = 256;
  picture.height = 32;
  // The clear pixels are white too, since later only alpha is set; filtering then cannot darken
  // the letters' edges.
  picture.pixels.assign(std::size_t(picture.width) * picture.height, ColorRGBA32(255, 255, 255, 0));
  const int length = int(std::strlen(text));
  // The last letter has no gap after it: 17 * 12 - 2 = 202 pixels, so left is 27 and top is 9.
  const int left = (picture.width - (length * advance - cell)) / 2, top = (picture.height - 7 * cell) / 2;
  for (int i = 0; i < length; ++i)
    for (const Glyph& glyph : kGlyphs)
      if (glyph.letter == text[i])
        for (int row = 0; row < 7; ++row)
          for (int column = 0; column < 5; ++column)
            if (glyph.rows[row][column] == '#')
              for (int py = 0; py < cell; ++py)
                for (int px = 0; px < cell; ++px)
                {
                  const int x = left + i * advance + column * cell + px;
                  // Glyph rows count from the top and picture rows from the bottom, so the text
                  // fills rows 22 down to 9.
                  const int y = picture.height - 1 - (top + row * cell + py);
                  picture.pixels[std::size_t(y) * picture.width + x].a = 255;
                }
}
}

bool PaintBuiltinPicture(const std::string& resourceName, BuiltinPicture& picture)
{
  // Clears what an earlier call left, so an unknown name returns false with an empty picture.
  picture = BuiltinPicture();
  if (resourceName == "Default-Particle.psd")
    PaintSoftDisc(64, false, picture);
  else if (resourceName == "Soft.psd")
    PaintSoftDisc(32, true, picture);
  else if (resourceName == "WarningSign.psd")
    PaintWarningSign(picture);
  else if (resourceName == "EscToExit_back.png")
    PaintNoticeBack(picture);
  else if (resourceName == "EscToExit_text.png")
    PaintNoticeText(picture);
  else
    return false;
  return true;
}
