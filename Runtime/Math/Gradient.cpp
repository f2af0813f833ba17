/*
 * Evaluates a colour ramp by scanning the colour keys and the alpha keys separately, each with its
 * own times, then packing both results into one byte colour. The scan stops at the first key later
 * than the time, so each set's times need to ascend.
 */
#include "Runtime/Math/Gradient.h"

uint16_t UnitFloatToUInt16(float v)
{
  // The comparison order sends NaN to 0.
  float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
  return static_cast<uint16_t>(c * 65535.0f + 0.5f);
}

Gradient::Gradient()
{
  for (int i = 0; i < kMaxKeys; ++i)
  {
    m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
    m_ColorTimes[i] = 0;
    m_AlphaTimes[i] = 0;
  }
  m_Keys[0] = m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
  m_ColorTimes[1] = m_AlphaTimes[1] = 65535;
  m_NumColorKeys = 2;
  m_NumAlphaKeys = 2;
}

namespace
{
// One key set: rgb (3 channels) or alpha (1) of the shared keys at its own times.
template<int kChannels>
void EvaluateKeys(const ColorRGBA32* keys, const uint16_t* times, int count, uint16_t q, float time, float* out)
{
  static_assert(kChannels == 1 || kChannels == 3);
  auto channel = [keys](int key, int c) -> float {
    const ColorRGBA32& k = keys[key];
    if (kChannels == 1)
      return k.a / 255.0f;
    return (c == 0 ? k.r : (c == 1 ? k.g : k.b)) / 255.0f;
  };
  for (int i = 0; i < count; ++i)
  {
    // Strictly less: a time exactly on a key starts the segment after it, and among keys with
    // equal times the last one counts.
    if (q < times[i])
    {
      int p = i - 1 > 0 ? i - 1 : 0;
      float t0 = times[p] / 65535.0f;
      float span = times[i] / 65535.0f - t0;
      float local = time - t0;
      local = local > 0.0f ? (local < 1.0f ? local : 1.0f) : 0.0f;
      // Before the first key p equals i and span is 0; the floor avoids 0 / 0, f becomes 0 and the
      // first key's value holds.
      float f = local / (span > 0.0001f ? span : 0.0001f);
      for (int c = 0; c < kChannels; ++c)
        out[c] = channel(p, c) * (1.0f - f) + channel(i, c) * f;
      return;
    }
    // Remembers the latest key passed, so times at or after the last key keep its value.
    for (int c = 0; c < kChannels; ++c)
      out[c] = channel(i, c);
  }
}
}

void Gradient::Evaluate(ColorRGBA32& out, float time) const
{
  uint16_t q = UnitFloatToUInt16(time);
  // These stay white and opaque when a key set is empty.
  float rgb[3] = {1.0f, 1.0f, 1.0f};
  float alpha[1] = {1.0f};
  EvaluateKeys<3>(m_Keys, m_ColorTimes, GetNumColorKeys(), q, time, rgb);
  EvaluateKeys<1>(m_Keys, m_AlphaTimes, GetNumAlphaKeys(), q, time, alpha);
  ColorRGBA32::FromColorRGBAf(out, ColorRGBAf(rgb[0], rgb[1], rgb[2], alpha[0]));
}
