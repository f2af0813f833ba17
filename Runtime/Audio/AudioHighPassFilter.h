#pragma once
// A resonant high pass. Defaults and clamps as stored; each parameter goes to its effect index.
#include "Runtime/Audio/AudioFilter.h"

class AudioHighPassFilter : public AudioFilter
{
  DECLARE_ENGINE_CLASS(AudioHighPassFilter, AudioFilter, 165)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioHighPassFilter(MemoryLabel label, CreationKind kind);
  void CheckConsistency() override;
  void Reset() override;

  float m_CutoffFrequency = 5000.0f;
  float m_HighpassResonanceQ = 1.0f;

protected:
  int GetParameters(Parameter* out) override;
};

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_CutoffFrequency);
  TRANSFER(m_HighpassResonanceQ);
}
