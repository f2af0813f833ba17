/*
 * Converts blocks of samples between floats and packed PCM, one switch case per format number.
 * Writing integers goes through Quantize, which scales and clamps, while reading divides by the
 * same power of two. Full scale therefore does not survive a round trip: 1.0 is stored as 32767 in
 * 16 bits and reads back as about 0.99997. Float samples are copied as they are, without clamping
 * or NaN handling.
 */
#include "Runtime/Audio/Utilities/Conversion.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // The scale is 2 to the power of bits - 1. For 16 bits, 0.5 gives 16384, -1.0 gives -32768, and
  // 1.0 reaches 32768 and is clamped to 32767. The work is done in double because float cannot
  // hold 2147483647, the upper limit for 32 bits.
  template<class T> T Quantize(float x, double scale)
  {
    // NaN fails both comparisons below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(x))
      return 0;
    double v = double(x) * scale;
    const double lo = -scale, hi = scale - 1.0;
    return T(v < lo ? lo : v > hi ? hi : v);
  }
}

bool ConvertFloatsToPCM(const float* in, std::size_t samples, int format, void* out)
{
  std::uint8_t* b = static_cast<std::uint8_t*>(out);
  switch (format)
  {
    case 1:
      for (std::size_t i = 0; i < samples; ++i)
        b[i] = std::uint8_t(Quantize<std::int8_t>(in[i], 128.0));
      return true;
    case 2:
      for (std::size_t i = 0; i < samples; ++i)
      {
        std::int16_t v = Quantize<std::int16_t>(in[i], 32768.0);
        std::memcpy(b + i * 2, &v, 2);
      }
      return true;
    case 4:
      for (std::size_t i = 0; i < samples; ++i)
      {
        std::int32_t v = Quantize<std::int32_t>(in[i], 2147483648.0);
        std::memcpy(b + i * 4, &v, 4);
      }
      return true;
    case 5:
      std::memcpy(b, in, samples * sizeof(float));
      return true;
    default:
      return false;   // PCM24 and unknown formats are not written
  }
}

bool ConvertPCMToFloats(const void* in, std::size_t samples, int format, float* out)
{
  const std::uint8_t* b = static_cast<const std::uint8_t*>(in);
  switch (format)
  {
    case 1:
      for (std::size_t i = 0; i < samples; ++i)
        out[i] = float(std::int8_t(b[i])) * (1.0f / 128.0f);
      return true;
    case 2:
      for (std::size_t i = 0; i < samples; ++i)
      {
        std::int16_t v;
        std::memcpy(&v, b + i * 2, 2);
        out[i] = float(v) * (1.0f / 32768.0f);
      }
      return true;
    case 3:
      for (std::size_t i = 0; i < samples; ++i)
      {
        const std::uint8_t* s = b + i * 3;
        // The three bytes, lowest first, go into the top of the word so that the shift back down
        // extends the sign: 00 00 80 becomes 0x80000000, then -8388608, and reads as -1.0.
        std::int32_t v = std::int32_t(std::uint32_t(s[0]) << 8 | std::uint32_t(s[1]) << 16 | std::uint32_t(s[2]) << 24) >> 8;
        out[i] = float(v) * (1.0f / 8388608.0f);
      }
      return true;
    case 4:
      for (std::size_t i = 0; i < samples; ++i)
      {
        std::int32_t v;
        std::memcpy(&v, b + i * 4, 4);
        out[i] = float(double(v) / 2147483648.0);
      }
      return true;
    case 5:
      std::memcpy(out, b, samples * sizeof(float));
      return true;
    default:
      ErrorString("Conversion from this format NOT supported");
      return false;
  }
}
