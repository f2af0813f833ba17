/*
 * Float and byte colours and the conversions between them. Float arithmetic works per channel
 * without clamping, so results may leave 0 to 1; they are clamped and rounded only on the way to
 * bytes, where the constructor and FromColorRGBAf share one path.
 */
#pragma once
// Colours: four floats for computation, four bytes for vertex colours and pixels.

#include <cstdint>
#include <cstring>

struct ColorRGBAf
{
  // The order matters: operator[] counts from r, so index 3 is a.
  float r, g, b, a;

  // A plain local declaration leaves the channels unset.
  ColorRGBAf() = default;
  constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

  float& operator[](int i) { return (&r)[i]; }
  const float& operator[](int i) const { return (&r)[i]; }
  ColorRGBAf operator+(const ColorRGBAf& o) const { return ColorRGBAf(r + o.r, g + o.g, b + o.b, a + o.a); }
  ColorRGBAf operator-(const ColorRGBAf& o) const { return ColorRGBAf(r - o.r, g - o.g, b - o.b, a - o.a); }
  ColorRGBAf operator*(const ColorRGBAf& o) const { return ColorRGBAf(r * o.r, g * o.g, b * o.b, a * o.a); }
  ColorRGBAf operator*(float s) const { return ColorRGBAf(r * s, g * s, b * s, a * s); }
  // Exact comparison: a colour with a NaN channel is not even equal to itself.
  bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const ColorRGBAf& o) const { return !(*this == o); }
};

// t is not clamped: from 0.2 to 0.6 with t = 2 gives 1.0.
inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t) { return from + (to - from) * t; }

struct ColorRGBA32
{
  uint8_t r, g, b, a;

  ColorRGBA32() = default;
  constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
  explicit ColorRGBA32(const ColorRGBAf& c) { FromColorRGBAf(*this, c); }

  // The 32-bit word as stored on a little-endian machine: r is the low byte.
  uint32_t GetUInt32() const
  {
    // Each byte is widened to unsigned before its shift; as a plain int, an alpha of 128 or more
    // would be shifted into the sign bit. Channels 1, 2, 3, 4 give 0x04030201.
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
           (static_cast<uint32_t>(a) << 24);
  }
  void SetUInt32(uint32_t v)
  {
    r = static_cast<uint8_t>(v);
    g = static_cast<uint8_t>(v >> 8);
    b = static_cast<uint8_t>(v >> 16);
    a = static_cast<uint8_t>(v >> 24);
  }

  ColorRGBAf ToColorRGBAf() const { return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
  bool operator==(const ColorRGBA32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const ColorRGBA32& o) const { return !(*this == o); }

  // Each channel clamped to [0, 1], scaled to 255 and rounded.
  static void FromColorRGBAf(ColorRGBA32& out, const ColorRGBAf& c)
  {
    out.r = UnitToByte(c.r);
    out.g = UnitToByte(c.g);
    out.b = UnitToByte(c.b);
    out.a = UnitToByte(c.a);
  }

private:
  static uint8_t UnitToByte(float v)
  {
    // Written so that NaN falls to 0.
    float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    // Adding 0.5 turns truncation into rounding: 0.5 gives 127.5, then 128. The clamp above bounds
    // the sum at 255.5, which still truncates to 255.
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
  }
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is one 32-bit word");
static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four floats");
