#pragma once
// An echo: the delay in milliseconds (stored as a whole number), the decay of
// each repeat, the dry and wet levels.
#include "Runtime/Audio/AudioFilter.h"

class AudioEchoFilter : public AudioFilter
{
  DECLARE_ENGINE_CLASS(AudioEchoFilter, AudioFilter, 168)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioEchoFilter(MemoryLabel label, CreationKind kind);
  void CheckConsistency() override;
  void Reset() override;

  UInt32 m_Delay = 500;
  float m_DecayRatio = 0.5f;
  float m_DryMix = 1.0f;
  float m_WetMix = 1.0f;

protected:
  int GetParameters(Parameter* out) override;
};

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Delay);
  TRANSFER(m_DecayRatio);
  TRANSFER(m_WetMix);
  TRANSFER(m_DryMix);
}
