#include "Runtime/Math/Random/Rand.h"

uint32_t Rand::Get()
{
  uint32_t t = x ^ (x << 11);
  x = y;
  y = z;
  z = w;
  w = (w ^ (w >> 19)) ^ (t ^ (t >> 8));
  return w;
}

float Rand::GetFloat()
{
  return static_cast<float>(Get() & 0x007FFFFFu) * (1.0f / 8388607.0f);
}
