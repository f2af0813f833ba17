// The native side of ZentuEngine.Mathf: powers of two, colour-space curves, noise.
#include <cmath>
#include <cstdint>
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  // In 32-bit unsigned arithmetic so no input overflows: negative values and 0 give 0;
  // above 2^30 the answer 2^31 does not fit an int and comes back as its bit pattern
  // (int.MinValue).
  uint32_t NextPowerOfTwoBits(int32_t value)
  {
    uint32_t v = uint32_t(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return v + 1u;
  }

  int MathfNextPowerOfTwo(int value)
  {
    return int(NextPowerOfTwoBits(value));
  }

  // Ties go up; above 2^30 the answer is 2^30, the largest power of two an int holds.
  int MathfClosestPowerOfTwo(int value)
  {
    int64_t n = NextPowerOfTwoBits(value);
    if (value > (1 << 30))
      return 1 << 30;
    return int(int64_t(value) - n / 2 < n - int64_t(value) ? n / 2 : n);
  }

  bool MathfIsPowerOfTwo(int value)
  {
    return (uint32_t(value) & (uint32_t(value) - 1u)) == 0;
  }

  float MathfGammaToLinearSpace(float v)
  {
    if (v <= 0.04045f)
      return v / 12.92f;
    if (v < 1.0f)
      return std::pow((v + 0.055f) / 1.055f, 2.4f);
    return std::pow(v, 2.4f);
  }

  float MathfLinearToGammaSpace(float v)
  {
    return LinearToGammaSpace(v);
  }

  float MathfPerlinNoise(float x, float y)
  {
    return (PerlinNoise3(x, y, 0.0f) + 0.69f) / 1.483f;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Mathf::ClosestPowerOfTwo", &MathfClosestPowerOfTwo);
REGISTER_INTERNAL_CALL("ZentuEngine.Mathf::GammaToLinearSpace", &MathfGammaToLinearSpace);
REGISTER_INTERNAL_CALL("ZentuEngine.Mathf::LinearToGammaSpace", &MathfLinearToGammaSpace);
REGISTER_INTERNAL_CALL("ZentuEngine.Mathf::IsPowerOfTwo", &MathfIsPowerOfTwo);
REGISTER_INTERNAL_CALL("ZentuEngine.Mathf::NextPowerOfTwo", &MathfNextPowerOfTwo);
REGISTER_INTERNAL_CALL("ZentuEngine.Mathf::PerlinNoise", &MathfPerlinNoise);
