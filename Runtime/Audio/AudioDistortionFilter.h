#pragma once
// A soft clipper. Defaults and clamps as stored; each parameter goes to its effect index.
#include "Runtime/Audio/AudioFilter.h"

class AudioDistortionFilter : public AudioFilter
{
  DECLARE_ENGINE_CLASS(AudioDistortionFilter, AudioFilter, 170)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioDistortionFilter(MemoryLabel label, CreationKind kind);
  void CheckConsistency() override;
  void Reset() override;

  float m_DistortionLevel = 0.5f;

protected:
  int GetParameters(Parameter* out) override;
};

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_DistortionLevel);
}
