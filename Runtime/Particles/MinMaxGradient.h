#pragma once
// A colour that varies over a normalized time and between particles: a colour
// (state 0), a gradient (1), random between two colours (2) or two gradients (3).

#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

class MinMaxGradient
{
public:
  Gradient maxGradient;
  Gradient minGradient;
  ColorRGBA32 minColor{255, 255, 255, 255};
  ColorRGBA32 maxColor{255, 255, 255, 255};
  int16_t minMaxState = 0;

  ColorRGBAf Evaluate(float t, float r) const;
  // The two colours blended as 32-bit words, two channels at a time, in 256 steps.
  static ColorRGBA32 BlendWords(ColorRGBA32 min, ColorRGBA32 max, float r);

  static const char* GetTypeString() { return "MinMaxGradient"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
    transfer.Transfer(minColor, "minColor");
    transfer.Transfer(maxColor, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.AlignTo4();
    if constexpr (TransferFunction::kIsReading)
    {
      // Stored counts above the eight keys the arrays hold are cut.
      maxGradient.SetNumColorKeys(maxGradient.m_NumColorKeys);
      maxGradient.SetNumAlphaKeys(maxGradient.m_NumAlphaKeys);
      minGradient.SetNumColorKeys(minGradient.m_NumColorKeys);
      minGradient.SetNumAlphaKeys(minGradient.m_NumAlphaKeys);
    }
  }
};

// Each channel (a * b) / 255, truncated.
inline ColorRGBA32 MultiplyColorRGBA32(ColorRGBA32 a, ColorRGBA32 b)
{
  return ColorRGBA32(uint8_t(a.r * b.r / 255), uint8_t(a.g * b.g / 255), uint8_t(a.b * b.b / 255), uint8_t(a.a * b.a / 255));
}
