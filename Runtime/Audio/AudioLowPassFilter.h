#pragma once
// A resonant low pass with a curve over the normalised listener distance: while
// the curve has more than one key the source on the same GameObject sets the
// cutoff from it at every 3D update (22000 - value x 21990). Curves stored
// before version 3 are in distance units; awake scales them by the source's
// maximum distance when there is a source.
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Audio/AudioFilter.h"

class AudioLowPassFilter : public AudioFilter
{
  DECLARE_ENGINE_CLASS(AudioLowPassFilter, AudioFilter, 169)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioLowPassFilter(MemoryLabel label, CreationKind kind);
  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;
  void Reset() override;

  AnimationCurve lowpassLevelCustomCurve;
  float m_CutoffFrequency = 5000.0f;
  float m_LowpassResonanceQ = 1.0f;
  bool m_NeedToNormalizeCurve = false;

protected:
  int GetParameters(Parameter* out) override;
};
