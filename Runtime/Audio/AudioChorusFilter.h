#pragma once
// A chorus: the dry signal and three modulated taps. Defaults and clamps as stored; each parameter goes to its effect index.
#include "Runtime/Audio/AudioFilter.h"

class AudioChorusFilter : public AudioFilter
{
  DECLARE_ENGINE_CLASS(AudioChorusFilter, AudioFilter, 166)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioChorusFilter(MemoryLabel label, CreationKind kind);
  void CheckConsistency() override;
  void Reset() override;

  float m_DryMix = 0.5f;
  float m_WetMix1 = 0.5f;
  float m_WetMix2 = 0.5f;
  float m_WetMix3 = 0.5f;
  float m_Delay = 40.0f;
  float m_Rate = 0.8f;
  float m_Depth = 0.03f;
  float m_FeedBack = 0.0f;

protected:
  int GetParameters(Parameter* out) override;
};

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_DryMix);
  TRANSFER(m_WetMix1);
  TRANSFER(m_WetMix2);
  TRANSFER(m_WetMix3);
  TRANSFER(m_Delay);
  TRANSFER(m_Rate);
  TRANSFER(m_Depth);
  TRANSFER(m_FeedBack);
}
