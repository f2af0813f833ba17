#pragma once
// Colour ramp of up to eight colour keys and eight alpha keys with 16-bit times
// (0 the start, 65535 the end). The key sets share one colour array.

#include <cstdint>
#include "Runtime/Math/Color.h"

// Clamped to [0, 1] and scaled to 65535, rounded.
uint16_t UnitFloatToUInt16(float v);

class Gradient
{
public:
  static constexpr int kMaxKeys = 8;

  ColorRGBA32 m_Keys[kMaxKeys];
  uint16_t m_ColorTimes[kMaxKeys];
  uint16_t m_AlphaTimes[kMaxKeys];
  uint8_t m_NumColorKeys;
  uint8_t m_NumAlphaKeys;

  // Two opaque white keys at the start and the end for colour and alpha.
  Gradient();

  void Evaluate(ColorRGBA32& out, float time) const;
  ColorRGBA32 Evaluate(float time) const
  {
    ColorRGBA32 c;
    Evaluate(c, time);
    return c;
  }

  // Counts above kMaxKeys are clamped: the arrays hold no more.
  void SetNumColorKeys(int count) { m_NumColorKeys = ClampCount(count); }
  void SetNumAlphaKeys(int count) { m_NumAlphaKeys = ClampCount(count); }
  int GetNumColorKeys() const { return m_NumColorKeys < kMaxKeys ? m_NumColorKeys : kMaxKeys; }
  int GetNumAlphaKeys() const { return m_NumAlphaKeys < kMaxKeys ? m_NumAlphaKeys : kMaxKeys; }

private:
  static uint8_t ClampCount(int count) { return static_cast<uint8_t>(count < 0 ? 0 : (count > kMaxKeys ? kMaxKeys : count)); }
};
