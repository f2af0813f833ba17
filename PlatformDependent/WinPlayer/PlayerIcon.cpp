/*
 * Computes the icon pixel by pixel from distances to shapes that scale with the size, so edges
 * come out smoothed.
 */
#include "PlatformDependent/WinPlayer/PlayerIcon.h"
#include <algorithm>
#include <cmath>

std::vector<uint8_t> MakePlayerIcon(int size)
{
  std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4, 0);
  const float s = float(size);
  const float corner = s * 0.2f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
    {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      // Outside the rounded square: transparent.
      const float dx = std::max({corner - px, px - (s - corner), 0.0f});
      const float dy = std::max({corner - py, py - (s - corner), 0.0f});
      // Distance past the rounded edge, negative inside. At size 32 the corner is 6.4: pixel (0,0)
      // has dx = dy = 5.9, so outside is about 1.9 and alpha 0; pixel (0,16) has dy = 0, so -0.5
      // and alpha 1.
      const float outside = std::sqrt(dx * dx + dy * dy) - corner;
      const float alpha = std::clamp(0.5f - outside, 0.0f, 1.0f);
      float r = 0.19f, g = 0.31f, b = 0.48f;   // the sky
      if (py > s * 0.68f)
      {
        r = 0.42f;   // the ground
        g = 0.52f;
        b = 0.30f;
      }
      const float sx = px - s * 0.66f, sy = py - s * 0.36f;
      // Coverage fades over one pixel around the radius, and blends the sun into the colour below.
      const float sun = std::clamp(s * 0.17f + 0.5f - std::sqrt(sx * sx + sy * sy), 0.0f, 1.0f);
      r += (1.0f - r) * sun;
      g += (0.86f - g) * sun;
      b += (0.45f - b) * sun;
      uint8_t* p = &pixels[(size_t(y) * size_t(size) + size_t(x)) * 4];
      p[0] = uint8_t(r * 255.0f + 0.5f);
      p[1] = uint8_t(g * 255.0f + 0.5f);
      p[2] = uint8_t(b * 255.0f + 0.5f);
      p[3] = uint8_t(alpha * 255.0f + 0.5f);
    }
  return pixels;
}
