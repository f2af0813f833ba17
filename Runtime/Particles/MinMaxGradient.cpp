/*
 * Picks or blends a particle's colour by state, a larger r giving the max side more weight.
 */
#include "Runtime/Particles/MinMaxGradient.h"

ColorRGBA32 MinMaxGradient::BlendWords(ColorRGBA32 min, ColorRGBA32 max, float r)
{
  const uint32_t f = uint32_t(int(r * 255.0f + 0.5f));
  const uint32_t mn = min.GetUInt32(), mx = max.GetUInt32();
  const uint32_t lo = mn & 0x00FF00FFu, hi = mn & 0xFF00FF00u;
  // Unsigned differences may wrap; the mask keeps just the wanted bytes. From 0 to 255 with f =
  // 255 a channel ends at 254, as 65025 >> 8.
  const uint32_t rb = (lo + ((((mx & 0x00FF00FFu) - lo) * f) >> 8)) & 0x00FF00FFu;
  const uint32_t ga = (hi + f * (((mx >> 8) & 0x00FF00FFu) - (hi >> 8))) & 0xFF00FF00u;
  ColorRGBA32 out;
  out.SetUInt32(rb | ga);
  return out;
}

ColorRGBAf MinMaxGradient::Evaluate(float t, float r) const
{
  switch (minMaxState)
  {
    case 1:
      return maxGradient.Evaluate(t).ToColorRGBAf();
    case 2:
      return BlendWords(minColor, maxColor, r).ToColorRGBAf();
    case 3:
    {
      const ColorRGBAf a = maxGradient.Evaluate(t).ToColorRGBAf(), b = minGradient.Evaluate(t).ToColorRGBAf();
      return b * (1.0f - r) + a * r;
    }
    default:
      return maxColor.ToColorRGBAf();
  }
}
