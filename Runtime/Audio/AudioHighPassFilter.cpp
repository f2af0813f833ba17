/*
 * Wraps the kit's high-pass effect: the constructor picks the type, and the base class creates the
 * DSP and sends it the cutoff and the resonance from GetParameters.
 */
#include "Runtime/Audio/AudioHighPassFilter.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(AudioHighPassFilter, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)

AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label, CreationKind kind) : AudioFilter(label, kind)
{
  m_DSPType = AudioKit::kDSPTypeHighPass;
}

void AudioHighPassFilter::CheckConsistency()
{
  Super::CheckConsistency();
  // A cutoff of 5 becomes 10 and one of 30000 becomes 22000.
  m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
  m_HighpassResonanceQ = std::clamp(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Reset()
{
  Super::Reset();
  m_CutoffFrequency = 5000.0f;
  m_HighpassResonanceQ = 1.0f;
}

int AudioHighPassFilter::GetParameters(Parameter* out)
{
  out[0] = {0, m_CutoffFrequency};
  out[1] = {1, m_HighpassResonanceQ};
  return 2;
}
