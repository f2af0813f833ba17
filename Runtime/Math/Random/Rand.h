#pragma once
// Xorshift generator with a state of four 32-bit words.

#include <cstdint>

class Rand
{
public:
  constexpr explicit Rand(uint32_t seed = 0) : x(0), y(0), z(0), w(0) { SetSeed(seed); }

  // s0 = seed, each next word 1812433253 * previous + 1 (mod 2^32).
  constexpr void SetSeed(uint32_t seed)
  {
    x = seed;
    y = x * 1812433253u + 1u;
    z = y * 1812433253u + 1u;
    w = z * 1812433253u + 1u;
  }

  // Inline: placement loops draw several numbers per instance.
  uint32_t Get()
  {
    uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = (w ^ (w >> 19)) ^ (t ^ (t >> 8));
    return w;
  }
  // In [0, 1].
  float GetFloat();

  uint32_t x, y, z, w;
};
